#pragma once

// UEdGraph: a graph of nodes with the schema that rules its connections. Nodes are outered to
// their graph and kept alive by it.

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Templates/SubclassOf.h"
#include "EdGraph/EdGraphNode.h"

#include "EdGraph.generated.h"

class UEdGraphSchema;

UCLASS()
class BLUEPRINTGRAPH_API UEdGraph : public UObject
{
    GENERATED_BODY()

public:
    UPROPERTY()
    TSubclassOf<UEdGraphSchema> Schema;

    UPROPERTY()
    TArray<TObjectPtr<UEdGraphNode>> Nodes;

    // How many times the graph was told that it changed.
    int32 GraphChangedCount = 0;

    // The schema's default object; null when none is set.
    const UEdGraphSchema* GetSchema() const;

    // A new node of NodeClass in this graph; its pins are not made yet.
    UEdGraphNode* CreateNode(TSubclassOf<UEdGraphNode> NodeClass);
    template <typename NodeType>
    NodeType* CreateNode()
    {
        return static_cast<NodeType*>(CreateNode(NodeType::StaticClass()));
    }
    void AddNode(UEdGraphNode* Node);
    bool RemoveNode(UEdGraphNode* Node);

    void NotifyGraphChanged() { ++GraphChangedCount; }
};
