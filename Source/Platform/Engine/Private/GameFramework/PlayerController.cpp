/*
 * The player controller makes its PlayerInput and spawns a camera manager once its components are
 * initialized. Each tick it feeds the pawn's axis bindings from PlayerInput and folds the rotation
 * input gathered since the last tick into the control rotation. It also runs console commands
 * through the engine, returning what they print, and applies input modes to the world's game
 * viewport.
 */
#include "GameFramework/PlayerController.h"

#include "Camera/PlayerCameraManager.h"
#include "Components/InputComponent.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerInput.h"
#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "Misc/OutputDevice.h"

DEFINE_LOG_CATEGORY_STATIC(LogPlayerController, Log, All)
DEFINE_LOG_CATEGORY_STATIC(LogConsoleResponse, Log, All)

namespace
{
// Keeps the lines a command prints, and passes them on to the log when asked.
class FConsoleOutput final : public FOutputDevice
{
public:
    // Collects everything printed into Output, one line per call joined by newlines, and echoes
    // each line to the global log under LogConsoleResponse when asked.
    explicit FConsoleOutput(bool bInWriteToLog) : bWriteToLog(bInWriteToLog) {}

    void Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category) override
    {
        // No newline before the first line, so a single line comes back unchanged.
        if (!Output.IsEmpty())
        {
            Output += TEXT("\n");
        }
        Output += Text;
        if (bWriteToLog)
        {
            GLog->Serialize(Text, Verbosity, FName(LogConsoleResponse.GetCategoryName()));
        }
    }

    FString Output;

private:
    bool bWriteToLog;
};
} // namespace

APlayerController::APlayerController()
{
    PlayerCameraManagerClass = APlayerCameraManager::StaticClass();
    PrimaryActorTick.bCanEverTick = true;
}

void APlayerController::PostInitializeComponents()
{
    Super::PostInitializeComponents();
    PlayerInput = NewObject<UPlayerInput>(this);
    // PlayerInput exists before the camera manager is spawned; without a world no camera manager
    // is made.
    SpawnPlayerCameraManager();
}

void APlayerController::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    PlayerTick(DeltaSeconds);
}

void APlayerController::PlayerTick(float DeltaTime)
{
    APawn* ControlledPawn = GetPawn();
    if (PlayerInput != nullptr && ControlledPawn != nullptr && ControlledPawn->InputComponent != nullptr)
    {
        // A handler may change the bindings; walk a copy.
        TArray<FInputAxisBinding> Bindings = ControlledPawn->InputComponent->AxisBindings;
        for (FInputAxisBinding& Binding : Bindings)
        {
            // Each binding is called every tick with the current value of its axis, even when that
            // value is zero.
            Binding.Execute(PlayerInput->GetAxisValue(Binding.AxisName));
        }
    }
    if (!RotationInput.IsZero())
    {
        FRotator Rotation = GetControlRotation() + RotationInput;
        // Pitch is brought into -180..180, then clamped to plus or minus 89.9 so the view cannot
        // pass straight up or down; e.g. 95 becomes 89.9 and 350 becomes -10.
        Rotation.Pitch = FMath::Clamp(FRotator::NormalizeAxis(Rotation.Pitch), -89.9, 89.9);
        SetControlRotation(Rotation);
    }
    // Cleared every tick, so input added between two ticks is applied once.
    RotationInput = FRotator::ZeroRotator;
}

void APlayerController::AddYawInput(float Val)
{
    // Yaw and pitch add nothing while look input is ignored; roll is scaled but never ignored.
    RotationInput.Yaw += !IsLookInputIgnored() ? Val * InputYawScale : 0.0f;
}

void APlayerController::AddPitchInput(float Val)
{
    RotationInput.Pitch += !IsLookInputIgnored() ? Val * InputPitchScale : 0.0f;
}

void APlayerController::AddRollInput(float Val)
{
    RotationInput.Roll += Val * InputRollScale;
}

void APlayerController::SpawnPlayerCameraManager()
{
    UWorld* World = GetWorld();
    if (World == nullptr)
    {
        return;
    }
    FActorSpawnParameters Params;
    Params.Owner = this;
    // The camera manager is owned by this controller and spawned into its level; if spawning fails
    // the pointer stays null and GetPlayerCamera reports no camera.
    Params.OverrideLevel = GetLevel();
    PlayerCameraManager = World->SpawnActor<APlayerCameraManager>(PlayerCameraManagerClass.Get(), Params);
    if (PlayerCameraManager != nullptr)
    {
        PlayerCameraManager->InitializeFor(this);
    }
}

// Returns the text the command printed. bOutTaken, when given, receives whether the engine handled
// it. With no engine, or a command it did not take, an error line is added to the returned text
// and, if bWriteToLog is set, to the log as well.
FString APlayerController::ConsoleCommand(const FString& Command, bool bWriteToLog, bool* bOutTaken)
{
    if (bWriteToLog)
    {
        UE_LOG(LogPlayerController, Log, TEXT("Cmd: %s"), *Command);
    }
    FConsoleOutput Output(bWriteToLog);
    const bool bTaken = GEngine != nullptr && GEngine->Exec(GetWorld(), *Command, Output);
    if (bOutTaken != nullptr)
    {
        *bOutTaken = bTaken;
    }
    if (GEngine == nullptr)
    {
        Output.Log(ELogVerbosity::Error, *FString::Printf(TEXT("No engine is running to take the command: %s"), *Command));
    }
    else if (!bTaken)
    {
        Output.Log(ELogVerbosity::Error, *FString::Printf(TEXT("Command not recognized: %s"), *Command));
    }
    return Output.Output;
}

void APlayerController::SetInputMode(const FInputModeDataBase& InData)
{
    UWorld* World = GetWorld();
    // With no world or game viewport the input mode is not applied, and nothing reports it.
    UGameViewportClient* Viewport = World != nullptr ? World->GetGameViewport() : nullptr;
    if (Viewport != nullptr)
    {
        InData.ApplyInputMode(*Viewport);
    }
}
