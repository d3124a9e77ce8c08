#pragma once

#include "CoreMinimal.h"
#include "Materials/MaterialInterface.h"
#include "MaterialInstanceDynamic.generated.h"

// A material instance whose parameter values change at run time. Values it does not set come
// from its parent.
UCLASS(BlueprintType)
class ENGINE_API UMaterialInstanceDynamic : public UMaterialInterface
{
    GENERATED_BODY()

public:
    // A new instance of ParentMaterial in InOuter (the transient package when null); null for a
    // null parent.
    static UMaterialInstanceDynamic* Create(UMaterialInterface* ParentMaterial, UObject* InOuter, FName Name = NAME_None);

    void SetScalarParameterValue(FName ParameterName, float Value);
    void SetVectorParameterValue(FName ParameterName, FLinearColor Value);
    void SetTextureParameterValue(FName ParameterName, UTexture* Value);

    UMaterial* GetMaterial() override { return Parent ? Parent->GetMaterial() : nullptr; }
    void GatherParameters(FMaterialParameterSnapshot& Snapshot) const override;
    void GetUsedTextures(TArray<UTexture*>& OutTextures) const override;

    UPROPERTY()
    UMaterialInterface* Parent = nullptr;

    UPROPERTY()
    TArray<FScalarParameterValue> ScalarParameterValues;

    UPROPERTY()
    TArray<FVectorParameterValue> VectorParameterValues;

    UPROPERTY()
    TArray<FTextureParameterValue> TextureParameterValues;

    const FScalarParameterValue* FindScalar(FName ParameterName) const override;
    const FVectorParameterValue* FindVector(FName ParameterName) const override;
    const FTextureParameterValue* FindTexture(FName ParameterName) const override;
};
