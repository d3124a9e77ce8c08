#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/QuorvinScreenObject.h"
#include "QuorvinElement.generated.h"

/**
 * The base of the terminal's UI elements: a plain screen object that marks a class as an element.
 * It adds nothing; its subclasses are the boxes, text, check boxes and images interfaces are built
 * from.
 */
UCLASS(Abstract, BlueprintType, Blueprintable, meta = (ToolTip = "Base class of all term elements."))
class QUORVIN_API UQuorvinElement : public UQuorvinScreenObject
{
    GENERATED_BODY()

public:
    UQuorvinElement();
};
