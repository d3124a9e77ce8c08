/*
 * Row kernels for the test materials, each called for pixels X0 to X1 - 1 of row Y. Each writes
 * OutRow from index 0, so the output is indexed by X - X0 while X stays in target coordinates for
 * texel lookups. Parameters are read by name from the shade context.
 */
#include "RenderTestKernels.h"

namespace RenderTestKernels
{
void FillColor(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    // The names are static, so each FName is built once rather than on every row.
    static const FName NameColor(TEXT("Color"));
    static const FName NameScale(TEXT("Scale"));
    const FLinearColor Color = Context.GetVector(NameColor) * Context.GetScalar(NameScale);
    for (int32 X = X0; X < X1; ++X)
    {
        OutRow[X - X0] = Color;
    }
}

void CopyTexel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    static const FName NameSource(TEXT("Source"));
    const FTextureSampler& Source = Context.GetTexture(NameSource);
    for (int32 X = X0; X < X1; ++X)
    {
        OutRow[X - X0] = Source.Texel(X, Y);
    }
}

void SampleSource(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    static const FName NameSource(TEXT("Source"));
    const FTextureSampler& Source = Context.GetTexture(NameSource);
    // V depends only on the row, so it is computed once per call; U is taken per pixel.
    const float V = Context.PixelV(Y);
    for (int32 X = X0; X < X1; ++X)
    {
        OutRow[X - X0] = Source.Sample(Context.PixelU(X), V);
    }
}
} // namespace RenderTestKernels
