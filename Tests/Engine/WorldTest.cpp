// Worlds, levels, actors and components: who holds whom, spawning and destroying.

#include "Camera/PlayerCameraManager.h"
#include "Components/SceneCaptureComponent2D.h"
#include "Engine/Level.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "Logging/LogCapture.h"
#include "Support/EngineWorldFixture.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
using WorldTest = FEngineWorldFixture;
} // namespace

TEST_F(WorldTest, NewWorldIsRootedWithOnePersistentLevel)
{
    EXPECT_TRUE(World->IsRooted());
    EXPECT_EQ(World->WorldType, EWorldType::Game);
    EXPECT_EQ(World->GetWorld(), World);
    ASSERT_NE(World->PersistentLevel, nullptr);
    EXPECT_EQ(World->GetCurrentLevel(), World->PersistentLevel);
    ASSERT_EQ(World->GetLevels().Num(), 1);
    EXPECT_EQ(World->PersistentLevel->GetWorld(), World);
    EXPECT_EQ(World->PersistentLevel->Actors.Num(), 0);
}

TEST_F(WorldTest, SpawnedActorsKnowTheirLevelWorldAndOwnerAndSurviveCollection)
{
    APlayerController* Player = World->SpawnActor<APlayerController>();
    ASSERT_NE(Player, nullptr);
    FActorSpawnParameters Params;
    Params.Name = FName(TEXT("Screen"));
    Params.Owner = Player;
    AActor* Screen = World->SpawnActor<AActor>(Params);
    ASSERT_NE(Screen, nullptr);
    EXPECT_EQ(Screen->GetFName(), FName(TEXT("Screen")));
    EXPECT_EQ(Screen->GetOwner(), Player);

    ULevel* Second = World->AddLevel(FName(TEXT("Second")));
    FActorSpawnParameters InSecond;
    InSecond.OverrideLevel = Second;
    AActor* Other = World->SpawnActor(AActor::StaticClass(), InSecond);
    ASSERT_NE(Other, nullptr);

    const TWeakObjectPtr<AActor> WeakScreen(Screen);
    CollectGarbage();
    ASSERT_TRUE(WeakScreen.IsValid()) << "the level's actor list keeps its actors";

    EXPECT_EQ(Player->GetWorld(), World);
    EXPECT_EQ(Player->GetLevel(), World->PersistentLevel);
    EXPECT_TRUE(Player->IsLocalController());
    EXPECT_EQ(Other->GetLevel(), Second);
    EXPECT_EQ(Other->GetWorld(), World);
    // A player controller brings its camera manager along, spawned right after it.
    EXPECT_EQ(World->PersistentLevel->Actors,
              (TArray<TObjectPtr<AActor>>{Player, Player->PlayerCameraManager.Get(), Screen}));
    EXPECT_EQ(World->GetFirstPlayerController(), Player);
}

TEST_F(WorldTest, SpawnRefusesBadClassesLevelsAndTakenNames)
{
    FLogCapture Capture;
    EXPECT_EQ(World->SpawnActor(nullptr), nullptr);
    EXPECT_EQ(World->SpawnActor(UWorld::StaticClass()), nullptr);
    EXPECT_EQ(World->SpawnActor(AController::StaticClass()), nullptr) << "abstract";
    EXPECT_EQ(World->SpawnActor<APlayerController>(AActor::StaticClass()), nullptr) << "not a player controller";
    EXPECT_EQ(Capture.Count(TEXT("SpawnActor failed")), 4);

    UWorld* OtherWorld = UWorld::CreateWorld(EWorldType::Game);
    FActorSpawnParameters Foreign;
    Foreign.OverrideLevel = OtherWorld->PersistentLevel;
    EXPECT_EQ(World->SpawnActor<AActor>(Foreign), nullptr);
    EXPECT_TRUE(Capture.Contains(TEXT("is not in the world")));
    OtherWorld->DestroyWorld();

    FActorSpawnParameters Named;
    Named.Name = FName(TEXT("Twice"));
    ASSERT_NE(World->SpawnActor<AActor>(Named), nullptr);
    EXPECT_EQ(World->SpawnActor<AActor>(Named), nullptr);
    EXPECT_EQ(World->PersistentLevel->Actors.Num(), 1);

    // An actor made outside any world has none.
    AActor* Loose = NewObject<AActor>();
    EXPECT_EQ(Loose->GetWorld(), nullptr);
    EXPECT_EQ(Loose->GetLevel(), nullptr);
    EXPECT_FALSE(Loose->Destroy());
}

TEST_F(WorldTest, DestroyedActorsLeaveTheirLevelAndAreCollected)
{
    AActor* First = World->SpawnActor<AActor>();
    APlayerController* Player = World->SpawnActor<APlayerController>();
    const TWeakObjectPtr<AActor> WeakFirst(First);

    EXPECT_TRUE(First->Destroy());
    EXPECT_TRUE(First->IsActorBeingDestroyed());
    EXPECT_TRUE(First->Destroy()) << "already being destroyed";
    EXPECT_FALSE(World->DestroyActor(First));
    EXPECT_FALSE(IsValid(First));
    EXPECT_EQ(World->PersistentLevel->Actors, (TArray<TObjectPtr<AActor>>{Player, Player->PlayerCameraManager.Get()}));
    CollectGarbage();
    EXPECT_FALSE(WeakFirst.IsValid());

    // A world does not destroy another world's actors.
    UWorld* OtherWorld = UWorld::CreateWorld(EWorldType::Game);
    EXPECT_FALSE(OtherWorld->DestroyActor(Player));
    OtherWorld->DestroyWorld();

    // Destroying the world destroys its actors and lets everything go.
    const TWeakObjectPtr<APlayerController> WeakPlayer(Player);
    const TWeakObjectPtr<UWorld> WeakWorld(World);
    World->DestroyWorld();
    EXPECT_TRUE(Player->IsActorBeingDestroyed());
    EXPECT_EQ(World->GetFirstPlayerController(), nullptr);
    EXPECT_EQ(World->SpawnActor<AActor>(), nullptr);
    CollectGarbage();
    EXPECT_FALSE(WeakPlayer.IsValid());
    EXPECT_FALSE(WeakWorld.IsValid());
    World = nullptr;
}

TEST_F(WorldTest, ComponentsReachTheirOwnerAndWorld)
{
    AActor* Camera = World->SpawnActor<AActor>();
    USceneCaptureComponent2D* Capture = NewObject<USceneCaptureComponent2D>(Camera);
    UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>();
    Capture->TextureTarget = Target;
    EXPECT_EQ(Capture->GetOwner(), Camera);
    EXPECT_EQ(Capture->GetWorld(), World);
    // A declared target has the engine's default size and no image until it is initialised.
    EXPECT_EQ(Target->SizeX, 1);
    EXPECT_EQ(Target->GameThread_GetRenderTargetResource(), nullptr);
    EXPECT_EQ(Target->ClearColor, FLinearColor(0.0f, 1.0f, 0.0f, 1.0f));

    // The component's reflected target reference keeps the target alive.
    Capture->AddToRoot();
    const TWeakObjectPtr<UTextureRenderTarget2D> WeakTarget(Target);
    CollectGarbage();
    EXPECT_TRUE(WeakTarget.IsValid());
    Capture->RemoveFromRoot();

    USceneCaptureComponent2D* Loose = NewObject<USceneCaptureComponent2D>();
    EXPECT_EQ(Loose->GetOwner(), nullptr);
    EXPECT_EQ(Loose->GetWorld(), nullptr);
}
