#pragma once

// A screen object that records the console lines it receives, and can run a hook on each.

#include "CoreMinimal.h"
#include "ScreenObjects/QuorvinScreenObject.h"
#include "QVRecordingScreenObject.generated.h"

UCLASS()
class UQVRecordingScreenObject : public UQuorvinScreenObject
{
    GENERATED_BODY()

public:
    void ReceiveConsoleMessage_Implementation(const FQuorvinString& Message) override
    {
        Received.Add(Message);
        if (OnReceive)
        {
            OnReceive(Message);
        }
    }

    TArray<FQuorvinString> Received;
    TFunction<void(const FQuorvinString&)> OnReceive;
};
