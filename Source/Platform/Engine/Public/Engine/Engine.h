#pragma once

// UEngine: the engine object. It keeps the on-screen debug messages: tests read them and the
// host draws them. GEngine points at the engine while the engine loop runs (null otherwise).

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Engine.generated.h"

class UGameViewportClient;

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
};

UCLASS()
class ENGINE_API UEngine : public UObject
{
    GENERATED_BODY()

public:
    // Key -1 always adds a message; any other key replaces the message with that key (keeping
    // its place). New messages go on top unless bNewerOnTop is false. Messages stay for
    // TimeToDisplay seconds of engine ticks (at least one tick).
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
    // Once per frame, before the frame's garbage collection.
    virtual void Tick(float DeltaSeconds, bool bIdleMode) {}
    virtual void PreExit() {}

private:
    TArray<FScreenMessageString> ScreenMessages;
};

extern ENGINE_API UEngine* GEngine;
