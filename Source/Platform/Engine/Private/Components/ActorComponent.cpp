/*
 * Ties a component to the actor it sits in: the nearest actor outer is its owner and supplies its
 * world.
 */
#include "Components/ActorComponent.h"

#include "GameFramework/Actor.h"

AActor* UActorComponent::GetOwner() const
{
    return GetTypedOuter<AActor>();
}

UWorld* UActorComponent::GetWorld() const
{
    const AActor* Owner = GetOwner();
    return Owner != nullptr ? Owner->GetWorld() : nullptr;
}

void UActorComponent::PostInitProperties()
{
    Super::PostInitProperties();
    // Class default objects never register with an owner.
    if (AActor* Owner = GetOwner(); Owner != nullptr && !HasAnyFlags(RF_ClassDefaultObject))
    {
        Owner->AddOwnedComponent(this);
    }
}
