/*
 * Tests FSlateRetainedPainter, which keeps the window picture it last painted and redraws only the
 * boxes that changed, against FSlateSoftwareRenderer painting the same window from scratch.
 * BackgroundKernel adds each pixel it shades to GShadedPixels, and FRenderCounters tallies
 * repaints. Together they show whether a paint was skipped, was partial with the kept background
 * blended rather than shaded again, or shaded the whole window. Each test paints once to get a
 * full picture, then makes one change and checks Paint's result, GetLastRedrawnRect, the shade
 * count and a match with FullRepaint.
 */
#include "Engine/TextureRenderTarget2D.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "RenderCounters.h"
#include "Slate/SlateRetainedPainter.h"
#include "Slate/SlateSoftwareRenderer.h"
#include "Widgets/Colors/SColorBlock.h"
#include "Widgets/Images/SImage.h"
#include "Widgets/SCanvas.h"
#include "Widgets/SWindow.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
/** Pixels shaded by the background kernel so far. */
std::atomic<int64> GShadedPixels{0};

/** The "BGColor" parameter, darker to the right; counts what it shades. */
void BackgroundKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    // The colour comes from the material instance's parameter, so changing BGColor changes the
    // picture.
    const FLinearColor Colour = Context.GetVector(FName(TEXT("BGColor")));
    for (int32 X = X0; X < X1; ++X)
    {
        // The fade falls as U grows: at U = 0.5 it is 1 - 0.25 = 0.75.
        const float Fade = 1.0f - 0.5f * Context.PixelU(X);
        OutRow[X - X0] = FLinearColor(Colour.R * Fade, Colour.G * Fade, Colour.B * Fade, 1.0f);
    }
    // The count is atomic, and each call adds the width of its span, so a full 48 x 32 shade adds
    // 1536.
    GShadedPixels += X1 - X0;
}

/**
 * A 48 x 32 window: a material background over the whole window, a render target's image at
 * (8, 6) sized 24 x 16, and a half-transparent colour block at (30, 20) sized 10 x 8 over both.
 */
class FSlateRetainedPainterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UMaterial* Material = NewObject<UMaterial>();
        Material->Kernel = &BackgroundKernel;
        // A dynamic instance lets the tests change BGColor after the window is built.
        Background = UMaterialInstanceDynamic::Create(Material, nullptr);
        Background->SetVectorParameterValue(FName(TEXT("BGColor")), FLinearColor(0.2f, 0.4f, 0.8f));
        BackgroundBrush.SetResourceObject(Background);

        Target = NewObject<UTextureRenderTarget2D>();
        Target->ClearColor = FLinearColor(0.9f, 0.1f, 0.1f);
        Target->InitCustomFormat(24, 16, PF_FloatRGBA, true);
        TargetBrush.SetResourceObject(Target);

        Block = SNew(SColorBlock).Color(FLinearColor(0.0f, 1.0f, 0.0f, 0.5f));
        TSharedRef<SCanvas> Canvas = SNew(SCanvas);
        Canvas->AddSlot().Position(FVector2D(0.0, 0.0)).Size(FVector2D(48.0, 32.0))[SNew(SImage).Image(&BackgroundBrush)];
        Canvas->AddSlot().Position(FVector2D(8.0, 6.0)).Size(FVector2D(24.0, 16.0))[SNew(SImage).Image(&TargetBrush)];
        // Expose stores the slot in BlockSlot, so a test can move the block later.
        Canvas->AddSlot().Position(FVector2D(30.0, 20.0)).Size(FVector2D(10.0, 8.0)).Expose(BlockSlot)[Block.ToSharedRef()];
        Window = SNew(SWindow).ClientSize(FVector2D(48.0, 32.0));
        Window->SetContent(Canvas);
    }

    /** The picture FSlateSoftwareRenderer paints from scratch now. */
    TArray<FColor> FullRepaint() const
    {
        FSlatePaintedImage Image;
        FSlateSoftwareRenderer::PaintWindow(*Window, Image);
        return Image.Pixels;
    }

    UMaterialInstanceDynamic* Background = nullptr;
    UTextureRenderTarget2D* Target = nullptr;
    FSlateBrush BackgroundBrush;
    FSlateBrush TargetBrush;
    TSharedPtr<SColorBlock> Block;
    SCanvas::FSlot* BlockSlot = nullptr;
    TSharedPtr<SWindow> Window;
    FSlateRetainedPainter Painter;
};
} // namespace

TEST_F(FSlateRetainedPainterTest, AnUnchangedWindowIsNeitherRepaintedNorShadedAgain)
{
    const FRenderCounters Before = FRenderCounters::Get();
    const int64 ShadedBefore = GShadedPixels.load();
    ASSERT_TRUE(Painter.Paint(*Window));
    // The first paint has nothing kept, so it redraws the whole 48 x 32 window.
    EXPECT_EQ(Painter.GetLastRedrawnRect(), FIntRect(0, 0, 48, 32));
    EXPECT_EQ(GShadedPixels.load() - ShadedBefore, 48 * 32) << "the background is shaded once for its box";
    EXPECT_EQ(Painter.GetImage().Pixels, FullRepaint());
    const int64 ShadedAfterFirst = GShadedPixels.load();

    for (int32 Frame = 0; Frame < 5; ++Frame)
    {
        // The layout code sets the same parameter values again each frame, as the terminal widget does.
        Background->SetVectorParameterValue(FName(TEXT("BGColor")), FLinearColor(0.2f, 0.4f, 0.8f));
        // Setting BGColor to the value it already has does not count as a change, so Paint returns
        // false and shades nothing.
        EXPECT_FALSE(Painter.Paint(*Window)) << "frame " << Frame;
    }
    EXPECT_EQ(GShadedPixels.load(), ShadedAfterFirst);
    // Only the first Paint counted as a repaint.
    EXPECT_EQ((FRenderCounters::Get() - Before).Repaints, 1u);
}

TEST_F(FSlateRetainedPainterTest, ChangedBoxesAloneAreRedrawnAndThePictureEqualsAFullRepaint)
{
    struct FCase
    {
        const char* Name;
        TFunction<void()> Change;
        FIntRect Redrawn;
    };
    const FCase Cases[] = {
        {"a draw into the render target", [this] {
             Target->ClearColor = FLinearColor(0.1f, 0.1f, 0.9f);
             // The expected box is the image's slot: (8, 6) to (8 + 24, 6 + 16).
             Target->UpdateResourceImmediate(true);
         }, FIntRect(8, 6, 32, 22)},
        {"the block's colour", [this] { Block->SetColor(FLinearColor(1.0f, 1.0f, 0.0f, 0.5f)); },
         FIntRect(30, 20, 40, 28)},
        {"the block moved", [this] { BlockSlot->SetPosition(FVector2D(2.0, 1.0)); },
         FIntRect(2, 1, 40, 28)},
    };
    ASSERT_TRUE(Painter.Paint(*Window));
    for (const FCase& Case : Cases)
    {
        const int64 ShadedBefore = GShadedPixels.load();
        Case.Change();
        ASSERT_TRUE(Painter.Paint(*Window)) << Case.Name;
        EXPECT_EQ(Painter.GetLastRedrawnRect(), Case.Redrawn) << Case.Name;
        EXPECT_EQ(GShadedPixels.load(), ShadedBefore) << Case.Name << ": the background's kept colours are blended, not shaded again";
        EXPECT_EQ(Painter.GetImage().Pixels, FullRepaint()) << Case.Name;
        // Each case is checked against the picture the previous case left.
        EXPECT_FALSE(Painter.Paint(*Window)) << Case.Name << ": nothing changed since";
    }
}

TEST_F(FSlateRetainedPainterTest, AWindowBackgroundParameterChangeRepaintsAndShadesAgain)
{
    ASSERT_TRUE(Painter.Paint(*Window));
    const FColor Corner = Painter.GetImage().Pixels[0];
    const int64 ShadedBefore = GShadedPixels.load();
    Background->SetVectorParameterValue(FName(TEXT("BGColor")), FLinearColor(0.8f, 0.1f, 0.1f));
    ASSERT_TRUE(Painter.Paint(*Window));
    // A changed background parameter makes the painter redraw the whole window and shade every
    // pixel again.
    EXPECT_EQ(Painter.GetLastRedrawnRect(), FIntRect(0, 0, 48, 32));
    EXPECT_EQ(GShadedPixels.load() - ShadedBefore, 48 * 32);
    EXPECT_NE(Painter.GetImage().Pixels[0], Corner);
    EXPECT_EQ(Painter.GetImage().Pixels, FullRepaint());
}

TEST_F(FSlateRetainedPainterTest, ANewWindowSizeOrInvalidateRedrawsTheWholeWindow)
{
    ASSERT_TRUE(Painter.Paint(*Window));
    // Invalidate drops what the painter kept, so the next Paint redraws the full window even
    // though nothing changed.
    Painter.Invalidate();
    ASSERT_TRUE(Painter.Paint(*Window));
    EXPECT_EQ(Painter.GetLastRedrawnRect(), FIntRect(0, 0, 48, 32));
    // After a resize, the retained image takes the new size and must still match a from-scratch
    // paint.
    Window->Resize(FVector2D(40.0, 20.0));
    ASSERT_TRUE(Painter.Paint(*Window));
    EXPECT_EQ(Painter.GetImage().Width, 40);
    EXPECT_EQ(Painter.GetImage().Height, 20);
    EXPECT_EQ(Painter.GetImage().Pixels, FullRepaint());
}
