#pragma once

// UAudioComponent: plays one sound through the audio device. A component made to destroy itself
// when finished (as CreateSound2D makes them) is marked as being destroyed on the game thread once
// its sound has ended.

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "AudioComponent.generated.h"

class USoundBase;
struct FAudioVoiceState;

UCLASS()
class ENGINE_API UAudioComponent : public UActorComponent
{
    GENERATED_BODY()

public:
    void SetSound(USoundBase* NewSound) { Sound = NewSound; }
    USoundBase* GetSound() const { return Sound; }

    /** Starts the sound from StartTime seconds (restarting it when it plays); nothing without a sound or device. */
    virtual void Play(float StartTime = 0.0f);
    virtual void Stop();
    virtual bool IsPlaying() const;
    /** Frames of the sound the device has mixed since the last Play. */
    int64 GetFramesPlayed() const;

    void BeginDestroy() override;

    /** Ends the component: it stops, is marked as being destroyed and as garbage for the next collection. */
    void DestroyComponent();
    bool IsBeingDestroyed() const { return bIsBeingDestroyed; }

    UPROPERTY()
    TObjectPtr<USoundBase> Sound;

    UPROPERTY()
    float VolumeMultiplier = 1.0f;
    UPROPERTY()
    float PitchMultiplier = 1.0f;
    /** Destroy the component once its sound has finished. */
    UPROPERTY()
    bool bAutoDestroy = false;

private:
    TSharedPtr<FAudioVoiceState> Voice;
    /** Bumped by each Play, so that the end of an earlier play does not destroy a later one. */
    int32 PlaySerial = 0;
    bool bIsBeingDestroyed = false;
};
