#pragma once

#ifndef HTTP_API
#define HTTP_API
#endif
