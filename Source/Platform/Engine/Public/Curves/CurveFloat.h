#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "CurveFloat.generated.h"

struct ENGINE_API FRichCurveKey
{
    float Time = 0.0f;
    float Value = 0.0f;
};

// A curve of keys evaluated by linear interpolation, constant before the first and after the
// last key.
struct ENGINE_API FRichCurve
{
    // Adds a key, keeping the keys ordered by time; a key at an existing time replaces its value.
    void AddKey(float InTime, float InValue);
    float Eval(float InTime, float InDefaultValue = 0.0f) const;
    int32 GetNumKeys() const { return Keys.Num(); }
    void Reset() { Keys.Reset(); }

    TArray<FRichCurveKey> Keys;
};

UCLASS(BlueprintType)
class ENGINE_API UCurveFloat : public UObject
{
    GENERATED_BODY()

public:
    float GetFloatValue(float InTime) const { return FloatCurve.Eval(InTime); }
    void GetTimeRange(float& MinTime, float& MaxTime) const;

    FRichCurve FloatCurve;
};
