#pragma once

// UGameplayStatics: static helpers that game code calls with any object of a world (the world
// context object) to reach that world's players.

#include "CoreMinimal.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "GameplayStatics.generated.h"

class APlayerController;
class UAudioComponent;
class USoundBase;
class USoundConcurrency;

UCLASS()
class ENGINE_API UGameplayStatics : public UBlueprintFunctionLibrary
{
    GENERATED_BODY()

public:
    /**
     * The PlayerIndex-th living player controller of the context object's world, counted in the
     * order they were spawned; null without object, world or such a player.
     */
    static APlayerController* GetPlayerController(const UObject* WorldContextObject, int32 PlayerIndex);

    /**
     * Where WorldPosition appears on the player's viewport, in pixels from its top-left corner,
     * seen from the player's camera (its last update; the controller's eyes without a camera
     * manager) with the camera's horizontal field of view over the viewport's width. False (the
     * output untouched) without a player, a game viewport of its world, or for a point at or
     * behind the camera's plane. bPlayerViewportRelative changes nothing: one player fills the viewport.
     */
    static bool ProjectWorldToScreen(APlayerController const* Player, const FVector& WorldPosition, FVector2D& ScreenPosition,
                                     bool bPlayerViewportRelative = false);

    /**
     * A new audio component for Sound, not yet playing, that plays in no place (2D) through the
     * audio device. Null without a sound or without a world for the context object. Concurrency
     * settings and level changes do not exist here; bAutoDestroy makes it end itself when its
     * sound has finished.
     */
    static UAudioComponent* CreateSound2D(const UObject* WorldContextObject, USoundBase* Sound, float VolumeMultiplier = 1.0f,
                                          float PitchMultiplier = 1.0f, float StartTime = 0.0f,
                                          USoundConcurrency* ConcurrencySettings = nullptr,
                                          bool bPersistAcrossLevelTransition = false, bool bAutoDestroy = true);
};
