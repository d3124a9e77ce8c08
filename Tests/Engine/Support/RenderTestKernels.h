#pragma once

// Small materials for the render layer's tests.

#include "CoreMinimal.h"
#include "Materials/MaterialShading.h"

namespace RenderTestKernels
{
// Every pixel = vector parameter "Color" scaled by scalar "Scale".
void FillColor(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow);
// Every pixel = texel (X, Y) of texture parameter "Source".
void CopyTexel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow);
// Every pixel = texture "Source" sampled (by its filter) at the pixel's UV.
void SampleSource(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow);
} // namespace RenderTestKernels
