#pragma once

// A root screen whose worker a test supplies (a stepped worker), until the screen makes its own.

#include "ScreenObjects/QuorvinScreen.h"
#include "ScreenObjects/QVScreenWorker.h"
#include "QVTestRootScreen.generated.h"

UCLASS()
class UQVTestRootScreen : public UQuorvinScreen
{
    GENERATED_BODY()

public:
    void UseWorker(TSharedPtr<FQVScreenWorker> InWorker) { Worker = MoveTemp(InWorker); }
};
