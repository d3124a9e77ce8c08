/*
 * Builds a 64 by 40 window of boxes once per test, paints it through a retained painter on the GPU
 * and checks the result against the software renderer's picture. SetUp draws the render target on
 * the GPU before any brush refers to it. A solid canvas slot is listed first and the exposed
 * colour block last, so the block lies over the other boxes. Each test reads FRenderCounters
 * before and after a paint and checks the difference. Because the painter lives for the whole
 * test, each PaintOnGPU is judged against the previous one, and LargestDifference is only
 * meaningful after a paint.
 */
#include "GPUWindowPresenter.h"
#include "RenderCounters.h"
#include "Slate/SlateRetainedPainter.h"
#include "Slate/SlateSoftwareRenderer.h"
#include "Support/GLTestSupport.h"
#include "Widgets/Colors/SColorBlock.h"
#include "Widgets/Images/SImage.h"
#include "Widgets/SCanvas.h"
#include "Widgets/SWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

// The window's picture drawn on the GPU against the software renderer's picture of the same boxes:
// solid, texture (bilinear and nearest, sRGB with alpha), a render target drawn on the GPU, a
// frame-only border, materials with and without a shader, and a half-transparent box over them.
// Only the changed boxes are drawn again, a still window draws nothing, and no render target is
// read back for it.

using namespace QVGLTest;

namespace
{
// Shared by the GPU paint and the software renderer, so the uncovered background matches exactly
// in both pictures.
const FLinearColor ClearColor(0.05f, 0.1f, 0.2f, 1.0f);

class FWindowPresenterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(GL.IsStarted()) << TCHAR_TO_UTF8(*GL.Error);
        ASSERT_NE(GetGPUWindowPresenter(), nullptr);
        UTexture2D* Linear = MakeRampTexture(5, 3, true);
        UTexture2D* Nearest = MakeRampTexture(4, 4, true);
        // The nearest filter is set on the texture itself, so the 4 by 4 ramp stretched to 25 by
        // 12 shows blocks of about 6.25 by 3 pixels instead of blends.
        Nearest->Filter = TF_Nearest;
        Target = MakeFloatTarget(16, 10);
        UMaterialInstanceDynamic* TargetMaterial = MakeTintMaterial(true);
        TargetMaterial->SetTextureParameterValue(TEXT("Source"), MakeRampTexture(3, 2, false));
        // The target must already hold a GPU drawing, so the first test can check that painting
        // left it in place.
        ASSERT_TRUE(Draw(Target, TargetMaterial));
        UMaterialInstanceDynamic* Shaded = MakeTintMaterial(true);
        Shaded->SetTextureParameterValue(TEXT("Source"), Linear);
        Shaded->SetVectorParameterValue(TEXT("Tint"), FLinearColor(0.5f, 1.0f, 0.25f, 1.0f));
        UMaterialInstanceDynamic* Kernel = MakeTintMaterial(false);
        Kernel->SetTextureParameterValue(TEXT("Source"), Nearest);
        LinearBrush.SetResourceObject(Linear);
        NearestBrush.SetResourceObject(Nearest);
        TargetBrush.SetResourceObject(Target);
        ShaderBrush.SetResourceObject(Shaded);
        KernelBrush.SetResourceObject(Kernel);
        FrameBrush.DrawAs = ESlateBrushDrawType::Border;
        // With an 8 by 8 image size, a margin of 0.25 gives 2-pixel edges, and the centre of the
        // 20 by 14 slot is left undrawn.
        FrameBrush.ImageSize = FVector2D(8.0, 8.0);
        FrameBrush.Margin = FMargin(0.25f);

        Block = SNew(SColorBlock).Color(FLinearColor(0.0f, 1.0f, 0.0f, 0.5f));
        TSharedRef<SCanvas> Canvas = SNew(SCanvas);
        const auto Add = [&Canvas](double X, double Y, double W, double H, const TSharedRef<SWidget>& Widget)
        {
            // Canvas is captured by reference, so every call adds a slot to the same canvas.
            Canvas->AddSlot().Position(FVector2D(X, Y)).Size(FVector2D(W, H))[Widget];
        };
        Add(0.0, 0.0, 64.0, 6.0, SNew(SColorBlock).Color(FLinearColor(0.9f, 0.3f, 0.1f, 1.0f)));
        Add(2.0, 2.0, 30.0, 18.0, SNew(SImage).Image(&LinearBrush));
        Add(34.0, 2.0, 25.0, 12.0, SNew(SImage).Image(&NearestBrush).ColorAndOpacity(FLinearColor(1.0f, 0.5f, 1.0f, 0.8f)));
        Add(4.0, 24.0, 16.0, 10.0, SNew(SImage).Image(&TargetBrush));
        Add(24.0, 22.0, 20.0, 14.0, SNew(SImage).Image(&FrameBrush).ColorAndOpacity(FLinearColor(0.2f, 0.3f, 1.0f, 0.7f)));
        Add(46.0, 20.0, 14.0, 16.0, SNew(SImage).Image(&ShaderBrush));
        Add(0.0, 36.0, 64.0, 4.0, SNew(SImage).Image(&KernelBrush));
        // Expose stores the slot pointer, so a test case can move the block later without
        // rebuilding the canvas.
        Canvas->AddSlot().Position(FVector2D(10.0, 10.0)).Size(FVector2D(40.0, 20.0)).Expose(BlockSlot)[Block.ToSharedRef()];
        Window = SNew(SWindow).ClientSize(FVector2D(64.0, 40.0));
        Window->SetContent(Canvas);
    }

    /** The GPU's picture against the software renderer's of the same window: the largest channel difference. */
    int32 LargestDifference()
    {
        // A failed read is reported, but the comparison still runs on whatever image the painter
        // holds.
        EXPECT_TRUE(Painter.ReadGPUPicture());
        FSlatePaintedImage Expected;
        FSlateSoftwareRenderer::PaintWindow(*Window, Expected, ClearColor);
        const TArray<FColor>& Actual = Painter.GetImage().Pixels;
        EXPECT_EQ(Actual.Num(), Expected.Pixels.Num());
        // When the sizes differ, the result starts at 255, which already fails any tolerance the
        // tests use.
        int32 Largest = Actual.Num() == Expected.Pixels.Num() ? 0 : 255;
        for (int32 Index = 0; Index < std::min(Actual.Num(), Expected.Pixels.Num()); ++Index)
        {
            const FColor& A = Actual[Index];
            const FColor& E = Expected.Pixels[Index];
            // The channels are promoted to int before subtracting, so the difference can be
            // negative and std::abs works; alpha is not compared.
            Largest = std::max({Largest, std::abs(A.R - E.R), std::abs(A.G - E.G), std::abs(A.B - E.B)});
        }
        return Largest;
    }

    FScopedGL GL;
    UTextureRenderTarget2D* Target = nullptr;
    FSlateBrush LinearBrush, NearestBrush, TargetBrush, ShaderBrush, KernelBrush, FrameBrush;
    TSharedPtr<SColorBlock> Block;
    SCanvas::FSlot* BlockSlot = nullptr;
    TSharedPtr<SWindow> Window;
    // Keeps the last painted frame between calls, which is what lets a second paint of an
    // unchanged window draw nothing.
    FSlateRetainedPainter Painter;
};
} // namespace

TEST_F(FWindowPresenterTest, TheGPUPictureIsTheSoftwareRenderersWithoutReadingTheRenderTargetBack)
{
    // Checked before painting, so the later check shows that painting did not read the target
    // back.
    ASSERT_TRUE(HoldsGPUDrawing(Target));
    const FRenderCounters Before = FRenderCounters::Get();
    ASSERT_TRUE(Painter.PaintOnGPU(*Window, false, ClearColor));
    const FRenderCounters Work = FRenderCounters::Get() - Before;
    EXPECT_EQ(Work.ReadBacks, 0u) << "the boxes are drawn from the images' GPU copies";
    EXPECT_TRUE(HoldsGPUDrawing(Target)) << "the render target's GPU drawing was not read back";
    EXPECT_EQ(Work.Repaints, 1u);
    EXPECT_EQ(Work.Presents, 0u) << "no window is attached";
    // A first paint has nothing retained, so it redraws the whole 64 by 40 window.
    EXPECT_EQ(Painter.GetLastRedrawnRect(), FIntRect(0, 0, 64, 40));

    EXPECT_LE(LargestDifference(), 2);
    // The picture holds every box: many colours, and the frame's inside shows what lies beneath.
    const TArray<FColor>& Pixels = Painter.GetImage().Pixels;
    std::set<uint32> Colours;
    for (const FColor& Pixel : Pixels)
    {
        // Alpha is masked off, so only distinct RGB values are counted.
        Colours.insert(Pixel.ToPackedARGB() & 0xFFFFFFu);
    }
    EXPECT_GT(Colours.size(), 100u);
    // Pixel (25, 33) is 1 pixel into the frame's 2-pixel left edge (slot x 24, y 22). Pixel (30,
    // 30) is 6 across and 8 down, inside the undrawn centre where the boxes beneath show.
    EXPECT_NE(Pixels[33 * 64 + 25], Pixels[30 * 64 + 30]) << "the frame's edge differs from its inside";
}

TEST_F(FWindowPresenterTest, OnlyChangedBoxesAreDrawnAgainAndAStillWindowDrawsNothing)
{
    // The first paint draws everything; only after it can later paints report that nothing
    // changed.
    ASSERT_TRUE(Painter.PaintOnGPU(*Window, false, ClearColor));
    for (int32 Frame = 0; Frame < 3; ++Frame)
    {
        const FRenderCounters Before = FRenderCounters::Get();
        // False means the painter found nothing to redraw for this frame.
        EXPECT_FALSE(Painter.PaintOnGPU(*Window, false, ClearColor)) << Frame;
        EXPECT_TRUE((FRenderCounters::Get() - Before).IsZero()) << "a still window draws, uploads and shows nothing";
    }

    struct FCase
    {
        const char* Name;
        TFunction<void()> Change;
        FIntRect Redrawn;
    };
    const FCase Cases[] = {
        {"the block's colour", [this] { Block->SetColor(FLinearColor(1.0f, 0.0f, 1.0f, 0.25f)); }, FIntRect(10, 10, 50, 30)},
        {"the block moved", [this] { BlockSlot->SetPosition(FVector2D(30.0, 4.0)); }, FIntRect(10, 4, 64, 30)},
        {"a GPU draw into the render target", [this] {
             UMaterialInstanceDynamic* Other = MakeTintMaterial(true);
             Other->SetTextureParameterValue(TEXT("Source"), MakeRampTexture(2, 5, true));
             Other->SetScalarParameterValue(TEXT("Offset"), 0.3f);
             ASSERT_TRUE(Draw(Target, Other));
         }, FIntRect(4, 24, 20, 34)},
    };
    for (const FCase& Case : Cases)
    {
        // Changes build on each other in array order, so the move starts from the recoloured block
        // at (10, 10).
        Case.Change();
        const FRenderCounters Before = FRenderCounters::Get();
        ASSERT_TRUE(Painter.PaintOnGPU(*Window, false, ClearColor)) << Case.Name;
        EXPECT_EQ((FRenderCounters::Get() - Before).ReadBacks, 0u) << Case.Name;
        // A move redraws the old and new places together. The old place is 10,10 to 50,30; the new
        // one is 30,4 to 70,24, clipped to 64. Together they give 10,4 to 64,30. The target case
        // redraws only its image slot: 4,24 with size 16 by 10 gives 4,24 to 20,34.
        EXPECT_EQ(Painter.GetLastRedrawnRect(), Case.Redrawn) << Case.Name;
        EXPECT_LE(LargestDifference(), 2) << Case.Name;
        // Painting again right away must draw nothing, which shows the change was fully taken in.
        EXPECT_FALSE(Painter.PaintOnGPU(*Window, false, ClearColor)) << Case.Name << ": nothing changed since";
    }
}
