#include "Misc/AssertionMacros.h"

#include "Containers/UnrealString.h"
#include "Logging/LogMacros.h"

#include <cstdarg>
#include <cxxabi.h>
#include <cstdio>
#include <cstdlib>
#include <execinfo.h>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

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

// One line per frame of the calling thread's stack, outermost last, starting at the frame that
// returns to FirstReturnAddress (a caller's __builtin_return_address(0)): the frames of the stack
// walker itself, and of whatever a sanitizer puts around it, are left out whatever their number.
// A frame reads "#Index function+offset [address] in module" where the symbol table names the
// function (demangled), else "module(+offset) [address]" as the loader reports it.
std::vector<std::string> CollectStackFrames(const void* FirstReturnAddress)
{
    void* Frames[64];
    const int NumFrames = backtrace(Frames, 64);
    int First = 0;
    while (First < NumFrames && Frames[First] != FirstReturnAddress)
    {
        ++First;
    }
    if (First == NumFrames)
    {
        First = 0; // not found: the whole stack rather than none of it
    }
    char** Symbols = backtrace_symbols(Frames, NumFrames);
    std::vector<std::string> Lines;
    for (int Index = First; Index < NumFrames; ++Index)
    {
        std::string Frame = Symbols ? Symbols[Index] : "?";
        // "module(mangled+0x1f) [0x...]": demangle the name between '(' and '+'.
        const size_t Open = Frame.find('(');
        const size_t Plus = Frame.find('+', Open == std::string::npos ? 0 : Open);
        if (Open != std::string::npos && Plus != std::string::npos && Plus > Open + 1)
        {
            const std::string Mangled = Frame.substr(Open + 1, Plus - Open - 1);
            int Status = -1;
            char* Demangled = abi::__cxa_demangle(Mangled.c_str(), nullptr, nullptr, &Status);
            const std::string Name = Status == 0 && Demangled ? Demangled : Mangled;
            std::free(Demangled);
            const size_t Close = Frame.find(')', Plus);
            const std::string Offset = Frame.substr(Plus, Close == std::string::npos ? std::string::npos : Close - Plus);
            const size_t Bracket = Frame.find('[', Plus);
            // Text is appended, never put in front of a temporary string: GCC 12 at -O2 takes the
            // copy that "text" + std::string&& makes for an overlapping one and warns (-Wrestrict).
            std::string Address;
            if (Bracket != std::string::npos)
            {
                Address.append(" ").append(Frame, Bracket);
            }
            Frame = Name + Offset + Address + " in " + Frame.substr(0, Open);
        }
        std::string Line = "#";
        Line.append(std::to_string(Index - First)).append(" ").append(Frame);
        Lines.push_back(std::move(Line));
    }
    std::free(Symbols);
    return Lines;
}

// Never inlined: its return address marks where the trace starts (the failing FDebug function).
[[gnu::noinline]] void WriteStackTrace()
{
    std::string Trace = "Stack trace:\n";
    for (const std::string& Frame : CollectStackFrames(__builtin_return_address(0)))
    {
        Trace += "    " + Frame + '\n';
    }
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

void FDebug::DumpStackTraceToLog(ELogVerbosity::Type Verbosity)
{
    if (LogCore.IsSuppressed(Verbosity))
    {
        return;
    }
    // The trace starts at the caller.
    const std::vector<std::string> Frames = CollectStackFrames(__builtin_return_address(0));
    FMsg::LogLine(LogCore, Verbosity, TEXT("Stack trace:"));
    for (const std::string& Frame : Frames)
    {
        FMsg::LogLine(LogCore, Verbosity, *(FString(TEXT("    ")) + FString::FromUTF8(Frame)));
    }
}
