#pragma once

// UK2Node_AddNewScreenObject: the "Add New Quorvin Screen Object" node: creates a screen object and adds it as a child of another one, in one step.

#include "CoreMinimal.h"
#include "K2Nodes/K2Node_QuorvinAddNewBase.h"

#include "K2Node_AddNewScreenObject.generated.h"

UCLASS(meta = (ToolTip = "Implementation of K2Node for creating a component based on a selected or passed in class"))
class QUORVINEDITOR_API UK2Node_AddNewScreenObject : public UK2Node_QuorvinAddNewBase
{
    GENERATED_BODY()

public:
    UK2Node_AddNewScreenObject();

    UClass* GetClassPinBaseClass() const override;

    // The add function's "SubLayer" and "bFocus" inputs (asserted to exist).
    UEdGraphPin* GetSubLayerPin() const;
    UEdGraphPin* GetFocusPin() const;

protected:
    const FQuorvinAddNewNodeInfo& GetAddNewInfo() const override;
};
