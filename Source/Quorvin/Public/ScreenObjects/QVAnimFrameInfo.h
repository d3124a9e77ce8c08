#pragma once

#include "CoreMinimal.h"
#include "UObject/WeakObjectPtrTemplates.h"
#include "QVAnimFrameInfo.generated.h"

class UQuorvinScreenObject;

/** One frame of an animation loop: the object shown and how long it stays. */
USTRUCT(BlueprintType, meta = (DisplayName = "ANIM FRAME INFO"))
struct QUORVIN_API FQVAnimFrameInfo
{
    GENERATED_BODY()

    /**
     * Set by AddFrame; the loop's child list keeps it alive. Weak: a frame that leaves the list
     * another way (orphaned by a game, an applet that closes itself) is collected, and then reads
     * as null.
     */
    TWeakObjectPtr<UQuorvinScreenObject> Frame;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|AnimFrameInfo", meta = (ToolTip = "The time (in seconds) to display this frame before advancing to the next frame."))
    float Delay = 1.0f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|AnimFrameInfo")
    bool bAddRandomDelay = false;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|AnimFrameInfo")
    float RandomDelayMin = 0.0f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|AnimFrameInfo")
    float RandomDelayMax = 0.0f;
};
