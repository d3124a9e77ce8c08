/*
 * The pawn's side of possession and input. PossessedBy stores the controller and, for a player
 * controller, makes the input component once. Yaw, pitch and roll input go only to a player
 * controller. Movement input builds up in ControlInputVector until ConsumeMovementInputVector
 * takes and clears it.
 */
#include "GameFramework/Pawn.h"

#include "Components/InputComponent.h"
#include "GameFramework/PlayerController.h"

bool APawn::IsPlayerControlled() const
{
    return Cast<APlayerController>(Controller.Get()) != nullptr;
}

FRotator APawn::GetViewRotation() const
{
    // Without a controller the pawn's own rotation is the view rotation.
    return Controller != nullptr ? Controller->GetControlRotation() : GetActorRotation();
}

void APawn::GetActorEyesViewPoint(FVector& OutLocation, FRotator& OutRotation) const
{
    OutLocation = GetPawnViewLocation();
    OutRotation = GetViewRotation();
}

void APawn::PossessedBy(AController* NewController)
{
    Controller = NewController;
    // The input component is made once and only for a player controller; an earlier one is kept,
    // so bindings set up once survive later possessions.
    if (InputComponent == nullptr && Cast<APlayerController>(NewController) != nullptr)
    {
        InputComponent = NewObject<UInputComponent>(this);
        SetupPlayerInputComponent(InputComponent);
    }
}

void APawn::AddControllerYawInput(float Val)
{
    // Dropped when the controller is not a player controller or the value is zero.
    if (APlayerController* Player = Cast<APlayerController>(Controller.Get()); Player != nullptr && Val != 0.0f)
    {
        Player->AddYawInput(Val);
    }
}

void APawn::AddControllerPitchInput(float Val)
{
    if (APlayerController* Player = Cast<APlayerController>(Controller.Get()); Player != nullptr && Val != 0.0f)
    {
        Player->AddPitchInput(Val);
    }
}

void APawn::AddControllerRollInput(float Val)
{
    if (APlayerController* Player = Cast<APlayerController>(Controller.Get()); Player != nullptr && Val != 0.0f)
    {
        Player->AddRollInput(Val);
    }
}

void APawn::AddMovementInput(FVector WorldDirection, float ScaleValue, bool bForce)
{
    // bForce bypasses the controller's ignore-move counter.
    if (bForce || !IsMoveInputIgnored())
    {
        // Calls add up until consumed; e.g. two calls with (1, 0, 0) and scale 1 give (2, 0, 0).
        ControlInputVector += WorldDirection * ScaleValue;
    }
}

FVector APawn::ConsumeMovementInputVector()
{
    const FVector Input = ControlInputVector;
    ControlInputVector = FVector::ZeroVector;
    return Input;
}

bool APawn::IsMoveInputIgnored() const
{
    // Without a controller, movement input is never ignored.
    return Controller != nullptr && Controller->IsMoveInputIgnored();
}

FRotator APawn::GetControlRotation() const
{
    // Zero without a controller, unlike GetViewRotation, which falls back to the actor's rotation.
    return Controller != nullptr ? Controller->GetControlRotation() : FRotator::ZeroRotator;
}
