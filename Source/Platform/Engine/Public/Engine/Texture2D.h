#pragma once

#include "CoreMinimal.h"
#include "Engine/Texture.h"
#include "PixelFormat.h"
#include "Templates/Function.h"
#include "Texture2D.generated.h"

enum EBulkDataLockFlags : uint32
{
    LOCK_READ_ONLY = 1,
    LOCK_READ_WRITE = 2,
};

// The bytes of one mip. Lock hands out the bytes; Realloc resizes them while locked.
class ENGINE_API FByteBulkData
{
public:
    void* Lock(uint32 LockFlags);
    const void* LockReadOnly() const;
    void Unlock() const;
    void* Realloc(int64 NumBytes);
    int64 GetBulkDataSize() const { return Bytes.Num(); }
    bool IsLocked() const { return bLocked; }

private:
    TArray<uint8> Bytes;
    mutable bool bLocked = false;
};

struct ENGINE_API FTexture2DMipMap
{
    int32 SizeX = 0;
    int32 SizeY = 0;
    FByteBulkData BulkData;
};

// What a texture holds on the CPU: its size, format and mips.
struct ENGINE_API FTexturePlatformData
{
    int32 SizeX = 0;
    int32 SizeY = 0;
    EPixelFormat PixelFormat = PF_Unknown;
    TArray<FTexture2DMipMap> Mips;
};

UCLASS()
class ENGINE_API UTexture2D : public UTexture
{
    GENERATED_BODY()

public:
    ~UTexture2D() override;

    // A texture with one zero-filled mip of the given size; null (with a logged error) for a
    // non-positive size or an unknown format.
    static UTexture2D* CreateTransient(int32 InSizeX, int32 InSizeY, EPixelFormat InFormat = PF_B8G8R8A8,
                                       const FName InName = NAME_None);

    int32 GetSizeX() const;
    int32 GetSizeY() const;
    EPixelFormat GetPixelFormat() const;
    FTexturePlatformData* GetPlatformData() { return PlatformData; }
    const FTexturePlatformData* GetPlatformData() const { return PlatformData; }
    // Points the texture at Data. The data held before is not deleted: whoever replaces it owns it
    // from then on (the texture deletes only the data it holds when it is destroyed).
    void SetPlatformData(FTexturePlatformData* Data) { PlatformData = Data; }

    // A new render-side image from mip 0 of the platform data (none without platform data).
    void UpdateResource() override;

    // Queues a render command that copies Regions of SrcData (rows SrcPitch bytes apart, SrcBpp
    // bytes per pixel) into the render-side image of mip MipIndex (only mip 0 has one), then calls
    // DataCleanupFunc(SrcData, Regions) once. Regions outside the image are clipped to it. Without
    // a resource nothing is copied (logged) and the clean-up still runs, at once.
    void UpdateTextureRegions(int32 MipIndex, uint32 NumRegions, const FUpdateTextureRegion2D* Regions, uint32 SrcPitch,
                              uint32 SrcBpp, uint8* SrcData,
                              TFunction<void(uint8* SrcData, const FUpdateTextureRegion2D* Regions)> DataCleanupFunc =
                                  [](uint8*, const FUpdateTextureRegion2D*) {});

    TextureAddress AddressX = TA_Wrap;
    TextureAddress AddressY = TA_Wrap;

    float GetSurfaceWidth() const override { return static_cast<float>(GetSizeX()); }
    float GetSurfaceHeight() const override { return static_cast<float>(GetSizeY()); }

protected:
    TextureAddress GetSamplerAddressX() const override { return AddressX; }
    TextureAddress GetSamplerAddressY() const override { return AddressY; }

private:
    FTexturePlatformData* PlatformData = nullptr;
};
