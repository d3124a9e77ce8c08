#include "HostReplayScreen.h"

#include "ScreenObjects/QVVideoTerminalEmulator.h"

void UQuorvinHostReplayScreen::ExtraScreenObjectInit_Implementation()
{
    Super::ExtraScreenObjectInit_Implementation();
    Emulator = AddNewScreenObject<UQVVideoTerminalEmulator>(0, true);
}
