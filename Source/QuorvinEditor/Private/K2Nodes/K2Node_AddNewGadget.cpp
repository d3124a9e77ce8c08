/*
 * Editor graph node that creates an object of a chosen gadget class and adds it to a screen
 * object. The shared base builds its pins and its expansion. This file supplies only the class
 * pin's base class and the table of names and texts that the base reads through GetAddNewInfo.
 */
#include "K2Nodes/K2Node_AddNewGadget.h"

#include "Gadgets/QuorvinGadget.h"
#include "KismetNativeCall.h"
#include "ScreenObjects/QuorvinScreenObject.h"

// The runtime functions the expanded graph calls, for the graph interpreter.
IMPLEMENT_KISMET_NATIVE_CALL(UQuorvinGadget, CreateGadget_K2);
IMPLEMENT_KISMET_NATIVE_CALL(UQuorvinScreenObject, AddGadget_K2);

#define LOCTEXT_NAMESPACE "QuorvinGadget"

UK2Node_AddNewGadget::UK2Node_AddNewGadget()
{
    NodeTooltip = LOCTEXT("NodeTooltip", "Adds a new Quorvin Gadget to an Quorvin Screen Object");
}

UClass* UK2Node_AddNewGadget::GetClassPinBaseClass() const
{
    return UQuorvinGadget::StaticClass();
}

const FQuorvinAddNewNodeInfo& UK2Node_AddNewGadget::GetAddNewInfo() const
{
    // Built once, on the first call. The function and parameter names must match the runtime
    // functions exactly. The base looks them up by name, and a check fails when one is absent.
    static const FQuorvinAddNewNodeInfo Info{
        FName(TEXT("CreateGadget_K2")),
        FName(TEXT("GadgetClass")),
        FName(TEXT("AddGadget_K2")),
        FName(TEXT("AddingGadget")),
        {},
        LOCTEXT("NodeTooltip", "Adds a new Quorvin Gadget to an Quorvin Screen Object"),
        LOCTEXT("AddNewGadget_BaseTitle", "Add New Quorvin Gadget"),
        LOCTEXT("AddNewGadget", "Add New {ClassName}"),
        LOCTEXT("UK2Node_AddNewGadget_Keywords", "Quorvin Add New Gadget"),
        LOCTEXT("UK2Node_AddNewGadget_Category", "Quorvin|Gadget"),
        LOCTEXT("AddNewGadgetNodeMissingClass_Error", "Spawn node @@ must have a class specified."),
    };
    return Info;
}

#undef LOCTEXT_NAMESPACE
