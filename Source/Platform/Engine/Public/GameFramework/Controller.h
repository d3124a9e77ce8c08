#pragma once

// AController: the base of the actors that steer others (players and AI). A controller possesses
// at most one pawn and keeps the rotation it looks along (the control rotation).

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Controller.generated.h"

class APawn;

UCLASS(Abstract)
class ENGINE_API AController : public AActor
{
    GENERATED_BODY()

public:
    virtual bool IsLocalController() const { return false; }

    APawn* GetPawn() const { return Pawn; }
    /** Takes InPawn over, leaving the pawn it had and taking InPawn from its former controller. */
    virtual void Possess(APawn* InPawn);
    /** Leaves the possessed pawn. */
    virtual void UnPossess();

    const FRotator& GetControlRotation() const { return ControlRotation; }
    void SetControlRotation(const FRotator& NewRotation) { ControlRotation = NewRotation; }

    /** Nested requests to ignore move or look input: each true adds one, each false takes one away (not below 0). */
    virtual void SetIgnoreMoveInput(bool bNewMoveInput);
    virtual void ResetIgnoreMoveInput() { IgnoreMoveInput = 0; }
    virtual bool IsMoveInputIgnored() const { return IgnoreMoveInput > 0; }
    virtual void SetIgnoreLookInput(bool bNewLookInput);
    virtual void ResetIgnoreLookInput() { IgnoreLookInput = 0; }
    virtual bool IsLookInputIgnored() const { return IgnoreLookInput > 0; }
    void ResetIgnoreInputFlags()
    {
        ResetIgnoreMoveInput();
        ResetIgnoreLookInput();
    }

    /** The pawn's eyes, or the controller's own place without a pawn. */
    void GetActorEyesViewPoint(FVector& OutLocation, FRotator& OutRotation) const override;

private:
    UPROPERTY()
    TObjectPtr<APawn> Pawn;

    UPROPERTY()
    FRotator ControlRotation = FRotator::ZeroRotator;

    uint8 IgnoreMoveInput = 0;
    uint8 IgnoreLookInput = 0;
};
