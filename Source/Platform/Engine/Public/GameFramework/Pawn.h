#pragma once

// APawn: an actor that a controller (a player or an AI) can possess and steer. Its view point is
// its location raised by its eye height, looking along its controller's control rotation.

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Pawn.generated.h"

class AController;
class UInputComponent;

UCLASS()
class ENGINE_API APawn : public AActor
{
    GENERATED_BODY()

public:
    /** The controller that possesses the pawn, or null. */
    AController* GetController() const { return Controller; }
    template <typename T>
    T* GetController() const
    {
        return Cast<T>(GetController());
    }
    bool IsPlayerControlled() const;

    /**
     * Called by AController::Possess and UnPossess. A player controller's first possession makes
     * the pawn's input component and lets SetupPlayerInputComponent bind it.
     */
    virtual void PossessedBy(AController* NewController);
    virtual void UnPossessed() { Controller = nullptr; }

    /** Binds the pawn's input handlers; nothing by default. */
    virtual void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) {}

    /** Look input passed to a player controller (AddYawInput, AddPitchInput, AddRollInput). */
    virtual void AddControllerYawInput(float Val);
    virtual void AddControllerPitchInput(float Val);
    virtual void AddControllerRollInput(float Val);

    /** Adds to the pending movement input unless the controller ignores move input (or bForce). */
    virtual void AddMovementInput(FVector WorldDirection, float ScaleValue = 1.0f, bool bForce = false);
    FVector GetPendingMovementInputVector() const { return ControlInputVector; }
    /** The pending movement input, which is cleared. */
    FVector ConsumeMovementInputVector();
    bool IsMoveInputIgnored() const;
    /** The controller's control rotation; zero without a controller. */
    FRotator GetControlRotation() const;

    UPROPERTY()
    TObjectPtr<UInputComponent> InputComponent;

    /** The eyes' height above the actor's location. */
    UPROPERTY()
    float BaseEyeHeight = 64.0f;

    FVector GetPawnViewLocation() const { return GetActorLocation() + FVector(0.0, 0.0, BaseEyeHeight); }
    /** The controller's control rotation, or the actor's rotation without a controller. */
    virtual FRotator GetViewRotation() const;
    void GetActorEyesViewPoint(FVector& OutLocation, FRotator& OutRotation) const override;

private:
    UPROPERTY()
    TObjectPtr<AController> Controller;

    FVector ControlInputVector = FVector::ZeroVector;
};
