#pragma once

// How important a log line is. A category prints every line at or below its current verbosity.

#include "HAL/Platform.h"

namespace ELogVerbosity
{
enum Type : uint8
{
    NoLogging = 0,
    Fatal,
    Error,
    Warning,
    Display,
    Log,
    Verbose,
    VeryVerbose,
    All = VeryVerbose,
    NumVerbosity,
    VerbosityMask = 0xf,
};
} // namespace ELogVerbosity

// The verbosity's name as written in log lines ("Warning", "Log", ...).
CORE_API const TCHAR* ToString(ELogVerbosity::Type Verbosity);
// The same name in ASCII, for output paths that do not go through FString.
CORE_API const char* ToAnsiString(ELogVerbosity::Type Verbosity);
