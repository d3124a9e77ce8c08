#pragma once

// FOutputDevice: somewhere text lines can be written, each with a verbosity and a category.
// GLog is the process's device: what it is given goes through the layer's logging (standard
// error as "Category: Verbosity: text", and the capture sink tests read).

#include "Logging/LogVerbosity.h"
#include "UObject/NameTypes.h"

#include <type_traits>

class FString;

class CORE_API FOutputDevice
{
public:
    FOutputDevice() = default;
    FOutputDevice(const FOutputDevice&) = default;
    FOutputDevice& operator=(const FOutputDevice&) = default;
    virtual ~FOutputDevice() = default;

    // The one thing a device must do: write one line.
    virtual void Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category) = 0;
    virtual void Flush() {}

    // Lines without a category or verbosity are written under LogTemp at Log verbosity.
    void Log(const TCHAR* Text);
    void Log(const FString& Text);
    void Log(ELogVerbosity::Type Verbosity, const TCHAR* Text);
    void Log(const FName& Category, ELogVerbosity::Type Verbosity, const TCHAR* Text);

    // printf-style, formatted as UE_LOG formats (pass *String for %s).
    template <typename... ArgTypes>
    void Logf(const TCHAR* Format, ArgTypes... Args)
    {
        static_assert((IsVarArg<ArgTypes>() && ...), "Logf arguments must be numbers, enums or pointers; pass *String for %s");
        LogfImpl(ELogVerbosity::Log, Format, Args...);
    }
    template <typename... ArgTypes>
    void Logf(ELogVerbosity::Type Verbosity, const TCHAR* Format, ArgTypes... Args)
    {
        static_assert((IsVarArg<ArgTypes>() && ...), "Logf arguments must be numbers, enums or pointers; pass *String for %s");
        LogfImpl(Verbosity, Format, Args...);
    }

private:
    void LogfImpl(ELogVerbosity::Type Verbosity, const TCHAR* Format, ...);

    template <typename T>
    static constexpr bool IsVarArg()
    {
        return std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T> || std::is_null_pointer_v<T>;
    }
};

// Writes each line through the layer's logging. A Fatal line aborts the process after it is
// written, as a fatal UE_LOG does.
class CORE_API FOutputDeviceLog : public FOutputDevice
{
public:
    void Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category) override;
};

// The process's output device; never null.
extern CORE_API FOutputDevice* GLog;
