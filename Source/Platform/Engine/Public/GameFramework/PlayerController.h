#pragma once

// APlayerController: the controller of a human player; widgets name it as their owning player.

#include "CoreMinimal.h"
#include "GameFramework/Controller.h"
#include "PlayerController.generated.h"

UCLASS()
class ENGINE_API APlayerController : public AController
{
    GENERATED_BODY()

public:
    /** Every player here plays on this machine. */
    bool IsLocalController() const override { return true; }
};
