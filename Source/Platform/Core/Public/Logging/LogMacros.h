#pragma once

// UE_LOG and the log category declarations.
//
// Every printed line goes to standard error as "Category: Verbosity: text" -- the verbosity is
// always written, Log and Display included, so that every line has the same shape -- and to the
// capture sink that tests read (see Logging/LogCapture.h). A Fatal line is printed and then the
// process aborts.
//
// Arguments go through C varargs, formatted by FString::PrintfV: pass *MyString for %s, never an
// FString itself (this is rejected at compile time).

#include "Logging/LogCategory.h"
#include "Logging/LogVerbosity.h"

#include <type_traits>

struct CORE_API FMsg
{
    template <typename... ArgTypes>
    static void Logf(const ANSICHAR* File, int32 Line, const FLogCategoryBase& Category,
                     ELogVerbosity::Type Verbosity, const TCHAR* Format, ArgTypes... Args)
    {
        static_assert((IsVarArg<ArgTypes>() && ...),
                      "UE_LOG arguments must be numbers, enums or pointers; pass *String for %s");
        LogfImpl(File, Line, Category, Verbosity, Format, Args...);
    }

    template <typename... ArgTypes>
    [[noreturn]] static void LogfFatal(const ANSICHAR* File, int32 Line, const FLogCategoryBase& Category,
                                       const TCHAR* Format, ArgTypes... Args)
    {
        static_assert((IsVarArg<ArgTypes>() && ...),
                      "UE_LOG arguments must be numbers, enums or pointers; pass *String for %s");
        LogfFatalImpl(File, Line, Category, Format, Args...);
    }

    // Prints an already formatted line (UTF-16) to stderr and the capture sink; aborts if Fatal.
    static void LogLine(const FLogCategoryBase& Category, ELogVerbosity::Type Verbosity, const TCHAR* Text);

    // Writes raw UTF-8 text to standard error under the log lock, so that it is not interleaved
    // with lines from other threads. Not captured.
    static void WriteToStderr(const char* Utf8Text);

    static void LogfImpl(const ANSICHAR* File, int32 Line, const FLogCategoryBase& Category,
                         ELogVerbosity::Type Verbosity, const TCHAR* Format, ...);
    [[noreturn]] static void LogfFatalImpl(const ANSICHAR* File, int32 Line, const FLogCategoryBase& Category,
                                           const TCHAR* Format, ...);

private:
    template <typename T>
    static constexpr bool IsVarArg()
    {
        return std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T> ||
               std::is_null_pointer_v<T>;
    }
};

// The category type: struct FLogCategoryLogFoo : TLogCategory<...> {...}.
#define QV_LOG_CATEGORY_STRUCT(CategoryName, DefaultVerbosity, CompileTimeVerbosity)               \
    struct FLogCategory##CategoryName                                                               \
        : public TLogCategory<ELogVerbosity::DefaultVerbosity, ELogVerbosity::CompileTimeVerbosity> \
    {                                                                                               \
        constexpr FLogCategory##CategoryName() : TLogCategory(TEXT(#CategoryName)) {}                \
    }

// Declares the category LogFoo in a header; define it once with DEFINE_LOG_CATEGORY(LogFoo).
#define DECLARE_LOG_CATEGORY_EXTERN(CategoryName, DefaultVerbosity, CompileTimeVerbosity)          \
    extern QV_LOG_CATEGORY_STRUCT(CategoryName, DefaultVerbosity, CompileTimeVerbosity) CategoryName;

#define DEFINE_LOG_CATEGORY(CategoryName) FLogCategory##CategoryName CategoryName;

// A category private to one source file.
#define DEFINE_LOG_CATEGORY_STATIC(CategoryName, DefaultVerbosity, CompileTimeVerbosity)           \
    static QV_LOG_CATEGORY_STRUCT(CategoryName, DefaultVerbosity, CompileTimeVerbosity) CategoryName;

// True when a line of this verbosity in this category would be printed now.
#define UE_LOG_ACTIVE(CategoryName, Verbosity)                                                      \
    ((ELogVerbosity::Verbosity & ELogVerbosity::VerbosityMask) <=                                   \
         std::decay_t<decltype(CategoryName)>::CompileTimeVerbosity &&                              \
     !CategoryName.IsSuppressed(ELogVerbosity::Verbosity))

#define UE_LOG(CategoryName, Verbosity, Format, ...)                                                \
    do                                                                                              \
    {                                                                                               \
        constexpr ELogVerbosity::Type QvLogLevel_ = ELogVerbosity::Verbosity;                       \
        if constexpr ((QvLogLevel_ & ELogVerbosity::VerbosityMask) == ELogVerbosity::Fatal)         \
        {                                                                                           \
            FMsg::LogfFatal(__FILE__, __LINE__, CategoryName, Format, ##__VA_ARGS__);               \
        }                                                                                           \
        else if constexpr ((QvLogLevel_ & ELogVerbosity::VerbosityMask) <=                          \
                           std::decay_t<decltype(CategoryName)>::CompileTimeVerbosity)              \
        {                                                                                           \
            if (!CategoryName.IsSuppressed(QvLogLevel_))                                            \
            {                                                                                       \
                FMsg::Logf(__FILE__, __LINE__, CategoryName, QvLogLevel_, Format, ##__VA_ARGS__);   \
            }                                                                                       \
        }                                                                                           \
    } while (0)

// UE_LOG only when Condition holds.
#define UE_CLOG(Condition, CategoryName, Verbosity, Format, ...)                                    \
    do                                                                                              \
    {                                                                                               \
        if (Condition)                                                                              \
        {                                                                                           \
            UE_LOG(CategoryName, Verbosity, Format, ##__VA_ARGS__);                                 \
        }                                                                                           \
    } while (0)

// General-purpose categories. LogTemp is for ad-hoc lines; LogCore is the layer's own.
DECLARE_LOG_CATEGORY_EXTERN(LogTemp, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogCore, Log, All)
