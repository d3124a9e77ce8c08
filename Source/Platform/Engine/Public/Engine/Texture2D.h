#pragma once

#include "CoreMinimal.h"
#include "Engine/Texture.h"
#include "PixelFormat.h"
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
    // Takes ownership of Data (deleting the data held before).
    void SetPlatformData(FTexturePlatformData* Data);

    float GetSurfaceWidth() const override { return static_cast<float>(GetSizeX()); }
    float GetSurfaceHeight() const override { return static_cast<float>(GetSizeY()); }

private:
    FTexturePlatformData* PlatformData = nullptr;
};
