#include "AudioDevice.h"

#include "Misc/ScopeLock.h"
#include "SDLSubsystemLock.h"

#include <SDL.h>
#include <chrono>
#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogAudio, Log, All)

struct FAudioDevice::FVoice
{
    TSharedPtr<const FSoundWaveData> Wave;
    TSharedPtr<FAudioVoiceState> State;
    // A fractional frame index into the wave, advanced by Pitch for each output frame.
    double Position = 0.0;
    float Volume = 1.0f;
    float Pitch = 1.0f;
    bool bLooping = false;
};

FAudioDevice* FAudioDevice::Get()
{
    // The lambda runs once, so a failed Open leaves Device null on every later call, with no
    // retry.
    static FAudioDevice* Device = []() -> FAudioDevice*
    {
        static FAudioDevice Instance;
        return Instance.Open() ? &Instance : nullptr;
    }();
    return Device;
}

bool FAudioDevice::Open()
{
    // SDL's subsystems start one at a time (a window may be starting SDL's video meanwhile).
    FScopeLock SubsystemLock(&FSDLSubsystemLock::Get());
    // The system's default driver first; SDL's dummy driver (which plays in real time into
    // nothing) where no sound device exists.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || SDL_GetCurrentAudioDriver() == nullptr)
    {
        // Starts the subsystem if the first attempt did not, so that SDL_AudioInit can then switch
        // to the dummy driver.
        if (SDL_WasInit(SDL_INIT_AUDIO) == 0)
        {
            SDL_InitSubSystem(SDL_INIT_AUDIO);
        }
        if (SDL_AudioInit("dummy") != 0)
        {
            UE_LOG(LogAudio, Error, TEXT("SDL audio cannot start: %s"), *FString::FromUTF8(SDL_GetError()));
            return false;
        }
    }
    SDL_AudioSpec Want{};
    Want.freq = FSoundWaveData::SampleRate;
    Want.format = AUDIO_F32SYS;
    Want.channels = FSoundWaveData::NumChannels;
    // 512 frames per callback. Allowed changes of 0 make SDL deliver the requested rate, format
    // and channels, converting internally, and Mix depends on that layout.
    Want.samples = 512;
    Want.callback = &FAudioDevice::MixCallback;
    Want.userdata = this;
    SDL_AudioSpec Have{};
    DeviceId = SDL_OpenAudioDevice(nullptr, 0, &Want, &Have, 0);
    if (DeviceId == 0 && SDL_strcmp(SDL_GetCurrentAudioDriver(), "dummy") != 0)
    {
        // A driver that starts but has no device to open: fall back to the dummy driver.
        SDL_AudioQuit();
        if (SDL_AudioInit("dummy") == 0)
        {
            DeviceId = SDL_OpenAudioDevice(nullptr, 0, &Want, &Have, 0);
        }
    }
    if (DeviceId == 0)
    {
        UE_LOG(LogAudio, Error, TEXT("SDL cannot open an audio device: %s"), *FString::FromUTF8(SDL_GetError()));
        return false;
    }
    DriverName = FString::FromUTF8(SDL_GetCurrentAudioDriver());
    UE_LOG(LogAudio, Log, TEXT("Audio device open through the SDL driver %s"), *DriverName);
    // Unpausing starts the callbacks; the first callback releases WaitForTheFirstMix.
    SDL_PauseAudioDevice(DeviceId, 0);
    // SDL's sound thread reads SDL's settings while it starts, and SDL does not lock them against a
    // window starting on another thread: the lock is let go only once that start is over.
    WaitForTheFirstMix();
    return true;
}

void FAudioDevice::WaitForTheFirstMix()
{
    std::unique_lock Lock(FirstMixMutex);
    // A driver that never asks for sound would hold every SDL start for good: two seconds at most.
    if (!FirstMixDone.wait_for(Lock, std::chrono::seconds(2), [this] { return bMixedOnce.load(); }))
    {
        UE_LOG(LogAudio, Warning, TEXT("The sound thread of the SDL driver %s has not mixed within 2 s of opening"), *DriverName);
    }
}

FAudioDevice::~FAudioDevice()
{
    if (DeviceId != 0)
    {
        SDL_CloseAudioDevice(DeviceId);
    }
}

TSharedPtr<FAudioVoiceState> FAudioDevice::Play(TSharedPtr<const FSoundWaveData> Wave, float StartTime, float Volume,
                                                float Pitch, bool bLooping)
{
    if (!Wave || Wave->NumFrames() == 0)
    {
        return nullptr;
    }
    TSharedPtr<FVoice> Voice = MakeShared<FVoice>();
    Voice->State = MakeShared<FAudioVoiceState>();
    Voice->State->bPlaying = true;
    // StartTime in seconds times SampleRate gives the starting frame; negative times clamp to
    // frame 0.
    Voice->Position = FMath::Max(0.0, static_cast<double>(StartTime) * FSoundWaveData::SampleRate);
    Voice->Wave = MoveTemp(Wave);
    Voice->Volume = Volume;
    // Zero or negative pitch falls back to 1, so Position always advances.
    Voice->Pitch = Pitch > 0.0f ? Pitch : 1.0f;
    Voice->bLooping = bLooping;
    FScopeLock Lock(&VoicesLock);
    Voices.Add(Voice);
    // The device and the caller share this state, so it stays readable after the mixer drops the
    // voice.
    return Voice->State;
}

void FAudioDevice::Stop(const TSharedPtr<FAudioVoiceState>& State)
{
    if (!State)
    {
        return;
    }
    FScopeLock Lock(&VoicesLock);
    // Removes each voice holding this state; the flag is cleared even when the mixer had already
    // removed the voice.
    Voices.RemoveAll([&State](const TSharedPtr<FVoice>& Voice) { return Voice->State == State; });
    State->bPlaying = false;
}

int32 FAudioDevice::GetNumActiveVoices() const
{
    FScopeLock Lock(&VoicesLock);
    return Voices.Num();
}

void FAudioDevice::MixCallback(void* UserData, uint8* Stream, int32 Length)
{
    // SDL passes a byte count, converted here to frames: 4096 bytes of two-channel float are 512
    // frames.
    static_cast<FAudioDevice*>(UserData)->Mix(reinterpret_cast<float*>(Stream),
                                              Length / static_cast<int32>(sizeof(float) * FSoundWaveData::NumChannels));
}

void FAudioDevice::Mix(float* Out, int32 NumFrames)
{
    // Only the first callback takes the mutex. Setting the flag under it keeps the waiter from
    // missing the notify between its check and its wait.
    if (!bMixedOnce.load(std::memory_order_acquire))
    {
        {
            std::lock_guard Lock(FirstMixMutex);
            bMixedOnce.store(true, std::memory_order_release);
        }
        FirstMixDone.notify_all();
    }
    // Cleared first because each voice adds into the buffer.
    std::memset(Out, 0, sizeof(float) * FSoundWaveData::NumChannels * NumFrames);
    FScopeLock Lock(&VoicesLock);
    // Walks backward so that RemoveAt does not skip the voice after the removed one.
    for (int32 Index = Voices.Num() - 1; Index >= 0; --Index)
    {
        FVoice& Voice = *Voices[Index];
        const int32 WaveFrames = Voice.Wave->NumFrames();
        const float* Samples = Voice.Wave->Samples.GetData();
        int32 Written = 0;
        for (; Written < NumFrames; ++Written)
        {
            if (Voice.Position >= WaveFrames)
            {
                if (!Voice.bLooping)
                {
                    break;
                }
                // Wrapping keeps the overshoot: Position 1000.5 in a 1000-frame wave becomes 0.5.
                Voice.Position = FMath::Fmod(Voice.Position, static_cast<double>(WaveFrames));
            }
            // Takes the frame at or below the position, with no interpolation between frames.
            const int32 Frame = static_cast<int32>(Voice.Position);
            for (int32 Channel = 0; Channel < FSoundWaveData::NumChannels; ++Channel)
            {
                Out[Written * FSoundWaveData::NumChannels + Channel] +=
                    Samples[Frame * FSoundWaveData::NumChannels + Channel] * Voice.Volume;
            }
            // Pitch 2 steps two wave frames per output frame, playing an octave up and twice as
            // fast.
            Voice.Position += Voice.Pitch;
        }
        Voice.State->FramesMixed += Written;
        // A short write means a non-looping wave ended, so the voice is marked stopped and
        // removed; its share of the remaining frames stays silent.
        if (Written < NumFrames)
        {
            Voice.State->bPlaying = false;
            Voices.RemoveAt(Index);
        }
    }
}
