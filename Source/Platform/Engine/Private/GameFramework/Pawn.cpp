#include "GameFramework/Pawn.h"

#include "GameFramework/PlayerController.h"

bool APawn::IsPlayerControlled() const
{
    return Cast<APlayerController>(Controller.Get()) != nullptr;
}

FRotator APawn::GetViewRotation() const
{
    return Controller != nullptr ? Controller->GetControlRotation() : GetActorRotation();
}

void APawn::GetActorEyesViewPoint(FVector& OutLocation, FRotator& OutRotation) const
{
    OutLocation = GetPawnViewLocation();
    OutRotation = GetViewRotation();
}
