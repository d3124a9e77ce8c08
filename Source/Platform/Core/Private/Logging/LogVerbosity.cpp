/*
 * Names verbosity levels in two parallel forms, narrow and TCHAR, which must stay in step. Flag
 * bits are masked off first, so a Warning with flags is still named Warning; any other unlisted
 * value gives Unknown. These names appear in standard-error lines and in the text FLogCapture
 * searches, so renaming one changes what Count matches.
 */
#include "Logging/LogVerbosity.h"

const char* ToAnsiString(ELogVerbosity::Type Verbosity)
{
    switch (Verbosity & ELogVerbosity::VerbosityMask)
    {
    case ELogVerbosity::NoLogging: return "NoLogging";
    case ELogVerbosity::Fatal: return "Fatal";
    case ELogVerbosity::Error: return "Error";
    case ELogVerbosity::Warning: return "Warning";
    case ELogVerbosity::Display: return "Display";
    case ELogVerbosity::Log: return "Log";
    case ELogVerbosity::Verbose: return "Verbose";
    case ELogVerbosity::VeryVerbose: return "VeryVerbose";
    default: return "Unknown";
    }
}

const TCHAR* ToString(ELogVerbosity::Type Verbosity)
{
    switch (Verbosity & ELogVerbosity::VerbosityMask)
    {
    case ELogVerbosity::NoLogging: return TEXT("NoLogging");
    case ELogVerbosity::Fatal: return TEXT("Fatal");
    case ELogVerbosity::Error: return TEXT("Error");
    case ELogVerbosity::Warning: return TEXT("Warning");
    case ELogVerbosity::Display: return TEXT("Display");
    case ELogVerbosity::Log: return TEXT("Log");
    case ELogVerbosity::Verbose: return TEXT("Verbose");
    case ELogVerbosity::VeryVerbose: return TEXT("VeryVerbose");
    default: return TEXT("Unknown");
    }
}
