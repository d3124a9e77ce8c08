#pragma once

// UK2Node_AddNewGadget: the "Add New Quorvin Gadget" node: creates a gadget and puts it last among a screen object's gadgets, in one step.

#include "CoreMinimal.h"
#include "K2Nodes/K2Node_QuorvinAddNewBase.h"

#include "K2Node_AddNewGadget.generated.h"

UCLASS(meta = (ToolTip = "Implementation of K2Node for creating a component based on a selected or passed in class"))
class QUORVINEDITOR_API UK2Node_AddNewGadget : public UK2Node_QuorvinAddNewBase
{
    GENERATED_BODY()

public:
    UK2Node_AddNewGadget();

    UClass* GetClassPinBaseClass() const override;

protected:
    const FQuorvinAddNewNodeInfo& GetAddNewInfo() const override;
};
