#pragma once

// AController: the base of the actors that steer others (players and AI).

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Controller.generated.h"

UCLASS(Abstract)
class ENGINE_API AController : public AActor
{
    GENERATED_BODY()

public:
    virtual bool IsLocalController() const { return false; }
};
