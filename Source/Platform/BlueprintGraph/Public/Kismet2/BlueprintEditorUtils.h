#pragma once

// FBlueprintEditorUtils: the editor's helpers around Blueprints that the graph nodes call:
// finding a node's Blueprint, marking it modified, and property values as pin default text.
//
// Value text: bool "true"/"false", numbers, strings, names and texts as they are (quoted with
// \" and \\ escapes inside a struct or array), enum entries by short name, objects and classes
// by path name or "None", reflected structs "(Field=Value,...)", arrays "(Value,...)", and the
// math and colour values "(X=..,Y=..)" / "(R=..,G=..,B=..,A=..)". Sets, maps and delegates have
// no text and fail.

#include "CoreMinimal.h"

class UBlueprint;
class UEdGraph;
class UEdGraphNode;
struct FPropertyType;
class FProperty;

class BLUEPRINTGRAPH_API FBlueprintEditorUtils
{
public:
    // The Blueprint among the outers of the graph or node; null when there is none.
    static UBlueprint* FindBlueprintForGraph(const UEdGraph* Graph);
    static UBlueprint* FindBlueprintForNode(const UEdGraphNode* Node);
    static void MarkBlueprintAsModified(UBlueprint* Blueprint);

    // The value of Property in Container as text; false for a value that has no text.
    static bool PropertyValueToString(const FProperty* Property, const uint8* Container, FString& OutForm);
    // Sets the value of Property in Container from text; false (value untouched or partly set)
    // when the text does not fit.
    static bool PropertyValueFromString(const FProperty* Property, const FString& StrValue, uint8* Container);

    // The same for one value of Type (CppType names a value the reflection does not look into).
    static bool ValueToString(const FPropertyType& Type, const FString& CppType, const void* Value, FString& OutForm);
    static bool ValueFromString(const FPropertyType& Type, const FString& CppType, const FString& StrValue, void* Value);
};
