#pragma once

// What a collision query ignores and how it answers each channel, and the shape it sweeps.

#include "CoreMinimal.h"
#include "Engine/EngineTypes.h"
#include "UObject/WeakObjectPtrTemplates.h"

class AActor;
class UPrimitiveComponent;

/** The response of a query to each channel; every channel blocks unless set otherwise. */
struct ENGINE_API FCollisionResponseContainer
{
    FCollisionResponseContainer() { SetAllChannels(ECR_Block); }
    explicit FCollisionResponseContainer(ECollisionResponse Response) { SetAllChannels(Response); }

    void SetAllChannels(ECollisionResponse Response)
    {
        for (ECollisionResponse& Each : Responses)
        {
            Each = Response;
        }
    }
    void SetResponse(ECollisionChannel Channel, ECollisionResponse Response);
    ECollisionResponse GetResponse(ECollisionChannel Channel) const;

private:
    ECollisionResponse Responses[ECC_MAX];
};

struct ENGINE_API FCollisionResponseParams
{
    FCollisionResponseParams() = default;
    explicit FCollisionResponseParams(ECollisionResponse Response) : CollisionResponse(Response) {}

    FCollisionResponseContainer CollisionResponse;

    static const FCollisionResponseParams DefaultResponseParam;
};

/** Actors and components a query passes through. Traces always test triangles here. */
struct ENGINE_API FCollisionQueryParams
{
    FCollisionQueryParams() = default;
    FCollisionQueryParams(FName InTraceTag, bool bInTraceComplex = false, const AActor* InIgnoreActor = nullptr);

    void AddIgnoredActor(const AActor* Actor);
    void AddIgnoredActors(const TArray<AActor*>& Actors);
    void AddIgnoredComponent(const UPrimitiveComponent* Component);
    void AddIgnoredComponents(const TArray<UPrimitiveComponent*>& Components);
    bool IsIgnored(const AActor* Actor) const;
    bool IsIgnored(const UPrimitiveComponent* Component) const;

    FName TraceTag;
    bool bTraceComplex = false;

    static const FCollisionQueryParams DefaultQueryParam;

private:
    TArray<TWeakObjectPtr<const AActor>> IgnoredActors;
    TArray<TWeakObjectPtr<const UPrimitiveComponent>> IgnoredComponents;
};
