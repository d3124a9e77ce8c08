/*
 * Keeps a static list of live worlds and builds each world with a persistent level, which is also
 * the first current level. Actors are spawned into a level of the world and then initialised and
 * begun. DestroyActor ends an actor's play and takes it out of its level. DestroyWorld first sets
 * bIsTearingDown, which stops further spawns and ticks, and then destroys every actor and level.
 * Tick takes a snapshot of the actors and player controllers, then runs actor ticks, camera
 * updates and timers in that order.
 */
#include "Engine/World.h"

#include "Camera/PlayerCameraManager.h"
#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Engine/Level.h"
#include "GameFramework/PlayerController.h"

DEFINE_LOG_CATEGORY_STATIC(LogSpawn, Log, All)
DEFINE_LOG_CATEGORY_STATIC(LogWorld, Log, All)

namespace
{
// A function-local static, so the list exists before the first world's constructor adds to it.
TArray<UWorld*>& LiveWorlds()
{
    static TArray<UWorld*> Worlds;
    return Worlds;
}
} // namespace

UWorld::UWorld()
{
    // Objects are made on the game thread only, so the list needs no lock.
    if (!HasAnyFlags(RF_ClassDefaultObject))
    {
        // The class default object is not a live world and is kept out of the list.
        LiveWorlds().Add(this);
    }
}

void UWorld::BeginDestroy()
{
    // Removed as destruction begins, so GetAllWorlds does not return a world being destroyed.
    LiveWorlds().Remove(this);
    Super::BeginDestroy();
}

const TArray<UWorld*>& UWorld::GetAllWorlds()
{
    return LiveWorlds();
}

UWorld* UWorld::CreateWorld(EWorldType::Type InWorldType, FName WorldName)
{
    // Created transient in the transient package, so it is not saved with any asset.
    UWorld* World = NewObject<UWorld>(GetTransientPackage(), UWorld::StaticClass(), WorldName, RF_Transient);
    if (World == nullptr)
    {
        UE_LOG(LogWorld, Error, TEXT("CreateWorld: could not make the world %s"), *WorldName.ToString());
        return nullptr;
    }
    // Rooting keeps the world alive through garbage collection until DestroyWorld unroots it.
    World->AddToRoot();
    World->WorldType = InWorldType;
    World->PersistentLevel = World->AddLevel(FName(TEXT("PersistentLevel")));
    World->CurrentLevel = World->PersistentLevel;
    return World;
}

void UWorld::DestroyWorld()
{
    // Set first, so SpawnActorOf refuses new actors during the teardown and DestroyActor reports
    // RemovedFromWorld.
    bIsTearingDown = true;
    for (ULevel* Level : Levels)
    {
        // Newest first, so that DestroyActor's removal does not disturb the walk.
        for (int32 Index = Level->Actors.Num() - 1; Index >= 0; --Index)
        {
            if (AActor* Actor = Level->Actors[Index])
            {
                DestroyActor(Actor);
            }
        }
        // Each level is marked for collection only after all of its actors are gone.
        Level->MarkAsGarbage();
    }
    Levels.Empty();
    // The level pointers are cleared so that nothing keeps using the discarded levels.
    PersistentLevel = nullptr;
    CurrentLevel = nullptr;
    RemoveFromRoot();
    MarkAsGarbage();
}

ULevel* UWorld::AddLevel(FName LevelName)
{
    ULevel* Level = NewObject<ULevel>(this, ULevel::StaticClass(), LevelName, RF_Transient);
    if (Level != nullptr)
    {
        Level->OwningWorld = this;
        Levels.Add(Level);
    }
    return Level;
}

void UWorld::SetCurrentLevel(ULevel* Level)
{
    // Only levels held by this world can become current; anything else is logged and ignored.
    if (Level == nullptr || !Levels.Contains(Level))
    {
        UE_LOG(LogWorld, Error, TEXT("SetCurrentLevel: %s is not a level of %s"),
               Level ? *Level->GetName() : TEXT("None"), *GetName());
        return;
    }
    CurrentLevel = Level;
}

AActor* UWorld::SpawnActorOf(UClass* Class, UClass* RequiredBase, const FActorSpawnParameters& SpawnParameters)
{
    if (Class == nullptr)
    {
        UE_LOG(LogSpawn, Error, TEXT("SpawnActor failed because no class was given"));
        return nullptr;
    }
    // Refuses a class that does not derive from RequiredBase. Abstract classes are refused next.
    if (!Class->IsChildOf(RequiredBase))
    {
        UE_LOG(LogSpawn, Error, TEXT("SpawnActor failed because %s is not a child of %s"), *Class->GetName(),
               *RequiredBase->GetName());
        return nullptr;
    }
    if (Class->HasAnyClassFlags(CLASS_Abstract))
    {
        UE_LOG(LogSpawn, Error, TEXT("SpawnActor failed because class %s is abstract"), *Class->GetName());
        return nullptr;
    }
    if (bIsTearingDown || IsGarbage())
    {
        UE_LOG(LogSpawn, Error, TEXT("SpawnActor failed because the world %s is being destroyed"), *GetName());
        return nullptr;
    }
    // OverrideLevel wins over CurrentLevel, but it must still belong to this world.
    ULevel* Level = SpawnParameters.OverrideLevel != nullptr ? SpawnParameters.OverrideLevel : CurrentLevel.Get();
    if (Level == nullptr || !Levels.Contains(Level))
    {
        UE_LOG(LogSpawn, Error, TEXT("SpawnActor failed because the level %s is not in the world %s"),
               Level ? *Level->GetName() : TEXT("None"), *GetName());
        return nullptr;
    }
    // NewObject reports a taken name itself.
    AActor* Actor = NewObject<AActor>(Level, Class, SpawnParameters.Name);
    if (Actor == nullptr)
    {
        return nullptr;
    }
    // Owner is set and the actor is in its level before initialisation, so init code can see both.
    Actor->Owner = SpawnParameters.Owner;
    Level->Actors.Add(Actor);
    Actor->PreInitializeComponents();
    Actor->PostInitializeComponents();
    // An actor destroyed or invalidated during initialisation never begins play, though it is
    // still returned.
    if (IsValid(Actor) && !Actor->IsActorBeingDestroyed())
    {
        Actor->bActorHasBegunPlay = true;
        Actor->BeginPlay();
    }
    return Actor;
}

bool UWorld::DestroyActor(AActor* Actor)
{
    // Returns false for null, for an actor already being destroyed (this stops re-entry), and for
    // an actor of another world.
    if (Actor == nullptr || Actor->bActorIsBeingDestroyed || Actor->GetWorld() != this)
    {
        return false;
    }
    // The flag is set before Destroyed runs, so a nested DestroyActor on the same actor returns
    // false.
    Actor->bActorIsBeingDestroyed = true;
    Actor->Destroyed();
    // EndPlay runs only for actors that began play.
    if (Actor->bActorHasBegunPlay)
    {
        Actor->EndPlay(bIsTearingDown ? EEndPlayReason::RemovedFromWorld : EEndPlayReason::Destroyed);
    }
    // The actor leaves its level's list before it is marked garbage.
    Actor->GetLevel()->Actors.Remove(Actor);
    Actor->MarkAsGarbage();
    return true;
}

APlayerController* UWorld::GetPlayerController(int32 PlayerIndex) const
{
    // Counts valid player controllers across the levels in order; PlayerIndex 1 returns the second
    // one found. An index beyond the count returns null.
    int32 Index = 0;
    for (const ULevel* Level : Levels)
    {
        for (AActor* Actor : Level->Actors)
        {
            if (APlayerController* Controller = Cast<APlayerController>(Actor); IsValid(Controller))
            {
                if (Index++ == PlayerIndex)
                {
                    return Controller;
                }
            }
        }
    }
    return nullptr;
}

UGameViewportClient* UWorld::GetGameViewport() const
{
    // Returns the engine's viewport only when that viewport shows this world.
    UGameViewportClient* Viewport = GEngine != nullptr ? GEngine->GameViewport.Get() : nullptr;
    return Viewport != nullptr && Viewport->GetWorld() == this ? Viewport : nullptr;
}

void UWorld::Tick(float DeltaSeconds)
{
    // A world being torn down or already marked garbage does not advance.
    if (bIsTearingDown || IsGarbage())
    {
        return;
    }
    TimeSeconds += DeltaSeconds;
    DeltaTimeSeconds = DeltaSeconds;
    // Takes a snapshot of the actors first, so spawns and destroys during a tick do not change the
    // list being walked.
    TArray<AActor*> Ticking;
    TArray<APlayerController*> Players;
    for (const ULevel* Level : Levels)
    {
        for (AActor* Actor : Level->Actors)
        {
            if (Actor != nullptr && Actor->PrimaryActorTick.bCanEverTick)
            {
                Ticking.Add(Actor);
            }
            if (APlayerController* Player = Cast<APlayerController>(Actor))
            {
                Players.Add(Player);
            }
        }
    }
    for (AActor* Actor : Ticking)
    {
        // Validity is checked again because an earlier tick can destroy a later actor.
        if (IsValid(Actor) && !Actor->IsActorBeingDestroyed())
        {
            Actor->Tick(DeltaSeconds);
        }
    }
    // Cameras update after every actor has ticked, so they follow this frame's positions.
    for (APlayerController* Player : Players)
    {
        if (IsValid(Player) && IsValid(Player->PlayerCameraManager))
        {
            Player->PlayerCameraManager->UpdateCamera(DeltaSeconds);
        }
    }
    // Timers run last, after the actors and cameras.
    TimerManager->Tick(DeltaSeconds);
}

void UWorld::SetMapName(const FString& InMapName)
{
    MapName = InMapName;
    // Only the name changes; no map is loaded.
    UE_LOG(LogWorld, Log, TEXT("Level is now %s (the name only; no map is loaded)"), *MapName);
}
