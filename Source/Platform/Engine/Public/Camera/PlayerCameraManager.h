#pragma once

// APlayerCameraManager: the camera of one player controller. Each update it takes its view
// point from its view target (by default the controller's pawn, else the controller itself);
// its field of view is the default one unless a fixed one was set.

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "PlayerCameraManager.generated.h"

class APlayerController;

UCLASS()
class ENGINE_API APlayerCameraManager : public AActor
{
    GENERATED_BODY()

public:
    /** Called by the controller that spawned the camera manager; takes a first view point. */
    virtual void InitializeFor(APlayerController* PlayerController);
    APlayerController* GetOwningPlayerController() const { return PCOwner; }

    /** Takes the view point of the view target (the world's tick calls this every frame). */
    virtual void UpdateCamera(float DeltaTime);

    /** Views from Target from now on; null returns to the default target. */
    void SetViewTarget(AActor* NewViewTarget) { ViewTarget = NewViewTarget; }
    /** The set view target while it lives, else the controller's pawn, else the controller. */
    AActor* GetViewTarget() const;

    /** The view point of the last update. */
    FVector GetCameraLocation() const { return CameraLocation; }
    FRotator GetCameraRotation() const { return CameraRotation; }

    /** The horizontal field of view in degrees: the locked one when set, else DefaultFOV. */
    float GetFOVAngle() const { return LockedFOV > 0.0f ? LockedFOV : DefaultFOV; }
    /** Fixes the field of view at NewFOV degrees. */
    void SetFOV(float NewFOV) { LockedFOV = NewFOV; }
    void UnlockFOV() { LockedFOV = 0.0f; }

    UPROPERTY()
    float DefaultFOV = 90.0f;

private:
    UPROPERTY()
    TObjectPtr<APlayerController> PCOwner;

    UPROPERTY()
    TWeakObjectPtr<AActor> ViewTarget;

    float LockedFOV = 0.0f;
    FVector CameraLocation = FVector::ZeroVector;
    FRotator CameraRotation = FRotator::ZeroRotator;
};
