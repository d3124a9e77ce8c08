#pragma once

// UActorComponent: a part of an actor, made as a subobject of it (its outer). A component made
// inside an actor joins the actor's list of components, which keeps it alive.

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "ActorComponent.generated.h"

class AActor;

UCLASS(Abstract)
class ENGINE_API UActorComponent : public UObject
{
    GENERATED_BODY()

public:
    /** The actor the component belongs to: its nearest actor outer, or null. */
    AActor* GetOwner() const;
    /** The owner's world, or null. */
    UWorld* GetWorld() const override;

    /** Joins the owning actor's components. */
    void PostInitProperties() override;
};
