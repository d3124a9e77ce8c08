/*
 * Gives the hit actor as the owner of the hit component.
 */
#include "Engine/HitResult.h"

#include "GameFramework/Actor.h"

AActor* FHitResult::GetActor() const
{
    const UPrimitiveComponent* Hit = Component.Get();
    return Hit != nullptr ? Hit->GetOwner() : nullptr;
}
