#pragma once

#include "CoreMinimal.h"

#include <memory>

#include "Engine/TextureDefines.h"
#include "Materials/MaterialShading.h"
#include "TextureResource.h"
#include "UObject/Object.h"
#include "Texture.generated.h"

// Base of every texture asset. A texture owns its render-side resource (made by UpdateResource,
// dropped by ReleaseResource); materials sample that resource's image.
UCLASS(Abstract)
class ENGINE_API UTexture : public UObject
{
    GENERATED_BODY()

public:
    ~UTexture() override;

    virtual float GetSurfaceWidth() const { return 0.0f; }
    virtual float GetSurfaceHeight() const { return 0.0f; }

    // Makes the render-side resource anew from the texture's current data.
    virtual void UpdateResource() {}
    // Drops the render-side resource; render commands queued before keep the image they hold,
    // draws queued after sample nothing.
    void ReleaseResource();

    FTextureResource* GetResource() const { return Resource.get(); }

    // A sampler of the current resource (an empty sampler without one), for material draws.
    virtual FTextureSampler MakeSampler() const;

    // Colour channels hold sRGB-encoded values.
    UPROPERTY()
    bool SRGB = true;

    TextureFilter Filter = TF_Default;
    TextureCompressionSettings CompressionSettings = TC_Default;
    TextureGroup LODGroup = TEXTUREGROUP_World;
    TextureMipGenSettings MipGenSettings = TMGS_FromTextureGroup;
    bool NeverStream = false;

protected:
    virtual TextureAddress GetSamplerAddressX() const { return TA_Wrap; }
    virtual TextureAddress GetSamplerAddressY() const { return TA_Wrap; }

    void SetResource(std::unique_ptr<FTextureResource> NewResource) { Resource = std::move(NewResource); }

private:
    std::unique_ptr<FTextureResource> Resource;
};
