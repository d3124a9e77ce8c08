#pragma once

#ifndef SLATE_API
#define SLATE_API
#endif
