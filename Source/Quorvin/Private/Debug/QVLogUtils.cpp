/*
 * Logging and debug helpers for the Quorvin log category. Global atomic switches control whether
 * messages are logged and whether they are shown on screen. FormatVar overloads turn common engine
 * and project values into "Label: value" text. Named timers, keyed by a 64-bit number, are kept in
 * one process-wide store guarded by a lock: StartTimer records a start, PauseTimer banks the
 * elapsed time, and StopTimer adds everything up and hands it to PrintTimer.
 */
#include "Debug/QVLogUtils.h"

#include "Engine/Engine.h"
#include "HAL/PlatformTime.h"
#include "Misc/ScopeLock.h"
#include "UObject/Object.h"

DEFINE_LOG_CATEGORY(LogQuorvin);

namespace QVLogUtils
{
// Atomic, so any thread can read or flip these switches without a lock.
std::atomic<bool> bLoggingEnabled{true};
std::atomic<bool> bLogOnScreenMessages{true};
std::atomic<bool> bShowOnScreenMessages{true};
std::atomic<bool> bFoo{false};
std::atomic<bool> bBar{false};
std::atomic<bool> bBaz{false};

namespace
{
struct FTimerStore
{
    FCriticalSection Lock;
    TMap<uint64, double> StartSeconds;
    TMap<uint64, double> AccumulatedSeconds;
};

// A function-local static, built on first use. Its lock guards both maps for every timer call.
FTimerStore& GetTimerStore()
{
    static FTimerStore Store;
    return Store;
}

// An empty label adds nothing; "Speed" becomes "Speed: ".
FString LabelPrefix(const FString& Label)
{
    return Label.IsEmpty() ? FString() : Label + TEXT(": ");
}

FString Real(double Value)
{
    return FString::SanitizeFloat(Value);
}
} // namespace

void EnableLogging()
{
    bLoggingEnabled = true;
    UE_LOG(LogQuorvin, Log, TEXT("Quorvin logging enabled."));
}

void DisableLogging()
{
    bLoggingEnabled = false;
    UE_LOG(LogQuorvin, Log, TEXT("Quorvin logging disabled."));
}

void AddOnScreenDebugMessage(const FString& Message, int64 Key, float DisplayTime)
{
    // Only unkeyed messages (Key -1) go to the log. Keyed ones are meant to replace one another on
    // screen, and are not logged here.
    if (bLogOnScreenMessages && Key == -1)
    {
        UE_LOG(LogQuorvin, Warning, TEXT("%s"), *Message);
    }
    if (bShowOnScreenMessages && GEngine)
    {
        // The key is narrowed to int32 for the engine. True puts newer messages on top, and the
        // vector is the text scale.
        GEngine->AddOnScreenDebugMessage(static_cast<int32>(Key), DisplayTime, FColor::Yellow, Message, true,
                                         FVector2D(1.0, 1.0));
    }
}

void LogStackTrace(ELogVerbosity::Type Verbosity)
{
    FDebug::DumpStackTraceToLog(Verbosity);
}

FString FormatVar(const FRotator& Value, const FString& Label)
{
    return LabelPrefix(Label) + TEXT("Pitch: ") + Real(Value.Pitch) + TEXT(" Yaw: ") + Real(Value.Yaw) +
           TEXT(" Roll: ") + Real(Value.Roll);
}

FString FormatVar(const FVector2D& Value, const FString& Label)
{
    return LabelPrefix(Label) + Real(Value.X) + TEXT(" , ") + Real(Value.Y);
}

FString FormatVar(const FVector& Value, const FString& Label)
{
    return LabelPrefix(Label) + Real(Value.X) + TEXT(" , ") + Real(Value.Y) + TEXT(" , ") + Real(Value.Z);
}

FString FormatVar(const FIntPoint& Value, const FString& Label)
{
    return LabelPrefix(Label) + FString::Printf(TEXT("%d x %d"), Value.X, Value.Y);
}

FString FormatVar(const FIntRect& Value, const FString& Label)
{
    return LabelPrefix(Label) +
           FString::Printf(TEXT("( %d , %d ) _ ( %d , %d )"), Value.Min.X, Value.Min.Y, Value.Max.X, Value.Max.Y);
}

FString FormatVar(const FIntVector& Value, const FString& Label)
{
    return LabelPrefix(Label) + FString::Printf(TEXT("%d , %d , %d"), Value.X, Value.Y, Value.Z);
}

FString FormatVar(const FLinearColor& Value, const FString& Label)
{
    return LabelPrefix(Label) + TEXT("R: ") + Real(Value.R) + TEXT("G: ") + Real(Value.G) + TEXT("B: ") +
           Real(Value.B) + TEXT("A: ") + Real(Value.A);
}

FString FormatVar(const FQVCoord& Value, const FString& Label)
{
    return LabelPrefix(Label) + FString::Printf(TEXT("%d x %d"), Value.X, Value.Y);
}

FString FormatVar(const FQVIntRect& Value, const FString& Label)
{
    return LabelPrefix(Label) +
           FString::Printf(TEXT("( %d , %d ) _ ( %d , %d )"), Value.X0, Value.Y0, Value.X1, Value.Y1);
}

FString FormatVar(const FString& Value, const FString& Label)
{
    return LabelPrefix(Label) + Value;
}

FString FormatVar(const FName& Value, const FString& Label)
{
    return LabelPrefix(Label) + Value.ToString();
}

FString FormatVar(int32 Value, const FString& Label)
{
    return LabelPrefix(Label) + FString::Printf(TEXT("%d"), Value);
}

FString FormatVar(uint32 Value, const FString& Label)
{
    return LabelPrefix(Label) + FString::Printf(TEXT("%d"), static_cast<int32>(Value));
}

FString FormatVar(float Value, const FString& Label)
{
    return LabelPrefix(Label) + Real(Value);
}

FString FormatVar(double Value, const FString& Label)
{
    return LabelPrefix(Label) + Real(Value);
}

FString FormatVar(const ANSICHAR* Value, const FString& Label)
{
    // A null pointer prints as an empty value after the label.
    return LabelPrefix(Label) + FString(Value ? Value : "");
}

FString FormatVar(const UObject* Value, const FString& Label)
{
    // A null object gives an empty string with no label at all.
    if (!Value)
    {
        return FString();
    }
    return LabelPrefix(Label) + Value->GetName();
}

FString FormatVar(int64 Value, const FString& Label)
{
    return LabelPrefix(Label) + FString::Printf(TEXT("%lld"), static_cast<long long>(Value));
}

FString FormatVar(uint64 Value, const FString& Label)
{
    return LabelPrefix(Label) + FString::Printf(TEXT("%llu"), static_cast<unsigned long long>(Value));
}

FString FormatVar(TCHAR Value, const FString& Label)
{
    return LabelPrefix(Label) + FString::Chr(Value);
}

void StartTimer(uint64 Key)
{
    FTimerStore& Store = GetTimerStore();
    FScopeLock ScopeLock(&Store.Lock);
    // TMap::Add replaces any start already recorded, so restarting a running timer drops its
    // current run; banked time stays.
    Store.StartSeconds.Add(Key, FPlatformTime::Seconds());
}

void PauseTimer(uint64 Key)
{
    FTimerStore& Store = GetTimerStore();
    FScopeLock ScopeLock(&Store.Lock);
    // Pausing a timer that is not running does nothing, so repeated pauses add no time.
    const double* Start = Store.StartSeconds.Find(Key);
    if (!Start)
    {
        return;
    }
    // The banked total grows by each run between a start and a pause.
    Store.AccumulatedSeconds.FindOrAdd(Key) += FPlatformTime::Seconds() - *Start;
    Store.StartSeconds.Remove(Key);
}

bool StopTimer(uint64 Key, const FString& Label, float ThresholdMs)
{
    FTimerStore& Store = GetTimerStore();
    FScopeLock ScopeLock(&Store.Lock);
    double Seconds = 0.0;
    // Banked time and any run still open are added together, and both entries are removed, so the
    // key can be reused from zero.
    if (double* Accumulated = Store.AccumulatedSeconds.Find(Key))
    {
        if (const double* Start = Store.StartSeconds.Find(Key))
        {
            *Accumulated += FPlatformTime::Seconds() - *Start;
            Store.StartSeconds.Remove(Key);
        }
        Seconds = *Accumulated;
        Store.AccumulatedSeconds.Remove(Key);
    }
    else if (const double* Start = Store.StartSeconds.Find(Key))
    {
        Seconds = FPlatformTime::Seconds() - *Start;
        Store.StartSeconds.Remove(Key);
    }
    else
    {
        // A key that was never started reports nothing and returns false.
        return false;
    }
    // A negative threshold never logs. Example: threshold 5 with 0.004 s elapsed is 4 ms, so the
    // result is false, but the time is still shown on screen.
    const bool bReport = ThresholdMs >= 0.0f && Seconds * 1000.0 >= ThresholdMs;
    PrintTimer(Key, Seconds, Label, bReport);
    return bReport;
}

void PrintTimer(uint64 Key, double Seconds, const FString& Label, bool bLog)
{
    const FString Text = LabelPrefix(Label) + Real(Seconds * 1000.0);
    if (bLog)
    {
        UE_LOG(LogQuorvin, Warning, TEXT("%s"), *Text);
    }
    // The timer's key is used as the on-screen key, so each timer keeps one message line that is
    // shown for 5 seconds.
    AddOnScreenDebugMessage(Text, static_cast<int64>(Key), 5.0f);
}

void UpdateMinMax(float& Min, float& Max, float Value)
{
    // The negated test also lets a NaN replace Min, while Max ignores it.
    if (!(Value >= Min))
    {
        Min = Value;
    }
    if (Value > Max)
    {
        Max = Value;
    }
}
} // namespace QVLogUtils
