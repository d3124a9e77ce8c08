#pragma once

// Test access to log output. While an FLogCapture is alive it receives a copy of every line that
// is printed by any thread (lines suppressed by their category's verbosity are never printed, so
// they are not captured either). Several captures may be alive at once; each sees every line.

#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Logging/LogVerbosity.h"

#include <memory>

struct FCapturedLogLine
{
    FString Category;
    ELogVerbosity::Type Verbosity = ELogVerbosity::Log;
    FString Text;

    // The line as printed to standard error: "Category: Verbosity: Text".
    FString ToString() const;
};

class CORE_API FLogCapture
{
public:
    FLogCapture();
    ~FLogCapture();
    FLogCapture(const FLogCapture&) = delete;
    FLogCapture& operator=(const FLogCapture&) = delete;

    // A snapshot of the lines captured so far, oldest first.
    TArray<FCapturedLogLine> Lines() const;
    int32 Num() const;
    // True when a captured line, in its printed form "Category: Verbosity: Text", contains
    // Substring (case-sensitive).
    bool Contains(const TCHAR* Substring) const;
    // How many captured lines contain Substring (case-sensitive).
    int32 Count(const TCHAR* Substring) const;
    void Clear();

    struct FState;

private:
    std::shared_ptr<FState> State;
};
