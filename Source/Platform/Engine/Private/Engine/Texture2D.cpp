/*
 * Manages 2D textures from their stored mip bytes to the shared image used for drawing and
 * reading. FByteBulkData guards its bytes with a single lock flag that checkf enforces. UTexture2D
 * owns a heap FTexturePlatformData. CreateTransient builds one zero-filled mip, and UpdateResource
 * copies mip 0 into a new FTextureImage wrapped in an FTextureResource. UpdateTextureRegions
 * queues a render-thread copy of source regions into that image and tells the GPU backend which
 * revision the copy started from. The FTextureResource read methods sync GPU pixels to the CPU
 * first and then decode.
 */
#include "Engine/Texture2D.h"

#include "GPURenderBackend.h"
#include "RenderCounters.h"

#include "RenderingThread.h"

#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogTexture, Log, All);

void* FByteBulkData::Lock(uint32 LockFlags)
{
    // Only one lock may be held at a time; a second Lock before Unlock stops the program through
    // checkf.
    checkf(!bLocked, TEXT("FByteBulkData::Lock: the data is already locked"));
    bLocked = true;
    return Bytes.GetData();
}

const void* FByteBulkData::LockReadOnly() const
{
    checkf(!bLocked, TEXT("FByteBulkData::LockReadOnly: the data is already locked"));
    // A read-only lock counts as the single lock too, so it also blocks Lock until Unlock.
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
    // The size has to fit the int32 count of Bytes; the new bytes are zero-filled.
    checkf(NumBytes >= 0 && NumBytes <= MAX_int32, TEXT("FByteBulkData::Realloc: bad size %lld"), static_cast<long long>(NumBytes));
    Bytes.SetNumZeroed(static_cast<int32>(NumBytes));
    return Bytes.GetData();
}

UTexture2D::~UTexture2D()
{
    // The texture owns PlatformData, so it is deleted along with the texture.
    delete PlatformData;
}

UTexture2D* UTexture2D::CreateTransient(int32 InSizeX, int32 InSizeY, EPixelFormat InFormat, const FName InName)
{
    const int64 NumBytes = CalcTextureMipBytes(InSizeX, InSizeY, InFormat);
    // NumBytes is 0 for an unknown format or a non-positive size; above MAX_int32 it cannot fit in
    // the bulk array. PF_B8G8R8A8 at 256 x 256 needs 262144 bytes.
    if (InSizeX <= 0 || InSizeY <= 0 || NumBytes == 0 || NumBytes > MAX_int32)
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
    // Has a single mip. It is handed over through SetPlatformData, and the destructor deletes
    // whatever PlatformData then holds.
    FTexturePlatformData* Data = new FTexturePlatformData();
    Data->SizeX = InSizeX;
    Data->SizeY = InSizeY;
    Data->PixelFormat = InFormat;
    FTexture2DMipMap& Mip = Data->Mips.AddDefaulted_GetRef();
    Mip.SizeX = InSizeX;
    Mip.SizeY = InSizeY;
    // Realloc needs the lock held, and it leaves the mip zero-filled.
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

void UTexture2D::UpdateResource()
{
    const FTexturePlatformData* Data = PlatformData;
    // Without usable data, the texture's resource is dropped instead of left out of date.
    if (Data == nullptr || Data->Mips.Num() == 0 || Data->SizeX < 1 || Data->SizeY < 1)
    {
        SetResource(nullptr);
        return;
    }
    // Each call builds a new image, so an image already held by the old resource is not changed in
    // place.
    TSharedPtr<FTextureImage> Image = MakeShared<FTextureImage>(Data->SizeX, Data->SizeY, Data->PixelFormat, SRGB);
    const FByteBulkData& Bulk = Data->Mips[0].BulkData;
    // A locked mip cannot be read (LockReadOnly would fail its checkf), so the new image stays
    // empty and a warning is logged.
    if (!Bulk.IsLocked())
    {
        // Copies the smaller of the two sizes, so neither buffer is overrun when they differ.
        const int64 Count = FMath::Min<int64>(Bulk.GetBulkDataSize(), Image->Bytes.Num());
        if (Count > 0)
        {
            std::memcpy(Image->Bytes.GetData(), Bulk.LockReadOnly(), static_cast<size_t>(Count));
            Bulk.Unlock();
            Image->MarkWritten();
            FRenderCounters::AddUpload();
        }
    }
    else
    {
        UE_LOG(LogTexture, Warning, TEXT("UTexture2D::UpdateResource: mip 0 of %s is locked; the new image starts empty"),
               *GetName());
    }
    SetResource(std::make_unique<FTextureResource>(MoveTemp(Image)));
}

void UTexture2D::UpdateTextureRegions(int32 MipIndex, uint32 NumRegions, const FUpdateTextureRegion2D* Regions, uint32 SrcPitch,
                                      uint32 SrcBpp, uint8* SrcData,
                                      TFunction<void(uint8* SrcData, const FUpdateTextureRegion2D* Regions)> DataCleanupFunc)
{
    FTextureResource* TextureResource = GetResource();
    if (TextureResource == nullptr || MipIndex != 0 || Regions == nullptr || SrcData == nullptr)
    {
        UE_LOG(LogTexture, Error, TEXT("UTexture2D::UpdateTextureRegions: %s has no resource for mip %d (or no regions or data); nothing uploaded"),
               *GetName(), MipIndex);
        // DataCleanupFunc runs on every early return too, so the caller's buffers are released
        // either way.
        if (DataCleanupFunc)
        {
            DataCleanupFunc(SrcData, Regions);
        }
        return;
    }
    const FPixelFormatInfo& FormatInfo = GPixelFormats[TextureResource->GetImage()->Format];
    // Only per-pixel formats must match SrcBpp; block formats skip this check.
    if (FormatInfo.BlockSizeX == 1 && SrcBpp != static_cast<uint32>(FormatInfo.BlockBytes))
    {
        UE_LOG(LogTexture, Error, TEXT("UTexture2D::UpdateTextureRegions: %s holds %d bytes per pixel, the source %u; nothing uploaded"),
               *GetName(), FormatInfo.BlockBytes, SrcBpp);
        if (DataCleanupFunc)
        {
            DataCleanupFunc(SrcData, Regions);
        }
        return;
    }
    TSharedPtr<FTextureImage> Image = TextureResource->GetImage();
    FRenderCounters::AddUpload();
    // Regions and SrcData are captured as pointers, so the caller must keep them alive until the
    // command runs; Cleanup is the hook for freeing them afterwards.
    ENQUEUE_RENDER_COMMAND(UpdateTextureRegionsData)
    ([Image, NumRegions, Regions, SrcPitch, SrcData, Cleanup = MoveTemp(DataCleanupFunc)](FRHICommandListImmediate&) {
        // A GPU copy that held the image as it was before these regions takes only the regions.
        const uint64 RevisionBefore = Image->GetRevision();
        const FPixelFormatInfo& Info = GPixelFormats[Image->Format];
        const int64 BlocksPerRow = (int64(Image->SizeX) + Info.BlockSizeX - 1) / Info.BlockSizeX;
        // DestPitch is the byte length of one row of blocks in the image.
        const int64 DestPitch = BlocksPerRow * Info.BlockBytes;
        for (uint32 R = 0; R < NumRegions; ++R)
        {
            const FUpdateTextureRegion2D& Region = Regions[R];
            // Clip to the image; block formats copy whole blocks.
            const int64 X0 = int64(Region.DestX) / Info.BlockSizeX;
            const int64 Y0 = int64(Region.DestY) / Info.BlockSizeY;
            // With the PF_DXT1 entry's 4x4 blocks, DestX 5 and Width 6 give X0 = 1 and X1 = (5 + 6
            // + 3) / 4 = 3, so two blocks covering pixels 4 to 11 are copied.
            const int64 X1 = FMath::Min<int64>((int64(Region.DestX) + Region.Width + Info.BlockSizeX - 1) / Info.BlockSizeX, BlocksPerRow);
            const int64 Y1 = FMath::Min<int64>((int64(Region.DestY) + Region.Height + Info.BlockSizeY - 1) / Info.BlockSizeY,
                                               (int64(Image->SizeY) + Info.BlockSizeY - 1) / Info.BlockSizeY);
            // Regions that clip to nothing, or that have a negative source offset, are skipped
            // without a message.
            if (X0 >= X1 || Y0 >= Y1 || Region.SrcX < 0 || Region.SrcY < 0)
            {
                continue;
            }
            const int64 SrcBlockX = Region.SrcX / Info.BlockSizeX;
            const int64 SrcBlockY = Region.SrcY / Info.BlockSizeY;
            const int64 CopyBytes = (X1 - X0) * Info.BlockBytes;
            for (int64 Row = 0; Row < Y1 - Y0; ++Row)
            {
                // SrcPitch is applied per row of blocks and SrcX per block, so source offsets are
                // rounded down to whole blocks.
                const uint8* Src = SrcData + (SrcBlockY + Row) * SrcPitch + SrcBlockX * Info.BlockBytes;
                uint8* Dest = Image->Bytes.GetData() + (Y0 + Row) * DestPitch + X0 * Info.BlockBytes;
                std::memcpy(Dest, Src, static_cast<size_t>(CopyBytes));
            }
        }
        // Marked written once, after all regions are copied.
        Image->MarkWritten();
        if (IGPURenderBackend* Backend = GetGPURenderBackend())
        {
            // The backend gets the revision from before the copy, together with the regions, so it
            // can decide whether to upload only those regions.
            Backend->UpdateRegions(*Image, Regions, NumRegions, RevisionBefore);
        }
        if (Cleanup)
        {
            // Cleanup runs last, after the backend has finished with Regions and SrcData.
            Cleanup(SrcData, Regions);
        }
    });
}

UTexture::~UTexture() = default;

void UTexture::ReleaseResource()
{
    SetResource(nullptr);
}

FTextureSampler UTexture::MakeSampler() const
{
    if (Resource == nullptr)
    {
        // Without a resource, a default sampler is returned.
        return FTextureSampler();
    }
    return FTextureSampler(Resource->GetImage(), Filter, GetSamplerAddressX(), GetSamplerAddressY());
}

bool FTextureResource::ReadPixels(TArray<FColor>& OutData, FReadSurfaceDataFlags InFlags) const
{
    // Syncing first means pixels drawn on the GPU are included in what is read.
    SyncTextureImageToCPU(Image);
    FlushRenderingCommands();
    if (!Image)
    {
        OutData.Reset();
        return false;
    }
    // The LinearToGamma flag decides how ReadTextureImagePixels converts the stored values to
    // FColor.
    return ReadTextureImagePixels(*Image, OutData, InFlags.GetLinearToGamma());
}

bool FTextureResource::ReadLinearColorPixels(TArray<FLinearColor>& OutData) const
{
    SyncTextureImageToCPU(Image);
    FlushRenderingCommands();
    OutData.Reset();
    if (!Image)
    {
        return false;
    }
    if (Image->bFloat)
    {
        // Float images already store linear values and return them directly; other formats are
        // decoded texel by texel below.
        OutData = Image->GetLinearPixels();
        return true;
    }
    OutData.SetNumUninitialized(Image->SizeX * Image->SizeY);
    for (int32 Y = 0; Y < Image->SizeY; ++Y)
    {
        for (int32 X = 0; X < Image->SizeX; ++X)
        {
            // Output is row-major, with texel (X, Y) at Y * SizeX + X.
            OutData[Y * Image->SizeX + X] = DecodeTexel(*Image, X, Y);
        }
    }
    return true;
}
