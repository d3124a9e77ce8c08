#pragma once

// Actors for the world tests: one that ticks and can destroy another actor from its tick, and a
// pawn that builds its own root component the way game actors do.

#include "CoreMinimal.h"
#include "Components/StaticMeshComponent.h"
#include "Components/InputComponent.h"
#include "GameFramework/DefaultPawn.h"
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

/** Records the life-cycle calls the world makes, in order. */
UCLASS()
class ATestLifeCycleActor : public AActor
{
    GENERATED_BODY()

public:
    void PreInitializeComponents() override { Calls.Add(TEXT("Pre")); }
    void PostInitializeComponents() override { Calls.Add(TEXT("Post")); }
    void BeginPlay() override { Calls.Add(TEXT("Begin")); }
    void Destroyed() override { Calls.Add(TEXT("Destroyed")); }
    void EndPlay(const EEndPlayReason::Type Reason) override
    {
        Calls.Add(Reason == EEndPlayReason::Destroyed ? TEXT("End:Destroyed") : TEXT("End:Other"));
    }

    TArray<FString> Calls;
};

/** A flying pawn that binds the test axes to the default pawn's handlers. */
UCLASS()
class ATestInputPawn : public ADefaultPawn
{
    GENERATED_BODY()

public:
    void SetupPlayerInputComponent(UInputComponent* Input) override
    {
        Input->BindAxis(TEXT("TestPawn_MoveForward"), this, &ADefaultPawn::MoveForward);
        Input->BindAxis(TEXT("TestPawn_Turn"), this, &APawn::AddControllerYawInput);
        ++SetupCalls;
    }

    int32 SetupCalls = 0;
};
