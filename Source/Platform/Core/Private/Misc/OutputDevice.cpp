/*
 * Funnels every FOutputDevice::Log overload and the printf-style LogfImpl into the virtual
 * Serialize, using LogTemp when no category is given. Also supplies GLog, a default device that
 * hands each line to FMsg::LogLine.
 */
#include "Misc/OutputDevice.h"

#include "Containers/UnrealString.h"
#include "Logging/LogMacros.h"

#include <cstdarg>

namespace
{
const FName& DefaultCategory()
{
    // A function-local static, so the name is built on first use, even when logging begins during
    // other files' static initialisation.
    static const FName Name(TEXT("LogTemp"));
    return Name;
}

FOutputDeviceLog GLogDevice;
} // namespace

FOutputDevice* GLog = &GLogDevice;

void FOutputDevice::Log(const TCHAR* Text)
{
    Serialize(Text, ELogVerbosity::Log, DefaultCategory());
}

void FOutputDevice::Log(const FString& Text)
{
    Serialize(*Text, ELogVerbosity::Log, DefaultCategory());
}

void FOutputDevice::Log(ELogVerbosity::Type Verbosity, const TCHAR* Text)
{
    Serialize(Text, Verbosity, DefaultCategory());
}

void FOutputDevice::Log(const FName& Category, ELogVerbosity::Type Verbosity, const TCHAR* Text)
{
    // A None category falls back to LogTemp.
    Serialize(Text, Verbosity, Category.IsNone() ? DefaultCategory() : Category);
}

void FOutputDevice::LogfImpl(ELogVerbosity::Type Verbosity, const TCHAR* Format, ...)
{
    va_list Args;
    va_start(Args, Format);
    // A null format logs an empty line instead of reaching PrintfV.
    const FString Text = FString::PrintfV(Format ? Format : TEXT(""), Args);
    va_end(Args);
    Serialize(*Text, Verbosity, DefaultCategory());
}

void FOutputDeviceLog::Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category)
{
    // A category named at run time: its name lives for the call, which is all LogLine needs.
    const FString CategoryName = Category.ToString();
    const FLogCategoryBase LineCategory(*CategoryName, ELogVerbosity::All, ELogVerbosity::All);
    FMsg::LogLine(LineCategory, Verbosity, Text);
}
