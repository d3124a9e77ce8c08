/*
 * Helpers for media player tests. UQvMediaEventLog records player broadcasts into Entries, and the
 * pump helpers run game-thread tasks until a condition holds, or deliberately wait without running
 * any. CurrentColor reads the texture's first pixel. FPlayerRig roots a player, a texture bound to
 * it and an event log, and its NextColor pumps until the player's delivered count rises.
 * PumpUntilPlaybackIdle pumps once more after idle, so frames left behind are handed over too.
 */
#include "MediaTestSupport.h"

#include "Async/TaskGraphInterfaces.h"
#include "Common/QvGameThreadPump.h"
#include "FileMediaSource.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "MediaTexture.h"
#include "TextureResource.h"

void UQvMediaEventLog::Listen(UMediaPlayer* Player)
{
    Player->OnMediaOpened.AddDynamic(this, &UQvMediaEventLog::HandleOpened);
    Player->OnMediaOpenFailed.AddDynamic(this, &UQvMediaEventLog::HandleOpenFailed);
    Player->OnEndReached.AddDynamic(this, &UQvMediaEventLog::HandleEndReached);
    Player->OnPlaybackResumed.AddDynamic(this, &UQvMediaEventLog::HandleResumed);
    Player->OnPlaybackSuspended.AddDynamic(this, &UQvMediaEventLog::HandleSuspended);
    Player->OnMediaClosed.AddDynamic(this, &UQvMediaEventLog::HandleClosed);
}

int32 UQvMediaEventLog::Count(const TCHAR* Entry) const
{
    int32 Result = 0;
    for (const FString& Line : Entries)
    {
        // Whole-line, case-sensitive matches only, so "EndReached" never counts an "Opened ..."
        // line; Entries {"Resumed", "Resumed"} gives 2.
        Result += Line.Equals(Entry, ESearchCase::CaseSensitive) ? 1 : 0;
    }
    return Result;
}

bool QvMediaTest::PumpUntil(TFunction<bool()> Done, double TimeoutSeconds)
{
    return QvTest::PumpGameThreadUntil([&] { return Done(); }, TimeoutSeconds);
}

void QvMediaTest::Pump()
{
    // Runs the game-thread tasks already queued until none are left, once, without waiting for any
    // queued later.
    FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
}

bool QvMediaTest::WaitWithoutPumping(TFunction<bool()> Done, double TimeoutSeconds)
{
    const double End = QvTest::RealSeconds() + TimeoutSeconds;
    // Never runs game-thread tasks, so anything the playback thread posts stays queued; checks
    // every 2 ms and returns false once the real-time deadline passes.
    while (!Done())
    {
        if (QvTest::RealSeconds() > End)
        {
            return false;
        }
        FPlatformProcess::Sleep(0.002f);
    }
    return true;
}

bool QvMediaTest::PumpUntilPlaybackIdle(UMediaPlayer* Player)
{
    // Returns false without the extra pump if idle is not reached within PumpUntil's time-out.
    if (!PumpUntil([Player] { return Player->IsPlaybackIdle(); }))
    {
        return false;
    }
    // What the thread left between the last pump and its wait.
    Pump();
    return true;
}

FColor QvMediaTest::CurrentColor(UMediaTexture* Texture)
{
    TArray<FColor> Pixels;
    // Returns transparent black (alpha 0) when there is no resource, the read fails or no pixels
    // come back. WatchColors skips alpha 0 as nothing shown.
    if (Texture->GetResource() == nullptr || !Texture->GetResource()->ReadPixels(Pixels) || Pixels.Num() == 0)
    {
        return FColor(0, 0, 0, 0);
    }
    return Pixels[0];
}

QvMediaTest::FPlayerRig::FPlayerRig()
{
    Player = NewObject<UMediaPlayer>();
    Texture = NewObject<UMediaTexture>();
    Events = NewObject<UQvMediaEventLog>();
    // Rooted so CollectGarbage in a test cannot collect them. The destructor closes the player
    // before unrooting all three.
    Player->AddToRoot();
    Texture->AddToRoot();
    Events->AddToRoot();
    Texture->SetMediaPlayer(Player);
    Events->Listen(Player);
}

QvMediaTest::FPlayerRig::~FPlayerRig()
{
    Player->Close();
    Player->RemoveFromRoot();
    Texture->RemoveFromRoot();
    Events->RemoveFromRoot();
}

UFileMediaSource* QvMediaTest::FPlayerRig::Source(const FString& Path) const
{
    // Created with the player as outer, so each call makes a new source.
    UFileMediaSource* Result = NewObject<UFileMediaSource>(Player);
    Result->SetFilePath(Path);
    return Result;
}

bool QvMediaTest::FPlayerRig::Open(const FString& Path) const
{
    return Player->OpenSource(Source(Path));
}

FColor QvMediaTest::FPlayerRig::NextColor() const
{
    // Read before pumping, so only a frame delivered after this call counts. The PumpUntil result
    // is ignored, so on a time-out this returns whatever the texture shows.
    const int32 Before = Player->GetFramesDelivered();
    PumpUntil([this, Before] { return Player->GetFramesDelivered() > Before; });
    return CurrentColor(Texture);
}
