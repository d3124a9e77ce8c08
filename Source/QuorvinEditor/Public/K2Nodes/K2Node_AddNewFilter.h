#pragma once

// UK2Node_AddNewFilter: the "Add New Quorvin Filter" node: creates a filter and puts it first among a screen object's filters, in one step.

#include "CoreMinimal.h"
#include "K2Nodes/K2Node_QuorvinAddNewBase.h"

#include "K2Node_AddNewFilter.generated.h"

UCLASS(meta = (ToolTip = "Implementation of K2Node for creating a component based on a selected or passed in class"))
class QUORVINEDITOR_API UK2Node_AddNewFilter : public UK2Node_QuorvinAddNewBase
{
    GENERATED_BODY()

public:
    UK2Node_AddNewFilter();

    UClass* GetClassPinBaseClass() const override;

protected:
    const FQuorvinAddNewNodeInfo& GetAddNewInfo() const override;
};
