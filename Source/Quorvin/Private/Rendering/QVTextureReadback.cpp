/*
 * Reads texture pixels back on the CPU and resamples them into an FColor array of a requested
 * size. Each of the three Scale...ToColorArray wrappers checks its input, gets the source pixels
 * (mip bulk data, or a read-back of the render resource) and calls PrepareScale. That call may fit
 * the size to the source aspect in cell units, empties OutColors and picks sampling radii. The
 * scaling functions then append one averaged colour per target pixel through ScaleSamples. DXT1
 * and DXT5 mips are first decoded into packed R, G, B, A words by the block decoders, while
 * B8G8R8A8 mips are read directly.
 */
#include "Debug/QVLogUtils.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureRenderTarget2D.h"
#include "MediaTexture.h"
#include "Rendering/QVTextureUtils.h"

namespace
{
// RGB565 end points expanded to 8 bits per channel, exactly.
void ExpandRGB565(uint16 Color, uint32& R, uint32& G, uint32& B)
{
    // Example: 0xF800 gives R5 31, G6 0, B5 0.
    const uint32 R5 = (Color >> 11) & 0x1F;
    const uint32 G6 = (Color >> 5) & 0x3F;
    const uint32 B5 = Color & 0x1F;
    // Each channel is value*255/31 (or /63 for green), rounded with shifts: R5 31 gives RT 7921
    // and (7921 + 247) >> 5 = 255; R5 1 gives RT 271 and (271 + 8) >> 5 = 8.
    const uint32 RT = R5 * 255 + 16;
    const uint32 GT = G6 * 255 + 32;
    const uint32 BT = B5 * 255 + 16;
    R = (RT + (RT >> 5)) >> 5;
    G = (GT + (GT >> 6)) >> 6;
    B = (BT + (BT >> 5)) >> 5;
}

uint32 Pack(uint32 R, uint32 G, uint32 B, uint32 A)
{
    // R in the top byte and alpha in the lowest; the DXT reader in ScaleMipToColorArray_Bilinear
    // unpacks in this order.
    return (R << 24) | (G << 16) | (B << 8) | A;
}

// The four colours of a colour block (alpha 255). bAllowThreeColor: BC1's rule that c0 <= c1
// selects the three-colour mode with black as the fourth.
void DecodeColorPalette(const uint8* Block, bool bAllowThreeColor, uint32 Palette[4])
{
    // The end points are little-endian 16-bit values, and the mode test compares them as integers.
    const uint16 C0 = static_cast<uint16>(Block[0] | (Block[1] << 8));
    const uint16 C1 = static_cast<uint16>(Block[2] | (Block[3] << 8));
    uint32 R0, G0, B0, R1, G1, B1;
    ExpandRGB565(C0, R0, G0, B0);
    ExpandRGB565(C1, R1, G1, B1);
    Palette[0] = Pack(R0, G0, B0, 255);
    Palette[1] = Pack(R1, G1, B1, 255);
    // Four-colour mode: the two extra entries lie a third and two thirds of the way from end point
    // 0 to end point 1, rounded down. Example: R0 255 and R1 0 give 170 and 85.
    if (!bAllowThreeColor || C0 > C1)
    {
        Palette[2] = Pack((2 * R0 + R1) / 3, (2 * G0 + G1) / 3, (2 * B0 + B1) / 3, 255);
        Palette[3] = Pack((R0 + 2 * R1) / 3, (G0 + 2 * G1) / 3, (B0 + 2 * B1) / 3, 255);
    }
    else
    {
        // Three-colour mode: one midpoint, and opaque black for index 3.
        Palette[2] = Pack((R0 + R1) / 2, (G0 + G1) / 2, (B0 + B1) / 2, 255);
        Palette[3] = Pack(0, 0, 0, 255);
    }
}

// Writes one block's 16 pixels at block (BX, BY), skipping those outside the image. Alphas is
// null for an opaque block.
void WriteBlock(uint32 Width, uint32 Height, uint32 BX, uint32 BY, const uint32 Palette[4], uint32 ColorIndices, const uint8* Alphas,
                uint32* Out)
{
    for (uint32 I = 0; I < 16; ++I)
    {
        const uint32 X = BX * 4 + (I & 3);
        const uint32 Y = BY * 4 + (I >> 2);
        // When a side is not a multiple of 4, blocks on the right and bottom edges cover pixels
        // past the image; those are dropped, so Out needs only Width x Height entries.
        if (X >= Width || Y >= Height)
        {
            continue;
        }
        uint32 Pixel = Palette[(ColorIndices >> (2 * I)) & 3];
        if (Alphas != nullptr)
        {
            // Replaces only the low byte, which holds alpha in the packed layout.
            Pixel = (Pixel & 0xFFFFFF00u) | Alphas[I];
        }
        Out[size_t(Y) * Width + X] = Pixel;
    }
}

uint32 ReadIndices(const uint8* P)
{
    // Little-endian 32-bit read of the four index bytes.
    return uint32(P[0]) | (uint32(P[1]) << 8) | (uint32(P[2]) << 16) | (uint32(P[3]) << 24);
}

// True (logged) when TargetWidth x TargetHeight pixels more than OutColors can take: an array holds
// at most MAX_int32 elements, and the count would overflow before that.
bool IsOutputTooLarge(int32 TargetWidth, int32 TargetHeight, const TArray<FColor>& OutColors, const TCHAR* Function)
{
    // Counts what OutColors already holds, since scaling appends: with 100 entries, the target may
    // have at most MAX_int32 - 100 pixels. The product is taken in 64 bits so it cannot overflow.
    if (int64(TargetWidth) * TargetHeight <= int64(MAX_int32) - OutColors.Num())
    {
        return false;
    }
    QVLogUtils::Error(FString::Printf(TEXT("TextureUtils %s(): Target size %d x %d is too large. Image not rendered."), Function, TargetWidth,
                                      TargetHeight));
    return true;
}

// Averages at most nine samples per target pixel. Fetch(X, Y, Sum) adds the source pixel's
// B, G, R, A to Sum and returns false when that pixel cannot be read.
template <typename FetchType>
void ScaleSamples(int32 SourceWidth, int32 SourceHeight, int32 TargetWidth, int32 TargetHeight, int32 RadiusX, int32 RadiusY, bool bOpaque,
                  TArray<FColor>& OutColors, FetchType&& Fetch)
{
    // Source pixels per target pixel; below 1 when growing, so neighbouring target pixels can
    // fetch the same source pixel.
    const float StepX = static_cast<float>(SourceWidth) / static_cast<float>(TargetWidth);
    const float StepY = static_cast<float>(SourceHeight) / static_cast<float>(TargetHeight);
    // A 3 x 3 grid: the centre sample plus one at minus and plus the radius on each axis.
    const int32 OffsetsX[3] = {-RadiusX, 0, RadiusX};
    const int32 OffsetsY[3] = {-RadiusY, 0, RadiusY};
    // Appends to OutColors; the callers' IsOutputTooLarge check keeps this total within int32.
    OutColors.Reserve(OutColors.Num() + TargetWidth * TargetHeight);
    for (int32 Y = 0; Y < TargetHeight; ++Y)
    {
        for (int32 X = 0; X < TargetWidth; ++X)
        {
            // Nine samples of at most 255 each cannot overflow a uint32 sum.
            uint32 Sum[4] = {0, 0, 0, 0};
            uint32 Count = 0;
            for (int32 DY : OffsetsY)
            {
                // Sample positions are truncated; rows and columns outside the source are skipped,
                // so edge pixels average fewer samples. Example: 1920 to 80 gives StepX 24, and
                // with RadiusX 12 target X 1 samples columns 12, 24 and 36.
                const int32 SY = static_cast<int32>(static_cast<float>(DY) + static_cast<float>(Y) * StepY);
                if (SY < 0 || SY >= SourceHeight)
                {
                    continue;
                }
                for (int32 DX : OffsetsX)
                {
                    const int32 SX = static_cast<int32>(static_cast<float>(DX) + static_cast<float>(X) * StepX);
                    // Fetch may refuse a sample, for example past the end of short data; refused
                    // samples are not counted.
                    if (SX >= 0 && SX < SourceWidth && Fetch(SX, SY, Sum))
                    {
                        ++Count;
                    }
                }
            }
            // With no readable sample the pixel stays zero: black, and transparent unless bOpaque.
            const uint32 Divisor = FMath::Max<uint32>(Count, 1);
            FColor Out;
            Out.B = static_cast<uint8>(Sum[0] / Divisor);
            Out.G = static_cast<uint8>(Sum[1] / Divisor);
            Out.R = static_cast<uint8>(Sum[2] / Divisor);
            // bOpaque forces alpha to 255 whatever the source holds.
            Out.A = bOpaque ? 255 : static_cast<uint8>(Sum[3] / Divisor);
            OutColors.Add(Out);
        }
    }
}

// Steps 3 to 6 shared by the wrappers: aspect fit, minimum size, radii.
void PrepareScale(int32& Width, int32& Height, int32 SourceWidth, int32 SourceHeight, bool bAspectFit, FIntPoint CellSize,
                  TArray<FColor>& OutColors, int32& RadiusX, int32& RadiusY)
{
    // Fitting comes before the minimum, so a fitted side that came out 0 is still raised to 1.
    if (bAspectFit)
    {
        TextureUtils::GetAspectFitSize(Width, Height, SourceWidth, SourceHeight, CellSize);
    }
    Width = FMath::Max(Width, 1);
    Height = FMath::Max(Height, 1);
    // A box too large for one array is refused by the scaling that follows; reserve nothing for it.
    const int64 NumPixels = int64(Width) * Height;
    // Empty drops earlier results, so the output holds only this image; the reserved count is only
    // capacity.
    OutColors.Empty(NumPixels <= MAX_int32 ? static_cast<int32>(NumPixels) : 0);
    // Half the source pixels per target pixel, rounded up, so at least 1 for positive sizes.
    // Example: 1920 to 80 gives 12, and 10 to 40 gives ceil(0.125) = 1.
    RadiusX = FMath::CeilToInt(static_cast<float>(SourceWidth) / static_cast<float>(Width) * 0.5f);
    RadiusY = FMath::CeilToInt(static_cast<float>(SourceHeight) / static_cast<float>(Height) * 0.5f);
}

bool ReadBackPixels(FTextureResource* Resource, TArray<FColor>& OutPixels)
{
    // False for a null resource or a failed read.
    return Resource != nullptr && Resource->ReadPixels(OutPixels, FReadSurfaceDataFlags());
}
} // namespace

// Shrinks one side of Width x Height so the image keeps the source's shape when each cell is
// CellSize pixels; neither side grows. Invalid cell or source sizes leave both unchanged.
void TextureUtils::GetAspectFitSize(int32& Width, int32& Height, int32 SourceWidth, int32 SourceHeight, FIntPoint CellSize)
{
    if (CellSize.X < 1 || CellSize.Y < 1 || SourceWidth < 1 || SourceHeight < 1)
    {
        return;
    }
    // Source aspect measured in cells: cells of 8 x 16 with a 1920 x 1080 source give 2 x 1.78,
    // about 3.56 cells across per cell down.
    const float Aspect = (static_cast<float>(CellSize.Y) / static_cast<float>(CellSize.X)) *
                         (static_cast<float>(SourceWidth) / static_cast<float>(SourceHeight));
    if (Aspect >= 1.0f)
    {
        const int32 NewHeight = FMath::Max(static_cast<int32>(static_cast<float>(Width) / Aspect), 1);
        // Example with Aspect 3.56: 80 x 50 becomes 80 x 22, since 80 / 3.56 = 22.5 is truncated.
        if (NewHeight <= Height)
        {
            Height = NewHeight;
        }
        else
        {
            // Too tall for Height, so Width is scaled down instead. Example: 80 x 10 with
            // NewHeight 22 becomes 36 x 10; this can reach 0, which PrepareScale raises to 1.
            Width = static_cast<int32>(static_cast<float>(Height) / static_cast<float>(NewHeight) * static_cast<float>(Width));
        }
    }
    else
    {
        // Tall source: the same steps with the axes swapped.
        const int32 NewWidth = FMath::Max(static_cast<int32>(static_cast<float>(Height) * Aspect), 1);
        if (NewWidth <= Width)
        {
            Width = NewWidth;
        }
        else
        {
            Height = static_cast<int32>(static_cast<float>(Width) / static_cast<float>(NewWidth) * static_cast<float>(Height));
        }
    }
}

// The overloads here do nothing for a null source, leaving Width and Height as given.
void TextureUtils::GetAspectFitSize(int32& Width, int32& Height, UMediaTexture* Source, FIntPoint CellSize)
{
    if (Source != nullptr)
    {
        GetAspectFitSize(Width, Height, Source->GetWidth(), Source->GetHeight(), CellSize);
    }
}

void TextureUtils::GetAspectFitSize(int32& Width, int32& Height, UTexture2D* Source, FIntPoint CellSize)
{
    if (Source != nullptr)
    {
        GetAspectFitSize(Width, Height, Source->GetSizeX(), Source->GetSizeY(), CellSize);
    }
}

void TextureUtils::GetAspectFitSize(int32& Width, int32& Height, UTextureRenderTarget2D* Source, FIntPoint CellSize)
{
    if (Source != nullptr)
    {
        GetAspectFitSize(Width, Height, Source->SizeX, Source->SizeY, CellSize);
    }
}

// The mip at MipIndex from the platform data, or nullptr with a warning when there is no such mip.
FTexture2DMipMap* TextureUtils::GetMip(UTexture2D* Texture, int32 MipIndex)
{
    if (Texture == nullptr)
    {
        return nullptr;
    }
    FTexturePlatformData* Data = Texture->GetPlatformData();
    if (Data != nullptr && Data->Mips.IsValidIndex(MipIndex))
    {
        return &Data->Mips[MipIndex];
    }
    QVLogUtils::Warning(TEXT("TextureUtils GetMip(): Failed to retrieve mip from texture. Mip is nullptr."));
    return nullptr;
}

void TextureUtils::DecompressImageDXT1(uint32 Width, uint32 Height, const uint8* BlockData, uint32* OutPixels)
{
    // Sides round up to whole 4 x 4 blocks, so width 10 gives 3 blocks across. BlockData must hold
    // BlocksX x BlocksY blocks of 8 bytes, and OutPixels must hold Width x Height words.
    const uint32 BlocksX = (Width + 3) / 4;
    const uint32 BlocksY = (Height + 3) / 4;
    for (uint32 BY = 0; BY < BlocksY; ++BY)
    {
        for (uint32 BX = 0; BX < BlocksX; ++BX)
        {
            // Blocks are stored row by row; each holds two colour end points, then four bytes of
            // indices.
            const uint8* Block = BlockData + (size_t(BY) * BlocksX + BX) * 8;
            uint32 Palette[4];
            DecodeColorPalette(Block, true, Palette);
            WriteBlock(Width, Height, BX, BY, Palette, ReadIndices(Block + 4), nullptr, OutPixels);
        }
    }
}

void TextureUtils::DecompressImageDXT5(uint32 Width, uint32 Height, const uint8* BlockData, uint32* OutPixels)
{
    const uint32 BlocksX = (Width + 3) / 4;
    const uint32 BlocksY = (Height + 3) / 4;
    for (uint32 BY = 0; BY < BlocksY; ++BY)
    {
        for (uint32 BX = 0; BX < BlocksX; ++BX)
        {
            // 16-byte blocks: two alpha end points, six bytes of alpha indices, then an 8-byte
            // colour block.
            const uint8* Block = BlockData + (size_t(BY) * BlocksX + BX) * 16;
            const uint32 A0 = Block[0];
            const uint32 A1 = Block[1];
            // Entries 6 and 7 start at 0 and 255 for the six-value mode; the eight-value mode
            // overwrites them.
            uint32 AlphaPalette[8] = {A0, A1, 0, 0, 0, 0, 0, 255};
            if (A0 > A1)
            {
                for (uint32 I = 2; I < 8; ++I)
                {
                    // Eight-value mode: six evenly spaced steps between A0 and A1. Example: A0 255
                    // and A1 0 give 218 for entry 2, from (6 x 255) / 7.
                    AlphaPalette[I] = ((8 - I) * A0 + (I - 1) * A1) / 7;
                }
            }
            else
            {
                for (uint32 I = 2; I < 6; ++I)
                {
                    // Six-value mode fills entries 2 to 5 with four steps, and 6 and 7 keep 0 and
                    // 255.
                    AlphaPalette[I] = ((6 - I) * A0 + (I - 1) * A1) / 5;
                }
            }
            // 48 bits of 3-bit alpha indices, pixel 0 in the lowest bits.
            uint64 AlphaBits = 0;
            for (int32 I = 0; I < 6; ++I)
            {
                AlphaBits |= uint64(Block[2 + I]) << (8 * I);
            }
            uint8 Alphas[16];
            for (uint32 I = 0; I < 16; ++I)
            {
                // Three bits per pixel, pixel 0 lowest.
                Alphas[I] = static_cast<uint8>(AlphaPalette[(AlphaBits >> (3 * I)) & 7]);
            }
            uint32 Palette[4];
            // DXT5 colour blocks always use four colours, whatever the end point order.
            DecodeColorPalette(Block + 8, false, Palette);
            WriteBlock(Width, Height, BX, BY, Palette, ReadIndices(Block + 12), Alphas, OutPixels);
        }
    }
}

void TextureUtils::ScaleMipToColorArray_Bilinear(FTexture2DMipMap* Mip, EPixelFormat PixelFormat, int32 SourceWidth, int32 SourceHeight,
                                                 int32 TargetWidth, int32 TargetHeight, int32 RadiusX, int32 RadiusY,
                                                 TArray<FColor>& OutColors)
{
    // Radii below 1 are refused; PrepareScale always gives at least 1.
    if (Mip == nullptr || SourceWidth < 1 || SourceHeight < 1 || TargetWidth < 1 || TargetHeight < 1 || RadiusX < 1 || RadiusY < 1 ||
        IsOutputTooLarge(TargetWidth, TargetHeight, OutColors, TEXT("ScaleMipToColorArray_Bilinear")))
    {
        return;
    }
    // A mip already locked elsewhere is not read.
    if (Mip->BulkData.IsLocked())
    {
        QVLogUtils::Error(TEXT("TextureUtils ScaleMipToColorArray_Bilinear(): Mip is locked."));
        return;
    }
    // From here each path unlocks before returning, so the mip is not left locked.
    const uint8* Data = static_cast<const uint8*>(Mip->BulkData.LockReadOnly());
    if (Data == nullptr)
    {
        Mip->BulkData.Unlock();
        QVLogUtils::Error(TEXT("TextureUtils ScaleMipToColorArray_Bilinear(): BulkData.Lock() returned nullptr."));
        return;
    }
    const int64 DataSize = Mip->BulkData.GetBulkDataSize();
    if (PixelFormat == PF_B8G8R8A8)
    {
        // FColor's bytes are B, G, R, A: the same as the mip's.
        ScaleSamples(SourceWidth, SourceHeight, TargetWidth, TargetHeight, RadiusX, RadiusY, false, OutColors,
                     [Data, DataSize, SourceWidth](int32 X, int32 Y, uint32 Sum[4]) {
                         const int64 Offset = (int64(Y) * SourceWidth + X) * 4;
                         // Samples past the end of short bulk data are refused instead of read.
                         if (Offset + 4 > DataSize)
                         {
                             return false;
                         }
                         for (int32 C = 0; C < 4; ++C)
                         {
                             Sum[C] += Data[Offset + C];
                         }
                         return true;
                     });
    }
    else if (PixelFormat == PF_DXT1 || PixelFormat == PF_DXT5)
    {
        // The decoders read whole blocks: a mip too small for the image is not decoded.
        if (DataSize < CalcTextureMipBytes(SourceWidth, SourceHeight, PixelFormat))
        {
            Mip->BulkData.Unlock();
            QVLogUtils::Error(FString::Printf(TEXT("TextureUtils ScaleMipToColorArray_Bilinear(): Mip holds %lld bytes, too few for %d x %d %s."),
                                              static_cast<long long>(DataSize), SourceWidth, SourceHeight, GetPixelFormatString(PixelFormat)));
            return;
        }
        TArray<uint32> Decoded;
        // One packed word per source pixel, in the layout Pack writes.
        Decoded.SetNumZeroed(SourceWidth * SourceHeight);
        if (PixelFormat == PF_DXT1)
        {
            DecompressImageDXT1(SourceWidth, SourceHeight, Data, Decoded.GetData());
        }
        else
        {
            DecompressImageDXT5(SourceWidth, SourceHeight, Data, Decoded.GetData());
        }
        ScaleSamples(SourceWidth, SourceHeight, TargetWidth, TargetHeight, RadiusX, RadiusY, false, OutColors,
                     [&Decoded, SourceWidth](int32 X, int32 Y, uint32 Sum[4]) {
                         // No bounds check: Decoded holds SourceWidth x SourceHeight entries, and
                         // ScaleSamples asks only for in-range positions.
                         const uint32 P = Decoded[Y * SourceWidth + X];
                         // Unpacks Pack's layout into the B, G, R, A order of the Sum slots.
                         Sum[0] += (P >> 8) & 0xFF;
                         Sum[1] += (P >> 16) & 0xFF;
                         Sum[2] += P >> 24;
                         Sum[3] += P & 0xFF;
                         return true;
                     });
    }
    else
    {
        // Any other format adds no entries to OutColors.
        QVLogUtils::Error(FString::Printf(TEXT("TextureUtils ScaleMipToColorArray_Bilinear(): PixelFormat '%s' is not PF_DXT1, PF_DXT5 or PF_B8G8R8A8. Image not rendered. Set Texture compression setting to TC_VectorDisplacementmap."),
                                          GetPixelFormatString(PixelFormat)));
    }
    Mip->BulkData.Unlock();
}

// Source is taken by value; the wrappers move their read-back arrays into it.
void TextureUtils::ScaleColorArray(TArray<FColor> Source, int32 SourceWidth, int32 SourceHeight, int32 TargetWidth, int32 TargetHeight,
                                   int32 RadiusX, int32 RadiusY, bool bOpaque, TArray<FColor>& OutColors)
{
    if (Source.Num() == 0 || SourceWidth < 1 || SourceHeight < 1 || TargetWidth < 1 || TargetHeight < 1 || RadiusX < 1 || RadiusY < 1 ||
        IsOutputTooLarge(TargetWidth, TargetHeight, OutColors, TEXT("ScaleColorArray")))
    {
        return;
    }
    ScaleSamples(SourceWidth, SourceHeight, TargetWidth, TargetHeight, RadiusX, RadiusY, bOpaque, OutColors,
                 [&Source, SourceWidth](int32 X, int32 Y, uint32 Sum[4]) {
                     const int64 Index = int64(Y) * SourceWidth + X;
                     // A source array shorter than SourceWidth x SourceHeight only loses the
                     // missing samples.
                     if (Index >= Source.Num())
                     {
                         return false;
                     }
                     const FColor& C = Source[static_cast<int32>(Index)];
                     Sum[0] += C.B;
                     Sum[1] += C.G;
                     Sum[2] += C.R;
                     Sum[3] += C.A;
                     return true;
                 });
}

// Width and Height come back as the size actually produced, after aspect fitting and the minimum
// of 1.
void TextureUtils::ScaleTextureToColorArray(UTexture2D* Texture, int32& Width, int32& Height, TArray<FColor>& OutColors, bool bAspectFit,
                                            FIntPoint CellSize, int32 MipIndex)
{
    if (Texture == nullptr || Width < 1 || Height < 1)
    {
        return;
    }
    FTexture2DMipMap* Mip = GetMip(Texture, MipIndex);
    const int32 SourceWidth = Texture->GetSizeX();
    const int32 SourceHeight = Texture->GetSizeY();
    if (Mip == nullptr || SourceWidth < 1 || SourceHeight < 1)
    {
        return;
    }
    int32 RadiusX = 1;
    int32 RadiusY = 1;
    PrepareScale(Width, Height, SourceWidth, SourceHeight, bAspectFit, CellSize, OutColors, RadiusX, RadiusY);
    // The texture's own pixel format decides how the mip is read.
    ScaleMipToColorArray_Bilinear(Mip, Texture->GetPixelFormat(), SourceWidth, SourceHeight, Width, Height, RadiusX, RadiusY, OutColors);
}

void TextureUtils::ScaleMediaTextureToColorArray(UMediaTexture* MediaTexture, int32& Width, int32& Height, TArray<FColor>& OutColors,
                                                 bool bAspectFit, FIntPoint CellSize)
{
    if (MediaTexture == nullptr || Width < 1 || Height < 1)
    {
        return;
    }
    TArray<FColor> Pixels;
    const int32 SourceWidth = MediaTexture->GetWidth();
    const int32 SourceHeight = MediaTexture->GetHeight();
    // The size comes from the media texture, while the pixels come from a read-back of its
    // resource.
    if (!ReadBackPixels(MediaTexture->GetResource(), Pixels) || SourceWidth < 1 || SourceHeight < 1)
    {
        return;
    }
    int32 RadiusX = 1;
    int32 RadiusY = 1;
    PrepareScale(Width, Height, SourceWidth, SourceHeight, bAspectFit, CellSize, OutColors, RadiusX, RadiusY);
    // Alpha is averaged from the source here; only render targets are forced opaque.
    ScaleColorArray(MoveTemp(Pixels), SourceWidth, SourceHeight, Width, Height, RadiusX, RadiusY, false, OutColors);
}

void TextureUtils::ScaleRenderTargetToColorArray(UTextureRenderTarget2D* RenderTarget, int32& Width, int32& Height,
                                                 TArray<FColor>& OutColors, bool bAspectFit, FIntPoint CellSize)
{
    if (RenderTarget == nullptr || Width < 1 || Height < 1)
    {
        return;
    }
    TArray<FColor> Pixels;
    FTextureRenderTargetResource* Resource = RenderTarget->GameThread_GetRenderTargetResource();
    if (!ReadBackPixels(Resource, Pixels))
    {
        return;
    }
    // Here the size comes from the resource that was read, not from the UObject.
    const int32 SourceWidth = static_cast<int32>(Resource->GetSizeX());
    const int32 SourceHeight = static_cast<int32>(Resource->GetSizeY());
    if (SourceWidth < 1 || SourceHeight < 1)
    {
        return;
    }
    int32 RadiusX = 1;
    int32 RadiusY = 1;
    PrepareScale(Width, Height, SourceWidth, SourceHeight, bAspectFit, CellSize, OutColors, RadiusX, RadiusY);
    // bOpaque is true, so render target alpha is replaced with 255.
    ScaleColorArray(MoveTemp(Pixels), SourceWidth, SourceHeight, Width, Height, RadiusX, RadiusY, true, OutColors);
}
