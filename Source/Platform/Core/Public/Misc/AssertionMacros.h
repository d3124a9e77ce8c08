#pragma once

// check / ensure with the engine's behaviour: a failed check logs
// "Assertion failed: expr [File:Line] message" at Fatal and aborts; a failed ensure logs
// "Ensure condition failed: expr [File:Line] message" at Error (once per call site) and the
// program goes on. Both go through the LogCore category.

#include "HAL/Platform.h"
#include "Logging/LogVerbosity.h"

struct CORE_API FDebug
{
    // Logs the failed expression with an optional printf-style message (TCHAR format) and aborts.
    [[noreturn]] static void AssertFailed(const char* Expr, const char* File, int Line,
                                          const TCHAR* Format = nullptr, ...);
    // Logs the failed expression and message at Error with a stack trace, the first time only for
    // each call site (file, line and expression); returns false so that ensure() yields false.
    static bool EnsureFailed(const char* Expr, const char* File, int Line,
                             const TCHAR* Format = nullptr, ...);
    // As EnsureFailed, but logs every time.
    static bool EnsureAlwaysFailed(const char* Expr, const char* File, int Line,
                                   const TCHAR* Format = nullptr, ...);
    // Writes the calling thread's stack to LogCore at Verbosity: a "Stack trace:" line, then one
    // line per frame starting at the caller ("    #0 function+offset [address] in module").
    // Nothing is written when LogCore suppresses Verbosity.
    static void DumpStackTraceToLog(ELogVerbosity::Type Verbosity);
};

#define check(expr)                                                                       \
    do { if (UNLIKELY(!(expr))) { FDebug::AssertFailed(#expr, __FILE__, __LINE__); } } while (0)
#define checkf(expr, format, ...)                                                         \
    do { if (UNLIKELY(!(expr))) { FDebug::AssertFailed(#expr, __FILE__, __LINE__, format, ##__VA_ARGS__); } } while (0)
#define verify(expr) check(expr)
#define verifyf(expr, format, ...) checkf(expr, format, ##__VA_ARGS__)
#define checkNoEntry() FDebug::AssertFailed("Enclosing block should never be called", __FILE__, __LINE__)
#define checkNoReentry() do {} while (0)
#define unimplemented() FDebug::AssertFailed("Unimplemented function called", __FILE__, __LINE__)
#define checkSlow(expr) check(expr)
#define checkfSlow(expr, format, ...) checkf(expr, format, ##__VA_ARGS__)

#define ensure(expr)                                                                      \
    (LIKELY(!!(expr)) || FDebug::EnsureFailed(#expr, __FILE__, __LINE__))
#define ensureMsgf(expr, format, ...)                                                     \
    (LIKELY(!!(expr)) || FDebug::EnsureFailed(#expr, __FILE__, __LINE__, format, ##__VA_ARGS__))
#define ensureAlways(expr)                                                                \
    (LIKELY(!!(expr)) || FDebug::EnsureAlwaysFailed(#expr, __FILE__, __LINE__))
#define ensureAlwaysMsgf(expr, format, ...)                                               \
    (LIKELY(!!(expr)) || FDebug::EnsureAlwaysFailed(#expr, __FILE__, __LINE__, format, ##__VA_ARGS__))
