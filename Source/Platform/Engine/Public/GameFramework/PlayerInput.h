#pragma once

// UPlayerInput: the keys of one player and the axes they drive. An axis mapping ties a key to a
// named axis with a scale; the engine-defined mappings are process-wide and shared by every
// player. An axis's value is the sum, over its mappings, of the scale times the key's value
// (1 while a button is held, the last reported value for an analog key such as MouseX).

#include "CoreMinimal.h"
#include "InputCoreTypes.h"
#include "UObject/Object.h"
#include "PlayerInput.generated.h"

struct ENGINE_API FInputAxisKeyMapping
{
    FInputAxisKeyMapping() = default;
    FInputAxisKeyMapping(FName InAxisName, FKey InKey, float InScale = 1.0f) : AxisName(InAxisName), Scale(InScale), Key(InKey) {}

    bool operator==(const FInputAxisKeyMapping& Other) const
    {
        return AxisName == Other.AxisName && Key == Other.Key && Scale == Other.Scale;
    }

    FName AxisName;
    float Scale = 1.0f;
    FKey Key;
};

UCLASS()
class ENGINE_API UPlayerInput : public UObject
{
    GENERATED_BODY()

public:
    /** Adds a mapping every player uses from now on (a mapping already there is added again). Game thread. */
    static void AddEngineDefinedAxisMapping(const FInputAxisKeyMapping& AxisMapping);
    static const TArray<FInputAxisKeyMapping>& GetEngineDefinedAxisMappings();

    /** The engine-defined mappings of AxisName, in the order they were added. */
    TArray<FInputAxisKeyMapping> GetKeysForAxis(FName AxisName) const;

    /** The key's value from now on: 1 for a pressed button, 0 released, the reading of an analog key. */
    void InputKey(const FKey& Key, float Value);
    float GetKeyValue(const FKey& Key) const;
    /** Every key back to 0. */
    void FlushPressedKeys() { KeyValues.Empty(); }

    float GetAxisValue(FName AxisName) const;

private:
    TMap<FKey, float> KeyValues;
};
