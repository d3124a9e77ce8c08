#pragma once

#include "CoreMinimal.h"
#include "Materials/MaterialInterface.h"
#include "Materials/MaterialShaderSource.h"
#include "Material.generated.h"

// A material: a row kernel (see MaterialShading.h) with default parameter values. Materials are
// code; RegisterMaterial makes one and serves it for its asset path, so LoadObject<UMaterial>
// finds it. A path nothing was registered under loads as null, with the error logged.
UCLASS(BlueprintType)
class ENGINE_API UMaterial : public UMaterialInterface
{
    GENERATED_BODY()

public:
    // Makes a material with Kernel (and Prepare, run once per draw before its rows), named after
    // the asset, and registers it under AssetPath. Null (logged) for a bad path or a null kernel.
    // Game thread.
    static UMaterial* RegisterMaterial(const FString& AssetPath, FMaterialRowKernel Kernel, FMaterialDrawPrepare Prepare = nullptr);

    UMaterial* GetMaterial() override { return this; }
    void GatherParameters(FMaterialParameterSnapshot& Snapshot) const override;
    void GetUsedTextures(TArray<UTexture*>& OutTextures) const override;

    void SetDefaultScalar(FName ParameterName, float Value);
    void SetDefaultVector(FName ParameterName, const FLinearColor& Value);
    void SetDefaultTexture(FName ParameterName, UTexture* Value);

    FMaterialRowKernel Kernel = nullptr;
    FMaterialDrawPrepare Prepare = nullptr;
    // Draws half targets straight into their rows (null: such targets are shaded by Kernel a row
    // at a time and the row rounded into the target).
    FMaterialHalfRowKernel HalfKernel = nullptr;
    // Two paired draws (FMaterialPairing) into half targets in one pass on the CPU, and the
    // second draw's prepare step for it given the first's prepared context. Without both, or
    // where PreparePair gives null, each row's task runs the two draws' own kernels one after
    // the other, each draw prepared by Prepare.
    FMaterialPairedHalfRowKernel PairedHalfKernel = nullptr;
    FMaterialPairPrepare PreparePair = nullptr;
    // The GPU shader of the same material (null: the material draws on the CPU only).
    const FMaterialShaderSource* Shader = nullptr;
    // The GPU shader of the material on a surface of the world (null: the world view shades the
    // surface in the lit base colour of the parameter "BaseColor"). Its body follows the world
    // view's prelude (see WorldRenderBackend.h).
    const FMaterialShaderSource* SurfaceShader = nullptr;

    UPROPERTY()
    TArray<FScalarParameterValue> ScalarDefaults;

    UPROPERTY()
    TArray<FVectorParameterValue> VectorDefaults;

    UPROPERTY()
    TArray<FTextureParameterValue> TextureDefaults;

    const FScalarParameterValue* FindScalar(FName ParameterName) const override;
    const FVectorParameterValue* FindVector(FName ParameterName) const override;
    const FTextureParameterValue* FindTexture(FName ParameterName) const override;
};
