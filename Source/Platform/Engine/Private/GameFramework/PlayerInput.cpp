/*
 * Keeps one process-wide list of axis mappings shared by every player input object, plus a
 * per-object table of key values. An axis reads as the scaled sum of the values of the keys mapped
 * to it. Mappings are added on the game thread. A value fed through InputKey stays until the same
 * key is fed again.
 */
#include "GameFramework/PlayerInput.h"

#include "CoreGlobals.h"

namespace
{
TArray<FInputAxisKeyMapping>& EngineDefinedAxisMappings()
{
    // A function-local static, built on first use, so every UPlayerInput instance reads the same
    // mappings.
    static TArray<FInputAxisKeyMapping> Mappings;
    return Mappings;
}
} // namespace

void UPlayerInput::AddEngineDefinedAxisMapping(const FInputAxisKeyMapping& AxisMapping)
{
    check(IsInGameThread());
    EngineDefinedAxisMappings().Add(AxisMapping);
}

const TArray<FInputAxisKeyMapping>& UPlayerInput::GetEngineDefinedAxisMappings()
{
    return EngineDefinedAxisMappings();
}

TArray<FInputAxisKeyMapping> UPlayerInput::GetKeysForAxis(FName AxisName) const
{
    TArray<FInputAxisKeyMapping> Result;
    for (const FInputAxisKeyMapping& Mapping : EngineDefinedAxisMappings())
    {
        if (Mapping.AxisName == AxisName)
        {
            Result.Add(Mapping);
        }
    }
    return Result;
}

void UPlayerInput::InputKey(const FKey& Key, float Value)
{
    // Add replaces any stored value for the key, so the latest value wins; a key never fed reads 0
    // through GetKeyValue.
    KeyValues.Add(Key, Value);
}

float UPlayerInput::GetKeyValue(const FKey& Key) const
{
    const float* Value = KeyValues.Find(Key);
    return Value != nullptr ? *Value : 0.0f;
}

float UPlayerInput::GetAxisValue(FName AxisName) const
{
    float Value = 0.0f;
    for (const FInputAxisKeyMapping& Mapping : EngineDefinedAxisMappings())
    {
        if (Mapping.AxisName == AxisName)
        {
            // Example: W at scale 1 and S at scale -1, both held at 1, sum to 0. A mapping added
            // twice counts twice.
            Value += Mapping.Scale * GetKeyValue(Mapping.Key);
        }
    }
    return Value;
}
