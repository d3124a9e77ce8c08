#pragma once

#include "CoreMinimal.h"
#include "Structs/QVCoord.h"
#include "Structs/QVIntRect.h"

#include <atomic>

class UObject;

/** The log category of the whole runtime module. */
DECLARE_LOG_CATEGORY_EXTERN(LogQuorvin, Log, All)

namespace QVLogUtils
{
/**
 * Process-wide switches. They are atomics because the worker threads read them while the game
 * thread flips them; a stale read only changes whether one message is logged or shown.
 */
/** When false, Error, Warning and the module's other error and warning lines are skipped. */
extern QUORVIN_API std::atomic<bool> bLoggingEnabled;
/** When true, on-screen messages with key -1 are also logged at Warning. */
extern QUORVIN_API std::atomic<bool> bLogOnScreenMessages;
/** When false, on-screen messages are not shown. */
extern QUORVIN_API std::atomic<bool> bShowOnScreenMessages;
/** Free switches for experiments, toggled by the widget's debug hotkeys. */
extern QUORVIN_API std::atomic<bool> bFoo;
extern QUORVIN_API std::atomic<bool> bBar;
extern QUORVIN_API std::atomic<bool> bBaz;

/** Logs Message at Error when logging is enabled. */
inline void Error(const FString& Message)
{
    if (bLoggingEnabled)
    {
        UE_LOG(LogQuorvin, Error, TEXT("%s"), *Message);
    }
}

/** Logs Message at Warning when logging is enabled. */
inline void Warning(const FString& Message)
{
    if (bLoggingEnabled)
    {
        UE_LOG(LogQuorvin, Warning, TEXT("%s"), *Message);
    }
}

QUORVIN_API void EnableLogging();
QUORVIN_API void DisableLogging();

/**
 * Shows Message through the engine's on-screen debug display for DisplayTime seconds. Key -1 adds
 * a new line each time (and is also logged at Warning); any other key replaces its own line.
 */
QUORVIN_API void AddOnScreenDebugMessage(const FString& Message, int64 Key = -1, float DisplayTime = 5.0f);

/** Writes the current call stack to the log (LogCore) at Verbosity, one line per frame. */
QUORVIN_API void LogStackTrace(ELogVerbosity::Type Verbosity = ELogVerbosity::Verbose);

/** A labelled value as text: "Label: value", or the value alone when Label is empty. */
QUORVIN_API FString FormatVar(const FRotator& Value, const FString& Label = FString());
QUORVIN_API FString FormatVar(const FVector2D& Value, const FString& Label = FString());
QUORVIN_API FString FormatVar(const FVector& Value, const FString& Label = FString());
QUORVIN_API FString FormatVar(const FIntPoint& Value, const FString& Label = FString());
QUORVIN_API FString FormatVar(const FIntRect& Value, const FString& Label = FString());
QUORVIN_API FString FormatVar(const FIntVector& Value, const FString& Label = FString());
QUORVIN_API FString FormatVar(const FLinearColor& Value, const FString& Label = FString());
QUORVIN_API FString FormatVar(const FQVCoord& Value, const FString& Label = FString());
QUORVIN_API FString FormatVar(const FQVIntRect& Value, const FString& Label = FString());
QUORVIN_API FString FormatVar(const FString& Value, const FString& Label = FString());
QUORVIN_API FString FormatVar(const FName& Value, const FString& Label = FString());
QUORVIN_API FString FormatVar(int32 Value, const FString& Label = FString());
QUORVIN_API FString FormatVar(uint32 Value, const FString& Label = FString());
QUORVIN_API FString FormatVar(float Value, const FString& Label = FString());
QUORVIN_API FString FormatVar(double Value, const FString& Label = FString());
QUORVIN_API FString FormatVar(const ANSICHAR* Value, const FString& Label = FString());
/** The object's name; a null object gives an empty string without the label. */
QUORVIN_API FString FormatVar(const UObject* Value, const FString& Label = FString());
QUORVIN_API FString FormatVar(int64 Value, const FString& Label = FString());
QUORVIN_API FString FormatVar(uint64 Value, const FString& Label = FString());
QUORVIN_API FString FormatVar(TCHAR Value, const FString& Label = FString());

/** Keyed profiling timers; the store is locked, the reports go to the screen (game thread). */
QUORVIN_API void StartTimer(uint64 Key);
QUORVIN_API void PauseTimer(uint64 Key);
/** Reports the timer's time and forgets it; logs it too when ThresholdMs >= 0 and it is reached. */
QUORVIN_API bool StopTimer(uint64 Key, const FString& Label, float ThresholdMs);
QUORVIN_API void PrintTimer(uint64 Key, double Seconds, const FString& Label, bool bLog);

/** Min takes Value unless Value >= Min (a NaN also replaces it); Max takes Value when larger. */
QUORVIN_API void UpdateMinMax(float& Min, float& Max, float Value);
} // namespace QVLogUtils
