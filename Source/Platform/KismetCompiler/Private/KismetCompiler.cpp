/*
 * Gives node expansion its context: the blueprint, the message log and the K2 schema. It holds a
 * helper that moves pin links onto intermediate nodes and logs a fatal move. It also holds the
 * step that expands each node not made by the compiler and removes the nodes that expansion
 * replaced.
 */
#include "KismetCompiler.h"

#include "EdGraphSchema_K2.h"
#include "K2Node.h"

FKismetCompilerContext::FKismetCompilerContext(UBlueprint* InBlueprint, FCompilerResultsLog& InMessageLog)
    : Blueprint(InBlueprint), MessageLog(InMessageLog), Schema(GetDefault<UEdGraphSchema_K2>())
{
}

FPinConnectionResponse FKismetCompilerContext::MovePinLinksToIntermediate(UEdGraphPin& SourcePin, UEdGraphPin& IntermediatePin)
{
    // A fatal response becomes an error naming the source pin's owning node through the "@@"
    // placeholder, and the response is returned either way.
    FPinConnectionResponse Response = Schema->MovePinLinks(SourcePin, IntermediatePin, true);
    if (Response.IsFatal())
    {
        MessageLog.Error(*(Response.Message.ToString() + TEXT(" (@@)")), SourcePin.GetOwningNode());
    }
    return Response;
}

namespace
{
    bool HasLinks(const UEdGraphNode& Node)
    {
        for (const UEdGraphPin* Pin : Node.Pins)
        {
            if (Pin->LinkedTo.Num() > 0)
            {
                return true;
            }
        }
        return false;
    }
}

bool FKismetCompilerContext::ExpansionStep(UEdGraph* Graph)
{
    const int32 ErrorsBefore = MessageLog.NumErrors;
    // A copy of the node list, because ExpandNode adds nodes and RemoveNode removes them while the
    // loop runs. Nodes added during this pass are not visited by it.
    const TArray<TObjectPtr<UEdGraphNode>> Nodes = Graph->Nodes;
    for (UEdGraphNode* Node : Nodes)
    {
        UK2Node* K2Node = Cast<UK2Node>(Node);
        if (K2Node == nullptr || K2Node->bIsIntermediateNode)
        {
            continue;
        }
        const int32 NodesBefore = Graph->Nodes.Num();
        const bool bLinkedBefore = HasLinks(*K2Node);
        K2Node->ExpandNode(*this, Graph);
        // A node that made intermediate nodes, or cut itself off, is replaced: it leaves the graph.
        const bool bReplaced = Graph->Nodes.Num() > NodesBefore || (bLinkedBefore && !HasLinks(*K2Node));
        // A replaced node is removed only when none of its pins still has a link. A node that
        // spawned helpers but kept a link stays in the graph.
        if (bReplaced && !HasLinks(*K2Node))
        {
            Graph->RemoveNode(K2Node);
        }
    }
    // Success means this step added no error, even if earlier steps logged some.
    return MessageLog.NumErrors == ErrorsBefore;
}
