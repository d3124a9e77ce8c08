#pragma once

// Console variables: named settings such as "t.MaxFPS" that the engine reads and that console
// commands change. A command line "Name Value" sets a variable, "Name" alone prints it. Variables
// are registered once, usually by a TAutoConsoleVariable at start-up, and read and set on the
// game thread; the registry itself may be used from any thread.

#include "Containers/UnrealString.h"
#include "HAL/Platform.h"

#include <type_traits>

class FOutputDevice;
class UWorld;

// One console variable. It holds a number (integer or real) and converts on reading.
class CORE_API IConsoleVariable
{
public:
    IConsoleVariable(bool bInIsInteger, double InDefaultValue, const TCHAR* InHelp)
        : bIsInteger(bInIsInteger), Value(InDefaultValue), Help(InHelp ? InHelp : TEXT(""))
    {
    }

    int32 GetInt() const { return static_cast<int32>(Value); }
    float GetFloat() const { return static_cast<float>(Value); }
    FString GetString() const;
    const FString& GetHelp() const { return Help; }
    bool IsInteger() const { return bIsInteger; }

    void Set(int32 InValue) { Value = InValue; }
    // An integer variable drops the fraction (and stops at the int32 range).
    void Set(float InValue);
    // Sets the value from text; false (nothing changed) when the text is not a number of the
    // variable's kind.
    bool Set(const TCHAR* InValue);

private:
    bool bIsInteger;
    double Value;
    FString Help;
};

class CORE_API IConsoleManager
{
public:
    static IConsoleManager& Get();

    // A new variable, or the existing one of that name (names compare without case).
    IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, int32 DefaultValue, const TCHAR* Help);
    IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, float DefaultValue, const TCHAR* Help);
    // Null when no variable has that name.
    IConsoleVariable* FindConsoleVariable(const TCHAR* Name) const;

    // Runs one command line on the variables: "Name Value" sets (an unparsable value is refused
    // with a line on Ar), "Name" writes "Name = value" to Ar. False when the line's first word
    // names no variable, so that the caller may try other handlers.
    bool ProcessUserConsoleInput(const TCHAR* Input, FOutputDevice& Ar, UWorld* InWorld);

private:
    IConsoleManager() = default;
    IConsoleVariable* Register(const TCHAR* Name, bool bIsInteger, double DefaultValue, const TCHAR* Help);
};

// A console variable registered for the lifetime of the program (declare it at file scope).
template <typename T>
class TAutoConsoleVariable
{
    static_assert(std::is_same_v<T, int32> || std::is_same_v<T, float>, "console variables hold int32 or float");

public:
    TAutoConsoleVariable(const TCHAR* Name, T DefaultValue, const TCHAR* Help)
        : Variable(IConsoleManager::Get().RegisterConsoleVariable(Name, DefaultValue, Help))
    {
    }

    T GetValueOnGameThread() const
    {
        if constexpr (std::is_same_v<T, int32>)
        {
            return Variable->GetInt();
        }
        else
        {
            return Variable->GetFloat();
        }
    }
    IConsoleVariable* AsVariable() const { return Variable; }

private:
    IConsoleVariable* Variable;
};
