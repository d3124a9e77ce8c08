#pragma once

// The samples of a loaded sound in the audio device's mixing format: interleaved stereo floats at
// the device's rate. Shared, never changed once made, so the mixer reads it on its own thread.

#include "CoreMinimal.h"

struct FSoundWaveData
{
    static constexpr int32 SampleRate = 48000;
    static constexpr int32 NumChannels = 2;

    /** NumFrames() x NumChannels samples. */
    TArray<float> Samples;

    int32 NumFrames() const { return Samples.Num() / NumChannels; }
    float GetDuration() const { return static_cast<float>(NumFrames()) / static_cast<float>(SampleRate); }

    /** Reads a WAV file and converts it to the mixing format; null with OutError when it cannot. */
    static TSharedPtr<const FSoundWaveData> LoadWav(const FString& FilePath, FString& OutError);
};
