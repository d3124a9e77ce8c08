// The materials' fast row kernels alone, on one thread, apart from the render chain and the pool:
// one blur pass of the glow (either axis) over a half target the size the glow has in a 1280 x 800
// window (640 x 400), read from a half source of the same size as the chain's passes read it.
//
//   taskset -c 2-7 build/release/Benchmarks/MaterialKernelBenchmark --benchmark_repetitions=5

#include "Materials/MaterialShading.h"
#include "Rendering/QVMaterialKernels.h"
#include "TextureImage.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
constexpr int32 GlowWidth = 640;
constexpr int32 GlowHeight = 400;

// A half image of random premultiplied colours (a fixed seed: every run shades the same texels).
TSharedPtr<FTextureImage> RandomHalfImage(int32 Width, int32 Height)
{
    std::mt19937 Random(7);
    std::uniform_real_distribution<float> Unit(0.0f, 1.0f);
    TArray<FLinearColor> Pixels;
    Pixels.Reserve(Width * Height);
    for (int32 Index = 0; Index < Width * Height; ++Index)
    {
        const float Alpha = Unit(Random);
        Pixels.Add(FLinearColor(Unit(Random) * Alpha, Unit(Random) * Alpha, Unit(Random) * Alpha, Alpha));
    }
    TSharedPtr<FTextureImage> Image = MakeShared<FTextureImage>(Width, Height, FLinearColor::Transparent, PF_FloatRGBA);
    Image->SetLinearPixels(Pixels);
    return Image;
}

// Every row of one glow blur pass (range 0: 1 horizontal, 0 vertical) through the fast half row kernel.
void BM_GlowBlurPass(benchmark::State& State)
{
    const bool bHorizontal = State.range(0) != 0;
    State.SetLabel(bHorizontal ? "horizontal" : "vertical");
    FMaterialParameterSnapshot Parameters;
    Parameters.SetTexture(FName(TEXT("GaussianBlurScreenTexture")),
                          FTextureSampler(RandomHalfImage(GlowWidth, GlowHeight), TF_Nearest, TA_Clamp, TA_Clamp));
    Parameters.SetScalar(FName(TEXT("bHorizontal")), bHorizontal ? 1.0f : 0.0f);
    Parameters.SetScalar(FName(TEXT("Opacity")), 0.8f);
    const QVMaterialKernels::FKernels Kernels = QVMaterialKernels::Fast(QVMaterialKernels::EKind::Glow);
    if (Kernels.HalfKernel == nullptr)
    {
        State.SkipWithError("this CPU has no half row kernel for the glow");
        return;
    }
    FMaterialShadeContext Context;
    Context.Parameters = &Parameters;
    Context.TargetSizeX = Context.TileSizeX = GlowWidth;
    Context.TargetSizeY = Context.TileSizeY = GlowHeight;
    // A target of this size is written through the caches (only larger ones are streamed).
    Context.bOutRowIsTarget = false;
    PrepareMaterialDraw(Context, Kernels.Prepare);
    TArray<FFloat16Color> Target;
    Target.SetNumZeroed(GlowWidth * GlowHeight);
    for (auto _ : State)
    {
        for (int32 Y = 0; Y < GlowHeight; ++Y)
        {
            Kernels.HalfKernel(Context, Y, 0, GlowWidth, Target.GetData() + int64(Y) * GlowWidth);
        }
        benchmark::DoNotOptimize(Target.GetData());
        benchmark::ClobberMemory();
    }
    State.SetItemsProcessed(State.iterations() * GlowWidth * GlowHeight);
}
BENCHMARK(BM_GlowBlurPass)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
