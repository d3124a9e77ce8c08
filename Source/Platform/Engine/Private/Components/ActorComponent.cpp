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
