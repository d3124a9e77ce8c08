/*
 * Shared base of the add-new nodes: one editor graph node that, when compiled, expands into a
 * create call for the chosen class, assignments of the new object's exposed properties, and an add
 * call on a screen object. Pins of the add function are copied onto the node under the same names,
 * and ExpandNode later rewires them onto the real calls by those names.
 */
#include "K2Nodes/K2Node_QuorvinAddNewBase.h"

#include "EdGraph/EdGraph.h"
#include "EdGraphSchema_K2.h"
#include "K2Node_CallFunction.h"
#include "KismetCompiler.h"
#include "KismetCompilerMisc.h"
#include "ScreenObjects/QuorvinScreenObject.h"

UFunction* UK2Node_QuorvinAddNewBase::FindAddFunction() const
{
    UFunction* Function = UQuorvinScreenObject::StaticClass()->FindFunctionByName(GetAddNewInfo().AddFunctionName);
    // A wrong name in a subclass's table stops here at the check instead of producing a broken
    // graph.
    checkf(Function != nullptr, TEXT("UQuorvinScreenObject has no function %s"), *GetAddNewInfo().AddFunctionName.ToString());
    return Function;
}

UFunction* UK2Node_QuorvinAddNewBase::FindCreateFunction() const
{
    UFunction* Function = GetClassPinBaseClass()->FindFunctionByName(GetAddNewInfo().CreateFunctionName);
    checkf(Function != nullptr, TEXT("%s has no function %s"), *GetClassPinBaseClass()->GetName(),
           *GetAddNewInfo().CreateFunctionName.ToString());
    return Function;
}

UEdGraphPin* UK2Node_QuorvinAddNewBase::CopyPin(const UEdGraphPin& Source)
{
    // Only the direction, type, name, friendly name and tooltip carry over. The matching name is
    // what lets ExpandNode find the counterpart on the real add call.
    UEdGraphPin* Pin = CreatePin(Source.Direction, Source.PinType, Source.PinName);
    Pin->PinFriendlyName = Source.PinFriendlyName;
    Pin->PinToolTip = Source.PinToolTip;
    return Pin;
}

void UK2Node_QuorvinAddNewBase::AllocateDefaultPins()
{
    // The add function's pins come from a call node made only to read them.
    UK2Node_CallFunction* AddFunctionNode = NewObject<UK2Node_CallFunction>(GetGraph());
    AddFunctionNode->SetFromFunction(FindAddFunction());
    AddFunctionNode->AllocateDefaultPins();

    // The self pin, meaning the screen object to add to, is copied before Super adds its own pins.
    CopyPin(*AddFunctionNode->FindPinChecked(UEdGraphSchema_K2::PN_Self, EGPD_Input));
    Super::AllocateDefaultPins();
    UEdGraphPin* ExecPin = GetExecPin();
    // Super's pins were appended after the self pin, so the exec pin is moved back to index 0.
    Pins.Remove(ExecPin);
    Pins.Insert(ExecPin, 0);
    for (const FName& PinName : GetAddNewInfo().ExtraAddPinNames)
    {
        CopyPin(*AddFunctionNode->FindPinChecked(PinName, EGPD_Input));
    }
    // The temporary node served only as a pin template.
    AddFunctionNode->DestroyNode();
}

void UK2Node_QuorvinAddNewBase::CreatePinsForClass(UClass* InClass, TArray<UEdGraphPin*>* OutClassPins)
{
    check(InClass != nullptr);
    Super::CreatePinsForClass(InClass, OutClassPins);
}

bool UK2Node_QuorvinAddNewBase::IsSpawnVarPin(UEdGraphPin* Pin) const
{
    // Self and the extra add pins are inputs of the add call, not properties of the new object.
    // Excluding them keeps GenerateAssignmentNodes from emitting a set for them.
    return Super::IsSpawnVarPin(Pin) && Pin->PinName != UEdGraphSchema_K2::PN_Self &&
           !GetAddNewInfo().ExtraAddPinNames.Contains(Pin->PinName);
}

void UK2Node_QuorvinAddNewBase::ExpandNode(FKismetCompilerContext& CompilerContext, UEdGraph* SourceGraph)
{
    Super::ExpandNode(CompilerContext, SourceGraph);
    const FQuorvinAddNewNodeInfo& Info = GetAddNewInfo();

    UEdGraphPin* SpawnClassPin = GetClassPin();
    // A class counts as given when the pin holds one as its default or receives one through a
    // link. Otherwise the compile reports an error, and the node is cut loose without expanding.
    const bool bHasClass = SpawnClassPin != nullptr &&
                           (Cast<UClass>(SpawnClassPin->DefaultObject) != nullptr || SpawnClassPin->LinkedTo.Num() > 0);
    if (!bHasClass)
    {
        CompilerContext.MessageLog.Error(*Info.MissingClassError.ToString(), this);
        BreakAllNodeLinks();
        return;
    }

    // Create the object.
    UK2Node_CallFunction* CallCreateNode = CompilerContext.SpawnIntermediateNode<UK2Node_CallFunction>(this, SourceGraph);
    CallCreateNode->SetFromFunction(FindCreateFunction());
    CallCreateNode->AllocateDefaultPins();
    UEdGraphPin* CallCreateResult = CallCreateNode->GetReturnValuePin();
    UEdGraphPin* ResultPin = GetResultPin();
    CompilerContext.MovePinLinksToIntermediate(*GetExecPin(), *CallCreateNode->GetExecPin());
    CompilerContext.MovePinLinksToIntermediate(*SpawnClassPin, *CallCreateNode->FindPinChecked(Info.CreateClassParamName, EGPD_Input));
    // The create function returns its base class. Giving its result the node's result type lets
    // links that expect the chosen subclass move onto it.
    CallCreateResult->PinType = ResultPin->PinType;
    CompilerContext.MovePinLinksToIntermediate(*ResultPin, *CallCreateResult);

    // Set the spawn variables on it.
    UEdGraphPin* LastThen = FKismetCompilerUtilities::GenerateAssignmentNodes(CompilerContext, SourceGraph, CallCreateNode, this,
                                                                               CallCreateResult, GetClassToSpawn());

    // Add it to the target.
    UK2Node_CallFunction* CallAddNode = CompilerContext.SpawnIntermediateNode<UK2Node_CallFunction>(this, SourceGraph);
    CallAddNode->SetFromFunction(FindAddFunction());
    CallAddNode->AllocateDefaultPins();
    // LastThen is the last assignment's then pin, or the create call's own when no property is
    // set, so the add runs after every assignment.
    LastThen->MakeLinkTo(CallAddNode->GetExecPin());
    CompilerContext.MovePinLinksToIntermediate(*FindPinChecked(UEdGraphSchema_K2::PN_Self, EGPD_Input),
                                               *CallAddNode->FindPinChecked(UEdGraphSchema_K2::PN_Self, EGPD_Input));
    for (const FName& PinName : Info.ExtraAddPinNames)
    {
        CompilerContext.MovePinLinksToIntermediate(*FindPinChecked(PinName, EGPD_Input), *CallAddNode->FindPinChecked(PinName, EGPD_Input));
    }
    // The same create result also still feeds whatever the node's result pin fed.
    CallCreateResult->MakeLinkTo(CallAddNode->FindPinChecked(Info.AddObjectParamName, EGPD_Input));
    CompilerContext.MovePinLinksToIntermediate(*GetThenPin(), *CallAddNode->GetThenPin());

    // All links now sit on the intermediate nodes, so this node is left unconnected.
    BreakAllNodeLinks();
}
