/*
 * Finds the blueprint that encloses a graph or node by walking the outer chain, and records edits
 * on a blueprint by setting its modified flag and counting changes.
 */
#include "Kismet2/BlueprintEditorUtils.h"

#include "EdGraph/EdGraph.h"
#include "Engine/Blueprint.h"

UBlueprint* FBlueprintEditorUtils::FindBlueprintForGraph(const UEdGraph* Graph)
{
    // The walk starts at the graph's outer and returns the nearest UBlueprint above it; a null
    // graph, or a chain with no blueprint in it, gives null.
    for (UObject* Outer = Graph != nullptr ? Graph->GetOuter() : nullptr; Outer != nullptr; Outer = Outer->GetOuter())
    {
        if (UBlueprint* Blueprint = Cast<UBlueprint>(Outer))
        {
            return Blueprint;
        }
    }
    return nullptr;
}

UBlueprint* FBlueprintEditorUtils::FindBlueprintForNode(const UEdGraphNode* Node)
{
    return Node != nullptr ? FindBlueprintForGraph(Node->GetGraph()) : nullptr;
}

void FBlueprintEditorUtils::MarkBlueprintAsModified(UBlueprint* Blueprint)
{
    // A null blueprint is ignored; otherwise each call adds one to ModifiedCount.
    if (Blueprint != nullptr)
    {
        Blueprint->bModified = true;
        ++Blueprint->ModifiedCount;
    }
}
