#pragma once

// The run applet under another command name, keeping what its program wrote and how it ended, and
// showing a text of its own when the program ends.

#include "CoreMinimal.h"
#include "ScreenObjects/Apps/QVRunChildProcessApp.h"
#include "ScreenObjects/QVVideoTerminalEmulator.h"
#include "QVRecordingRunApp.generated.h"

UCLASS()
class UQVRecordingRunApp : public UQVRunChildProcessApp
{
    GENERATED_BODY()

public:
    UQVRecordingRunApp() { CmdName = TEXT("testrun"); }

    FString Output;
    int32 TerminatedCode = 12345;
    int32 TerminatedCalls = 0;
    /** Shown on the emulator when the program ends, as a handler of the end could show it; none when empty. */
    FString ShownOnTermination;

    virtual void OnReadStandardOutput_Implementation(const FString& Read) override
    {
        Output += Read;
        Super::OnReadStandardOutput_Implementation(Read);
    }

    virtual void OnProcessTerminated_Implementation(int32 ExitCode) override
    {
        TerminatedCode = ExitCode;
        ++TerminatedCalls;
        if (TermEmu && !ShownOnTermination.IsEmpty())
        {
            TermEmu->Parse(ShownOnTermination);
        }
    }
};
