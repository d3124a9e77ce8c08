/*
 * Keeps one process-wide set of numeric console variables, looked up by name without regard to
 * case. Names are upper-cased into keys of a mutex-guarded map that owns each IConsoleVariable,
 * and the map hands out raw pointers. Register creates a variable on first use and otherwise
 * returns the one that already exists. ProcessUserConsoleInput takes a "Name [Value]" line, finds
 * the variable, and either logs its value or sets it from text. Values are held as double: text
 * must pass the strict ParseNumber check, and integer variables clamp and truncate float input.
 */
#include "HAL/IConsoleManager.h"

#include "Math/NumericLimits.h"
#include "Misc/OutputDevice.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace
{
// The mutex is taken only around map lookups and inserts in this file. Set and GetString on a
// returned variable run without it.
struct FConsoleRegistry
{
    std::mutex Mutex;
    // Keyed by the upper-case name; variables never move once made.
    std::map<FString, std::unique_ptr<IConsoleVariable>> Variables;
};

FConsoleRegistry& Registry()
{
    // A function-local static, built on the first call; C++ makes that first construction
    // thread-safe.
    static FConsoleRegistry Instance;
    return Instance;
}

FString KeyOf(const TCHAR* Name)
{
    // Upper-casing the name makes "r.Foo" and "R.FOO" share one entry.
    return FString(Name).ToUpper();
}

// The whole text as a number; false for empty text, trailing characters, or out of range
// (int32 for integers, float for reals).
bool ParseNumber(const FString& Text, bool bInteger, double& OutValue)
{
    const std::string Utf8 = Text.ToUTF8();
    if (Utf8.empty())
    {
        return false;
    }
    const char* Begin = Utf8.c_str();
    char* End = nullptr;
    // errno is cleared so that an ERANGE seen afterwards comes only from this conversion.
    errno = 0;
    if (bInteger)
    {
        const long long Parsed = std::strtoll(Begin, &End, 10);
        // "42" passes. "42x" fails at *End, "1.5" fails because strtoll stops at the '.', and
        // "3000000000" is above MAX_int32.
        if (errno != 0 || *End != '\0' || Parsed < MIN_int32 || Parsed > MAX_int32)
        {
            return false;
        }
        OutValue = static_cast<double>(Parsed);
        return true;
    }
    // Real variables are read as float, so their values stay within the float range.
    const double Parsed = std::strtod(Begin, &End);
    // "1e39" is finite as a double but above MAX_flt, so it is rejected. "nan" and "inf" fail the
    // isfinite test.
    if (errno != 0 || *End != '\0' || !std::isfinite(Parsed) || std::fabs(Parsed) > MAX_flt)
    {
        return false;
    }
    OutValue = Parsed;
    return true;
}
} // namespace

FString IConsoleVariable::GetString() const
{
    // Reals use %g, which keeps six significant digits. 0.1234567 prints as "0.123457".
    return bIsInteger ? FString::Printf(TEXT("%d"), GetInt()) : FString::Printf(TEXT("%g"), Value);
}

void IConsoleVariable::Set(float InValue)
{
    // Integer variables clamp to the int32 range, then truncate toward zero: 2.9 gives 2, -2.9
    // gives -2, and 3e10 gives 2147483647.
    Value = bIsInteger ? std::trunc(std::clamp(static_cast<double>(InValue), double(MIN_int32), double(MAX_int32)))
                       : static_cast<double>(InValue);
}

bool IConsoleVariable::Set(const TCHAR* InValue)
{
    double Parsed = 0.0;
    // A null input counts as empty text, which ParseNumber rejects. Surrounding whitespace is
    // trimmed, and on failure Value is left as it was.
    if (!ParseNumber(FString(InValue ? InValue : TEXT("")).TrimStartAndEnd(), bIsInteger, Parsed))
    {
        return false;
    }
    Value = Parsed;
    return true;
}

IConsoleManager& IConsoleManager::Get()
{
    static IConsoleManager Instance;
    return Instance;
}

// operator[] inserts an empty slot for a new name. An existing slot is kept, so registering the
// same name again in any case returns the first variable with its type, default and help
// unchanged.
IConsoleVariable* IConsoleManager::Register(const TCHAR* Name, bool bIsInteger, double DefaultValue, const TCHAR* Help)
{
    FConsoleRegistry& State = Registry();
    std::lock_guard Lock(State.Mutex);
    std::unique_ptr<IConsoleVariable>& Slot = State.Variables[KeyOf(Name)];
    if (!Slot)
    {
        Slot = std::make_unique<IConsoleVariable>(bIsInteger, DefaultValue, Help);
    }
    return Slot.get();
}

// The int default is stored as a double.
IConsoleVariable* IConsoleManager::RegisterConsoleVariable(const TCHAR* Name, int32 DefaultValue, const TCHAR* Help)
{
    return Register(Name, true, DefaultValue, Help);
}

IConsoleVariable* IConsoleManager::RegisterConsoleVariable(const TCHAR* Name, float DefaultValue, const TCHAR* Help)
{
    return Register(Name, false, DefaultValue, Help);
}

IConsoleVariable* IConsoleManager::FindConsoleVariable(const TCHAR* Name) const
{
    FConsoleRegistry& State = Registry();
    std::lock_guard Lock(State.Mutex);
    const auto Found = State.Variables.find(KeyOf(Name));
    return Found != State.Variables.end() ? Found->second.get() : nullptr;
}

// Splits the trimmed line at its first space, so "r.Foo   5 " gives Name "r.Foo" and value "5".
// Returns false only when no variable has that name; a rejected value still returns true after the
// warning.
bool IConsoleManager::ProcessUserConsoleInput(const TCHAR* Input, FOutputDevice& Ar, UWorld* InWorld)
{
    const FString Line = FString(Input ? Input : TEXT("")).TrimStartAndEnd();
    FString Name = Line;
    FString ValueText;
    const int32 Space = Line.Find(TEXT(" "));
    if (Space != INDEX_NONE)
    {
        Name = Line.Left(Space);
        ValueText = Line.Mid(Space + 1).TrimStartAndEnd();
    }
    IConsoleVariable* Variable = Name.IsEmpty() ? nullptr : FindConsoleVariable(*Name);
    if (Variable == nullptr)
    {
        return false;
    }
    // A name on its own logs the current value instead of changing it.
    if (ValueText.IsEmpty())
    {
        Ar.Logf(TEXT("%s = \"%s\""), *Name, *Variable->GetString());
    }
    else if (!Variable->Set(*ValueText))
    {
        Ar.Logf(ELogVerbosity::Warning, TEXT("%s: \"%s\" is not a valid value; it stays \"%s\""), *Name, *ValueText,
                *Variable->GetString());
    }
    return true;
}
