/*
 * Picks the actor a player's camera looks from and copies that actor's eye viewpoint into the
 * camera's location and rotation.
 */
#include "Camera/PlayerCameraManager.h"

#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"

void APlayerCameraManager::InitializeFor(APlayerController* PlayerController)
{
    PCOwner = PlayerController;
    UpdateCamera(0.0f);
}

AActor* APlayerCameraManager::GetViewTarget() const
{
    if (AActor* Target = ViewTarget.Get())
    {
        return Target;
    }
    // Without a view target, falls back to the pawn, then to the controller itself, which may be
    // null.
    if (PCOwner != nullptr && PCOwner->GetPawn() != nullptr)
    {
        return PCOwner->GetPawn();
    }
    return PCOwner;
}

void APlayerCameraManager::UpdateCamera(float DeltaTime)
{
    if (const AActor* Target = GetViewTarget())
    {
        Target->GetActorEyesViewPoint(CameraLocation, CameraRotation);
    }
}
