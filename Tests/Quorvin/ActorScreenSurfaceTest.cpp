#include "Actors/QVActorScreenMaterial.h"
#include "CanvasTypes.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Engine/World.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "OpenGLDrv.h"
#include "RenderingThread.h"
#include "TextureResource.h"
#include "WorldViewRenderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

// The default actor screen material on a screen of the world view (on the GPU) gives what its CPU
// kernel gives on a flat target: the terminal image times the brightness, black until "bShow", at
// the opacity, read the right way round through the screen's texture coordinates.

namespace
{
// A two-texel image, its left texel reddish, its right one bluish.
UTexture2D* MakeScreenImage()
{
    UTexture2D* Texture = UTexture2D::CreateTransient(2, 1, PF_B8G8R8A8);
    Texture->SRGB = false;
    const uint8 Bytes[] = {20, 40, 200, 255, 220, 90, 10, 255};
    std::memcpy(Texture->GetPlatformData()->Mips[0].BulkData.Lock(LOCK_READ_WRITE), Bytes, sizeof(Bytes));
    Texture->GetPlatformData()->Mips[0].BulkData.Unlock();
    Texture->UpdateResource();
    return Texture;
}

TArray<FLinearColor> ReadTarget(UTextureRenderTarget2D* Target)
{
    FlushRenderingCommands();
    SyncTextureImageToCPU(Target->GameThread_GetRenderTargetResource()->GetImage());
    return Target->GameThread_GetRenderTargetResource()->GetImage()->GetLinearPixels();
}

UTextureRenderTarget2D* MakeTarget(int32 SizeX, int32 SizeY)
{
    UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>();
    Target->InitAutoFormat(SizeX, SizeY);
    return Target;
}

class ActorScreenSurfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FString Renderer;
        FString Error;
        ASSERT_TRUE(FOpenGLDrv::Start(Renderer, Error)) << TCHAR_TO_UTF8(*Error);
        World = UWorld::CreateWorld(EWorldType::Game, FName(TEXT("ActorScreenSurfaceTest")));
        Material = UMaterialInstanceDynamic::Create(QVActorScreenMaterial::LoadDefault(), nullptr);
        ASSERT_NE(Material, nullptr);
        ASSERT_NE(Material->GetMaterial()->SurfaceShader, nullptr);
        Material->SetTextureParameterValue(TEXT("TermScreen"), MakeScreenImage());

        // A screen facing the camera (which looks along +X from the origin with a 90 degree field of
        // view) 100 units ahead and exactly as wide as the view there.
        UStaticMesh* Quad = NewObject<UStaticMesh>();
        Quad->SetVertexPositions({FVector(0, -100, 150), FVector(0, 100, 150), FVector(0, 100, -150), FVector(0, -100, -150)});
        Quad->SetVertexUVs({FVector2D(0, 0), FVector2D(1, 0), FVector2D(1, 1), FVector2D(0, 1)});
        Quad->SetTriangles({0, 1, 2, 0, 2, 3});
        Quad->AddMaterialSlot(TEXT("Screen"), Material);
        AActor* Actor = World->SpawnActor<AActor>();
        UStaticMeshComponent* Component = NewObject<UStaticMeshComponent>(Actor);
        Actor->SetRootComponent(Component);
        Component->SetStaticMesh(Quad);
        Component->SetWorldLocation(FVector(100, 0, 0));
    }
    void TearDown() override
    {
        FlushRenderingCommands();
        World->DestroyWorld();
        CollectGarbage();
        FOpenGLDrv::Stop();
    }

    UWorld* World = nullptr;
    UMaterialInstanceDynamic* Material = nullptr;
};

TEST_F(ActorScreenSurfaceTest, TheScreenInTheWorldShowsWhatTheCPUKernelDraws)
{
    struct FCase
    {
        float bShow;
        float Brightness;
        float Opacity;
    };
    for (const FCase& Case : {FCase{1.0f, 1.0f, 1.0f}, FCase{1.0f, 0.4f, 1.0f}, FCase{1.0f, 1.7f, 1.0f}, FCase{0.0f, 1.0f, 1.0f}})
    {
        Material->SetScalarParameterValue(TEXT("bShow"), Case.bShow);
        Material->SetScalarParameterValue(TEXT("Brightness"), Case.Brightness);
        Material->SetScalarParameterValue(TEXT("Opacity"), Case.Opacity);

        // The kernel over a flat 2 x 1 target samples the two texel centres.
        UTextureRenderTarget2D* Flat = MakeTarget(2, 1);
        FCanvas Canvas(Flat->GameThread_GetRenderTargetResource(), nullptr);
        ASSERT_TRUE(Canvas.DrawItem(FCanvasTileItem(FVector2D(0.0, 0.0), Material, FVector2D(2.0, 1.0))));
        Canvas.Flush_GameThread();
        const TArray<FLinearColor> Kernel = ReadTarget(Flat);

        // The world view's pixels whose centres lie a quarter and three quarters across sample the
        // same places.
        UTextureRenderTarget2D* View = MakeTarget(66, 48);
        ASSERT_TRUE(FWorldViewRenderer::Render(World, FWorldViewCamera(), View));
        const TArray<FLinearColor> Pixels = ReadTarget(View);
        const FLinearColor Left = Pixels[24 * 66 + 16];
        const FLinearColor Right = Pixels[24 * 66 + 49];
        for (const auto& [Shown, Expected, Side] : {std::make_tuple(Left, Kernel[0], "left"), std::make_tuple(Right, Kernel[1], "right")})
        {
            EXPECT_NEAR(Shown.R, Expected.R, 0.02f) << Side << ", brightness " << Case.Brightness << ", bShow " << Case.bShow;
            EXPECT_NEAR(Shown.G, Expected.G, 0.02f) << Side << ", brightness " << Case.Brightness << ", bShow " << Case.bShow;
            EXPECT_NEAR(Shown.B, Expected.B, 0.02f) << Side << ", brightness " << Case.Brightness << ", bShow " << Case.bShow;
        }
        if (Case.bShow > 0.0f)
        {
            EXPECT_GT(Left.R, Left.B) << "the image's left texel shows on the screen's left";
            EXPECT_GT(Right.B, Right.R);
        }
    }
}
} // namespace
