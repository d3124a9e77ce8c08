#pragma once

// UGameplayStatics: static helpers that game code calls with any object of a world (the world
// context object) to reach that world's players.

#include "CoreMinimal.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "GameplayStatics.generated.h"

class APlayerController;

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
};
