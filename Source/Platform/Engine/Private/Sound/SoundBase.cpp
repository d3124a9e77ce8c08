#include "Sound/SoundBase.h"

// Replaces the wave data and the loop flag together; a null pointer leaves the sound with no wave.
void USoundBase::SetWaveData(TSharedPtr<const FSoundWaveData> InWaveData, bool bInLooping)
{
    WaveData = MoveTemp(InWaveData);
    bLooping = bInLooping;
}
