/*
 * Implements the collision query and response parameter helpers: a per-channel response table with
 * bounds-checked access, and query parameters that collect actors and primitive components a query
 * should skip. The ignore lists grow only through the add methods, which drop null and duplicate
 * entries. IsIgnored on a component also checks its owning actor, so ignoring an actor covers its
 * components as well.
 */
#include "CollisionQueryParams.h"

#include "Components/PrimitiveComponent.h"
#include "GameFramework/Actor.h"

const FCollisionResponseParams FCollisionResponseParams::DefaultResponseParam;
const FCollisionQueryParams FCollisionQueryParams::DefaultQueryParam;

void FCollisionResponseContainer::SetResponse(ECollisionChannel Channel, ECollisionResponse Response)
{
    // Out-of-range channels are dropped without writing, so Responses is never indexed past its
    // end.
    if (Channel >= 0 && Channel < ECC_MAX)
    {
        Responses[Channel] = Response;
    }
}

ECollisionResponse FCollisionResponseContainer::GetResponse(ECollisionChannel Channel) const
{
    // An out-of-range channel reads as ECR_Ignore instead of indexing past the array.
    return Channel >= 0 && Channel < ECC_MAX ? Responses[Channel] : ECR_Ignore;
}

FCollisionQueryParams::FCollisionQueryParams(FName InTraceTag, bool bInTraceComplex, const AActor* InIgnoreActor)
    : TraceTag(InTraceTag), bTraceComplex(bInTraceComplex)
{
    // A null InIgnoreActor is skipped by AddIgnoredActor, so passing no actor leaves the list
    // empty.
    AddIgnoredActor(InIgnoreActor);
}

void FCollisionQueryParams::AddIgnoredActor(const AActor* Actor)
{
    if (Actor != nullptr)
    {
        IgnoredActors.AddUnique(Actor);
    }
}

void FCollisionQueryParams::AddIgnoredActors(const TArray<AActor*>& Actors)
{
    for (const AActor* Actor : Actors)
    {
        AddIgnoredActor(Actor);
    }
}

void FCollisionQueryParams::AddIgnoredComponent(const UPrimitiveComponent* Component)
{
    if (Component != nullptr)
    {
        IgnoredComponents.AddUnique(Component);
    }
}

void FCollisionQueryParams::AddIgnoredComponents(const TArray<UPrimitiveComponent*>& Components)
{
    for (const UPrimitiveComponent* Component : Components)
    {
        AddIgnoredComponent(Component);
    }
}

bool FCollisionQueryParams::IsIgnored(const AActor* Actor) const
{
    // Null is never ignored; the pointer is wrapped in a weak pointer to match the stored element
    // type.
    return Actor != nullptr && IgnoredActors.Contains(TWeakObjectPtr<const AActor>(Actor));
}

bool FCollisionQueryParams::IsIgnored(const UPrimitiveComponent* Component) const
{
    // A component counts as ignored when it is listed itself or when its owning actor is in the
    // actor list.
    return Component != nullptr && (IgnoredComponents.Contains(TWeakObjectPtr<const UPrimitiveComponent>(Component)) ||
                                    IsIgnored(Component->GetOwner()));
}
