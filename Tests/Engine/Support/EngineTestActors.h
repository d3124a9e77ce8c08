#pragma once

// Actors for the world tests: one that ticks and can destroy another actor from its tick, and a
// pawn that builds its own root component the way game actors do.

#include "CoreMinimal.h"
#include "Components/StaticMeshComponent.h"
#include "GameFramework/Pawn.h"
#include "EngineTestActors.generated.h"

UCLASS()
class ATestTickingActor : public AActor
{
    GENERATED_BODY()

public:
    ATestTickingActor() { PrimaryActorTick.bCanEverTick = true; }

    void Tick(float DeltaSeconds) override
    {
        Ticks.Add(DeltaSeconds);
        if (ActorToDestroy != nullptr)
        {
            ActorToDestroy->Destroy();
            ActorToDestroy = nullptr;
        }
    }

    TArray<float> Ticks;

    UPROPERTY()
    TObjectPtr<AActor> ActorToDestroy;
};

UCLASS()
class ATestPawn : public APawn
{
    GENERATED_BODY()

public:
    ATestPawn()
    {
        Body = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("Body"));
        SetRootComponent(Body);
    }

    UPROPERTY()
    TObjectPtr<UStaticMeshComponent> Body;
};
