#pragma once

// APlayerController: the controller of a human player; widgets name it as their owning player.
// It has a camera manager (made when the controller is spawned) and runs console commands. Its
// input mode says who gets the player's input: the user interface only, the game and the user
// interface, or the game only; applying a mode moves the Slate keyboard focus and sets how the
// game viewport captures the mouse.

#include "CoreMinimal.h"
#include "GameFramework/Controller.h"
#include "Templates/SubclassOf.h"
#include "PlayerController.generated.h"

class APlayerCameraManager;
class SWidget;
class UGameViewportClient;
class UPlayerInput;

/** An input mode: what applying it does to the keyboard focus and the game viewport. */
struct ENGINE_API FInputModeDataBase
{
    virtual ~FInputModeDataBase() = default;
    virtual const TCHAR* GetDebugDisplayName() const = 0;
    /** Moves the keyboard focus (when the Slate application runs) and sets the viewport's capture and input flags. */
    virtual void ApplyInputMode(UGameViewportClient& GameViewportClient) const = 0;
};

/** Only the user interface takes input: the game ignores it and the mouse is never captured. */
struct ENGINE_API FInputModeUIOnly : public FInputModeDataBase
{
    /** The widget that gets the keyboard focus; without one the focus stays where it is. */
    FInputModeUIOnly& SetWidgetToFocus(TSharedPtr<SWidget> InWidgetToFocus);
    const TCHAR* GetDebugDisplayName() const override { return TEXT("UIOnly"); }
    void ApplyInputMode(UGameViewportClient& GameViewportClient) const override;

private:
    TSharedPtr<SWidget> WidgetToFocus;
};

/** The user interface and the game both take input; the game captures the mouse while a button is held. */
struct ENGINE_API FInputModeGameAndUI : public FInputModeDataBase
{
    /** The widget that gets the keyboard focus; without one the focus stays where it is. */
    FInputModeGameAndUI& SetWidgetToFocus(TSharedPtr<SWidget> InWidgetToFocus);
    FInputModeGameAndUI& SetHideCursorDuringCapture(bool bInHideCursorDuringCapture);
    const TCHAR* GetDebugDisplayName() const override { return TEXT("GameAndUI"); }
    void ApplyInputMode(UGameViewportClient& GameViewportClient) const override;

private:
    TSharedPtr<SWidget> WidgetToFocus;
    bool bHideCursorDuringCapture = true;
};

/** Only the game takes input: the keyboard focus goes to the game viewport, which keeps the mouse captured. */
struct ENGINE_API FInputModeGameOnly : public FInputModeDataBase
{
    /** Whether the click that captures the mouse is also passed to the game (true by default). */
    FInputModeGameOnly& SetConsumeCaptureMouseDown(bool bInConsumeCaptureMouseDown);
    const TCHAR* GetDebugDisplayName() const override { return TEXT("GameOnly"); }
    void ApplyInputMode(UGameViewportClient& GameViewportClient) const override;

private:
    bool bConsumeCaptureMouseDown = true;
};

UCLASS()
class ENGINE_API APlayerController : public AController
{
    GENERATED_BODY()

public:
    APlayerController();

    /** Every player here plays on this machine. */
    bool IsLocalController() const override { return true; }

    /** Spawns the camera manager and makes the player input. */
    void PostInitializeComponents() override;
    /** Runs PlayerTick. */
    void Tick(float DeltaSeconds) override;
    /**
     * One frame of the player: every axis bound by the pawn's input component is read from
     * PlayerInput and its handler called, then the look input gathered by Add*Input turns the
     * control rotation.
     */
    virtual void PlayerTick(float DeltaTime);

    /** Look input, scaled by InputYawScale / InputPitchScale / InputRollScale; nothing while look input is ignored. */
    virtual void AddYawInput(float Val);
    virtual void AddPitchInput(float Val);
    virtual void AddRollInput(float Val);
    float InputYawScale = 2.5f;
    float InputPitchScale = -2.5f;
    float InputRollScale = 1.0f;

    /** The player's keys and axes (made with the controller). */
    UPROPERTY()
    TObjectPtr<UPlayerInput> PlayerInput;
    /** Makes a camera manager of PlayerCameraManagerClass in the controller's level. */
    virtual void SpawnPlayerCameraManager();

    /**
     * Runs a console command line through the engine and returns what it printed. With
     * bWriteToLog the command and its output also go to the log; a command nobody handles is
     * answered (and logged) as "Command not recognized: <command>". bOutTaken, when given, is set
     * to whether anything took the command.
     */
    virtual FString ConsoleCommand(const FString& Command, bool bWriteToLog = true, bool* bOutTaken = nullptr);

    /** Applies InData to the game viewport of the controller's world; nothing when the world shows none. */
    virtual void SetInputMode(const FInputModeDataBase& InData);

    virtual bool ShouldShowMouseCursor() const { return bShowMouseCursor; }
    void SetShowMouseCursor(bool bShow) { bShowMouseCursor = bShow; }

    /** Whether the system cursor is shown over the game. */
    UPROPERTY()
    bool bShowMouseCursor = false;

    UPROPERTY()
    TObjectPtr<APlayerCameraManager> PlayerCameraManager;

    /** The look input gathered this frame. */
    FRotator RotationInput = FRotator::ZeroRotator;

    /** The class SpawnPlayerCameraManager makes. */
    UPROPERTY()
    TSubclassOf<APlayerCameraManager> PlayerCameraManagerClass;
};
