#pragma once

#include "CoreMinimal.h"

// Pixel formats of textures and render targets, with the engine's names.
enum EPixelFormat : uint8
{
    PF_Unknown = 0,
    PF_A32B32G32R32F,
    PF_B8G8R8A8,
    PF_G8,
    PF_R8G8B8A8,
    PF_FloatRGBA,
    PF_R32_FLOAT,
    PF_DXT1,
    PF_DXT5,
    PF_MAX,
};

// The layout of one format: pixels are stored in blocks of BlockSizeX x BlockSizeY pixels taking
// BlockBytes bytes (1 x 1 blocks for the uncompressed formats).
struct FPixelFormatInfo
{
    const TCHAR* Name;
    int32 BlockSizeX;
    int32 BlockSizeY;
    int32 BlockBytes;
    EPixelFormat Format;
};

// Indexed by EPixelFormat.
extern ENGINE_API const FPixelFormatInfo GPixelFormats[PF_MAX];

// The enumerator's name ("PF_DXT1"); "PF_Unknown" for values out of range.
ENGINE_API const TCHAR* GetPixelFormatString(EPixelFormat Format);

// Bytes per pixel of an uncompressed format; 0 for PF_Unknown and the block-compressed formats.
ENGINE_API int32 GetPixelFormatBytes(EPixelFormat Format);

// Bytes of a SizeX x SizeY image in Format (whole blocks); 0 for PF_Unknown or a side below 1.
ENGINE_API int64 CalcTextureMipBytes(int32 SizeX, int32 SizeY, EPixelFormat Format);
