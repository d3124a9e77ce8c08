/*
 * Declares a filter with no parameters of its own that blanks alternate cells; without an OnTick
 * override it never asks for a rebuild.
 */
#pragma once

#include "CoreMinimal.h"
#include "Filters/QuorvinFilter.h"
#include "QVScreenDoorFilter.generated.h"

UCLASS(BlueprintType, Blueprintable, meta = (ToolTip = "Deletes every second cell, creating a screen door effect.\nDoes not work with FastRectangles."))
class QUORVIN_API UQVScreenDoorFilter : public UQuorvinFilter
{
    GENERATED_BODY()

public:
    UQVScreenDoorFilter();

    virtual TSharedPtr<FQVFilterPayload> GetPayload() const override;
};
