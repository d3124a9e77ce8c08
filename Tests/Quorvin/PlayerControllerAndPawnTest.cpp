// The plugin's player controller and spectator pawn: the controller keeps the record a terminal
// made when it took the focus and gives the player's input back when it leaves play; the pawn
// registers its axis mappings once per process, in the layout it is set to, and binds its axes.

#include "Components/InputComponent.h"
#include "Controllers/QuorvinPlayerController.h"
#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "GameFramework/PlayerInput.h"
#include "Pawns/QuorvinSpectatorPawn.h"
#include "Support/QVWorldViewportFixture.h"
#include "Support/QVTestQuorvinActor.h"

namespace
{
class PlayerControllerAndPawnTest : public FQVWorldViewportTest
{
protected:
    void SetUp() override
    {
        FQVWorldViewportTest::SetUp();
        Player = World->SpawnActor<AQuorvinPlayerController>();
    }
    static int32 NumSpectatorMappings()
    {
        int32 Count = 0;
        for (const FInputAxisKeyMapping& Mapping : UPlayerInput::GetEngineDefinedAxisMappings())
        {
            Count += Mapping.AxisName.ToString().StartsWith(TEXT("QuorvinSpectatorPawn_")) ? 1 : 0;
        }
        return Count;
    }

    /** A spectator pawn possessed by the player after its layout is chosen. */
    AQuorvinSpectatorPawn* Possessed(bool bDvorak, bool bDefaultBindings = true)
    {
        auto* Pawn = World->SpawnActor<AQuorvinSpectatorPawn>();
        Pawn->bDvorakKeyboard = bDvorak;
        Pawn->bAddDefaultMovementBindings = bDefaultBindings;
        Player->Possess(Pawn);
        return Pawn;
    }

    /** How far the pawn flies up (negative: down) in half a second while Key is held. */
    double RiseWhileHeld(APawn* Pawn, const FKey& Key)
    {
        const double Before = Pawn->GetActorLocation().Z;
        Player->PlayerInput->FlushPressedKeys();
        Player->PlayerInput->InputKey(Key, 1.0f);
        World->Tick(0.5f);
        Player->PlayerInput->FlushPressedKeys();
        return Pawn->GetActorLocation().Z - Before;
    }

    AQuorvinPlayerController* Player = nullptr;
};

TEST_F(PlayerControllerAndPawnTest, EndOfPlayGivesBackTheInputATerminalTook)
{
    // Game-only input with no cursor, as a game starts.
    Player->SetInputMode(FInputModeGameOnly());
    auto* Widget = NewObject<UQVActorTestWidget>(World);
    Widget->AddToRoot();
    Widget->SetShowMouseCursor(true);
    Widget->FocusTerminal(true, Player);
    EXPECT_TRUE(Player->CachedInputModeAndFocus.bValid) << "the widget's record is copied into the controller";
    EXPECT_EQ(Player->CachedInputModeAndFocus.InputMode, EQVCachedInputMode::GameOnly);
    EXPECT_FALSE(Player->CachedInputModeAndFocus.bShowMouseCursor);
    EXPECT_EQ(Viewport->GetMouseCaptureMode(), EMouseCaptureMode::CaptureDuringMouseDown);
    EXPECT_TRUE(Player->bShowMouseCursor);

    Player->Destroy();
    EXPECT_EQ(Viewport->GetMouseCaptureMode(), EMouseCaptureMode::CapturePermanently_IncludingInitialMouseDown);
    EXPECT_FALSE(Player->bShowMouseCursor);
    Widget->RemoveFromRoot();
}

TEST_F(PlayerControllerAndPawnTest, AControllerWithoutATerminalLeavesTheInputModeAlone)
{
    Player->SetInputMode(FInputModeUIOnly());
    Player->bShowMouseCursor = true;
    Player->Destroy();
    EXPECT_EQ(Viewport->GetMouseCaptureMode(), EMouseCaptureMode::NoCapture);
    EXPECT_TRUE(Player->bShowMouseCursor);
}

// One test, because the mapping sets are registered once per process and the order matters.
TEST_F(PlayerControllerAndPawnTest, SpectatorPawnRegistersEachLayoutOnceAndBindsItsAxes)
{
    const int32 Before = NumSpectatorMappings();
    AQuorvinSpectatorPawn* Off = Possessed(false, false);
    EXPECT_EQ(NumSpectatorMappings(), Before) << "no default bindings: no mappings";
    EXPECT_FALSE(Off->InputComponent->HasBindings());
    ASSERT_EQ(Before, 0) << "this test must be the first to register the pawn's mappings";

    AQuorvinSpectatorPawn* Dvorak = Possessed(true);
    EXPECT_EQ(NumSpectatorMappings(), 5 + 15);
    EXPECT_EQ(Dvorak->InputComponent->AxisBindings.Num(), 7);
    EXPECT_EQ(RiseWhileHeld(Dvorak, EKeys::C), 0.0) << "C does nothing in the Dvorak layout";
    EXPECT_NEAR(RiseWhileHeld(Dvorak, EKeys::J), -600.0, 1e-3) << "J moves down at full speed";
    EXPECT_NEAR(RiseWhileHeld(Dvorak, EKeys::SpaceBar), 600.0, 1e-3);

    // A forward key moves along the view; the mouse turns it.
    const FVector Start = Dvorak->GetActorLocation();
    Player->PlayerInput->InputKey(EKeys::Comma, 1.0f);
    World->Tick(0.5f);
    EXPECT_NEAR((Dvorak->GetActorLocation() - Start).X, 600.0, 1e-3);
    Player->PlayerInput->FlushPressedKeys();
    Player->PlayerInput->InputKey(EKeys::MouseX, 4.0f);
    World->Tick(0.1f);
    EXPECT_FLOAT_EQ(Player->GetControlRotation().Yaw, 10.0f);
    Player->PlayerInput->FlushPressedKeys();

    Possessed(true);
    EXPECT_EQ(NumSpectatorMappings(), 20) << "a second pawn adds no mapping twice";

    // Switching layouts in one run adds the other layout's keys beside the first.
    AQuorvinSpectatorPawn* Qwerty = Possessed(false);
    EXPECT_EQ(NumSpectatorMappings(), 25);
    EXPECT_NEAR(RiseWhileHeld(Qwerty, EKeys::C), -600.0, 1e-3);
    EXPECT_NEAR(RiseWhileHeld(Qwerty, EKeys::J), -600.0, 1e-3);
}
} // namespace
