#include "Engine/Texture2D.h"

DEFINE_LOG_CATEGORY_STATIC(LogTexture, Log, All);

int32 GetPixelFormatBytes(EPixelFormat Format)
{
    switch (Format)
    {
    case PF_A32B32G32R32F: return 16;
    case PF_FloatRGBA: return 8;
    case PF_B8G8R8A8:
    case PF_R8G8B8A8:
    case PF_R32_FLOAT: return 4;
    case PF_G8: return 1;
    default: return 0;
    }
}

void* FByteBulkData::Lock(uint32 LockFlags)
{
    checkf(!bLocked, TEXT("FByteBulkData::Lock: the data is already locked"));
    bLocked = true;
    return Bytes.GetData();
}

const void* FByteBulkData::LockReadOnly() const
{
    checkf(!bLocked, TEXT("FByteBulkData::LockReadOnly: the data is already locked"));
    bLocked = true;
    return Bytes.GetData();
}

void FByteBulkData::Unlock() const
{
    checkf(bLocked, TEXT("FByteBulkData::Unlock: the data is not locked"));
    bLocked = false;
}

void* FByteBulkData::Realloc(int64 NumBytes)
{
    checkf(bLocked, TEXT("FByteBulkData::Realloc: lock the data first"));
    checkf(NumBytes >= 0 && NumBytes <= MAX_int32, TEXT("FByteBulkData::Realloc: bad size %lld"), static_cast<long long>(NumBytes));
    Bytes.SetNumZeroed(static_cast<int32>(NumBytes));
    return Bytes.GetData();
}

UTexture2D::~UTexture2D()
{
    delete PlatformData;
}

UTexture2D* UTexture2D::CreateTransient(int32 InSizeX, int32 InSizeY, EPixelFormat InFormat, const FName InName)
{
    const int32 BytesPerPixel = GetPixelFormatBytes(InFormat);
    const int64 NumBytes = int64(InSizeX) * int64(InSizeY) * BytesPerPixel;
    if (InSizeX <= 0 || InSizeY <= 0 || BytesPerPixel == 0 || NumBytes > MAX_int32)
    {
        UE_LOG(LogTexture, Error, TEXT("UTexture2D::CreateTransient: invalid size %dx%d or format %d"),
               InSizeX, InSizeY, static_cast<int32>(InFormat));
        return nullptr;
    }
    UTexture2D* Texture = NewObject<UTexture2D>(GetTransientPackage(), UTexture2D::StaticClass(), InName);
    if (Texture == nullptr)
    {
        return nullptr;
    }
    FTexturePlatformData* Data = new FTexturePlatformData();
    Data->SizeX = InSizeX;
    Data->SizeY = InSizeY;
    Data->PixelFormat = InFormat;
    FTexture2DMipMap& Mip = Data->Mips.AddDefaulted_GetRef();
    Mip.SizeX = InSizeX;
    Mip.SizeY = InSizeY;
    Mip.BulkData.Lock(LOCK_READ_WRITE);
    Mip.BulkData.Realloc(NumBytes);
    Mip.BulkData.Unlock();
    Texture->SetPlatformData(Data);
    return Texture;
}

int32 UTexture2D::GetSizeX() const
{
    return PlatformData ? PlatformData->SizeX : 0;
}

int32 UTexture2D::GetSizeY() const
{
    return PlatformData ? PlatformData->SizeY : 0;
}

EPixelFormat UTexture2D::GetPixelFormat() const
{
    return PlatformData ? PlatformData->PixelFormat : PF_Unknown;
}

void UTexture2D::SetPlatformData(FTexturePlatformData* Data)
{
    if (Data != PlatformData)
    {
        delete PlatformData;
        PlatformData = Data;
    }
}
