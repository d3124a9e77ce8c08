#pragma once

// APawn: an actor that a controller (a player or an AI) can possess and steer. Its view point is
// its location raised by its eye height, looking along its controller's control rotation.

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Pawn.generated.h"

class AController;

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

    /** Called by AController::Possess and UnPossess. */
    virtual void PossessedBy(AController* NewController) { Controller = NewController; }
    virtual void UnPossessed() { Controller = nullptr; }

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
};
