/*
 * Editor graph node that creates an object of a chosen screen object class and adds it under
 * another screen object. The shared base builds it from the table returned by GetAddNewInfo.
 */
#include "K2Nodes/K2Node_AddNewScreenObject.h"

#include "ScreenObjects/QuorvinScreenObject.h"
#include "KismetNativeCall.h"

// The runtime functions the expanded graph calls, for the graph interpreter.
IMPLEMENT_KISMET_NATIVE_CALL(UQuorvinScreenObject, CreateScreenObject_K2);
IMPLEMENT_KISMET_NATIVE_CALL(UQuorvinScreenObject, AddScreenObject_K2);

#define LOCTEXT_NAMESPACE "QuorvinScreenObject"

UK2Node_AddNewScreenObject::UK2Node_AddNewScreenObject()
{
    NodeTooltip = LOCTEXT("NodeTooltip", "Adds an Quorvin Screen Object to another Screen Object");
}

UClass* UK2Node_AddNewScreenObject::GetClassPinBaseClass() const
{
    return UQuorvinScreenObject::StaticClass();
}

const FQuorvinAddNewNodeInfo& UK2Node_AddNewScreenObject::GetAddNewInfo() const
{
    // Unlike the filter and gadget nodes, this add call takes two more inputs, SubLayer and
    // bFocus. The base copies them from the add function onto this node and routes them to the add
    // call, not onto the new object.
    static const FQuorvinAddNewNodeInfo Info{
        FName(TEXT("CreateScreenObject_K2")),
        FName(TEXT("ScreenObjectClass")),
        FName(TEXT("AddScreenObject_K2")),
        FName(TEXT("AddingObject")),
        {FName(TEXT("SubLayer")), FName(TEXT("bFocus"))},
        LOCTEXT("NodeTooltip", "Adds an Quorvin Screen Object to another Screen Object"),
        LOCTEXT("AddNewScreenObject_BaseTitle", "Add New Quorvin Screen Object"),
        LOCTEXT("AddNewScreenObject", "Add New {ClassName} Screen Object"),
        LOCTEXT("UK2Node_AddNewScreenObject_Keywords", "Quorvin Add New Screen Object ScreenObject"),
        LOCTEXT("UK2Node_AddNewScreenObject_Category", "Quorvin|ScreenObject"),
        LOCTEXT("AddNewScreenObjectNodeMissingClass_Error", "Spawn node @@ must have a class specified."),
    };
    return Info;
}

// A check fails when the pin is missing. It exists only after AllocateDefaultPins has copied it
// from the add function.
UEdGraphPin* UK2Node_AddNewScreenObject::GetSubLayerPin() const
{
    return FindPinChecked(TEXT("SubLayer"));
}

UEdGraphPin* UK2Node_AddNewScreenObject::GetFocusPin() const
{
    return FindPinChecked(TEXT("bFocus"));
}

#undef LOCTEXT_NAMESPACE
