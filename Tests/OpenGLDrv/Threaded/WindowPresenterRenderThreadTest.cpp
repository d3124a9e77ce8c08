#include "RenderCounters.h"
#include "RenderingThread.h"
#include "Slate/SlateRetainedPainter.h"
#include "Support/GLTestSupport.h"
#include "Widgets/Images/SImage.h"
#include "Widgets/SWindow.h"

#include <gtest/gtest.h>

// With a rendering thread the window's picture is drawn there, after the draws queued before it:
// each frame's picture shows the render target as the frame's own draw left it, taken from the
// GPU copy the rendering thread holds (nothing is read back).

using namespace QVGLTest;

TEST(WindowPresenterRenderThread, EachPictureShowsTheTargetAsTheDrawQueuedBeforeItLeftIt)
{
    StartRenderingThread();
    {
        FScopedGL GL;
        ASSERT_TRUE(GL.IsStarted()) << TCHAR_TO_UTF8(*GL.Error);
        UTextureRenderTarget2D* Target = MakeFloatTarget(8, 4);
        UMaterialInstanceDynamic* Material = MakeTintMaterial(true);
        Material->SetTextureParameterValue(TEXT("Source"), MakeRampTexture(8, 4, false));
        Material->SetVectorParameterValue(TEXT("Tint"), FLinearColor(0.0f, 0.0f, 0.0f, 1.0f));
        FSlateBrush Brush;
        Brush.SetResourceObject(Target);
        TSharedRef<SWindow> Window = SNew(SWindow).ClientSize(FVector2D(8.0, 4.0));
        Window->SetContent(SNew(SImage).Image(&Brush));
        FSlateRetainedPainter Painter;
        const FRenderCounters Before = FRenderCounters::Get();
        for (int32 Frame = 0; Frame < 6; ++Frame)
        {
            // Red is the frame's offset alone (the tint leaves nothing of the texture's colour), blended
            // over the black window by the texel's alpha.
            Material->SetScalarParameterValue(TEXT("Offset"), static_cast<float>(Frame) / 5.0f);
            ASSERT_TRUE(Draw(Target, Material));
            ASSERT_TRUE(Painter.PaintOnGPU(*Window, false)) << Frame;
            ASSERT_TRUE(Painter.ReadGPUPicture());
            const float Alpha = static_cast<float>(255 - (2 * 8 + 3)) / 255.0f;
            const FColor Expected = FLinearColor(static_cast<float>(Frame) / 5.0f * Alpha, 0.0f, 0.0f, 1.0f).ToFColor(true);
            EXPECT_NEAR(Painter.GetImage().Pixels[2 * 8 + 3].R, Expected.R, 1) << "frame " << Frame;
        }
        EXPECT_EQ((FRenderCounters::Get() - Before).ReadBacks, 0u);
    }
    StopRenderingThread();
}
