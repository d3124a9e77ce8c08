#pragma once

// The process-wide destination of log lines: standard error plus every live FLogCapture.

#include "Logging/LogVerbosity.h"

#include <mutex>
#include <string>
#include <vector>

namespace QvLog
{
struct FLine
{
    std::u16string Category;
    ELogVerbosity::Type Verbosity;
    std::u16string Text;
};

// Prints the line to stderr and hands it to every live capture.
void Dispatch(const TCHAR* Category, ELogVerbosity::Type Verbosity, const std::u16string& Text);
// Hands the line to every live FLogCapture.
void Capture(const TCHAR* Category, ELogVerbosity::Type Verbosity, const std::u16string& Text);
// Serialises raw stderr writes with log lines.
void WriteRaw(const std::string& Utf8);
} // namespace QvLog
