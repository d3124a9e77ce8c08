#pragma once

// Texture utilities of the renderer: data textures and render targets, drawing a material into a
// render target, and reading pictures back to the CPU scaled to a box of cells. Everything here
// runs on the game thread; work for the render thread goes there as render commands. The size
// limits (ClampTextureSize) live with the cell buffer's part of the namespace.

#include "CellBuffer/QVTextureUtils.h"
#include "CoreMinimal.h"
#include "Engine/TextureDefines.h"
#include "PixelFormat.h"

class UMaterialInterface;
class UMediaTexture;
class UObject;
class UTexture2D;
class UTextureRenderTarget2D;
class UWorld;
struct FTexture2DMipMap;

namespace TextureUtils
{
/**
 * A new transient texture of the format, named QuorvinTexture_<n>: uncompressed, UI group, no
 * mips, clamped on both axes, never streamed, with its render resource made. With bPowerOfTwo each
 * side is first raised to a power of two. The size is clamped to the device's largest side,
 * keeping the aspect ratio. Null off the game thread (logged).
 */
QUORVIN_API UTexture2D* CreateUITexture(int32 Width, int32 Height, bool bSRGB, EPixelFormat Format, bool bPowerOfTwo);

/**
 * A new render target in Outer, named QuorvinRenderTarget_<n>, nearest-filtered, without mips,
 * initialised with the size (clamped as above), format and gamma. Null for a null outer.
 */
QUORVIN_API UTextureRenderTarget2D* CreateRenderTarget(int32 Width, int32 Height, UObject* Outer, FLinearColor ClearColor, bool bSRGB,
                                                       TextureAddress AddressX, TextureAddress AddressY, EPixelFormat Format,
                                                       bool bForceLinearGamma);

/**
 * Makes Texture fit the request: creates it when null; rebuilds its data in place (the same
 * object) when its size, sRGB flag or format differ; leaves it alone (returning false) when they
 * match. The size is clamped as for CreateUITexture before it is compared. True when the texture
 * was created or rebuilt.
 */
QUORVIN_API bool RecreateDataTexture(UTexture2D*& Texture, int32 Width, int32 Height, bool bSRGB, EPixelFormat Format);

/** Detaches and frees the texture's platform data (on the render thread) and releases its resource. */
QUORVIN_API void DeleteTextureData(UTexture2D* Texture);

/** Queues a draw of Material over the whole of Target, cleared first when bClear. True when queued. */
QUORVIN_API bool DrawMaterialToRenderTarget(UWorld* World, UTextureRenderTarget2D* Target, UMaterialInterface* Material, bool bClear);

/** The number the next created texture or render target takes in its name. */
QUORVIN_API int32 PeekTextureNameCounter();

/**
 * Shrinks one side of the cell box Width x Height so that it shows a SourceWidth x SourceHeight
 * picture undistorted in cells of CellSize pixels. Nothing changes for sizes below 1.
 */
QUORVIN_API void GetAspectFitSize(int32& Width, int32& Height, int32 SourceWidth, int32 SourceHeight, FIntPoint CellSize);
QUORVIN_API void GetAspectFitSize(int32& Width, int32& Height, UMediaTexture* Source, FIntPoint CellSize);
QUORVIN_API void GetAspectFitSize(int32& Width, int32& Height, UTexture2D* Source, FIntPoint CellSize);
QUORVIN_API void GetAspectFitSize(int32& Width, int32& Height, UTextureRenderTarget2D* Source, FIntPoint CellSize);

/** Mip MipIndex of the texture; null for a null texture, null with a warning for a missing mip. */
QUORVIN_API FTexture2DMipMap* GetMip(UTexture2D* Texture, int32 MipIndex);

/**
 * Decode BC1 (DXT1) / BC3 (DXT5) blocks of a Width x Height image into Width x Height pixels
 * packed as R << 24 | G << 16 | B << 8 | A. BlockData holds ceil(Width / 4) x ceil(Height / 4)
 * blocks; pixels of edge blocks outside the image are not written.
 */
QUORVIN_API void DecompressImageDXT1(uint32 Width, uint32 Height, const uint8* BlockData, uint32* OutPixels);
QUORVIN_API void DecompressImageDXT5(uint32 Width, uint32 Height, const uint8* BlockData, uint32* OutPixels);

/**
 * Appends TargetWidth x TargetHeight pixels averaged from at most nine source samples each (the
 * sample grid spaced RadiusX / RadiusY around each target pixel's source point). The mip must be
 * PF_B8G8R8A8, PF_DXT1 or PF_DXT5.
 */
QUORVIN_API void ScaleMipToColorArray_Bilinear(FTexture2DMipMap* Mip, EPixelFormat PixelFormat, int32 SourceWidth, int32 SourceHeight,
                                               int32 TargetWidth, int32 TargetHeight, int32 RadiusX, int32 RadiusY,
                                               TArray<FColor>& OutColors);
/** The same sampling over an FColor array; with bOpaque every output alpha is 255. */
QUORVIN_API void ScaleColorArray(TArray<FColor> Source, int32 SourceWidth, int32 SourceHeight, int32 TargetWidth, int32 TargetHeight,
                                 int32 RadiusX, int32 RadiusY, bool bOpaque, TArray<FColor>& OutColors);

/**
 * Fill OutColors with the picture scaled to Width x Height cells (aspect-fitted first when asked;
 * Width and Height come back as the sizes used).
 */
QUORVIN_API void ScaleTextureToColorArray(UTexture2D* Texture, int32& Width, int32& Height, TArray<FColor>& OutColors, bool bAspectFit,
                                          FIntPoint CellSize, int32 MipIndex);
QUORVIN_API void ScaleMediaTextureToColorArray(UMediaTexture* MediaTexture, int32& Width, int32& Height, TArray<FColor>& OutColors,
                                               bool bAspectFit, FIntPoint CellSize);
QUORVIN_API void ScaleRenderTargetToColorArray(UTextureRenderTarget2D* RenderTarget, int32& Width, int32& Height,
                                               TArray<FColor>& OutColors, bool bAspectFit, FIntPoint CellSize);
} // namespace TextureUtils
