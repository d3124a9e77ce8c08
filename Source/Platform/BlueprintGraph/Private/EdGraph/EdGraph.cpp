/*
 * Holds a graph's nodes and its schema class. Every add, and every remove that finds the node,
 * notifies that the graph changed.
 */
#include "EdGraph/EdGraph.h"

#include "EdGraph/EdGraphSchema.h"

const UEdGraphSchema* UEdGraph::GetSchema() const
{
    UClass* SchemaClass = Schema.Get();
    // The schema in use is the stored class's default object, or null when no class is set.
    return SchemaClass != nullptr ? static_cast<const UEdGraphSchema*>(SchemaClass->GetDefaultObject()) : nullptr;
}

UEdGraphNode* UEdGraph::CreateNode(TSubclassOf<UEdGraphNode> NodeClass)
{
    UEdGraphNode* Node = NewObject<UEdGraphNode>(this, NodeClass.Get());
    AddNode(Node);
    return Node;
}

void UEdGraph::AddNode(UEdGraphNode* Node)
{
    Nodes.AddUnique(Node);
    NotifyGraphChanged();
}

bool UEdGraph::RemoveNode(UEdGraphNode* Node)
{
    const bool bRemoved = Nodes.Remove(Node) > 0;
    if (bRemoved)
    {
        NotifyGraphChanged();
    }
    return bRemoved;
}
