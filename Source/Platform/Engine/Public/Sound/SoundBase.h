#pragma once

// USoundBase: something that can be played: its samples and whether it loops.

#include "CoreMinimal.h"
#include "Sound/SoundWaveData.h"
#include "UObject/Object.h"
#include "SoundBase.generated.h"

UCLASS(Abstract)
class ENGINE_API USoundBase : public UObject
{
    GENERATED_BODY()

public:
    /** The samples to play; null for a sound that has none. */
    TSharedPtr<const FSoundWaveData> GetWaveData() const { return WaveData; }
    float GetDuration() const { return WaveData ? WaveData->GetDuration() : 0.0f; }
    bool IsLooping() const { return bLooping; }

    /** Replaces the samples and the looping flag. */
    void SetWaveData(TSharedPtr<const FSoundWaveData> InWaveData, bool bInLooping);

protected:
    TSharedPtr<const FSoundWaveData> WaveData;
    bool bLooping = false;
};
