/*
 * Gives a spectator pawn default movement and look input without project input settings. It
 * registers engine-defined axis mappings named with the QuorvinSpectatorPawn_ prefix, then binds
 * the seven axes to the pawn's move, turn and look handlers. There are three key sets: QWERTY,
 * Dvorak, and a shared set of arrows, gamepad and mouse. Each is registered at most once per
 * process, guarded by function-local static flags shared across pawns.
 */
#include "Pawns/QuorvinSpectatorPawn.h"

#include "Components/InputComponent.h"
#include "GameFramework/PlayerInput.h"

namespace
{
// Holds one key-to-axis entry: the axis name without its prefix, the key, and the scale it feeds
// in.
struct FAxisKey
{
    const TCHAR* Axis;
    FKey Key;
    float Scale;
};

/** Registers Mappings unless this set was registered before in the process (bRegistered). */
void RegisterOnce(bool& bRegistered, std::initializer_list<FAxisKey> Mappings)
{
    if (bRegistered)
    {
        return;
    }
    bRegistered = true;
    for (const FAxisKey& Mapping : Mappings)
    {
        // The name built here, such as QuorvinSpectatorPawn_MoveForward, is the one the BindAxis
        // calls below use. A negative Scale drives the axis the other way, so S feeds MoveForward
        // -1.
        UPlayerInput::AddEngineDefinedAxisMapping(
            FInputAxisKeyMapping(FName(*(FString(TEXT("QuorvinSpectatorPawn_")) + Mapping.Axis)), Mapping.Key, Mapping.Scale));
    }
}
} // namespace

void AQuorvinSpectatorPawn::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent)
{
    check(PlayerInputComponent != nullptr);
    // With the flag off, neither mappings nor bindings are added.
    if (!bAddDefaultMovementBindings)
    {
        return;
    }
    static bool bQwertyRegistered = false;
    static bool bDvorakRegistered = false;
    static bool bSharedRegistered = false;
    // The layout flag only picks which letter keys move the pawn; the shared set below is
    // registered either way.
    if (bDvorakKeyboard)
    {
        RegisterOnce(bDvorakRegistered, {{TEXT("MoveForward"), EKeys::Comma, 1.0f},
                                         {TEXT("MoveForward"), EKeys::O, -1.0f},
                                         {TEXT("MoveRight"), EKeys::A, -1.0f},
                                         {TEXT("MoveRight"), EKeys::E, 1.0f},
                                         {TEXT("MoveUp"), EKeys::J, -1.0f}});
    }
    else
    {
        RegisterOnce(bQwertyRegistered, {{TEXT("MoveForward"), EKeys::W, 1.0f},
                                         {TEXT("MoveForward"), EKeys::S, -1.0f},
                                         {TEXT("MoveRight"), EKeys::A, -1.0f},
                                         {TEXT("MoveRight"), EKeys::D, 1.0f},
                                         {TEXT("MoveUp"), EKeys::C, -1.0f}});
    }
    // The arrow keys and left stick move and turn. The thumbstick presses, bottom face button,
    // Space and Left Ctrl move up or down. The right stick and mouse turn and look.
    RegisterOnce(bSharedRegistered, {{TEXT("MoveForward"), EKeys::Up, 1.0f},
                                     {TEXT("MoveForward"), EKeys::Down, -1.0f},
                                     {TEXT("MoveForward"), EKeys::Gamepad_LeftY, 1.0f},
                                     {TEXT("MoveRight"), EKeys::Gamepad_LeftX, 1.0f},
                                     {TEXT("MoveUp"), EKeys::Gamepad_LeftThumbstick, 1.0f},
                                     {TEXT("MoveUp"), EKeys::Gamepad_RightThumbstick, -1.0f},
                                     {TEXT("MoveUp"), EKeys::Gamepad_FaceButton_Bottom, 1.0f},
                                     {TEXT("MoveUp"), EKeys::LeftControl, -1.0f},
                                     {TEXT("MoveUp"), EKeys::SpaceBar, 1.0f},
                                     {TEXT("TurnRate"), EKeys::Gamepad_RightX, 1.0f},
                                     {TEXT("TurnRate"), EKeys::Left, -1.0f},
                                     {TEXT("TurnRate"), EKeys::Right, 1.0f},
                                     {TEXT("Turn"), EKeys::MouseX, 1.0f},
                                     {TEXT("LookUpRate"), EKeys::Gamepad_RightY, 1.0f},
                                     {TEXT("LookUp"), EKeys::MouseY, -1.0f}});

    // MoveUp goes to MoveUp_World, and Turn and LookUp go straight to controller yaw and pitch
    // input. The Rate axes go through ADefaultPawn's rate handlers.
    PlayerInputComponent->BindAxis(TEXT("QuorvinSpectatorPawn_MoveForward"), this, &ADefaultPawn::MoveForward);
    PlayerInputComponent->BindAxis(TEXT("QuorvinSpectatorPawn_MoveRight"), this, &ADefaultPawn::MoveRight);
    PlayerInputComponent->BindAxis(TEXT("QuorvinSpectatorPawn_MoveUp"), this, &ADefaultPawn::MoveUp_World);
    PlayerInputComponent->BindAxis(TEXT("QuorvinSpectatorPawn_Turn"), this, &APawn::AddControllerYawInput);
    PlayerInputComponent->BindAxis(TEXT("QuorvinSpectatorPawn_TurnRate"), this, &ADefaultPawn::TurnAtRate);
    PlayerInputComponent->BindAxis(TEXT("QuorvinSpectatorPawn_LookUp"), this, &APawn::AddControllerPitchInput);
    PlayerInputComponent->BindAxis(TEXT("QuorvinSpectatorPawn_LookUpRate"), this, &ADefaultPawn::LookUpAtRate);
}
