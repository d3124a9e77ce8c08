#pragma once

// UPrimitiveComponent: a scene component that has geometry (something that can be drawn and hit).

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "PrimitiveComponent.generated.h"

UCLASS(Abstract)
class ENGINE_API UPrimitiveComponent : public USceneComponent
{
    GENERATED_BODY()
};
