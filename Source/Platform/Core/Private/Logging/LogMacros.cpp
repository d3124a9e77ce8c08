/*
 * Routes every log call through Dispatch, which writes one UTF-8 line of the form Category:
 * Verbosity: Text to standard error, then hands the UTF-16 text to the live captures. All
 * standard-error writes share one mutex, so raw writes and log lines never interleave. A Fatal
 * verbosity, checked after flag bits are masked off, aborts the process once its line is written
 * and flushed. LogfFatalImpl always aborts and first appends the source file and line.
 */
#include "Logging/LogMacros.h"

#include "Containers/UnrealString.h"
#include "LogSink.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

DEFINE_LOG_CATEGORY(LogTemp)
DEFINE_LOG_CATEGORY(LogCore)

namespace QvLog
{
namespace
{
// Never destroyed: threads may log while static destructors run.
std::mutex& StderrMutex()
{
    static std::mutex* Mutex = new std::mutex;
    return *Mutex;
}
} // namespace

void WriteRaw(const std::string& Utf8)
{
    std::lock_guard Lock(StderrMutex());
    std::fwrite(Utf8.data(), 1, Utf8.size(), stderr);
    // Each line is flushed, so output already written survives an abort that follows.
    std::fflush(stderr);
}

void Dispatch(const TCHAR* Category, ELogVerbosity::Type Verbosity, const std::u16string& Text)
{
    std::string Line = FString(Category).ToUTF8();
    Line += ": ";
    Line += ToAnsiString(Verbosity);
    Line += ": ";
    Line += FString(std::u16string_view(Text)).ToUTF8();
    Line += '\n';
    WriteRaw(Line);
    // Standard error gets the line before the captures do; both happen for every verbosity, Fatal
    // included.
    Capture(Category, Verbosity, Text);
}
} // namespace QvLog

namespace
{
std::u16string FormatV(const TCHAR* Format, va_list Args)
{
    // A null format logs an empty line rather than failing.
    const FString Formatted = FString::PrintfV(Format ? Format : TEXT(""), Args);
    return std::u16string(*Formatted, Formatted.Len());
}

[[noreturn]] void AbortAfterFatal()
{
    std::fflush(stderr);
    std::abort();
}
} // namespace

void FMsg::LogLine(const FLogCategoryBase& Category, ELogVerbosity::Type Verbosity, const TCHAR* Text)
{
    QvLog::Dispatch(Category.GetCategoryName(), Verbosity, std::u16string(Text ? Text : TEXT("")));
    if ((Verbosity & ELogVerbosity::VerbosityMask) == ELogVerbosity::Fatal)
    {
        AbortAfterFatal();
    }
}

void FMsg::WriteToStderr(const char* Utf8Text)
{
    QvLog::WriteRaw(Utf8Text ? Utf8Text : "");
}

void FMsg::LogfImpl(const ANSICHAR* File, int32 Line, const FLogCategoryBase& Category,
                    ELogVerbosity::Type Verbosity, const TCHAR* Format, ...)
{
    va_list Args;
    va_start(Args, Format);
    const std::u16string Text = FormatV(Format, Args);
    va_end(Args);
    QvLog::Dispatch(Category.GetCategoryName(), Verbosity, Text);
    if ((Verbosity & ELogVerbosity::VerbosityMask) == ELogVerbosity::Fatal)
    {
        AbortAfterFatal();
    }
}

void FMsg::LogfFatalImpl(const ANSICHAR* File, int32 Line, const FLogCategoryBase& Category,
                         const TCHAR* Format, ...)
{
    va_list Args;
    va_start(Args, Format);
    std::u16string Text = FormatV(Format, Args);
    va_end(Args);
    // The location becomes part of the message text, so captures see it too, for example '
    // [Foo.cpp:12]' at the end.
    const FString Where = FString::Printf(TEXT(" [%hs:%d]"), File ? File : "", Line);
    Text.append(*Where, Where.Len());
    QvLog::Dispatch(Category.GetCategoryName(), ELogVerbosity::Fatal, Text);
    AbortAfterFatal();
}
