#pragma once

// The root screen of the demonstration applet benchmark: its worker is stepped by the benchmark.

#include "ScreenObjects/QuorvinScreen.h"
#include "DemoAppletBenchmarkTypes.generated.h"

UCLASS()
class UQVDemoBenchScreen : public UQuorvinScreen
{
    GENERATED_BODY()

public:
    UQVDemoBenchScreen() { WorkerRunMode = FQVScreenWorker::ERunMode::Stepped; }
};
