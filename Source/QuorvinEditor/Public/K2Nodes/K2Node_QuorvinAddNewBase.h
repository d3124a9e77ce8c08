#pragma once

// UK2Node_QuorvinAddNewBase: a node that creates an object of the class picked on it and adds
// it to a screen object in one step. Its pins are those of the construct-object node plus the
// add function's Self pin (the screen object to add to) and any extra inputs of the add
// function. When the Blueprint compiles, the node becomes a call of the runtime's create
// function, assignments of the spawn variables, and a call of the runtime's add function.

#include "CoreMinimal.h"
#include "K2Node_ConstructObjectFromClass.h"
#include "K2Nodes/QuorvinAddNewNodeInfo.h"

#include "K2Node_QuorvinAddNewBase.generated.h"

class UK2Node_CallFunction;

UCLASS(Abstract)
class QUORVINEDITOR_API UK2Node_QuorvinAddNewBase : public UK2Node_ConstructObjectFromClass
{
    GENERATED_BODY()

public:
    void AllocateDefaultPins() override;
    void CreatePinsForClass(UClass* InClass, TArray<UEdGraphPin*>* OutClassPins = nullptr) override;
    void ExpandNode(FKismetCompilerContext& CompilerContext, UEdGraph* SourceGraph) override;
    FText GetBaseNodeTitle() const override { return GetAddNewInfo().BaseTitle; }
    FText GetNodeTitleFormat() const override { return GetAddNewInfo().TitleFormat; }
    FText GetKeywords() const override { return GetAddNewInfo().Keywords; }
    FText GetMenuCategory() const override { return GetAddNewInfo().MenuCategory; }
    bool IsSpawnVarPin(UEdGraphPin* Pin) const override;

protected:
    virtual const FQuorvinAddNewNodeInfo& GetAddNewInfo() const = 0;

private:
    // The add function (a member of UQuorvinScreenObject) and the create function (a static
    // member of the class pin's base class), found by name; asserted to exist.
    UFunction* FindAddFunction() const;
    UFunction* FindCreateFunction() const;
    // Makes a pin like Source on this node: direction, name, type, display name and tool-tip.
    UEdGraphPin* CopyPin(const UEdGraphPin& Source);
};
