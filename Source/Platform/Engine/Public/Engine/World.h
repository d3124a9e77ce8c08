#pragma once

// UWorld: the levels and the actors of one running game. A world is made with CreateWorld
// (rooted, with one persistent level) and ended with DestroyWorld. Its tick ticks the actors
// that ask for it, then the player cameras, then the world's timers.

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "GameFramework/Actor.h"
#include "TimerManager.h"
#include "CollisionQueryParams.h"
#include "CollisionShape.h"
#include "Templates/UniquePtr.h"
#include "World.generated.h"

class APlayerController;
class UGameViewportClient;
class ULevel;
class UPrimitiveComponent;
struct FHitResult;

namespace EWorldType
{
enum Type : uint8
{
    None,
    Game,
    Editor,
    PIE,
    EditorPreview,
    GamePreview,
    Inactive,
};
} // namespace EWorldType

/** How SpawnActor makes an actor. */
struct FActorSpawnParameters
{
    /** The actor's object name; a unique one is made when None. */
    FName Name;
    AActor* Owner = nullptr;
    /** The level to spawn into; the world's current level when null. */
    ULevel* OverrideLevel = nullptr;
};

UCLASS()
class ENGINE_API UWorld : public UObject
{
    GENERATED_BODY()

public:
    UWorld();
    void BeginDestroy() override;

    /**
     * Every world made and not yet being destroyed (class default object aside), oldest first:
     * the engine loop gives each its frame time without walking all objects. Game thread.
     */
    static const TArray<UWorld*>& GetAllWorlds();

    /** A new rooted world with an empty persistent level (which is also its current level). */
    static UWorld* CreateWorld(EWorldType::Type InWorldType, FName WorldName = NAME_None);
    /** Destroys every actor, then un-roots the world and marks it (and its levels) as garbage. */
    void DestroyWorld();

    UWorld* GetWorld() const override { return const_cast<UWorld*>(this); }

    /**
     * A new actor of Class in the parameters' level (the current level by default), or null
     * with a logged error when Class is not a concrete actor class, the level is not this
     * world's, the world is being destroyed or the name is taken.
     */
    AActor* SpawnActor(UClass* Class, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
    {
        return SpawnActorOf(Class, AActor::StaticClass(), SpawnParameters);
    }
    template <typename T>
    T* SpawnActor(const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
    {
        return static_cast<T*>(SpawnActorOf(T::StaticClass(), T::StaticClass(), SpawnParameters));
    }
    /** As above, and null (with a logged error) when Class is not T or a child of T. */
    template <typename T>
    T* SpawnActor(UClass* Class, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
    {
        return static_cast<T*>(SpawnActorOf(Class, T::StaticClass(), SpawnParameters));
    }
    /** As above, with the actor's root component placed at Location and Rotation. */
    template <typename T>
    T* SpawnActor(const FVector& Location, const FRotator& Rotation,
                  const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
    {
        T* Actor = SpawnActor<T>(SpawnParameters);
        if (Actor != nullptr)
        {
            Actor->SetActorLocationAndRotation(Location, Rotation);
        }
        return Actor;
    }

    /**
     * Takes Actor out of its level, calls its Destroyed and marks it as garbage; the next
     * collection frees it. False when Actor is null, not in this world or already destroyed.
     */
    bool DestroyActor(AActor* Actor);

    /** A new empty level of this world. */
    ULevel* AddLevel(FName LevelName = NAME_None);
    const TArray<TObjectPtr<ULevel>>& GetLevels() const { return Levels; }
    ULevel* GetCurrentLevel() const { return CurrentLevel; }
    /** Makes Level (one of this world's) the level new actors go to. */
    void SetCurrentLevel(ULevel* Level);

    /** The first player controller spawned in this world that is still alive, or null. */
    APlayerController* GetFirstPlayerController() const { return GetPlayerController(0); }
    /** The PlayerIndex-th living player controller in spawn order (levels in order), or null. */
    APlayerController* GetPlayerController(int32 PlayerIndex) const;

    /** The engine's game viewport when it shows this world, else null. */
    UGameViewportClient* GetGameViewport() const;

    /**
     * One frame of the world: ticks every actor whose PrimaryActorTick.bCanEverTick is set (over
     * a copy of the actor lists, so ticks may spawn and destroy actors; destroyed actors are
     * skipped), then updates each player controller's camera.
     */
    void Tick(float DeltaSeconds);
    // ---------------------------------------------------------------- collision queries
    // Every primitive component of every living actor takes part unless the parameters ignore it
    // or its response to the channel (combined with the query's: the weaker wins) is Ignore.
    // Geometry is always tested triangle by triangle (complex and simple traces alike).

    /** The nearest blocking hit along Start..End; false (OutHit reset) when nothing blocks. */
    bool LineTraceSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
                                  const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
                                  const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
    /**
     * Moves a box (Shape, turned by Rot) from Start to End in steps of at most half its smallest
     * extent and reports, in order of time, the components it touches: overlapping ones up to the
     * first block, then every blocking one touched at that first blocking step (several when the
     * box already overlaps them at Start, bStartPenetrating). True when one blocks. Other shapes
     * cannot be swept here: an error is logged and nothing is reported.
     */
    bool SweepMultiByChannel(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FQuat& Rot,
                             ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape,
                             const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
                             const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;

    /** The world's timers; they advance at the end of each Tick. */
    FTimerManager& GetTimerManager() const { return *TimerManager; }

    /**
     * The name of the level the world shows ("open <name>" changes it). Nothing loads a map
     * here: the name is all that changes, and the change is logged.
     */
    const FString& GetMapName() const { return MapName; }
    void SetMapName(const FString& InMapName);

    /** The time the world has ticked through. */
    double GetTimeSeconds() const { return TimeSeconds; }


    EWorldType::Type WorldType = EWorldType::None;

    /** The game time of the last frame, in seconds; the engine loop sets it each frame. */
    float GetDeltaSeconds() const { return DeltaTimeSeconds; }
    float DeltaTimeSeconds = 0.0f;

    /** The level the world was made with. */
    UPROPERTY()
    TObjectPtr<ULevel> PersistentLevel;

private:
    FString MapName;
    /** The components a query on Channel sees, each with its response (overlap or block). */
    void GatherQueryComponents(ECollisionChannel Channel, const FCollisionQueryParams& Params,
                               const FCollisionResponseParams& ResponseParam,
                               TArray<TPair<UPrimitiveComponent*, ECollisionResponse>>& OutComponents) const;
    AActor* SpawnActorOf(UClass* Class, UClass* RequiredBase, const FActorSpawnParameters& SpawnParameters);

    UPROPERTY()
    TArray<TObjectPtr<ULevel>> Levels;

    UPROPERTY()
    TObjectPtr<ULevel> CurrentLevel;

    bool bIsTearingDown = false;
    double TimeSeconds = 0.0;
    TUniquePtr<FTimerManager> TimerManager = MakeUnique<FTimerManager>();
};
