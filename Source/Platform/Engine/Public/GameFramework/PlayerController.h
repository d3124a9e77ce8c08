#pragma once

// APlayerController: the controller of a human player; widgets name it as their owning player.
// It has a camera manager (made when the controller is spawned) and runs console commands.

#include "CoreMinimal.h"
#include "GameFramework/Controller.h"
#include "Templates/SubclassOf.h"
#include "PlayerController.generated.h"

class APlayerCameraManager;

UCLASS()
class ENGINE_API APlayerController : public AController
{
    GENERATED_BODY()

public:
    APlayerController();

    /** Every player here plays on this machine. */
    bool IsLocalController() const override { return true; }

    /** Spawns the camera manager. */
    void PostInitializeComponents() override;
    /** Makes a camera manager of PlayerCameraManagerClass in the controller's level. */
    virtual void SpawnPlayerCameraManager();

    /**
     * Runs a console command line through the engine and returns what it printed. With
     * bWriteToLog the command and its output also go to the log; a command nobody handles is
     * logged as "Command not recognized: <command>".
     */
    virtual FString ConsoleCommand(const FString& Command, bool bWriteToLog = true);

    UPROPERTY()
    TObjectPtr<APlayerCameraManager> PlayerCameraManager;

    /** The class SpawnPlayerCameraManager makes. */
    UPROPERTY()
    TSubclassOf<APlayerCameraManager> PlayerCameraManagerClass;
};
