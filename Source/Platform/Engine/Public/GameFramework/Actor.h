#pragma once

// AActor: an object placed in a world. An actor lives in a level (its outer) and reaches its
// world through it; actors are made with UWorld::SpawnActor and removed with Destroy. Its place
// in the world is its root component's; without a root component it stands at the origin.

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "Engine/EngineTypes.h"
#include "UObject/Object.h"
#include "Actor.generated.h"

class UActorComponent;
class ULevel;
class UWorld;

/** Whether and how an actor ticks. */
struct FActorTickFunction
{
    /** The world ticks the actor each frame only when this is set. */
    bool bCanEverTick = false;
};

UCLASS()
class ENGINE_API AActor : public UObject
{
    GENERATED_BODY()

public:
    /** The world of the actor's level; null for an actor made outside a world. */
    UWorld* GetWorld() const override;
    /** The level the actor was spawned into; null for an actor made outside a world. */
    ULevel* GetLevel() const;

    AActor* GetOwner() const { return Owner; }
    void SetOwner(AActor* NewOwner) { Owner = NewOwner; }

    /** Takes the actor out of its world (see UWorld::DestroyActor); true once it is destroyed
        or was already being destroyed, false for an actor outside a world. */
    bool Destroy();
    bool IsActorBeingDestroyed() const { return bActorIsBeingDestroyed; }

    /** Called once when the actor is destroyed, before it leaves play and its level. */
    virtual void Destroyed() {}
    /** Called by SpawnActor once the actor and its components are made, before PostInitializeComponents. */
    virtual void PreInitializeComponents() {}
    /** Called by SpawnActor once the actor and its components are made, before it is placed. */
    virtual void PostInitializeComponents() {}
    /** Called by SpawnActor last, when the actor enters play. */
    virtual void BeginPlay() {}
    /** Called once when an actor that began play leaves it (destroyed, or its world destroyed). */
    virtual void EndPlay(const EEndPlayReason::Type EndPlayReason) {}
    bool HasActorBegunPlay() const { return bActorHasBegunPlay; }
    /** Called by the world's tick each frame when PrimaryActorTick.bCanEverTick is set. */
    virtual void Tick(float DeltaSeconds) {}

    FActorTickFunction PrimaryActorTick;

    // ---------------------------------------------------------------- components
    USceneComponent* GetRootComponent() const { return RootComponent; }
    /** False when Component belongs to another actor. */
    bool SetRootComponent(USceneComponent* NewRootComponent);
    /** The actor's components in the order they were made. */
    const TArray<TObjectPtr<UActorComponent>>& GetComponents() const { return OwnedComponents; }
    /** The first component of Class (or a child of it), or null. */
    UActorComponent* FindComponentByClass(UClass* ComponentClass) const;
    template <typename T>
    T* FindComponentByClass() const
    {
        return static_cast<T*>(FindComponentByClass(T::StaticClass()));
    }
    /** Appends every component of T (or a child of it), in the order they were made. */
    template <typename T>
    void GetComponents(TArray<T*>& OutComponents) const
    {
        for (UActorComponent* Component : OwnedComponents)
        {
            if (T* Typed = Cast<T>(Component))
            {
                OutComponents.Add(Typed);
            }
        }
    }
    /**
     * The box around the world bounds of the actor's primitive components: its centre and half
     * size; both zero when none has geometry. Every component collides here, and there are no
     * child actors, so the two flags change nothing.
     */
    void GetActorBounds(bool bOnlyCollidingComponents, FVector& OutOrigin, FVector& OutBoxExtent,
                        bool bIncludeFromChildActors = false) const;
    /** Called by a component made inside this actor. */
    void AddOwnedComponent(UActorComponent* Component);

    // ---------------------------------------------------------------- place (the root component's)
    FTransform GetActorTransform() const;
    FVector GetActorLocation() const;
    FRotator GetActorRotation() const;
    FQuat GetActorQuat() const;
    FVector GetActorScale3D() const;
    FVector GetActorForwardVector() const;
    FVector GetActorRightVector() const;
    FVector GetActorUpVector() const;
    /** These move the root component; false (nothing moves) for an actor without one. */
    bool SetActorTransform(const FTransform& NewTransform);
    bool SetActorLocation(const FVector& NewLocation);
    bool SetActorRotation(const FRotator& NewRotation);
    bool SetActorLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation);
    void SetActorScale3D(const FVector& NewScale3D);

    /** Where the actor sees from: its location and rotation. */
    virtual void GetActorEyesViewPoint(FVector& OutLocation, FRotator& OutRotation) const;

protected:
    UPROPERTY()
    TObjectPtr<USceneComponent> RootComponent;

private:
    friend class UWorld;

    UPROPERTY()
    TObjectPtr<AActor> Owner;

    UPROPERTY()
    TArray<TObjectPtr<UActorComponent>> OwnedComponents;

    bool bActorIsBeingDestroyed = false;
    bool bActorHasBegunPlay = false;
};
