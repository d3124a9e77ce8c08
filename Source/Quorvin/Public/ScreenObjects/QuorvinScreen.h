#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/QuorvinScreenObject.h"
#include "QuorvinScreen.generated.h"

class FQVScreenWorker;

/**
 * The root of one terminal's screen-object tree. It owns what exists once per terminal; the
 * screen worker with the cell buffer and font atlas is the part every object below it reaches:
 * the payloads they dispatch are queued on it.
 */
UCLASS(BlueprintType, Blueprintable, meta = (ToolTip = "QUORVIN SCREEN"))
class QUORVIN_API UQuorvinScreen : public UQuorvinScreenObject
{
    GENERATED_BODY()

public:
    UQuorvinScreen();

    /** A copy of the worker pointer; null before the worker is made and after it is gone. */
    TSharedPtr<FQVScreenWorker> GetWorker() const { return Worker; }

    /** The root screen's own payloads go straight to its worker, without hooks or filter payloads. */
    virtual void DispatchPayload(TSharedRef<FQVCellBufferPayload> Payload) override;

protected:
    /** The screen worker; null until it is made. */
    TSharedPtr<FQVScreenWorker> Worker;
};
