/*
 * Editor graph node that creates an object of a chosen filter class and adds it to a screen
 * object. The shared base builds its pins and its expansion. This file supplies only the class
 * pin's base class and the table of names and texts that the base reads through GetAddNewInfo.
 */
#include "K2Nodes/K2Node_AddNewFilter.h"

#include "Filters/QuorvinFilter.h"
#include "KismetNativeCall.h"
#include "ScreenObjects/QuorvinScreenObject.h"

// The runtime functions the expanded graph calls, for the graph interpreter.
IMPLEMENT_KISMET_NATIVE_CALL(UQuorvinFilter, CreateFilter_K2);
IMPLEMENT_KISMET_NATIVE_CALL(UQuorvinScreenObject, AddFilter_K2);

#define LOCTEXT_NAMESPACE "QuorvinFilter"

UK2Node_AddNewFilter::UK2Node_AddNewFilter()
{
    NodeTooltip = LOCTEXT("NodeTooltip", "Adds a new Quorvin Filter to an Quorvin Screen Object");
}

UClass* UK2Node_AddNewFilter::GetClassPinBaseClass() const
{
    return UQuorvinFilter::StaticClass();
}

const FQuorvinAddNewNodeInfo& UK2Node_AddNewFilter::GetAddNewInfo() const
{
    // Built once, on the first call. The function and parameter names must match the runtime
    // functions exactly. The base looks them up by name, and a check fails when one is absent.
    static const FQuorvinAddNewNodeInfo Info{
        FName(TEXT("CreateFilter_K2")),
        FName(TEXT("FilterClass")),
        FName(TEXT("AddFilter_K2")),
        FName(TEXT("AddingFilter")),
        {},
        LOCTEXT("NodeTooltip", "Adds a new Quorvin Filter to an Quorvin Screen Object"),
        LOCTEXT("AddNewFilter_BaseTitle", "Add New Quorvin Filter"),
        LOCTEXT("AddNewFilter", "Add New {ClassName}"),
        LOCTEXT("UK2Node_AddNewFilter_Keywords", "Quorvin Add New Filter"),
        LOCTEXT("UK2Node_AddNewFilter_Category", "Quorvin|Filter"),
        LOCTEXT("AddNewFilterNodeMissingClass_Error", "Spawn node @@ must have a class specified."),
    };
    return Info;
}

#undef LOCTEXT_NAMESPACE
