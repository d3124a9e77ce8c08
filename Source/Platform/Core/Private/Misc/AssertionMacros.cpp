#include "Misc/AssertionMacros.h"

#include "Containers/UnrealString.h"
#include "Logging/LogMacros.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <execinfo.h>
#include <mutex>
#include <set>
#include <string>
#include <tuple>

namespace
{
// "expr [File:Line] message" (the message part only when a format was given).
FString DescribeFailure(const char* Expr, const char* File, int Line, const TCHAR* Format, va_list Args)
{
    FString Description = FString::Printf(TEXT("%hs [%hs:%d]"), Expr ? Expr : "", File ? File : "", Line);
    if (Format && *Format)
    {
        Description += TEXT(" ");
        Description += FString::PrintfV(Format, Args);
    }
    return Description;
}

void WriteStackTrace()
{
    void* Frames[64];
    const int NumFrames = backtrace(Frames, 64);
    char** Symbols = backtrace_symbols(Frames, NumFrames);
    std::string Trace = "Stack trace:\n";
    // Frame 0 and 1 are this function and its caller inside FDebug.
    for (int Index = 2; Index < NumFrames; ++Index)
    {
        Trace += "    ";
        Trace += Symbols ? Symbols[Index] : "?";
        Trace += '\n';
    }
    std::free(Symbols);
    FMsg::WriteToStderr(Trace.c_str());
}

// A failure while reporting a failure (say, a check inside the formatter) must not recurse.
thread_local bool bReportingAssertion = false;

bool FirstFailureAtSite(const char* Expr, const char* File, int Line)
{
    using FSite = std::tuple<std::string, int, std::string>;
    static std::mutex* Mutex = new std::mutex;
    static std::set<FSite>* Seen = new std::set<FSite>;
    std::lock_guard Lock(*Mutex);
    return Seen->emplace(File ? File : "", Line, Expr ? Expr : "").second;
}

bool ReportEnsure(const char* Expr, const char* File, int Line, const TCHAR* Format, va_list Args)
{
    if (bReportingAssertion)
    {
        return false;
    }
    bReportingAssertion = true;
    const FString Description = DescribeFailure(Expr, File, Line, Format, Args);
    UE_LOG(LogCore, Error, TEXT("Ensure condition failed: %s"), *Description);
    WriteStackTrace();
    bReportingAssertion = false;
    return false;
}
} // namespace

void FDebug::AssertFailed(const char* Expr, const char* File, int Line, const TCHAR* Format, ...)
{
    if (bReportingAssertion)
    {
        std::fprintf(stderr, "Assertion failed while reporting an assertion: %s [%s:%d]\n", Expr ? Expr : "",
                     File ? File : "", Line);
        std::abort();
    }
    bReportingAssertion = true;
    va_list Args;
    va_start(Args, Format);
    const FString Description = DescribeFailure(Expr, File, Line, Format, Args);
    va_end(Args);
    WriteStackTrace();
    FMsg::LogLine(LogCore, ELogVerbosity::Fatal, *(FString(TEXT("Assertion failed: ")) + Description));
    std::abort(); // LogLine aborts on Fatal; this keeps the [[noreturn]] promise visible.
}

bool FDebug::EnsureFailed(const char* Expr, const char* File, int Line, const TCHAR* Format, ...)
{
    if (!FirstFailureAtSite(Expr, File, Line))
    {
        return false;
    }
    va_list Args;
    va_start(Args, Format);
    ReportEnsure(Expr, File, Line, Format, Args);
    va_end(Args);
    return false;
}

bool FDebug::EnsureAlwaysFailed(const char* Expr, const char* File, int Line, const TCHAR* Format, ...)
{
    va_list Args;
    va_start(Args, Format);
    ReportEnsure(Expr, File, Line, Format, Args);
    va_end(Args);
    return false;
}
