#pragma once

// A named log category with a verbosity that can be changed at run time, up to the ceiling fixed
// when the category was declared.

#include "Logging/LogVerbosity.h"

#include <atomic>

struct CORE_API FLogCategoryBase
{
    // constexpr so that categories defined at namespace scope are constant-initialised and can be
    // used from any static initialiser.
    constexpr FLogCategoryBase(const TCHAR* InCategoryName, ELogVerbosity::Type InDefaultVerbosity,
                               ELogVerbosity::Type InCompileTimeVerbosity)
        : CategoryName(InCategoryName)
        , DefaultVerbosity(Clamp(InDefaultVerbosity, InCompileTimeVerbosity))
        , CompileTimeVerbosityValue(InCompileTimeVerbosity)
        , Verbosity(Clamp(InDefaultVerbosity, InCompileTimeVerbosity))
    {
    }

    FLogCategoryBase(const FLogCategoryBase&) = delete;
    FLogCategoryBase& operator=(const FLogCategoryBase&) = delete;

    // True when a line of this verbosity would not be printed. Fatal lines are never suppressed.
    bool IsSuppressed(ELogVerbosity::Type InVerbosity) const
    {
        const uint8 Level = InVerbosity & ELogVerbosity::VerbosityMask;
        return Level != ELogVerbosity::Fatal && Level > Verbosity.load(std::memory_order_relaxed);
    }

    ELogVerbosity::Type GetVerbosity() const
    {
        return static_cast<ELogVerbosity::Type>(Verbosity.load(std::memory_order_relaxed));
    }

    // Lines more verbose than the compile-time verbosity are compiled out, so the runtime value
    // is clamped to it.
    void SetVerbosity(ELogVerbosity::Type NewVerbosity)
    {
        Verbosity.store(Clamp(NewVerbosity, CompileTimeVerbosityValue), std::memory_order_relaxed);
    }

    void ResetVerbosity() { SetVerbosity(DefaultVerbosity); }

    const TCHAR* GetCategoryName() const { return CategoryName; }
    ELogVerbosity::Type GetDefaultVerbosity() const { return DefaultVerbosity; }
    ELogVerbosity::Type GetCompileTimeVerbosity() const { return CompileTimeVerbosityValue; }

private:
    static constexpr ELogVerbosity::Type Clamp(ELogVerbosity::Type Value, ELogVerbosity::Type Ceiling)
    {
        const uint8 Level = Value & ELogVerbosity::VerbosityMask;
        return static_cast<ELogVerbosity::Type>(Level < Ceiling ? Level : static_cast<uint8>(Ceiling));
    }

    const TCHAR* CategoryName;
    ELogVerbosity::Type DefaultVerbosity;
    ELogVerbosity::Type CompileTimeVerbosityValue;
    std::atomic<uint8> Verbosity;
};

template <ELogVerbosity::Type InDefaultVerbosity, ELogVerbosity::Type InCompileTimeVerbosity>
struct TLogCategory : public FLogCategoryBase
{
    static constexpr ELogVerbosity::Type CompileTimeVerbosity = InCompileTimeVerbosity;

    constexpr explicit TLogCategory(const TCHAR* InCategoryName)
        : FLogCategoryBase(InCategoryName, InDefaultVerbosity, InCompileTimeVerbosity)
    {
    }
};
