/*
 * Runs the engine's per-frame work and console handling, and keeps a list of on-screen debug
 * messages. Tick passes the frame time to the world of the game viewport. Exec handles
 * "exit"/"quit" and "open" itself and passes every other command to the console manager. The debug
 * messages live in ScreenMessages. AddOnScreenDebugMessage either replaces an entry by key or adds
 * one, evicting the entry with the lowest serial once the cap is reached.
 * TickOnScreenDebugMessages ages each entry and removes it once its display time has run out.
 */
#include "Engine/Engine.h"

#include "CoreGlobals.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "HAL/IConsoleManager.h"

// Starts null, so any code that reads it must allow for that until an engine is assigned.
UEngine* GEngine = nullptr;

namespace
{
// Read by GetMaxTickRate, which turns a negative value into 0, the uncapped setting.
TAutoConsoleVariable<float> CVarMaxFPS(TEXT("t.MaxFPS"), 0.0f,
                                       TEXT("Caps the frame rate at this many frames per second; 0 or less uncaps it."));
TAutoConsoleVariable<int32> CVarVSync(TEXT("r.VSync"), 0,
                                      TEXT("0: frames are presented at once; 1: frames wait for the display's refresh."));
} // namespace

// Nothing ticks unless there is a game viewport and its world passes IsValid.
void UEngine::Tick(float DeltaSeconds, bool bIdleMode)
{
    if (GameViewport != nullptr)
    {
        if (UWorld* World = GameViewport->GetWorld(); IsValid(World))
        {
            World->Tick(DeltaSeconds);
        }
    }
}

bool UEngine::Exec(UWorld* InWorld, const TCHAR* Cmd, FOutputDevice& Ar)
{
    // A null Cmd is treated as an empty line, and the trim lets " exit " match.
    const FString Line = FString(Cmd != nullptr ? Cmd : TEXT("")).TrimStartAndEnd();
    // The comparison ignores case, so "EXIT" and "Quit" also end the run.
    if (Line.Equals(TEXT("exit"), ESearchCase::IgnoreCase) || Line.Equals(TEXT("quit"), ESearchCase::IgnoreCase))
    {
        // The engine loop's owner ends the run at the end of this frame.
        RequestEngineExit(*FString::Printf(TEXT("console command '%s'"), *Line));
        return true;
    }
    // "open <level>" renames the world's level; a world is needed and a name must follow.
    if (Line.StartsWith(TEXT("open ")) || Line.Equals(TEXT("open")))
    {
        // Mid(4) drops "open" and the trim removes the separator, so "open  Arena " gives "Arena"
        // and a bare "open" gives an empty name.
        const FString LevelName = Line.Mid(4).TrimStartAndEnd();
        if (InWorld == nullptr || LevelName.IsEmpty())
        {
            Ar.Log(ELogVerbosity::Error, InWorld == nullptr ? TEXT("open: no world to open a level in")
                                                            : TEXT("open: no level name given"));
            // Returns true even on an error, because the command was recognised and the problem
            // was already reported through Ar.
            return true;
        }
        InWorld->SetMapName(LevelName);
        return true;
    }
    // Passes the original, untrimmed Cmd; the console manager's result tells the caller whether
    // any handler took it.
    return IConsoleManager::Get().ProcessUserConsoleInput(Cmd, Ar, InWorld);
}

float UEngine::GetMaxTickRate(float DeltaTime, bool bAllowFrameRateSmoothing) const
{
    return FMath::Max(CVarMaxFPS.GetValueOnGameThread(), 0.0f);
}

void UEngine::AddOnScreenDebugMessage(int32 Key, float TimeToDisplay, FColor DisplayColor, const FString& DebugMessage,
                                      bool bNewerOnTop, const FVector2D& TextScale)
{
    // A disabled engine drops the message without advancing NextMessageSerial.
    if (!bEnableOnScreenDebugMessages)
    {
        return;
    }
    FScreenMessageString Message;
    Message.Key = Key;
    Message.ScreenMessage = DebugMessage;
    Message.DisplayColor = DisplayColor;
    Message.TimeToDisplay = TimeToDisplay;
    Message.TextScale = TextScale;
    // The serial only grows, so eviction can find the earliest-added entry wherever bNewerOnTop
    // has placed it in the list.
    Message.AddedSerial = NextMessageSerial++;
    // Messages keyed INDEX_NONE never replace one another; each such call adds a new entry.
    if (Key != INDEX_NONE)
    {
        for (FScreenMessageString& Existing : ScreenMessages)
        {
            if (Existing.Key == Key)
            {
                // A replacement keeps the old entry's place in the list but takes the new serial,
                // text and timing, and never triggers eviction.
                Existing = std::move(Message);
                return;
            }
        }
    }
    // At the cap, exactly one entry goes: the one with the lowest AddedSerial, whatever its
    // position in the list.
    if (ScreenMessages.Num() >= MaxOnScreenDebugMessages)
    {
        int32 Oldest = 0;
        for (int32 Index = 1; Index < ScreenMessages.Num(); ++Index)
        {
            if (ScreenMessages[Index].AddedSerial < ScreenMessages[Oldest].AddedSerial)
            {
                Oldest = Index;
            }
        }
        ScreenMessages.RemoveAt(Oldest);
    }
    if (bNewerOnTop)
    {
        ScreenMessages.Insert(std::move(Message), 0);
    }
    else
    {
        ScreenMessages.Add(std::move(Message));
    }
}

void UEngine::RemoveOnScreenDebugMessage(int32 Key)
{
    // Removes every entry with this key; passing INDEX_NONE clears all unkeyed messages at once.
    ScreenMessages.RemoveAll([Key](const FScreenMessageString& Message) { return Message.Key == Key; });
}

bool UEngine::OnScreenDebugMessageExists(int32 Key) const
{
    return ScreenMessages.ContainsByPredicate([Key](const FScreenMessageString& Message) { return Message.Key == Key; });
}

void UEngine::ClearOnScreenDebugMessages()
{
    ScreenMessages.Empty();
}

void UEngine::TickOnScreenDebugMessages(float DeltaSeconds)
{
    for (FScreenMessageString& Message : ScreenMessages)
    {
        Message.CurrentTimeDisplayed += DeltaSeconds;
    }
    // Runs after the ageing loop, so a message whose TimeToDisplay is 0 or less is removed on the
    // first tick after it is added.
    ScreenMessages.RemoveAll([](const FScreenMessageString& Message)
    {
        return Message.CurrentTimeDisplayed >= Message.TimeToDisplay;
    });
}
