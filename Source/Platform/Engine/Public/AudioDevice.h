#pragma once

// FAudioDevice: the process's sound output through SDL2's audio. It opens the system's default
// device on first use, or SDL's dummy driver where there is none (CI), and mixes every playing
// voice on SDL's audio thread. Voices are started and stopped from the game thread.

#include "CoreMinimal.h"
#include "HAL/CriticalSection.h"
#include "Sound/SoundWaveData.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

/** What the game thread and the mixer share of one playing sound. */
struct FAudioVoiceState
{
    std::atomic<bool> bPlaying{false};
    /** Frames the mixer has written of this voice so far. */
    std::atomic<int64> FramesMixed{0};
};

class ENGINE_API FAudioDevice
{
public:
    /** The device, opened on first use; null (with a logged error, once) when SDL audio cannot start. */
    static FAudioDevice* Get();

    /** The SDL audio driver in use ("dummy" without a sound device). */
    const FString& GetDriverName() const { return DriverName; }

    /**
     * Starts Wave at StartTime seconds; the returned state says while it plays. A looping voice
     * plays until stopped.
     */
    TSharedPtr<FAudioVoiceState> Play(TSharedPtr<const FSoundWaveData> Wave, float StartTime, float Volume, float Pitch,
                                      bool bLooping);
    /** Stops the voice of State; nothing for a voice that already ended. */
    void Stop(const TSharedPtr<FAudioVoiceState>& State);
    int32 GetNumActiveVoices() const;

    ~FAudioDevice();

private:
    FAudioDevice() = default;
    bool Open();
    static void MixCallback(void* UserData, uint8* Stream, int32 Length);
    void Mix(float* Out, int32 NumFrames);
    /** Waits (a bounded time) until SDL's sound thread has mixed once, so its start is done. */
    void WaitForTheFirstMix();

    struct FVoice;
    TArray<TSharedPtr<FVoice>> Voices;
    mutable FCriticalSection VoicesLock;
    uint32 DeviceId = 0;
    FString DriverName;
    // Set by the first mix: SDL's sound thread reads SDL's settings as it starts, which is done by
    // then.
    std::mutex FirstMixMutex;
    std::condition_variable FirstMixDone;
    std::atomic<bool> bMixedOnce{false};
};
