#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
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
            EXPECT_NEAR(Ratio, float(Frame + 1), 1e-3f) << "frame " << Frame;
        }
        World->DestroyWorld();
    }
    EXPECT_EQ(GetWorldRenderBackend(), nullptr);
    StopRenderingThread();
}
