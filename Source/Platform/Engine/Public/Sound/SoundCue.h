#pragma once

// USoundCue: a sound asset. Its JSON file under Content names a WAV file beside it and whether the
// sound loops: {"Wave": "S_Blip.wav", "bLooping": false}.

#include "CoreMinimal.h"
#include "Sound/SoundBase.h"
#include "SoundCue.generated.h"

UCLASS()
class ENGINE_API USoundCue : public USoundBase
{
    GENERATED_BODY()

public:
    /** Reads the description; false with OutError when it or its WAV file is bad. */
    bool LoadFromJsonString(const FString& Json, const FString& BaseDir, FString& OutError);
};
