#pragma once

// UEngine: the engine object. It keeps the on-screen debug messages (tests read them and the
// host draws them) and the game viewport, ticks the world the viewport shows, and runs console
// commands. GEngine points at the engine while the engine loop runs (null otherwise).

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Engine.generated.h"

class FOutputDevice;
class UGameViewportClient;
class UWorld;

// One on-screen debug message.
struct FScreenMessageString
{
    // INDEX_NONE for a message that was always added; otherwise the key that replaces it.
    int32 Key = INDEX_NONE;
    FString ScreenMessage;
    FColor DisplayColor = FColor(255, 255, 255, 255);
    float TimeToDisplay = 0.0f;
    // How long it has been shown; it goes once this reaches TimeToDisplay.
    float CurrentTimeDisplayed = 0.0f;
    FVector2D TextScale = FVector2D::UnitVector;
    // Order of adding (a replaced keyed message counts as added anew); the lowest goes first
    // when the list is full.
    uint64 AddedSerial = 0;
};

UCLASS()
class ENGINE_API UEngine : public UObject
{
    GENERATED_BODY()

public:
    // At most this many messages are kept: a new one pushes out the one added longest ago, so a
    // burst of messages costs a bounded amount each and the list never grows with the burst.
    static constexpr int32 MaxOnScreenDebugMessages = 50;

    // Key -1 always adds a message; any other key replaces the message with that key (keeping
    // its place). New messages go on top unless bNewerOnTop is false. Messages stay for
    // TimeToDisplay seconds of engine ticks (at least one tick), and at most
    // MaxOnScreenDebugMessages are kept.
    void AddOnScreenDebugMessage(int32 Key, float TimeToDisplay, FColor DisplayColor, const FString& DebugMessage,
                                 bool bNewerOnTop = true, const FVector2D& TextScale = FVector2D::UnitVector);
    void RemoveOnScreenDebugMessage(int32 Key);
    bool OnScreenDebugMessageExists(int32 Key) const;
    void ClearOnScreenDebugMessages();
    // The messages as drawn, top first.
    const TArray<FScreenMessageString>& GetOnScreenDebugMessages() const { return ScreenMessages; }
    // Ages the messages by DeltaSeconds and drops those whose time is up.
    void TickOnScreenDebugMessages(float DeltaSeconds);

    // Set false to ignore new messages.
    UPROPERTY()
    bool bEnableOnScreenDebugMessages = true;

    // The viewport the game is shown in; made by a host that shows one.
    UPROPERTY()
    TObjectPtr<UGameViewportClient> GameViewport;

    virtual void Init() {}
    // Once per frame, before the frame's garbage collection: ticks the game viewport's world.
    virtual void Tick(float DeltaSeconds, bool bIdleMode);
    virtual void PreExit() {}

    // Runs one console command line; false when nothing handled it. The engine handles the
    // console variables ("t.MaxFPS 30", "r.VSync 1", or a name alone to print the value).
    virtual bool Exec(UWorld* InWorld, const TCHAR* Cmd, FOutputDevice& Ar);

    // The highest frame rate the engine loop may run at ("t.MaxFPS"); 0 when uncapped.
    virtual float GetMaxTickRate(float DeltaTime, bool bAllowFrameRateSmoothing = true) const;

private:
    TArray<FScreenMessageString> ScreenMessages;
    uint64 NextMessageSerial = 0;
};

extern ENGINE_API UEngine* GEngine;
