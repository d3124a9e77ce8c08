#pragma once

// ADefaultPawn: a pawn that flies where its movement input points, at MaxSpeed, with handlers
// for the usual movement and look axes. It binds no axes of its own here; subclasses bind the
// handlers in SetupPlayerInputComponent.

#include "CoreMinimal.h"
#include "GameFramework/Pawn.h"
#include "DefaultPawn.generated.h"

UCLASS()
class ENGINE_API ADefaultPawn : public APawn
{
    GENERATED_BODY()

public:
    ADefaultPawn();

    /** Along the control rotation's forward and right vectors. */
    virtual void MoveForward(float Val);
    virtual void MoveRight(float Val);
    /** Straight up in the world. */
    virtual void MoveUp_World(float Val);
    /** Turns at Rate (-1 .. 1) times BaseTurnRate / BaseLookUpRate degrees per second. */
    virtual void TurnAtRate(float Rate);
    virtual void LookUpAtRate(float Rate);

    /** Moves by the pending movement input (at most 1 long) times MaxSpeed. */
    void Tick(float DeltaSeconds) override;

    /** Whether the pawn sets up the default movement bindings. */
    UPROPERTY()
    bool bAddDefaultMovementBindings = true;

    float BaseTurnRate = 45.0f;
    float BaseLookUpRate = 45.0f;
    /** World units per second. */
    float MaxSpeed = 1200.0f;
};
