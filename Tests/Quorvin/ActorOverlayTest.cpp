// The viewport overlay of a terminal actor: added once per use and removed at its end, the image
// sized to fill the viewport's height within the viewport, the background covering the viewport
// at its scale, and the image placed at the screen's projected top-left corner.

#include "ActorTestFixture.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Kismet/GameplayStatics.h"

namespace
{
class ActorOverlayTest : public FQVActorTest
{
protected:
    UTextureRenderTarget2D* MakeTarget(int32 Width, int32 Height)
    {
        UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>(Actor);
        Target->InitAutoFormat(Width, Height);
        return Target;
    }
};

TEST_F(ActorOverlayTest, AddedOnceAndRemovedOnlyWhenAdded)
{
    Actor->RemoveOverlay();
    EXPECT_EQ(Viewport->GetViewportWidgets().Num(), 0);
    Actor->AddOverlay();
    Actor->AddOverlay();
    ASSERT_EQ(Viewport->GetViewportWidgets().Num(), 1);
    EXPECT_EQ(Viewport->GetViewportWidgets()[0].ZOrder, 2147483637);
    Actor->RemoveOverlay();
    EXPECT_EQ(Viewport->GetViewportWidgets().Num(), 0);
}

TEST_F(ActorOverlayTest, ImageFillsTheViewportHeightWithinTheViewportAtItsScale)
{
    AddTerminal();
    Actor->Use(Player, HitOnGlass());
    UTextureRenderTarget2D* Target = MakeTarget(1024, 512);
    struct FCase
    {
        float Scale;
        FVector2D Image;
        FVector2D Background;
    };
    // 1024 x 512 scaled to the height of 1080 is 2160 wide, clamped to 1920 keeping 2:1.
    for (const FCase& Case : {FCase{1.0f, {1920, 960}, {1920, 1080}}, FCase{2.0f, {960, 480}, {960, 540}}})
    {
        Viewport->SetDPIScale(Case.Scale);
        Actor->SizeOverlay(Target);
        EXPECT_EQ(Actor->GetImageSlotSize(), Case.Image) << "scale " << Case.Scale;
        EXPECT_EQ(Actor->GetBackgroundSlotSize(), Case.Background) << "scale " << Case.Scale;
        EXPECT_EQ(Actor->GetImageSlotPosition(), Actor->GetScreenSpaceLocationOfTopLeftCornerOfScreenMesh() / Case.Scale);
        EXPECT_EQ(Actor->GetOverlayBrush().GetResourceObject(), Target);
        EXPECT_EQ(Actor->GetOverlayBrush().GetImageSize(), FVector2D(1024, 512));
    }
    const FVector2D Before = Actor->GetImageSlotSize();
    Actor->SizeOverlay(nullptr);
    Actor->SizeOverlay(MakeTarget(0, 0));
    EXPECT_EQ(Actor->GetImageSlotSize(), Before) << "nothing to show changes nothing";
}

TEST_F(ActorOverlayTest, CornerIsTheProjectedTopLeftOfTheScreenInUse)
{
    EXPECT_EQ(Actor->GetScreenSpaceLocationOfTopLeftCornerOfScreenMesh(), FVector2D(0, 0)) << "no use";
    AddTerminal();
    Actor->Use(Player, HitOnGlass());
    // The screen (centre 6, 0, 0; 100 wide along Y, 50 high along Z) seen from 394 units in front,
    // with a 90 degree view over 1920 pixels: its (-Y, +Z) corner lies 50 units to the camera's
    // right and 25 up.
    const FVector2D Corner = Actor->GetScreenSpaceLocationOfTopLeftCornerOfScreenMesh();
    EXPECT_NEAR(Corner.X, 960.0 * (1.0 + 50.0 / 394.0), 1e-3);
    EXPECT_NEAR(Corner.Y, 540.0 * (1.0 - 25.0 / 394.0 * 1920.0 / 1080.0), 1e-3);

    // A screen turned a quarter about Z (its width now along X) with the XZ pair keeps its corner.
    AQVTestQuorvinActor::NextScreenMesh = MakeMesh(FVector(50, 0.5, 25), {TEXT("Glass")});
    AQVTestQuorvinActor* Side = World->SpawnActor<AQVTestQuorvinActor>();
    Side->SetActorLocation(FVector(0, 0, 0));
    FQuorvinActorSettings Settings;
    Settings.SizeAxisPair = EQuorvinAxisPair::XZ;
    SetValidMetrics(Cast<UQVActorTestWidget>(Side->AddTerminalToMesh_AllSlots(Side->Screen, Settings)));
    FHitResult Hit;
    Hit.Component = Side->Screen.Get();
    Hit.FaceIndex = 0;
    Side->Use(Player, Hit);
    FVector2D Expected;
    ASSERT_TRUE(UGameplayStatics::ProjectWorldToScreen(Player, FVector(6 - 50, 0, 25), Expected));
    EXPECT_TRUE(Side->GetScreenSpaceLocationOfTopLeftCornerOfScreenMesh().Equals(Expected, 1e-3));
    Side->EndUseImmediately();

    // The same screen as the first, its actor turned a quarter about Z: the corner (0, -50, +25)
    // of the mesh turns with it to (+50, 0, +25) from the mesh's centre.
    AQVTestQuorvinActor::NextScreenMesh = MakeMesh(FVector(0.5, 50, 25), {TEXT("Glass")});
    AQVTestQuorvinActor* Turned = World->SpawnActor<AQVTestQuorvinActor>();
    Turned->SetActorLocationAndRotation(FVector(0, 0, 0), FRotator(0, 90, 0));
    SetValidMetrics(Cast<UQVActorTestWidget>(Turned->AddTerminalToMesh_AllSlots(Turned->Screen, FQuorvinActorSettings())));
    Hit.Component = Turned->Screen.Get();
    Turned->Use(Player, Hit);
    ASSERT_TRUE(UGameplayStatics::ProjectWorldToScreen(Player, Turned->Screen->GetComponentLocation() + FVector(50, 0, 25), Expected));
    EXPECT_TRUE(Turned->GetScreenSpaceLocationOfTopLeftCornerOfScreenMesh().Equals(Expected, 1e-3));
}
} // namespace
