// Players in a world: possession, the camera manager that follows the view target, the world's
// tick, the game viewport, and console commands run through a player controller.

#include "CoreGlobals.h"
#include "Camera/PlayerCameraManager.h"
#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "EngineLoop.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "Kismet/GameplayStatics.h"
#include "Logging/LogCapture.h"
#include "Support/EngineTestActors.h"

#include <gtest/gtest.h>

namespace
{
// Gives each test an initialised loop, a game world and one player controller.
class PlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(Loop.PreInit(), 0);
        ASSERT_EQ(Loop.Init(), 0);
        World = UWorld::CreateWorld(EWorldType::Game);
        Player = World->SpawnActor<APlayerController>();
        ASSERT_NE(Player, nullptr);
    }
    void TearDown() override
    {
        // Tests here set t.MaxFPS and r.VSync through commands; both are global, so they are reset
        // for later tests.
        IConsoleManager::Get().FindConsoleVariable(TEXT("t.MaxFPS"))->Set(0.0f);
        IConsoleManager::Get().FindConsoleVariable(TEXT("r.VSync"))->Set(0);
        World->DestroyWorld();
        Loop.Exit();
    }

    FEngineLoop Loop;
    UWorld* World = nullptr;
    APlayerController* Player = nullptr;
};
} // namespace

TEST_F(PlayerTest, PossessionMovesAPawnBetweenControllers)
{
    // The pawn faces yaw 40, and possession copies that into the control rotation.
    ATestPawn* Pawn = World->SpawnActor<ATestPawn>(FVector::ZeroVector, FRotator(0, 40, 0));
    EXPECT_FALSE(Pawn->IsPlayerControlled());
    Player->Possess(Pawn);
    EXPECT_EQ(Player->GetPawn(), Pawn);
    EXPECT_EQ(Pawn->GetController(), Player);
    EXPECT_EQ(Pawn->GetController<APlayerController>(), Player);
    EXPECT_TRUE(Pawn->IsPlayerControlled());
    EXPECT_TRUE(Player->GetControlRotation().Equals(FRotator(0, 40, 0), 1e-6)) << "takes the pawn's facing";

    APlayerController* Second = World->SpawnActor<APlayerController>();
    Second->Possess(Pawn);
    EXPECT_EQ(Player->GetPawn(), nullptr) << "the former controller lets go";
    EXPECT_EQ(Pawn->GetController(), Second);
    Second->UnPossess();
    EXPECT_EQ(Pawn->GetController(), nullptr);

    // Index follows spawn order: Player is 0 and Second is 1. An index out of range, or a null
    // context, gives null.
    EXPECT_EQ(UGameplayStatics::GetPlayerController(Pawn, 0), Player);
    EXPECT_EQ(UGameplayStatics::GetPlayerController(Pawn, 1), Second);
    EXPECT_EQ(UGameplayStatics::GetPlayerController(Pawn, 2), nullptr);
    EXPECT_EQ(UGameplayStatics::GetPlayerController(nullptr, 0), nullptr);
}

TEST_F(PlayerTest, CameraFollowsTheViewTargetOnTheWorldsTick)
{
    APlayerCameraManager* Camera = Player->PlayerCameraManager;
    ASSERT_NE(Camera, nullptr) << "spawned with the controller";
    EXPECT_EQ(Camera->GetOwningPlayerController(), Player);
    EXPECT_EQ(Camera->GetOwner(), Player);
    // The default is 90; SetFOV fixes a value, and UnlockFOV returns to the default.
    EXPECT_FLOAT_EQ(Camera->GetFOVAngle(), 90.0f);
    Camera->SetFOV(60.0f);
    EXPECT_FLOAT_EQ(Camera->GetFOVAngle(), 60.0f);
    Camera->UnlockFOV();
    EXPECT_FLOAT_EQ(Camera->GetFOVAngle(), 90.0f);

    ATestPawn* Pawn = World->SpawnActor<ATestPawn>(FVector(100, 0, 0), FRotator::ZeroRotator);
    Player->Possess(Pawn);
    Player->SetControlRotation(FRotator(-10, 20, 0));
    EXPECT_EQ(Camera->GetViewTarget(), Pawn);
    // The camera moves only on the world's tick.
    EXPECT_EQ(Camera->GetCameraLocation(), FVector::ZeroVector) << "not updated yet";

    ATestTickingActor* Ticker = World->SpawnActor<ATestTickingActor>();
    AActor* Doomed = World->SpawnActor<ATestTickingActor>();
    // Ticker destroys Doomed during the tick, before Doomed gets its own tick.
    Ticker->ActorToDestroy = Doomed;
    World->Tick(0.5f);
    EXPECT_EQ(Ticker->Ticks, (TArray<float>{0.5f}));
    EXPECT_TRUE(static_cast<ATestTickingActor*>(Doomed)->Ticks.IsEmpty()) << "destroyed during the tick, not ticked";
    EXPECT_DOUBLE_EQ(World->GetTimeSeconds(), 0.5);
    // The camera sits at the pawn's eye height, 64 above its origin.
    EXPECT_EQ(Camera->GetCameraLocation(), FVector(100, 0, 64)) << "the pawn's eyes";
    EXPECT_TRUE(Camera->GetCameraRotation().Equals(FRotator(-10, 20, 0), 1e-6));

    AActor* Screen = World->SpawnActor<ATestPawn>(FVector(0, 50, 0), FRotator(0, 180, 0));
    Camera->SetViewTarget(Screen);
    World->Tick(0.0f);
    EXPECT_EQ(Camera->GetCameraLocation(), FVector(0, 50, 64));
    Screen->Destroy();
    // Destroying the view target falls back to the possessed pawn at once, without waiting for a
    // tick.
    EXPECT_EQ(Camera->GetViewTarget(), Pawn) << "back to the pawn once the target is gone";
}

TEST_F(PlayerTest, EngineTicksTheWorldItsViewportShows)
{
    ATestTickingActor* Ticker = World->SpawnActor<ATestTickingActor>();
    EXPECT_EQ(World->GetGameViewport(), nullptr);
    // The loop ticks only worlds that a game viewport shows.
    Loop.Tick(0.25f);
    EXPECT_TRUE(Ticker->Ticks.IsEmpty()) << "no viewport shows the world";

    UGameViewportClient* Viewport = NewObject<UGameViewportClient>(GEngine);
    GEngine->GameViewport = Viewport;
    Viewport->Init(World);
    // A negative height is stored as 0.
    Viewport->SetViewportSize(FIntPoint(1280, -5));
    FVector2D Size;
    Viewport->GetViewportSize(Size);
    EXPECT_EQ(Size, FVector2D(1280, 0));
    EXPECT_EQ(World->GetGameViewport(), Viewport);
    Loop.Tick(0.25f);
    EXPECT_EQ(Ticker->Ticks, (TArray<float>{0.25f}));

    UWorld* Other = UWorld::CreateWorld(EWorldType::Game);
    // The viewport is bound only to the world passed to Init.
    EXPECT_EQ(Other->GetGameViewport(), nullptr);
    Other->DestroyWorld();
}

// The caller learns whether anything took a command, whatever it printed: a setting taken in
// silence, a query that answers, a command taken that answers with an error of its own, the end
// of the run, and a command nothing takes are told apart without reading the reply.
TEST_F(PlayerTest, ConsoleCommandTellsWhetherAnythingTookTheCommand)
{
    struct FCase
    {
        const TCHAR* Command;
        bool bTaken;
    };
    const FCase Cases[] = {
        {TEXT("t.MaxFPS 30"), true}, {TEXT("t.MaxFPS"), true},  {TEXT("open"), true},
        {TEXT("exit"), true},        {TEXT("stat fps"), false}, {TEXT("qv.no.such.command 1"), false},
    };
    for (const FCase& Case : Cases)
    {
        for (const bool bWriteToLog : {true, false})
        {
            // Starts opposite to the expected value, so a call that never writes the flag fails.
            bool bTaken = !Case.bTaken;
            Player->ConsoleCommand(Case.Command, bWriteToLog, &bTaken);
            EXPECT_EQ(bTaken, Case.bTaken) << FString(Case.Command).ToUTF8() << (bWriteToLog ? " logged" : " quiet");
        }
    }
    // The exit case raised an exit request, which would otherwise end later runs.
    ResetEngineExitRequest();
}

TEST_F(PlayerTest, ConsoleCommandsReachTheEngineAndUnknownOnesAreLogged)
{
    FLogCapture Capture;
    EXPECT_EQ(Player->ConsoleCommand(TEXT("t.MaxFPS 45")), FString());
    EXPECT_TRUE(Capture.Contains(TEXT("Cmd: t.MaxFPS 45")));
    EXPECT_FLOAT_EQ(GEngine->GetMaxTickRate(0.0f), 45.0f);
    // A query replies with the name and the quoted value.
    EXPECT_EQ(Player->ConsoleCommand(TEXT("t.MaxFPS")), FString(TEXT("t.MaxFPS = \"45\"")));
    Player->ConsoleCommand(TEXT("t.MaxFPS -3"));
    // -3 is treated as no cap, so the rate reads 0.
    EXPECT_FLOAT_EQ(GEngine->GetMaxTickRate(0.0f), 0.0f) << "a negative cap uncaps";

    const FString Reply = Player->ConsoleCommand(TEXT("stat fps"));
    EXPECT_EQ(Reply, FString(TEXT("Command not recognized: stat fps")));
    EXPECT_TRUE(Capture.Contains(TEXT("Command not recognized: stat fps")));

    bool bErrorLine = false;
    for (const FCapturedLogLine& Line : Capture.Lines())
    {
        // Counts only when the line was logged at Error verbosity.
        bErrorLine |= Line.Verbosity == ELogVerbosity::Error && Line.Text == TEXT("Command not recognized: stat fps");
    }
    EXPECT_TRUE(bErrorLine) << "an unknown command is an error line";

    // "exit" and "quit" ask the engine loop's owner to end the run.
    for (const TCHAR* Word : {TEXT("exit"), TEXT(" QUIT ")})
    {
        // Cleared before each word so the check sees that word's own request; " QUIT " shows that
        // spaces and case are ignored.
        ResetEngineExitRequest();
        EXPECT_EQ(Player->ConsoleCommand(Word), FString());
        EXPECT_TRUE(IsEngineExitRequested()) << FString(Word).ToUTF8();
    }
    ResetEngineExitRequest();
    // exitnow is not taken as exit, so only the whole word ends the run.
    Player->ConsoleCommand(TEXT("exitnow"));
    EXPECT_FALSE(IsEngineExitRequested());

    // Without the log the reply is still returned, and nothing is written.
    FLogCapture Quiet;
    // The second argument false keeps the reply out of the log.
    EXPECT_EQ(Player->ConsoleCommand(TEXT("r.VSync"), false), FString(TEXT("r.VSync = \"0\"")));
    EXPECT_EQ(Quiet.Lines().Num(), 0);
}
