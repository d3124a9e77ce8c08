#pragma once

#include "CoreMinimal.h"
#include "Materials/MaterialShading.h"
#include "UObject/Object.h"
#include "MaterialInterface.generated.h"

class UMaterial;
class UTexture;

USTRUCT()
struct ENGINE_API FScalarParameterValue
{
    GENERATED_BODY()

    UPROPERTY()
    FName ParameterName;

    UPROPERTY()
    float ParameterValue = 0.0f;
};

USTRUCT()
struct ENGINE_API FVectorParameterValue
{
    GENERATED_BODY()

    UPROPERTY()
    FName ParameterName;

    UPROPERTY()
    FLinearColor ParameterValue = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
};

USTRUCT()
struct ENGINE_API FTextureParameterValue
{
    GENERATED_BODY()

    UPROPERTY()
    FName ParameterName;

    UPROPERTY()
    UTexture* ParameterValue = nullptr;
};

// Base of materials and material instances: a set of parameter values over a base material's
// shading kernel.
UCLASS(Abstract, BlueprintType)
class ENGINE_API UMaterialInterface : public UObject
{
    GENERATED_BODY()

public:
    // The material at the root of the instance chain (null when the chain is broken).
    virtual UMaterial* GetMaterial() { return nullptr; }

    // Adds this material's parameter values (and, first, those of its parents) to Snapshot,
    // sampling the current resource of each texture.
    virtual void GatherParameters(FMaterialParameterSnapshot& Snapshot) const {}

    // The parameter values as they stand, resolved through the chain; false when not set.
    bool GetScalarParameterValue(FName ParameterName, float& OutValue) const;
    bool GetVectorParameterValue(FName ParameterName, FLinearColor& OutValue) const;
    bool GetTextureParameterValue(FName ParameterName, UTexture*& OutValue) const;

    // Every texture the chain binds, for checks before a draw.
    virtual void GetUsedTextures(TArray<UTexture*>& OutTextures) const {}

    // The value entries, resolved through the chain (null when not set).
    virtual const FScalarParameterValue* FindScalar(FName ParameterName) const { return nullptr; }
    virtual const FVectorParameterValue* FindVector(FName ParameterName) const { return nullptr; }
    virtual const FTextureParameterValue* FindTexture(FName ParameterName) const { return nullptr; }

protected:
    // Helpers for the classes that hold parameter arrays.
    static void AddToSnapshot(FMaterialParameterSnapshot& Snapshot, const TArray<FScalarParameterValue>& Scalars,
                              const TArray<FVectorParameterValue>& Vectors, const TArray<FTextureParameterValue>& Textures);
};
