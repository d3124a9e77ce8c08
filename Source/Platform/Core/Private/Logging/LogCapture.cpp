/*
 * Collects log lines for inspection. Each FLogCapture owns a shared state that it registers in a
 * process-wide registry for its lifetime. Capture, called for every dispatched line, appends a
 * copy of the line to each registered state. Locks are taken registry first, then state; the query
 * methods take only the state lock. A capture never sees lines logged before it was built or after
 * it was destroyed.
 */
#include "Logging/LogCapture.h"

#include "LogSink.h"

#include <algorithm>

namespace
{
// Builds the same Category: Verbosity: Text form as FCapturedLogLine::ToString, so Count matches
// what a printed captured line shows.
std::u16string FormatLine(const std::u16string& Category, ELogVerbosity::Type Verbosity,
                          const std::u16string& Text)
{
    std::u16string Line = Category;
    Line += u": ";
    Line += ToString(Verbosity);
    Line += u": ";
    Line += Text;
    return Line;
}
} // namespace

struct FLogCapture::FState
{
    mutable std::mutex Mutex;
    std::vector<QvLog::FLine> Lines;
};

namespace QvLog
{
// The registry is never destroyed, so lines logged from static destructors or late threads at
// exit still find it.
struct FCaptureRegistry
{
    std::mutex Mutex;
    std::vector<std::shared_ptr<FLogCapture::FState>> Captures;

    static FCaptureRegistry& Get()
    {
        static FCaptureRegistry* Registry = new FCaptureRegistry;
        return *Registry;
    }
};

void Capture(const TCHAR* Category, ELogVerbosity::Type Verbosity, const std::u16string& Text)
{
    FCaptureRegistry& Registry = FCaptureRegistry::Get();
    std::lock_guard Lock(Registry.Mutex);
    for (const std::shared_ptr<FLogCapture::FState>& State : Registry.Captures)
    {
        std::lock_guard StateLock(State->Mutex);
        State->Lines.push_back(FLine{Category, Verbosity, Text});
    }
}
} // namespace QvLog

FString FCapturedLogLine::ToString() const
{
    return Category + TEXT(": ") + ::ToString(Verbosity) + TEXT(": ") + Text;
}

FLogCapture::FLogCapture() : State(std::make_shared<FState>())
{
    QvLog::FCaptureRegistry& Registry = QvLog::FCaptureRegistry::Get();
    std::lock_guard Lock(Registry.Mutex);
    Registry.Captures.push_back(State);
}

FLogCapture::~FLogCapture()
{
    QvLog::FCaptureRegistry& Registry = QvLog::FCaptureRegistry::Get();
    std::lock_guard Lock(Registry.Mutex);
    // Removes this capture's state by pointer equality; once this returns, no further line reaches
    // it.
    std::erase(Registry.Captures, State);
}

TArray<FCapturedLogLine> FLogCapture::Lines() const
{
    std::lock_guard Lock(State->Mutex);
    TArray<FCapturedLogLine> Result;
    for (const QvLog::FLine& Line : State->Lines)
    {
        Result.Add(FCapturedLogLine{FString(std::u16string_view(Line.Category)), Line.Verbosity,
                                    FString(std::u16string_view(Line.Text))});
    }
    return Result;
}

int32 FLogCapture::Num() const
{
    std::lock_guard Lock(State->Mutex);
    return static_cast<int32>(State->Lines.size());
}

bool FLogCapture::Contains(const TCHAR* Substring) const
{
    return Count(Substring) > 0;
}

int32 FLogCapture::Count(const TCHAR* Substring) const
{
    // A null substring becomes the empty needle, which every line contains, so Count then equals
    // Num. The search runs over the formatted line, so a substring can match the category or
    // verbosity name as well as the text.
    const std::u16string_view Needle(Substring ? Substring : u"");
    std::lock_guard Lock(State->Mutex);
    return static_cast<int32>(std::count_if(State->Lines.begin(), State->Lines.end(), [&](const QvLog::FLine& Line)
    {
        return FormatLine(Line.Category, Line.Verbosity, Line.Text).find(Needle) != std::u16string::npos;
    }));
}

void FLogCapture::Clear()
{
    std::lock_guard Lock(State->Mutex);
    State->Lines.clear();
}
