#pragma once

// FHitResult: where a trace or a sweep met something: the point, the surface normal there, the
// component hit and, for an instanced component, the instance (Item).

#include "CoreMinimal.h"
#include "Components/PrimitiveComponent.h"
#include "UObject/WeakObjectPtrTemplates.h"

class AActor;

struct ENGINE_API FHitResult
{
    bool bBlockingHit = false;
    bool bStartPenetrating = false;
    /** How far along the trace the hit lies, 0 to 1. */
    float Time = 1.0f;
    float Distance = 0.0f;
    /** Where the tracing shape was at the hit (the impact point for a line trace). */
    FVector Location = FVector::ZeroVector;
    /** Where the shapes touched. */
    FVector ImpactPoint = FVector::ZeroVector;
    /** The normal of the tracing shape at the hit (the surface normal for a line trace). */
    FVector Normal = FVector::ZeroVector;
    /** The surface normal of the object hit. */
    FVector ImpactNormal = FVector::ZeroVector;
    FVector TraceStart = FVector::ZeroVector;
    FVector TraceEnd = FVector::ZeroVector;
    /** The instance hit for an instanced component, else INDEX_NONE. */
    int32 Item = INDEX_NONE;
    int32 FaceIndex = INDEX_NONE;
    FName BoneName;
    TWeakObjectPtr<UPrimitiveComponent> Component;

    UPrimitiveComponent* GetComponent() const { return Component.Get(); }
    /** The owner of the component hit, or null. */
    AActor* GetActor() const;
};
