/*
 * Answers collision queries by brute force over every component of every live actor in every
 * level. GatherQueryComponents pairs each primitive with the weaker of the query's response and
 * the component's own response to the channel, and drops pairs that come out as ignore. The line
 * trace asks each blocking component for a hit and keeps the one with the smallest Time. The box
 * sweep tests overlaps at evenly spaced box positions from start to end. It reports each component
 * once, at its first overlap, and stops after the first position that yields a blocking hit.
 */
#include <cmath>

#include "Components/PrimitiveComponent.h"
#include "Engine/HitResult.h"
#include "Engine/Level.h"
#include "Engine/World.h"

DEFINE_LOG_CATEGORY_STATIC(LogWorldCollision, Log, All)

void UWorld::GatherQueryComponents(ECollisionChannel Channel, const FCollisionQueryParams& Params,
                                   const FCollisionResponseParams& ResponseParam,
                                   TArray<TPair<UPrimitiveComponent*, ECollisionResponse>>& OutComponents) const
{
    // A query that ignores the channel matches nothing, so no actor is visited.
    const ECollisionResponse QueryResponse = ResponseParam.CollisionResponse.GetResponse(Channel);
    if (QueryResponse == ECR_Ignore)
    {
        return;
    }
    for (const ULevel* Level : Levels)
    {
        for (AActor* Actor : Level->Actors)
        {
            // Skips invalid actors, actors being destroyed and ignored actors, so none of their
            // components are considered.
            if (!IsValid(Actor) || Actor->IsActorBeingDestroyed() || Params.IsIgnored(Actor))
            {
                continue;
            }
            for (UActorComponent* Each : Actor->GetComponents())
            {
                UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Each);
                if (!IsValid(Primitive) || Params.IsIgnored(Primitive))
                {
                    continue;
                }
                // Taking the minimum works because the responses rise from ignore to overlap to
                // block. A blocking query against an overlapping component yields overlap.
                const ECollisionResponse Response =
                    static_cast<ECollisionResponse>(FMath::Min<int32>(QueryResponse, Primitive->GetCollisionResponseToChannel(Channel)));
                if (Response != ECR_Ignore)
                {
                    OutComponents.Add(TPair<UPrimitiveComponent*, ECollisionResponse>(Primitive, Response));
                }
            }
        }
    }
}

bool UWorld::LineTraceSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
                                      const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
    // OutHit is reset and given the trace ends even when nothing is hit.
    OutHit = FHitResult();
    OutHit.TraceStart = Start;
    OutHit.TraceEnd = End;
    TArray<TPair<UPrimitiveComponent*, ECollisionResponse>> Components;
    GatherQueryComponents(TraceChannel, Params, ResponseParam, Components);
    bool bBlocked = false;
    for (const auto& Entry : Components)
    {
        FHitResult Hit;
        // The line trace counts only blocking components; overlap responses are skipped.
        if (Entry.Value != ECR_Block || !Entry.Key->LineTraceComponent(Hit, Start, End))
        {
            continue;
        }
        // The first blocking hit is always taken; later ones replace it only when they are nearer,
        // by smaller Time.
        if (!bBlocked || Hit.Time < OutHit.Time)
        {
            OutHit = Hit;
            OutHit.bBlockingHit = true;
            bBlocked = true;
        }
    }
    return bBlocked;
}

bool UWorld::SweepMultiByChannel(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FQuat& Rot,
                                 ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape,
                                 const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
    OutHits.Reset();
    // Only box shapes can be swept; any other shape logs an error and returns false with no hits.
    if (!CollisionShape.IsBox())
    {
        UE_LOG(LogWorldCollision, Error, TEXT("SweepMultiByChannel: only boxes can be swept here"));
        return false;
    }
    TArray<TPair<UPrimitiveComponent*, ECollisionResponse>> Components;
    GatherQueryComponents(TraceChannel, Params, ResponseParam, Components);

    const FVector HalfExtent = CollisionShape.HalfExtent;
    const double Length = (End - Start).Size();
    // The step is half the smallest half extent, at least 0.01. Half extents of 10, 20 and 40 over
    // a length of 100 give a step of 5, 20 steps and 21 sampled positions.
    const double Step = FMath::Max(0.5 * FMath::Min(HalfExtent.X, FMath::Min(HalfExtent.Y, HalfExtent.Z)), 0.01);
    // The step count is capped at 100000, so a very long sweep samples more coarsely.
    const int32 Steps = static_cast<int32>(FMath::Min(std::ceil(Length / Step), 100000.0));
    TArray<bool> Reported;
    Reported.SetNumZeroed(Components.Num());
    bool bBlocked = false;
    // The sweep stops after the first position with a blocking hit. Every hit at that position is
    // still reported.
    for (int32 Index = 0; Index <= Steps && !bBlocked; ++Index)
    {
        // A zero-length sweep has 0 steps and tests only the start position.
        const double Time = Steps > 0 ? static_cast<double>(Index) / Steps : 0.0;
        const FVector Center = Start + (End - Start) * Time;
        for (int32 Each = 0; Each < Components.Num(); ++Each)
        {
            int32 Item = INDEX_NONE;
            // Reported keeps each component to one hit, at its first overlapping position.
            if (Reported[Each] || !Components[Each].Key->OverlapsBox(Center, Rot, HalfExtent, Item))
            {
                continue;
            }
            Reported[Each] = true;
            FHitResult Hit;
            Hit.Component = Components[Each].Key;
            Hit.Item = Item;
            Hit.Time = static_cast<float>(Time);
            Hit.Distance = static_cast<float>(Length * Time);
            Hit.Location = Center;
            // No surface point is computed, so the location and the impact point are both the box
            // centre.
            Hit.ImpactPoint = Center;
            Hit.TraceStart = Start;
            Hit.TraceEnd = End;
            // A component already overlapping at the start position is reported as starting in
            // penetration.
            Hit.bStartPenetrating = Index == 0;
            Hit.bBlockingHit = Components[Each].Value == ECR_Block;
            bBlocked |= Hit.bBlockingHit;
            OutHits.Add(Hit);
        }
    }
    return bBlocked;
}
