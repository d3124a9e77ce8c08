/*
 * Static helpers that find a player's controller through a world context object, create a
 * configured 2D audio component for a sound, and project a world point onto the game viewport.
 * Each helper returns null or false when the context, world, sound or viewport is missing.
 * Projection takes its view from the player's camera manager where one exists, else from the
 * actor's eye viewpoint.
 */
#include "Kismet/GameplayStatics.h"

#include "Camera/PlayerCameraManager.h"
#include "Components/AudioComponent.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "Sound/SoundBase.h"
#include "GameFramework/PlayerController.h"

APlayerController* UGameplayStatics::GetPlayerController(const UObject* WorldContextObject, int32 PlayerIndex)
{
    const UWorld* World = WorldContextObject != nullptr ? WorldContextObject->GetWorld() : nullptr;
    return World != nullptr ? World->GetPlayerController(PlayerIndex) : nullptr;
}

// StartTime, concurrency and level-persistence arguments are accepted but not applied; the
// component is created and configured here, not played.
UAudioComponent* UGameplayStatics::CreateSound2D(const UObject* WorldContextObject, USoundBase* Sound, float VolumeMultiplier,
                                                 float PitchMultiplier, float /*StartTime*/, USoundConcurrency* /*ConcurrencySettings*/,
                                                 bool /*bPersistAcrossLevelTransition*/, bool bAutoDestroy)
{
    UWorld* World = WorldContextObject != nullptr ? WorldContextObject->GetWorld() : nullptr;
    if (Sound == nullptr || World == nullptr)
    {
        return nullptr;
    }
    UAudioComponent* Component = NewObject<UAudioComponent>(World);
    Component->SetSound(Sound);
    Component->VolumeMultiplier = VolumeMultiplier;
    Component->PitchMultiplier = PitchMultiplier;
    Component->bAutoDestroy = bAutoDestroy;
    return Component;
}

bool UGameplayStatics::ProjectWorldToScreen(APlayerController const* Player, const FVector& WorldPosition,
                                            FVector2D& ScreenPosition, bool /*bPlayerViewportRelative*/)
{
    const UWorld* World = Player != nullptr ? Player->GetWorld() : nullptr;
    const UGameViewportClient* Viewport = World != nullptr ? World->GetGameViewport() : nullptr;
    if (Viewport == nullptr)
    {
        return false;
    }
    FVector2D Size;
    Viewport->GetViewportSize(Size);
    FVector Location;
    FRotator Rotation;
    // The 90-degree field of view stays in use when there is no camera manager and the view comes
    // from the actor's eyes.
    float FOV = 90.0f;
    if (const APlayerCameraManager* Camera = Player->PlayerCameraManager.Get())
    {
        Location = Camera->GetCameraLocation();
        Rotation = Camera->GetCameraRotation();
        FOV = Camera->GetFOVAngle();
    }
    else
    {
        Player->GetActorEyesViewPoint(Location, Rotation);
    }
    // In the camera's frame X looks ahead, Y right and Z up.
    const FVector Local = FQuat(Rotation).UnrotateVector(WorldPosition - Location);
    const double TanHalf = FMath::Tan(FMath::DegreesToRadians(FOV * 0.5));
    // Points on or behind the camera plane, a non-positive half-angle tangent or an empty viewport
    // yield no screen position.
    if (Local.X <= UE_SMALL_NUMBER || TanHalf <= 0.0 || Size.X <= 0.0 || Size.Y <= 0.0)
    {
        return false;
    }
    const double Across = Local.Y / (Local.X * TanHalf);
    // The FOV spans the width, so the vertical term is scaled by the aspect ratio, and screen Y
    // grows downward. Example: 1920x1080, FOV 90 (TanHalf 1), Local (100, 50, 25) gives Across
    // 0.5, so X = 960 × 1.5 = 1440, and Up = 0.25 × 1.778 ≈ 0.444, so Y ≈ 540 × 0.556 ≈ 300.
    const double Up = Local.Z / (Local.X * TanHalf) * (Size.X / Size.Y);
    ScreenPosition = FVector2D(Size.X * 0.5 * (1.0 + Across), Size.Y * 0.5 * (1.0 - Up));
    return true;
}
