#pragma once

// The emulator of the terminal-emulator benchmark, which hands over its frame payload as a
// render would.

#include "CoreMinimal.h"
#include "ScreenObjects/QVVideoTerminalEmulator.h"
#include "TerminalEmulatorBenchmarkTypes.generated.h"

UCLASS()
class UQVBenchTerminalEmulator : public UQVVideoTerminalEmulator
{
    GENERATED_BODY()

public:
    /** The edits recorded since the last call, as the render would dispatch them. */
    TSharedPtr<FQVVTEmulatorPayload> TakePayload() { return TakeVTEmuPayload(); }
};
