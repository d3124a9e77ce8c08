// Texture assets: a JSON file naming a PNG picture, {"Image": "Picture.png"} (beside the asset
// file unless the name is an absolute path), loaded as a texture of one mip of 8-bit BGRA pixels
// whose colours are sRGB-encoded.

#include "Engine/AssetLoading.h"
#include "Engine/AssetObjectName.h"
#include "Engine/Texture2D.h"
#include "ImageUtils.h"

#include <cstring>

namespace
{
UObject* LoadTexture2DAsset(UClass* /*Class*/, const FString& FilePath, FName ObjectName, FString& OutError)
{
    FString Image;
    if (!FContentMount::ReadAssetFileReference(FilePath, TEXT("Image"), TEXT("a texture"), Image, OutError))
    {
        return nullptr;
    }
    int32 Width = 0;
    int32 Height = 0;
    TArray<FColor> Pixels;
    if (!FImageUtils::ReadPNG(Image, Width, Height, Pixels, OutError))
    {
        return nullptr;
    }
    UTexture2D* Texture = UTexture2D::CreateTransient(Width, Height, PF_B8G8R8A8, FreeAssetObjectName(ObjectName));
    if (Texture == nullptr)
    {
        OutError = TEXT("cannot create the texture object");
        return nullptr;
    }
    FByteBulkData& Bulk = Texture->GetPlatformData()->Mips[0].BulkData;
    std::memcpy(Bulk.Lock(LOCK_READ_WRITE), Pixels.GetData(), static_cast<size_t>(Pixels.Num()) * sizeof(FColor));
    Bulk.Unlock();
    Texture->SRGB = true;
    Texture->UpdateResource();
    return Texture;
}

struct FTexture2DAssetRegistration
{
    FTexture2DAssetRegistration() { FContentMount::RegisterAssetFactory(UTexture2D::StaticClass(), &LoadTexture2DAsset); }
};
const FTexture2DAssetRegistration GTexture2DAssetRegistration;
} // namespace
