// The GPU world view at 1280 x 800: gathering a level of lit boxes and three screens that sample a
// 1024 x 640 terminal-sized texture, queueing the draw and waiting for the GPU to finish it. The
// read-back the host's window path adds is measured apart.

#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Engine/World.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Materials/MaterialShaderSource.h"
#include "OpenGLDrv.h"
#include "RenderingThread.h"
#include "TextureResource.h"
#include "UObject/UObjectGlobals.h"
#include "WorldViewRenderer.h"

#include <benchmark/benchmark.h>

namespace
{
const FMaterialShaderSource ScreenSurface{R"GLSL(
uniform sampler2D Screen;
uniform ivec4 Screen_Info;
void main()
{
    qv_Out = vec4(qvSampleLinear(Screen, Screen_Info, qv_SurfaceUV).rgb, 1.0);
}
)GLSL", nullptr};

struct FLevel
{
    UWorld* World = nullptr;
    UTextureRenderTarget2D* Target = nullptr;
    FWorldViewCamera Camera;
    bool bStarted = false;

    FLevel()
    {
        FString Renderer, Error;
        bStarted = FOpenGLDrv::Start(Renderer, Error);
        World = UWorld::CreateWorld(EWorldType::Game, FName(TEXT("WorldViewBenchmark")));
        Target = NewObject<UTextureRenderTarget2D>();
        Target->AddToRoot();
        Target->InitAutoFormat(1280, 800);
        UTextureRenderTarget2D* ScreenImage = NewObject<UTextureRenderTarget2D>();
        ScreenImage->AddToRoot();
        ScreenImage->ClearColor = FLinearColor(0.1f, 0.4f, 0.1f, 1.0f);
        ScreenImage->InitAutoFormat(1024, 640);
        UMaterial* Lit = NewObject<UMaterial>();
        Lit->SetDefaultVector(TEXT("BaseColor"), FLinearColor(0.4f, 0.4f, 0.45f, 1.0f));
        UMaterial* Screen = NewObject<UMaterial>();
        Screen->SurfaceShader = &ScreenSurface;
        Screen->SetDefaultTexture(TEXT("Screen"), ScreenImage);
        // A floor, a wall, three bodies and three screens, as the host's level has.
        Place(FVector(0, 0, -10), FVector(1500, 1500, 10), Lit);
        Place(FVector(600, 0, 250), FVector(10, 1500, 250), Lit);
        for (int32 Index = -1; Index <= 1; ++Index)
        {
            Place(FVector(0, Index * 280.0, 100), FVector(35, 60, 100), Lit);
            Place(FVector(-40, Index * 280.0, 130), FVector(0.5, 55, 40), Screen);
        }
        Camera.Location = FVector(-450, 0, 170);
    }

    void Place(const FVector& Location, const FVector& Extent, UMaterialInterface* Material) const
    {
        AActor* Actor = World->SpawnActor<AActor>();
        UStaticMeshComponent* Component = NewObject<UStaticMeshComponent>(Actor);
        Actor->SetRootComponent(Component);
        UStaticMesh* Mesh = UStaticMesh::MakeBox(Component, FVector::ZeroVector, Extent);
        Mesh->AddMaterialSlot(TEXT("Surface"), Material);
        Component->SetStaticMesh(Mesh);
        Component->SetWorldLocation(Location);
    }
};

FLevel& Level()
{
    static FLevel Instance;
    return Instance;
}

// Each iteration draws the view and waits for the GPU; with bReadBack it also brings the pixels to
// the CPU, as the host's window painter does.
void BM_WorldView(benchmark::State& State, bool bReadBack)
{
    FLevel& L = Level();
    if (!L.bStarted)
    {
        State.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : State)
    {
        FWorldViewRenderer::Render(L.World, L.Camera, L.Target);
        if (bReadBack)
        {
            SyncTextureImageToCPU(L.Target->GameThread_GetRenderTargetResource()->GetImage());
        }
        else
        {
            FOpenGLDrv::Finish();
        }
    }
}
BENCHMARK_CAPTURE(BM_WorldView, Draw, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_WorldView, DrawAndReadBack, true)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
