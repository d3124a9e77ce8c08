/*
 * Checks the software rasterizer for Slate draw elements. Each widget is prepassed and painted
 * into an element list over a 12 x 8 image, then rasterized against black in linear colour and
 * converted to sRGB bytes, so tests compare exact pixels. The cases cover solid boxes at a
 * geometry scale, alpha blending, boxes that are out of range or NaN, border brushes,
 * render-target brushes fed by a canvas draw, material brushes shaded row by row through a kernel,
 * and whole-window painting through PaintWindow.
 */
#include "CanvasTypes.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Slate/SlateSoftwareRenderer.h"
#include "Widgets/Colors/SColorBlock.h"
#include "Widgets/Images/SImage.h"
#include "Widgets/SWindow.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Image size used by PaintAlone; At indexes rows of this width, so both helpers depend on the same
// value.
constexpr int32 Width = 12;
constexpr int32 Height = 8;

/** Paints Widget over the whole Width x Height area at Scale and returns the sRGB pixels. */
TArray<FColor> PaintAlone(const TSharedRef<SWidget>& Widget, const FVector2D& Position, const FVector2D& LocalSize, float Scale = 1.0f)
{
    Widget->SlatePrepass(Scale);
    FSlateWindowElementList Elements(FVector2D(Width, Height));
    // Layer 0 and inherited opacity 1. Position is in pixels and is not scaled: in the first test,
    // (2, 1) at scale 2 starts the box at pixel (2, 1).
    Widget->Paint(FGeometry(LocalSize, Position, Scale), Elements, 0, 1.0f);
    TArray<FLinearColor> Linear;
    // Black is the clear colour, so any pixel that no element touches reads (0, 0, 0).
    FSlateSoftwareRenderer::Rasterize(Elements, Width, Height, FLinearColor::Black, Linear);
    TArray<FColor> Pixels;
    for (const FLinearColor& Pixel : Linear)
    {
        // ToFColor(true) encodes to sRGB, the same way every expected value in these tests is
        // built.
        Pixels.Add(Pixel.ToFColor(true));
    }
    return Pixels;
}

FColor At(const TArray<FColor>& Pixels, int32 X, int32 Y)
{
    // Row-major layout: pixel (X, Y) sits at Y * 12 + X.
    return Pixels[Y * Width + X];
}

/** Left half red, right half green, whatever the parameters. */
void HalvesKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    // OutRow holds only pixels X0 to X1 - 1 of row Y, so it is indexed from X0 rather than from 0.
    for (int32 X = X0; X < X1; ++X)
    {
        // PixelU is taken at pixel centres; the ramp test expects (X + 0.5) / width. On the
        // 2-pixel-wide target, column 0 reads 0.25 and is red, and column 1 reads 0.75 and is
        // green.
        OutRow[X - X0] = Context.PixelU(X) < 0.5f ? FLinearColor(1.0f, 0.0f, 0.0f) : FLinearColor(0.0f, 1.0f, 0.0f);
    }
}

/** The "Tint" parameter, brighter to the bottom of the tile. */
void TintKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    // Read once per row rather than per pixel; the material test sets it to red.
    const FLinearColor Tint = Context.GetVector(FName(TEXT("Tint")));
    // V runs over the box being shaded. For the 4-row box that starts at image row 4, image row 7
    // gives V = (3 + 0.5) / 4 = 0.875.
    const float V = Context.PixelV(Y);
    for (int32 X = X0; X < X1; ++X)
    {
        OutRow[X - X0] = FLinearColor(Tint.R * V, Tint.G * V, Tint.B * V, 1.0f);
    }
}
} // namespace

TEST(SlateSoftwareRendererTest, BoxesCoverTheirPixelsAtTheGeometryScaleAndBlendByAlpha)
{
    TSharedRef<SColorBlock> Red = SNew(SColorBlock).Color(FLinearColor(1.0f, 0.0f, 0.0f));
    // The box starts at pixel (2, 1) and spans 6 x 4 pixels, so it covers x 2..7 and y 1..4.
    const TArray<FColor> Pixels = PaintAlone(Red, FVector2D(2.0, 1.0), FVector2D(3.0, 2.0), 2.0f);
    EXPECT_EQ(At(Pixels, 2, 1), FColor(255, 0, 0));
    EXPECT_EQ(At(Pixels, 7, 4), FColor(255, 0, 0)) << "3 x 2 local units at scale 2 cover 6 x 4 pixels";
    // First column past the box's right edge.
    EXPECT_EQ(At(Pixels, 8, 4), FColor(0, 0, 0));
    // First row below the box.
    EXPECT_EQ(At(Pixels, 7, 5), FColor(0, 0, 0));
    // Just left of the box.
    EXPECT_EQ(At(Pixels, 1, 1), FColor(0, 0, 0));

    TSharedRef<SColorBlock> HalfWhite = SNew(SColorBlock).Color(FLinearColor(1.0f, 1.0f, 1.0f, 0.5f));
    const TArray<FColor> Blended = PaintAlone(HalfWhite, FVector2D(0.0, 0.0), FVector2D(Width, Height));
    // Blending happens in linear light: 0.5 * white + 0.5 * black is 0.5 linear, which encodes
    // well above byte 128.
    EXPECT_EQ(At(Blended, 0, 0), FLinearColor(0.5f, 0.5f, 0.5f).ToFColor(true)) << "half of white over black, in linear light";
}

TEST(SlateSoftwareRendererTest, BoxesFarOutsideOrNotANumberDrawNothingAndHarmNothing)
{
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const double Huge = 1.0e30;
    // Each entry is a position and a local size: a NaN position, a NaN size with a huge width, a
    // box wholly above and left of the image, and a huge box that starts right of it.
    const FVector2D Places[][2] = {
        {FVector2D(NaN, 0.0), FVector2D(4.0, 4.0)},
        {FVector2D(0.0, 0.0), FVector2D(Huge, NaN)},
        {FVector2D(-Huge, -Huge), FVector2D(1.0, 1.0)},
        {FVector2D(Huge, 0.0), FVector2D(Huge, Huge)},
    };
    for (const FVector2D* Place : Places)
    {
        TSharedRef<SColorBlock> Block = SNew(SColorBlock).Color(FLinearColor(1.0f, 0.0f, 0.0f));
        const TArray<FColor> Pixels = PaintAlone(Block, Place[0], Place[1]);
        // Only the first and last pixels of the buffer are checked for each entry.
        EXPECT_EQ(At(Pixels, 0, 0), FColor(0, 0, 0));
        EXPECT_EQ(At(Pixels, Width - 1, Height - 1), FColor(0, 0, 0));
    }
    // A huge box that covers the image fills all of it.
    const TArray<FColor> Covered = PaintAlone(SNew(SColorBlock).Color(FLinearColor(1.0f, 0.0f, 0.0f)), FVector2D(-Huge, -Huge),
                                              FVector2D(2.0 * Huge, 2.0 * Huge));
    // The box spans -1e30 to +1e30 on both axes, so it must be clipped to the image rather than
    // dropped, leaving the far corner red.
    EXPECT_EQ(At(Covered, Width - 1, Height - 1), FColor(255, 0, 0));
}

TEST(SlateSoftwareRendererTest, BorderBrushesFillOnlyTheirFrame)
{
    FSlateBrush Frame;
    Frame.DrawAs = ESlateBrushDrawType::Border;
    Frame.ImageSize = FVector2D(8.0, 8.0);
    Frame.Margin = FMargin(0.25f); // 2 pixels on each side
    TSharedRef<SImage> Image = SNew(SImage).Image(&Frame).ColorAndOpacity(FLinearColor(0.0f, 0.0f, 1.0f));
    const TArray<FColor> Pixels = PaintAlone(Image, FVector2D(0.0, 0.0), FVector2D(Width, Height));
    EXPECT_EQ(At(Pixels, 0, 0), FColor(0, 0, 255));
    EXPECT_EQ(At(Pixels, 1, 4), FColor(0, 0, 255));
    // The bottom-right pixel lies in both the right band and the bottom band of the frame.
    EXPECT_EQ(At(Pixels, 11, 7), FColor(0, 0, 255));
    EXPECT_EQ(At(Pixels, 2, 2), FColor(0, 0, 0)) << "inside the frame";
    // (9, 5) is the last inner column; the right band covers x 10 and 11 of the 12 columns.
    EXPECT_EQ(At(Pixels, 9, 5), FColor(0, 0, 0));
    EXPECT_EQ(At(Pixels, 10, 5), FColor(0, 0, 255));
}

TEST(SlateSoftwareRendererTest, ImageBrushesSampleTheirRenderTargetAfterItsQueuedDraws)
{
    UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>();
    Target->InitAutoFormat(2, 2);
    // Nearest filtering keeps each texel a solid 6 x 4 block of the image, with no blend between
    // red and green.
    Target->Filter = TF_Nearest;
    UMaterial* Halves = NewObject<UMaterial>();
    Halves->Kernel = &HalvesKernel;
    {
        // The block scopes the canvas so it is gone before the brush samples, yet its tile draw
        // must still show in the image.
        FCanvas Canvas(Target->GameThread_GetRenderTargetResource(), nullptr);
        Canvas.DrawItem(FCanvasTileItem(FVector2D(0.0, 0.0), Halves, FVector2D(2.0, 2.0)));
    }
    FSlateBrush Brush;
    Brush.SetResourceObject(Target);
    TSharedRef<SImage> Image = SNew(SImage).Image(&Brush).ColorAndOpacity(FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
    const TArray<FColor> Pixels = PaintAlone(Image, FVector2D(0.0, 0.0), FVector2D(Width, Height));
    EXPECT_EQ(At(Pixels, 0, 0), FColor(255, 0, 0));
    // Columns 0..5 sample texel column 0 (red) and columns 6..11 sample texel column 1 (green),
    // since 12 pixels span 2 texels.
    EXPECT_EQ(At(Pixels, 5, 7), FColor(255, 0, 0));
    EXPECT_EQ(At(Pixels, 6, 0), FColor(0, 255, 0));
    EXPECT_EQ(At(Pixels, 11, 7), FColor(0, 255, 0));

    // The brush does not keep its target: once collected the image draws nothing.
    Target->MarkAsGarbage();
    CollectGarbage();
    // The brush's reference no longer resolves once the target has been collected.
    EXPECT_TRUE(Brush.IsResourceGone());
    const TArray<FColor> After = PaintAlone(Image, FVector2D(0.0, 0.0), FVector2D(Width, Height));
    // With its resource gone the brush paints nothing, so the black background remains.
    EXPECT_EQ(At(After, 0, 0), FColor(0, 0, 0));
}

TEST(SlateSoftwareRendererTest, MaterialBrushesShadeTheBoxWithTheInstanceParameters)
{
    UMaterial* Material = NewObject<UMaterial>();
    Material->Kernel = &TintKernel;
    // The dynamic instance carries the parameter values that TintKernel reads through GetVector.
    UMaterialInstanceDynamic* Instance = UMaterialInstanceDynamic::Create(Material, nullptr);
    Instance->SetVectorParameterValue(FName(TEXT("Tint")), FLinearColor(1.0f, 0.0f, 0.0f));
    FSlateBrush Brush;
    Brush.SetResourceObject(Instance);
    TSharedRef<SImage> Image = SNew(SImage).Image(&Brush);
    // A 12 x 4 box at (0, 4) fills the bottom half of the image, rows 4 to 7.
    const TArray<FColor> Pixels = PaintAlone(Image, FVector2D(0.0, 4.0), FVector2D(Width, 4.0));
    EXPECT_EQ(At(Pixels, 0, 0), FColor(0, 0, 0)) << "outside the box";
    EXPECT_EQ(At(Pixels, 3, 7), FLinearColor(0.875f, 0.0f, 0.0f).ToFColor(true)) << "V is taken over the box, not the image";
    // Row 4 is the box's first row: V = 0.5 / 4 = 0.125, multiplied by the red tint of 1.
    EXPECT_EQ(At(Pixels, 3, 4), FLinearColor(0.125f, 0.0f, 0.0f).ToFColor(true));
    // The tint's green is 0, so G stays 0 whatever V is.
    EXPECT_EQ(At(Pixels, 3, 7).G, 0);
}

/** Red rises from 0 to 1 across the tile, green falls, blue is a fine ramp near black. */
void RampKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    for (int32 X = X0; X < X1; ++X)
    {
        const float U = Context.PixelU(X);
        OutRow[X - X0] = FLinearColor(U, 1.0f - U, U * 0.01f, 1.0f);
    }
}

TEST(SlateSoftwareRendererTest, PaintWindowEncodesLinearLightToSRGBBytesAsColourConversionDoes)
{
    UMaterial* Material = NewObject<UMaterial>();
    Material->Kernel = &RampKernel;
    FSlateBrush Brush;
    Brush.SetResourceObject(Material);
    // 4096 one-pixel columns make U step by 1/4096, so the ramps are sampled densely over the
    // whole 0 to 1 range.
    constexpr int32 Steps = 4096;
    TSharedRef<SWindow> Window = SNew(SWindow).ClientSize(FVector2D(Steps, 1.0));
    Window->SetContent(SNew(SImage).Image(&Brush));
    FSlatePaintedImage Image;
    // PaintWindow takes its size from the window's client area and fills Image with the window's
    // content.
    FSlateSoftwareRenderer::PaintWindow(*Window, Image);
    ASSERT_EQ(Image.Pixels.Num(), Steps);
    int32 Mismatches = 0;
    for (int32 X = 0; X < Steps; ++X)
    {
        // Mirrors the kernel at pixel centres, so the test passes only if the renderer's U is (X +
        // 0.5) / width and its bytes match ToFColor(true).
        const float U = (X + 0.5f) / Steps;
        // Mismatches are counted rather than asserted pixel by pixel, so a failure reports once
        // instead of up to 4096 times.
        Mismatches += Image.Pixels[X] != FLinearColor(U, 1.0f - U, U * 0.01f, 1.0f).ToFColor(true) ? 1 : 0;
    }
    EXPECT_EQ(Mismatches, 0);
}

TEST(SlateSoftwareRendererTest, PaintWindowDrawsTheWindowFromItsOwnCorner)
{
    // The screen position (100, 50) must not shift the drawing; the window's own corner becomes
    // pixel (0, 0).
    TSharedRef<SWindow> Window = SNew(SWindow).ClientSize(FVector2D(6.0, 3.0)).ScreenPosition(FVector2D(100.0, 50.0));
    Window->SetContent(SNew(SColorBlock).Color(FLinearColor(0.0f, 1.0f, 0.0f)));
    FSlatePaintedImage Image;
    FSlateSoftwareRenderer::PaintWindow(*Window, Image);
    ASSERT_EQ(Image.Width, 6);
    ASSERT_EQ(Image.Height, 3);
    // A 6 x 3 client area gives 18 pixels, and every one of them must be green.
    ASSERT_EQ(Image.Pixels.Num(), 18);
    for (const FColor& Pixel : Image.Pixels)
    {
        EXPECT_EQ(Pixel, FColor(0, 255, 0));
    }
}
