#pragma once

// Writing images as PNG files (libpng).

#include "CoreMinimal.h"

class UTextureRenderTarget2D;

class ENGINE_API FImageUtils
{
public:
    // Writes Width x Height pixels (row by row) as an 8-bit RGBA PNG. False (logged) on a size that
    // does not match the pixels or a file that cannot be written.
    static bool WritePNG(const FString& FilePath, int32 Width, int32 Height, const TArray<FColor>& Pixels);

    // Reads the target back (waiting for its queued draws, sRGB-encoded) and writes it as PNG.
    static bool ExportRenderTargetToPNG(UTextureRenderTarget2D* RenderTarget, const FString& FilePath);
};
