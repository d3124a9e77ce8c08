#pragma once

// AActor: an object placed in a world. An actor lives in a level (its outer) and reaches its
// world through it; actors are made with UWorld::SpawnActor and removed with Destroy.

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Actor.generated.h"

class ULevel;
class UWorld;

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

    /** Called once when the actor is destroyed, before it leaves its level. */
    virtual void Destroyed() {}

private:
    friend class UWorld;

    UPROPERTY()
    TObjectPtr<AActor> Owner;

    bool bActorIsBeingDestroyed = false;
};
