#pragma once

// A painted box as the GPU window presenter draws it (GPUWindowPresenter.h): tint boxes as they
// are, texture and render-target boxes from the image itself (its GPU copy is what gets drawn),
// material boxes from a layer of their colours: drawn by the material's shader on the GPU when it
// has one, else shaded by its kernel on the CPU and uploaded. A layer is made once and kept while
// the box's inputs stay the same.

#include "CoreMinimal.h"
#include "GPUWindowPresenter.h"
#include "SlateRasterizer.h"

namespace SlateGPUBoxes
{
/** A material box's colours as an image and where the image lies on the picture. */
struct FMaterialLayer
{
    TSharedPtr<FTextureImage> Image;
    FVector2D Position = FVector2D(0.0, 0.0);
    FVector2D Size = FVector2D(0.0, 0.0);
};

/**
 * The box of Element (covering Bounds) on a Width x Height picture. A material box takes its
 * colours from Layer, made first when it has no image (Shaded keeps the CPU's colours). False when
 * the box draws nothing.
 */
bool MakeBox(const FSlateDrawElement& Element, const FIntRect& Bounds, int32 Width, int32 Height, FMaterialLayer& Layer,
             SlateRasterizer::FShadedLayer& Shaded, FGPUPictureBox& Out);
} // namespace SlateGPUBoxes
