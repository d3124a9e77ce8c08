#pragma once

// USceneComponent: the base of components that have a place in the world.

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "SceneComponent.generated.h"

UCLASS(Abstract)
class ENGINE_API USceneComponent : public UActorComponent
{
    GENERATED_BODY()
};
