#pragma once

#ifndef APPLICATIONCORE_API
#define APPLICATIONCORE_API
#endif
