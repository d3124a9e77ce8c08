// A player's input reaching its pawn: axis mappings summed per axis, bound handlers called each
// frame, move and look input ignored while a controller says so (nested), and the projection of
// world points onto the player's viewport.

#include "Camera/PlayerCameraManager.h"
#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "EngineLoop.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerInput.h"
#include "Kismet/GameplayStatics.h"
#include "Support/EngineTestActors.h"

#include <gtest/gtest.h>

namespace
{
// Gives each test a loop, a game world and a 1600x900 viewport set as the engine's game viewport,
// plus a player possessing an input pawn.
class PlayerInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(Loop.PreInit(), 0);
        ASSERT_EQ(Loop.Init(), 0);
        World = UWorld::CreateWorld(EWorldType::Game);
        Viewport = NewObject<UGameViewportClient>(GEngine);
        Viewport->Init(World);
        Viewport->SetViewportSize(FIntPoint(1600, 900));
        GEngine->GameViewport = Viewport;
        Player = World->SpawnActor<APlayerController>();
        Pawn = World->SpawnActor<ATestInputPawn>();
        // Eye height 0 puts the camera at the pawn's origin, which the projection cases assume.
        Pawn->BaseEyeHeight = 0.0f;
        Player->Possess(Pawn);
        // Engine-defined mappings are global and outlive each test. The static flag adds them once
        // per process, since adding W and S again would be summed twice into the axis.
        static bool bMapped = false;
        if (!bMapped)
        {
            bMapped = true;
            UPlayerInput::AddEngineDefinedAxisMapping(FInputAxisKeyMapping(TEXT("TestPawn_MoveForward"), EKeys::W, 1.0f));
            UPlayerInput::AddEngineDefinedAxisMapping(FInputAxisKeyMapping(TEXT("TestPawn_MoveForward"), EKeys::S, -1.0f));
            UPlayerInput::AddEngineDefinedAxisMapping(FInputAxisKeyMapping(TEXT("TestPawn_Turn"), EKeys::MouseX, 1.0f));
        }
    }
    void TearDown() override
    {
        // Cleared before the world is destroyed so the engine keeps no pointer to a viewport of a
        // dead world.
        GEngine->GameViewport = nullptr;
        World->DestroyWorld();
        Loop.Exit();
    }

    FEngineLoop Loop;
    UWorld* World = nullptr;
    UGameViewportClient* Viewport = nullptr;
    APlayerController* Player = nullptr;
    ATestInputPawn* Pawn = nullptr;
};

TEST_F(PlayerInputTest, MappedKeysDriveTheBoundAxesEachFrame)
{
    // Re-possessing the same pawn must not build its input component a second time.
    EXPECT_EQ(Pawn->SetupCalls, 1);
    Player->Possess(nullptr);
    Player->Possess(Pawn);
    EXPECT_EQ(Pawn->SetupCalls, 1) << "the input component is made once";

    Player->PlayerInput->InputKey(EKeys::W, 1.0f);
    World->Tick(0.5f);
    // W at full scale for 0.5 s moves the pawn 600 units along X.
    EXPECT_TRUE(Pawn->GetActorLocation().Equals(FVector(600, 0, 0), 1e-3)) << Pawn->GetActorLocation().ToString().ToUTF8();
    Player->PlayerInput->InputKey(EKeys::S, 1.0f);
    // Mappings for one axis are summed: W gives +1 and S gives -1, so the axis reads 0.
    EXPECT_EQ(Player->PlayerInput->GetAxisValue(TEXT("TestPawn_MoveForward")), 0.0f) << "W and S cancel";

    // Releases W and S so that only the mouse drives the next tick.
    Player->PlayerInput->FlushPressedKeys();
    Player->PlayerInput->InputKey(EKeys::MouseX, 2.0f);
    World->Tick(0.1f);
    EXPECT_FLOAT_EQ(Player->GetControlRotation().Yaw, 5.0f) << "2 x the yaw scale of 2.5";
}

TEST_F(PlayerInputTest, IgnoredMoveAndLookInputAreNestedAndReset)
{
    // Ignoring is counted: two sets and one clear leave a count of one, so move input is still
    // ignored.
    Player->SetIgnoreMoveInput(true);
    Player->SetIgnoreMoveInput(true);
    Player->SetIgnoreMoveInput(false);
    Player->SetIgnoreLookInput(true);
    EXPECT_TRUE(Player->IsMoveInputIgnored());
    Player->PlayerInput->InputKey(EKeys::W, 1.0f);
    Player->PlayerInput->InputKey(EKeys::MouseX, 1.0f);
    World->Tick(0.5f);
    EXPECT_TRUE(Pawn->GetActorLocation().IsZero());
    EXPECT_EQ(Player->GetControlRotation().Yaw, 0.0f);

    // Reset clears the ignore state whatever its depth; the keys still held then drive the next
    // tick.
    Player->ResetIgnoreMoveInput();
    Player->ResetIgnoreLookInput();
    EXPECT_FALSE(Player->IsMoveInputIgnored());
    EXPECT_FALSE(Player->IsLookInputIgnored());
    World->Tick(0.5f);
    EXPECT_GT(Pawn->GetActorLocation().X, 0.0);
    EXPECT_GT(Player->GetControlRotation().Yaw, 0.0f);
}

TEST_F(PlayerInputTest, ProjectWorldToScreenUsesTheCameraAndTheViewport)
{
    // A zero tick moves the camera to the pawn before anything is projected.
    World->Tick(0.0f);
    struct FCase
    {
        FVector World;
        FVector2D Screen;
    };
    // A 90 degree field of view over 1600 pixels: one unit aside per unit ahead reaches the edge.
    for (const FCase& Case : {FCase{FVector(100, 0, 0), FVector2D(800, 450)}, FCase{FVector(100, 100, 0), FVector2D(1600, 450)},
                              FCase{FVector(100, -50, 56.25), FVector2D(400, 0)}})
    {
        FVector2D Screen(-1, -1);
        // The third case is 0.5 units left per unit ahead, giving 800 - 400 = 400, and 0.5625 up,
        // giving 450 - 0.5625 * 800 = 0. Vertical offsets use the horizontal scale.
        ASSERT_TRUE(UGameplayStatics::ProjectWorldToScreen(Player, Case.World, Screen));
        EXPECT_NEAR(Screen.X, Case.Screen.X, 1e-3);
        EXPECT_NEAR(Screen.Y, Case.Screen.Y, 1e-3);
    }
    FVector2D Untouched(7, 7);
    // A point behind the camera is refused, and the output is left unchanged.
    EXPECT_FALSE(UGameplayStatics::ProjectWorldToScreen(Player, FVector(-10, 0, 0), Untouched));
    EXPECT_EQ(Untouched, FVector2D(7, 7));
}
} // namespace
