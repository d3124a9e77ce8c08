#pragma once

// Reading and writing images as PNG files (libpng).

#include "CoreMinimal.h"

class UTextureRenderTarget2D;

class ENGINE_API FImageUtils
{
public:
    // Writes Width x Height pixels (row by row) as an 8-bit RGBA PNG. False (logged) on a size that
    // does not match the pixels or a file that cannot be written.
    static bool WritePNG(const FString& FilePath, int32 Width, int32 Height, const TArray<FColor>& Pixels);

    // Reads a PNG file of any colour type and depth as 8-bit pixels, row by row from the top, colour
    // channels sRGB-encoded as the file has them (a file without alpha is opaque). False, with
    // OutError saying why, for a file that cannot be read, is not a PNG, or is larger than
    // MaxReadDimension on a side.
    static bool ReadPNG(const FString& FilePath, int32& OutWidth, int32& OutHeight, TArray<FColor>& OutPixels, FString& OutError);
    static constexpr int32 MaxReadDimension = 8192;

    // Reads the target back (waiting for its queued draws, sRGB-encoded) and writes it as PNG.
    static bool ExportRenderTargetToPNG(UTextureRenderTarget2D* RenderTarget, const FString& FilePath);
};
