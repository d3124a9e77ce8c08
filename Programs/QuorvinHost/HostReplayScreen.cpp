#include "HostReplayScreen.h"

#include "ScreenObjects/QVVideoTerminalEmulator.h"
#include "UObject/Package.h"

void UQuorvinHostReplayScreen::ExtraScreenObjectInit_Implementation()
{
    Super::ExtraScreenObjectInit_Implementation();
    Emulator = NewObject<UQVVideoTerminalEmulator>(GetTransientPackage());
    // A program's output replayed shows the cursor as a terminal running it would: shown unless the
    // output hides it.
    Emulator->bShowCursorAtStart = true;
    AddScreenObject(Emulator, 0, true);
}
