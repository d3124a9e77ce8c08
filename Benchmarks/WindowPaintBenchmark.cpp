// Cost of showing a 1280 x 800 window the way the host shows the terminal: a material window
// background under a render target drawn one texel per pixel. Painted from scratch every frame
// (FSlateSoftwareRenderer::PaintWindow), by the retained painter when nothing changed (an idle
// frame), and by the retained painter when the terminal image changed (a typing frame). With the
// OpenGL backend (no window: the picture is drawn, not swapped) a frame whose target the GPU drew
// again is painted on the CPU after reading the target back, or drawn on the GPU by PaintOnGPU.

#include "CanvasTypes.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "OpenGLDrv.h"
#include "Slate/SlateRetainedPainter.h"
#include "Slate/SlateSoftwareRenderer.h"
#include "TextureResource.h"
#include "Widgets/Images/SImage.h"
#include "Widgets/SCanvas.h"
#include "Widgets/SWindow.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int32 Width = 1280;
constexpr int32 Height = 800;

/** A vignette of the "BGColor" parameter, about as costly as the window-background edges. */
void VignetteKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    static const FName NameColour(TEXT("BGColor"));
    const FLinearColor Colour = Context.GetVector(NameColour);
    const float V = Context.PixelV(Y) - 0.5f;
    for (int32 X = X0; X < X1; ++X)
    {
        const float U = Context.PixelU(X) - 0.5f;
        const float Fade = 1.0f - 2.0f * (U * U + V * V);
        OutRow[X - X0] = FLinearColor(Colour.R * Fade, Colour.G * Fade, Colour.B * Fade, 1.0f);
    }
}

struct FWindowScene
{
    UTextureRenderTarget2D* Target = nullptr;
    FSlateBrush BackgroundBrush;
    FSlateBrush ImageBrush;
    TSharedPtr<SWindow> Window;

    FWindowScene()
    {
        UMaterial* Material = NewObject<UMaterial>();
        Material->Kernel = &VignetteKernel;
        Material->AddToRoot();
        UMaterialInstanceDynamic* Background = UMaterialInstanceDynamic::Create(Material, nullptr);
        Background->AddToRoot();
        Background->SetVectorParameterValue(FName(TEXT("BGColor")), FLinearColor(0.1f, 0.2f, 0.3f));
        BackgroundBrush.SetResourceObject(Background);
        Target = NewObject<UTextureRenderTarget2D>();
        Target->AddToRoot();
        Target->ClearColor = FLinearColor(0.2f, 0.6f, 0.2f);
        Target->InitCustomFormat(Width - 4, Height - 2, PF_FloatRGBA, true);
        ImageBrush.SetResourceObject(Target);
        TSharedRef<SCanvas> Canvas = SNew(SCanvas);
        Canvas->AddSlot().Position(FVector2D(0.0, 0.0)).Size(FVector2D(Width, Height))[SNew(SImage).Image(&BackgroundBrush)];
        Canvas->AddSlot().Position(FVector2D(2.0, 1.0)).Size(FVector2D(Width - 4, Height - 2))[SNew(SImage).Image(&ImageBrush)];
        Window = SNew(SWindow).ClientSize(FVector2D(Width, Height));
        Window->SetContent(Canvas);
    }
};

void BM_PaintFromScratch(benchmark::State& State)
{
    FWindowScene Scene;
    FSlatePaintedImage Image;
    for (auto _ : State)
    {
        FSlateSoftwareRenderer::PaintWindow(*Scene.Window, Image);
        benchmark::DoNotOptimize(Image.Pixels.GetData());
    }
}
BENCHMARK(BM_PaintFromScratch)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RetainedPaintIdle(benchmark::State& State)
{
    FWindowScene Scene;
    FSlateRetainedPainter Painter;
    Painter.Paint(*Scene.Window);
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(Painter.Paint(*Scene.Window));
    }
}
BENCHMARK(BM_RetainedPaintIdle)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RetainedPaintImageChanged(benchmark::State& State)
{
    FWindowScene Scene;
    FSlateRetainedPainter Painter;
    Painter.Paint(*Scene.Window);
    for (auto _ : State)
    {
        // The terminal's master pass wrote the image again.
        Scene.Target->GameThread_GetRenderTargetResource()->GetImage()->MarkWritten();
        benchmark::DoNotOptimize(Painter.Paint(*Scene.Window));
    }
}
BENCHMARK(BM_RetainedPaintImageChanged)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GPUTargetChanged(benchmark::State& State, bool bPaintOnGPU)
{
    FString Renderer, Error;
    if (!FOpenGLDrv::Start(Renderer, Error))
    {
        State.SkipWithError(TCHAR_TO_UTF8(*Error));
        return;
    }
    {
        FWindowScene Scene;
        FSlateRetainedPainter Painter;
        const auto Paint = [&] { return bPaintOnGPU ? Painter.PaintOnGPU(*Scene.Window, false) : Painter.Paint(*Scene.Window); };
        Paint();
        int32 Frame = 0;
        for (auto _ : State)
        {
            // The terminal's master pass drew the image again, on the GPU.
            {
                FCanvas Canvas(Scene.Target->GameThread_GetRenderTargetResource(), nullptr);
                Canvas.Clear(FLinearColor(0.1f * static_cast<float>(++Frame % 8), 0.6f, 0.2f));
            }
            benchmark::DoNotOptimize(Paint());
            // Whatever the GPU was asked for is done before the next frame.
            FOpenGLDrv::Finish();
        }
        State.SetLabel(TCHAR_TO_UTF8(*Renderer));
    }
    FOpenGLDrv::Stop();
}
BENCHMARK_CAPTURE(BM_GPUTargetChanged, CPUPainterReadsBack, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_GPUTargetChanged, GPUPicture, true)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
