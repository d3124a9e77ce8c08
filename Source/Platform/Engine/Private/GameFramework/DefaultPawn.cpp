/*
 * A free-flying pawn: axis handlers add movement along the control rotation's axes or the world up
 * axis. Turn and look rates scale by their base rates and the world's frame time, and Tick moves
 * the root directly from the accumulated input.
 */
#include "GameFramework/DefaultPawn.h"

#include "Engine/World.h"

ADefaultPawn::ADefaultPawn()
{
    PrimaryActorTick.bCanEverTick = true;
    // A plain scene component as root gives the pawn a transform, so the location getters and
    // setters work.
    SetRootComponent(CreateDefaultSubobject<USceneComponent>(TEXT("CollisionComponent")));
}

void ADefaultPawn::MoveForward(float Val)
{
    // Without a controller the control rotation would be zero, so input is dropped; MoveUp_World
    // needs no controller.
    if (Val != 0.0f && GetController() != nullptr)
    {
        AddMovementInput(FQuat(GetControlRotation()).GetForwardVector(), Val);
    }
}

void ADefaultPawn::MoveRight(float Val)
{
    if (Val != 0.0f && GetController() != nullptr)
    {
        AddMovementInput(FQuat(GetControlRotation()).GetRightVector(), Val);
    }
}

void ADefaultPawn::MoveUp_World(float Val)
{
    if (Val != 0.0f)
    {
        AddMovementInput(FVector::UpVector, Val);
    }
}

void ADefaultPawn::TurnAtRate(float Rate)
{
    const UWorld* World = GetWorld();
    // Without a world the frame time is taken as zero, so no turn is added.
    AddControllerYawInput(Rate * BaseTurnRate * (World != nullptr ? World->GetDeltaSeconds() : 0.0f));
}

void ADefaultPawn::LookUpAtRate(float Rate)
{
    const UWorld* World = GetWorld();
    AddControllerPitchInput(Rate * BaseLookUpRate * (World != nullptr ? World->GetDeltaSeconds() : 0.0f));
}

void ADefaultPawn::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    // Accumulated input is capped at length 1, so moving forward and right together (length about
    // 1.41) is no faster than either alone; the step is MaxSpeed times the frame time.
    const FVector Input = ConsumeMovementInputVector().GetClampedToMaxSize(1.0);
    if (!Input.IsZero())
    {
        SetActorLocation(GetActorLocation() + Input * (MaxSpeed * DeltaSeconds));
    }
}
