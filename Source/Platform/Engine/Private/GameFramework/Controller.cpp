/*
 * Keeps possession one-to-one between controller and pawn, and counts requests to ignore move and
 * look input.
 */
#include "GameFramework/Controller.h"

#include "GameFramework/Pawn.h"

void AController::Possess(APawn* InPawn)
{
    // Possessing the current pawn does nothing; possessing null only releases the current pawn.
    if (InPawn == Pawn)
    {
        return;
    }
    UnPossess();
    if (InPawn == nullptr)
    {
        return;
    }
    // The pawn is first taken from any controller that holds it. Both sides are then linked, and
    // the pawn's rotation becomes the starting control rotation.
    if (AController* Former = InPawn->GetController())
    {
        Former->UnPossess();
    }
    Pawn = InPawn;
    InPawn->PossessedBy(this);
    ControlRotation = InPawn->GetActorRotation();
}

void AController::UnPossess()
{
    if (Pawn != nullptr)
    {
        APawn* Former = Pawn;
        // Cleared before notifying, so the pawn's UnPossessed sees this controller already
        // released.
        Pawn = nullptr;
        Former->UnPossessed();
    }
}

void AController::GetActorEyesViewPoint(FVector& OutLocation, FRotator& OutRotation) const
{
    if (Pawn != nullptr)
    {
        Pawn->GetActorEyesViewPoint(OutLocation, OutRotation);
        return;
    }
    Super::GetActorEyesViewPoint(OutLocation, OutRotation);
}

void AController::SetIgnoreMoveInput(bool bNewMoveInput)
{
    // A counter, not a flag: true adds one and false removes one, never below zero; two true calls
    // need two false calls before input is accepted again.
    IgnoreMoveInput = static_cast<uint8>(FMath::Max(IgnoreMoveInput + (bNewMoveInput ? 1 : -1), 0));
}

void AController::SetIgnoreLookInput(bool bNewLookInput)
{
    IgnoreLookInput = static_cast<uint8>(FMath::Max(IgnoreLookInput + (bNewLookInput ? 1 : -1), 0));
}
