#pragma once

// Shared pieces of the media tests: an object that records the player's events, a player rig,
// pumping the game thread until something happens, and reading a media texture's current colour.

#include "CoreMinimal.h"
#include "MediaPlayer.h"
#include "UObject/Object.h"
#include "MediaTestSupport.generated.h"

class UFileMediaSource;
class UMediaTexture;

UCLASS()
class UQvMediaEventLog : public UObject
{
    GENERATED_BODY()

public:
    // Binds every event of Player to this log.
    void Listen(UMediaPlayer* Player);
    int32 Count(const TCHAR* Entry) const;

    TArray<FString> Entries;

    UFUNCTION()
    void HandleOpened(FString Url) { Entries.Add(TEXT("Opened ") + Url); }
    UFUNCTION()
    void HandleOpenFailed(FString Url) { Entries.Add(TEXT("OpenFailed ") + Url); }
    UFUNCTION()
    void HandleEndReached() { Entries.Add(TEXT("EndReached")); }
    UFUNCTION()
    void HandleResumed() { Entries.Add(TEXT("Resumed")); }
    UFUNCTION()
    void HandleSuspended() { Entries.Add(TEXT("Suspended")); }
    UFUNCTION()
    void HandleClosed() { Entries.Add(TEXT("Closed")); }
};

namespace QvMediaTest
{
// Runs the game thread's tasks until Done() is true (checked after each pump) or TimeoutSeconds
// pass; returns whether Done() became true. The time-out only catches a hang.
bool PumpUntil(TFunction<bool()> Done, double TimeoutSeconds = 60.0);
// Runs the game thread's queued tasks until none is left: what was queued before is handed over.
void Pump();
// Waits until Done() is true without running the game thread's tasks, so that what the playback
// thread leaves waits for the game thread. The time-out only catches a hang.
bool WaitWithoutPumping(TFunction<bool()> Done, double TimeoutSeconds = 60.0);
// Pumps until Player's playback thread is idle (UMediaPlayer::IsPlaybackIdle), then once more, so
// that everything it left has been handed over: deliveries and events do not change after this
// until the player is given a command or, while it plays, the clock reaches the next frame's time.
bool PumpUntilPlaybackIdle(UMediaPlayer* Player);
// The colour of the media texture's first pixel, or transparent black before its first frame.
FColor CurrentColor(UMediaTexture* Texture);

// A player showing into a media texture with its events logged, all kept from collection until
// the rig ends, which closes the player.
struct FPlayerRig
{
    FPlayerRig();
    ~FPlayerRig();
    FPlayerRig(const FPlayerRig&) = delete;
    FPlayerRig& operator=(const FPlayerRig&) = delete;

    // A file media source for Path, owned by the player.
    UFileMediaSource* Source(const FString& Path) const;
    // Opens Path with the player's default options.
    bool Open(const FString& Path) const;
    // Pumps until the player delivers another frame; returns the texture's colour then.
    FColor NextColor() const;

    UMediaPlayer* Player = nullptr;
    UMediaTexture* Texture = nullptr;
    UQvMediaEventLog* Events = nullptr;
};
} // namespace QvMediaTest
