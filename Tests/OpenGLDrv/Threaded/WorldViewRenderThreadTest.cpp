#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Engine/World.h"
#include "RenderingThread.h"
#include "Support/GLTestSupport.h"
#include "WorldRenderBackend.h"
#include "WorldViewRenderer.h"

#include <gtest/gtest.h>

// With a rendering thread the world view is drawn there from what the game thread captured when it
// queued the view: changing the world and its materials right after queueing does not reach the
// draw in flight, and each view shows the world as it was when queued.

using namespace QVGLTest;

TEST(WorldViewRenderThread, EachViewShowsTheWorldAsItWasWhenQueued)
{
    StartRenderingThread();
    {
        FScopedGL GL;
        ASSERT_TRUE(GL.IsStarted()) << TCHAR_TO_UTF8(*GL.Error);
        UWorld* World = UWorld::CreateWorld(EWorldType::Game, FName(TEXT("WorldViewRenderThread")));
        UMaterialInstanceDynamic* Material = UMaterialInstanceDynamic::Create(NewObject<UMaterial>(), nullptr);
        AActor* Actor = World->SpawnActor<AActor>();
        UStaticMeshComponent* Box = NewObject<UStaticMeshComponent>(Actor);
        Actor->SetRootComponent(Box);
        UStaticMesh* Mesh = UStaticMesh::MakeBox(Box, FVector::ZeroVector, FVector(10, 400, 300));
        Mesh->AddMaterialSlot(TEXT("Surface"), Material);
        Box->SetStaticMesh(Mesh);
        Box->SetWorldLocation(FVector(200, 0, 0));

        TArray<UTextureRenderTarget2D*> Targets;
        for (int32 Frame = 0; Frame < 6; ++Frame)
        {
            Material->SetVectorParameterValue(TEXT("BaseColor"), FLinearColor(float(Frame + 1) / 6.0f, 0.0f, 0.0f, 1.0f));
            Targets.Add(MakeTarget(16, 12));
            ASSERT_TRUE(FWorldViewRenderer::Render(World, FWorldViewCamera(), Targets.Last()));
            // Moved away at once: the queued view still has the box in front of the camera.
            Box->SetWorldLocation(FVector(-200, 0, 0));
            Box->SetWorldLocation(FVector(200, 0, 0));
        }
        Box->SetVisibility(false);
        for (int32 Frame = 0; Frame < 6; ++Frame)
        {
            const TArray<FLinearColor> Pixels = Read(Targets[Frame]);
            ASSERT_EQ(Pixels.Num(), 16 * 12);
            // Each view lit the colour of its own frame (the same light on the same face).
            const float Ratio = Pixels[6 * 16 + 8].R / Read(Targets[0])[6 * 16 + 8].R;
            // Render targets keep halves (11 significant bits), so the ratio holds to about 1e-3 of itself.
            EXPECT_NEAR(Ratio, float(Frame + 1), 2e-3f * float(Frame + 1)) << "frame " << Frame;
        }
        World->DestroyWorld();
    }
    EXPECT_EQ(GetWorldRenderBackend(), nullptr);
    StopRenderingThread();
}

// A view queued for a target that is resized, or freed, before the rendering thread draws it: the
// draw goes to the pixels the target had when the view was queued, and the resized target starts
// from its own cleared pixels.
TEST(WorldViewRenderThread, ATargetResizedOrFreedWhileItsViewIsQueued)
{
    StartRenderingThread();
    {
        FScopedGL GL;
        ASSERT_TRUE(GL.IsStarted()) << TCHAR_TO_UTF8(*GL.Error);
        UWorld* World = UWorld::CreateWorld(EWorldType::Game, FName(TEXT("WorldViewResized")));
        AActor* Actor = World->SpawnActor<AActor>();
        UStaticMeshComponent* Box = NewObject<UStaticMeshComponent>(Actor);
        Actor->SetRootComponent(Box);
        UStaticMesh* Mesh = UStaticMesh::MakeBox(Box, FVector::ZeroVector, FVector(10, 400, 300));
        Mesh->AddMaterialSlot(TEXT("Surface"), UMaterialInstanceDynamic::Create(NewObject<UMaterial>(), nullptr));
        Box->SetStaticMesh(Mesh);
        Box->SetWorldLocation(FVector(200, 0, 0));

        const FLinearColor Clear(0.25f, 0.5f, 0.75f, 1.0f);
        UTextureRenderTarget2D* Resized = MakeTarget(16, 12, Clear);
        UTextureRenderTarget2D* Freed = MakeTarget(16, 12, Clear);
        Resized->AddToRoot();
        for (int32 Round = 0; Round < 4; ++Round)
        {
            ASSERT_TRUE(FWorldViewRenderer::Render(World, FWorldViewCamera(), Resized));
            ASSERT_TRUE(FWorldViewRenderer::Render(World, FWorldViewCamera(), Freed));
            Resized->ResizeTarget(24 + Round, 18);
        }
        Freed->MarkAsGarbage();
        CollectGarbage();
        const TArray<FLinearColor> Pixels = Read(Resized);
        ASSERT_EQ(Pixels.Num(), 27 * 18);
        for (const FLinearColor& Pixel : Pixels)
        {
            ASSERT_TRUE(Pixel.Equals(Clear, 1e-4f)) << "a view queued for the old size drew into the new pixels";
        }
        ASSERT_TRUE(FWorldViewRenderer::Render(World, FWorldViewCamera(), Resized));
        EXPECT_FALSE(Read(Resized)[9 * 27 + 13].Equals(Clear, 1e-4f)) << "the box, drawn at the new size";
        Resized->RemoveFromRoot();
        World->DestroyWorld();
    }
    StopRenderingThread();
}
