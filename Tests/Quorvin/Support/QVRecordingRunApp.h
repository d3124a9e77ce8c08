#pragma once

// The run applet under another command name, keeping what its program wrote and how it ended.

#include "CoreMinimal.h"
#include "ScreenObjects/Apps/QVRunChildProcessApp.h"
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

    virtual void OnReadStandardOutput_Implementation(const FString& Read) override
    {
        Output += Read;
        Super::OnReadStandardOutput_Implementation(Read);
    }

    virtual void OnProcessTerminated_Implementation(int32 ExitCode) override
    {
        TerminatedCode = ExitCode;
        ++TerminatedCalls;
    }
};
