// Shading speed of the CPU renderer: a 1920 x 1080 float render target shaded by a textured
// material kernel (bilinear samples of a half-size sRGB texture, tinted), on one core and on all,
// next to a plain copy of the same target's pixels, the limit a pass cannot beat.
//
// With QV_RENDER_BENCHMARK_PNG=<file> the shaded frame is also written as PNG, to look at.

#include "CanvasTypes.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureRenderTarget2D.h"
#include "ImageUtils.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "UObject/UObjectGlobals.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
constexpr int32 Width = 1920;
constexpr int32 Height = 1080;

void TexturedKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    static const FName NameSource(TEXT("Source"));
    static const FName NameTint(TEXT("Tint"));
    const FTextureSampler& Source = Context.GetTexture(NameSource);
    const FLinearColor Tint = Context.GetVector(NameTint);
    const float V = Context.PixelV(Y);
    for (int32 X = X0; X < X1; ++X)
    {
        OutRow[X - X0] = Source.SampleLinear(Context.PixelU(X), V) * Tint;
    }
}

struct FScene
{
    UTexture2D* Texture = nullptr;
    UMaterialInstanceDynamic* Material = nullptr;
    UTextureRenderTarget2D* Target = nullptr;

    FScene()
    {
        // A colour ramp with a checker, so the PNG shows whether sampling and filtering are right.
        Texture = UTexture2D::CreateTransient(Width / 2, Height / 2, PF_B8G8R8A8);
        Texture->AddToRoot();
        Texture->AddressX = TA_Clamp;
        Texture->AddressY = TA_Clamp;
        FByteBulkData& Bulk = Texture->GetPlatformData()->Mips[0].BulkData;
        uint8* Bytes = static_cast<uint8*>(Bulk.Lock(LOCK_READ_WRITE));
        for (int32 Y = 0; Y < Height / 2; ++Y)
        {
            for (int32 X = 0; X < Width / 2; ++X)
            {
                uint8* P = Bytes + (int64(Y) * (Width / 2) + X) * 4;
                const bool bChecker = ((X / 40) + (Y / 40)) % 2 == 0;
                P[0] = static_cast<uint8>(255 * Y / (Height / 2));
                P[1] = bChecker ? 200 : 60;
                P[2] = static_cast<uint8>(255 * X / (Width / 2));
                P[3] = 255;
            }
        }
        Bulk.Unlock();
        Texture->UpdateResource();

        UMaterial* Base = NewObject<UMaterial>();
        Base->AddToRoot();
        Base->Kernel = &TexturedKernel;
        Material = UMaterialInstanceDynamic::Create(Base, nullptr);
        Material->AddToRoot();
        Material->SetTextureParameterValue(TEXT("Source"), Texture);
        Material->SetVectorParameterValue(TEXT("Tint"), FLinearColor(1.0f, 0.9f, 0.8f, 1.0f));

        Target = NewObject<UTextureRenderTarget2D>();
        Target->AddToRoot();
        Target->InitAutoFormat(Width, Height);
    }

    void Draw() const
    {
        FCanvas Canvas(Target->GameThread_GetRenderTargetResource(), nullptr);
        Canvas.DrawItem(FCanvasTileItem(FVector2D(0.0, 0.0), Material, FVector2D(Width, Height)));
    }
};

FScene& Scene()
{
    static FScene* Instance = new FScene();
    return *Instance;
}

void BM_ShadeTexturedTarget(benchmark::State& State)
{
    FScene& S = Scene();
    GForceSingleThreadedMaterialDraws = State.range(0) == 1;
    for (auto _ : State)
    {
        // No render thread runs here: the draw shades inline, so the time is the shading.
        S.Draw();
        benchmark::ClobberMemory();
    }
    GForceSingleThreadedMaterialDraws = false;
    State.SetItemsProcessed(State.iterations() * int64(Width) * Height);
    State.SetLabel(State.range(0) == 1 ? "1 core" : "all cores");
}
BENCHMARK(BM_ShadeTexturedTarget)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyTarget(benchmark::State& State)
{
    std::vector<FLinearColor> Source(size_t(Width) * Height, FLinearColor(0.5f, 0.25f, 0.125f, 1.0f));
    std::vector<FLinearColor> Dest(size_t(Width) * Height);
    for (auto _ : State)
    {
        std::memcpy(Dest.data(), Source.data(), Source.size() * sizeof(FLinearColor));
        benchmark::DoNotOptimize(Dest.data());
        benchmark::ClobberMemory();
    }
    State.SetItemsProcessed(State.iterations() * int64(Width) * Height);
    State.SetBytesProcessed(State.iterations() * int64(Width) * Height * int64(sizeof(FLinearColor)));
}
BENCHMARK(BM_CopyTarget)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (const char* PngPath = std::getenv("QV_RENDER_BENCHMARK_PNG"); PngPath && *PngPath)
    {
        Scene().Draw();
        FImageUtils::ExportRenderTargetToPNG(Scene().Target, FString(PngPath));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
