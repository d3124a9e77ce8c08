/*
 * Animates falling characters: each tick adds up time and, once RainSpeed seconds have passed,
 * counts one pending step in the shared State. Each render packs State and the tuning values into
 * a payload that does the drawing. State is shared with the payloads, so BeginDestroy only flags
 * it, and any payload still holding State stops drawing. The two accessors hand out the drop list
 * and glyph map together with their locks.
 */
#include "ScreenObjects/Apps/QVRainApp.h"

#include "InputCoreTypes.h"
#include "ScreenObjects/Apps/QVRainPayload.h"
#include "Utils/QVRandom.h"

// State is created here so it exists before any render or BeginDestroy can use it.
UQVRainApp::UQVRainApp() : State(MakeShared<FQVRainState>())
{
    CmdName = FName(TEXT("rain"));
    AppName = TEXT("Digital Rain");
    AppDescription = TEXT("Digital rain animation.");
    AuthorName = TEXT("HALVEX");
}

void UQVRainApp::BeginDestroy()
{
    if (State)
    {
        // OnDispatch checks this flag before it touches the drops.
        State->bOwnerGone = true;
    }
    Super::BeginDestroy();
}

// Uses RainLocsLock, the same lock OnDispatch holds for its whole update.
Halvex::FLockedObjectRef<TArray<FQVCoord>> UQVRainApp::GetRainLocs()
{
    return Halvex::FLockedObjectRef<TArray<FQVCoord>>(State->RainLocs, State->RainLocsLock);
}

Halvex::FLockedObjectRef<TMap<FQVCoord, int32>> UQVRainApp::GetRainChars()
{
    return Halvex::FLockedObjectRef<TMap<FQVCoord, int32>>(State->RainChars, State->RainCharsLock);
}

int32 UQVRainApp::GetRandChar()
{
    // Chooses one of three ranges with equal odds: 90 codes from 33, or 86 codes from 0x30A1 or
    // from 0x3041.
    switch (QVRandom::RandBelow(3))
    {
    case 0:
        return 33 + QVRandom::RandBelow(90);
    case 1:
        return 0x30A1 + QVRandom::RandBelow(86);
    default:
        return 0x3041 + QVRandom::RandBelow(86);
    }
}

bool UQVRainApp::OnTickStart_Implementation(float DeltaTime)
{
    // With RainSpeed 0.1 and 0.016 s frames, the seventh tick reaches 0.112 and steps. The 0.012
    // over the interval is dropped by the reset.
    StepTimer += DeltaTime;
    if (StepTimer < RainSpeed)
    {
        return false;
    }
    StepTimer = 0.0f;
    // OnDispatch exchanges the count for zero, so several steps counted before one draw still move
    // drops only one row.
    ++State->PendingSteps;
    return true;
}

void UQVRainApp::OnRender_Implementation()
{
    TSharedRef<FQVRainPayload> Payload = MakePayload<FQVRainPayload>(0, false);
    Payload->State = State;
    Payload->PercentRainDrops = PercentRainDrops;
    Payload->MaxSpawnPerFrame = MaxSpawnPerFrame;
    Payload->ChanceRandChar = ChanceRandChar;
    Payload->RainDropColor = RainDropColor;
    Payload->RainStreakColor = RainStreakColor;
    DispatchPayload(Payload);
}

bool UQVRainApp::OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent)
{
    // Ctrl+C closes the applet.
    if (Super::OnKeyDown_Implementation(KeyEvent))
    {
        return true;
    }
    if (KeyEvent.bAnyCtrl || KeyEvent.bAnyAlt)
    {
        return false;
    }
    if (KeyEvent.Key == EKeys::Up || KeyEvent.Key == EKeys::Down)
    {
        // Up shortens the step interval by 0.02 s, so drops fall faster. Down lengthens it.
        const double Change = KeyEvent.Key == EKeys::Up ? -0.02 : 0.02;
        RainSpeed = static_cast<float>(static_cast<double>(RainSpeed) + Change);
        return true;
    }
    return false;
}
