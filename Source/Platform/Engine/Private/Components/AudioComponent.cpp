/*
 * Plays a sound asset through the audio device as a shared voice state. When auto-destroy is set,
 * game-thread tasks watch that voice until it stops, then destroy the component. Play,
 * BeginDestroy and DestroyComponent each call Stop, which halts the voice on the device and drops
 * the component's hold on it.
 */
#include "Components/AudioComponent.h"

#include "Async/TaskGraphInterfaces.h"
#include "AudioDevice.h"
#include "Sound/SoundBase.h"
#include "UObject/WeakObjectPtr.h"

void UAudioComponent::Play(float StartTime)
{
    Stop();
    FAudioDevice* Device = FAudioDevice::Get();
    if (Sound == nullptr || Device == nullptr)
    {
        return;
    }
    Voice = Device->Play(Sound->GetWaveData(), StartTime, VolumeMultiplier, PitchMultiplier, Sound->IsLooping());
    if (!Voice || !bAutoDestroy)
    {
        return;
    }
    // The mixer ends the voice on its own thread; the component learns of it on the game thread.
    const int32 Serial = ++PlaySerial;
    TWeakObjectPtr<UAudioComponent> WeakThis(this);
    TSharedPtr<FAudioVoiceState> State = Voice;
    struct FWatch
    {
        static void Check(TWeakObjectPtr<UAudioComponent> Weak, TSharedPtr<FAudioVoiceState> Watched, int32 WatchedSerial)
        {
            UAudioComponent* Component = Weak.Get();
            // Ends the watch if the component is gone, was played again, or was stopped, since
            // Voice then no longer matches the watched state.
            if (Component == nullptr || Component->PlaySerial != WatchedSerial || Component->Voice != Watched)
            {
                return;
            }
            if (Watched->bPlaying)
            {
                // Still playing, so queue another check, polling once per game-thread task until
                // the mixer clears bPlaying.
                AsyncTask(ENamedThreads::GameThread, [Weak, Watched, WatchedSerial]() { Check(Weak, Watched, WatchedSerial); });
                return;
            }
            Component->DestroyComponent();
        }
    };
    AsyncTask(ENamedThreads::GameThread, [WeakThis, State, Serial]() { FWatch::Check(WeakThis, State, Serial); });
}

void UAudioComponent::Stop()
{
    if (Voice)
    {
        if (FAudioDevice* Device = FAudioDevice::Get())
        {
            Device->Stop(Voice);
        }
        Voice.Reset();
    }
}

bool UAudioComponent::IsPlaying() const
{
    return Voice && Voice->bPlaying;
}

void UAudioComponent::BeginDestroy()
{
    Stop();
    Super::BeginDestroy();
}

int64 UAudioComponent::GetFramesPlayed() const
{
    return Voice ? Voice->FramesMixed.load() : 0;
}

void UAudioComponent::DestroyComponent()
{
    if (bIsBeingDestroyed)
    {
        return;
    }
    bIsBeingDestroyed = true;
    Stop();
    MarkAsGarbage();
}
