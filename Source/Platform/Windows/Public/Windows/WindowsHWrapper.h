#pragma once

// The Windows calls offered by the engine layer, over POSIX facilities.
#include "Windows/WindowsTypes.h"
#include "Windows/WindowsHandleApi.h"
#include "Windows/WindowsProcessApi.h"
#include "Windows/WindowsPseudoConsoleApi.h"
#include "Windows/WindowsSystemApi.h"
