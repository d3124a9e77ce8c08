/*
 * Describes each pixel format in a table indexed by EPixelFormat, giving its name, block width and
 * height in pixels, and bytes per block. The helpers look up names and per-pixel sizes and compute
 * mip sizes, treating any format at or above PF_MAX as unknown.
 */
#include "PixelFormat.h"

// Entries are indexed directly by format value, so their order must match the enum.
const FPixelFormatInfo GPixelFormats[PF_MAX] = {
    {TEXT("PF_Unknown"), 1, 1, 0, PF_Unknown},
    {TEXT("PF_A32B32G32R32F"), 1, 1, 16, PF_A32B32G32R32F},
    {TEXT("PF_B8G8R8A8"), 1, 1, 4, PF_B8G8R8A8},
    {TEXT("PF_G8"), 1, 1, 1, PF_G8},
    {TEXT("PF_R8G8B8A8"), 1, 1, 4, PF_R8G8B8A8},
    {TEXT("PF_FloatRGBA"), 1, 1, 8, PF_FloatRGBA},
    {TEXT("PF_R32_FLOAT"), 1, 1, 4, PF_R32_FLOAT},
    {TEXT("PF_DXT1"), 4, 4, 8, PF_DXT1},
    {TEXT("PF_DXT5"), 4, 4, 16, PF_DXT5},
};

const TCHAR* GetPixelFormatString(EPixelFormat Format)
{
    return Format < PF_MAX ? GPixelFormats[Format].Name : GPixelFormats[PF_Unknown].Name;
}

int32 GetPixelFormatBytes(EPixelFormat Format)
{
    // Formats whose blocks span several pixels return 0, since they have no per-pixel size.
    if (Format >= PF_MAX || GPixelFormats[Format].BlockSizeX != 1)
    {
        return 0;
    }
    return GPixelFormats[Format].BlockBytes;
}

int64 CalcTextureMipBytes(int32 SizeX, int32 SizeY, EPixelFormat Format)
{
    if (Format >= PF_MAX || SizeX < 1 || SizeY < 1)
    {
        return 0;
    }
    const FPixelFormatInfo& Info = GPixelFormats[Format];
    // Sizes round up to whole blocks: with the PF_DXT1 entry's 4x4 blocks of 8 bytes, a 10 x 6 mip
    // needs 3 * 2 * 8 = 48 bytes.
    const int64 BlocksX = (int64(SizeX) + Info.BlockSizeX - 1) / Info.BlockSizeX;
    const int64 BlocksY = (int64(SizeY) + Info.BlockSizeY - 1) / Info.BlockSizeY;
    return BlocksX * BlocksY * Info.BlockBytes;
}
