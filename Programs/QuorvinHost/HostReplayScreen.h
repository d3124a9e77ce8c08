#pragma once

// The root screen of the host's replay mode: one video-terminal emulator filling the terminal.

#include "CoreMinimal.h"
#include "ScreenObjects/QuorvinScreen.h"
#include "HostReplayScreen.generated.h"

class UQVVideoTerminalEmulator;

UCLASS()
class UQuorvinHostReplayScreen : public UQuorvinScreen
{
    GENERATED_BODY()

public:
    UQVVideoTerminalEmulator* GetEmulator() const { return Emulator; }

protected:
    void ExtraScreenObjectInit_Implementation() override;

private:
    UPROPERTY(Transient)
    UQVVideoTerminalEmulator* Emulator = nullptr;
};
