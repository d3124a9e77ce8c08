#pragma once

// FKismetCompilerContext: the part of the Blueprint compiler that node expansion sees. The
// layer compiles the graph it is given in place: ExpansionStep asks every node of the graph to
// expand itself, then removes the expanded nodes that no link reaches any more.

#include "CoreMinimal.h"
#include "CompilerResultsLog.h"
#include "EdGraph/EdGraph.h"
#include "EdGraph/EdGraphSchema.h"

class UBlueprint;
class UEdGraphSchema_K2;

class KISMETCOMPILER_API FKismetCompilerContext
{
public:
    FKismetCompilerContext(UBlueprint* InBlueprint, FCompilerResultsLog& InMessageLog);

    UBlueprint* Blueprint;
    FCompilerResultsLog& MessageLog;
    const UEdGraphSchema_K2* Schema;

    // A node made while expanding SourceNode, in ParentGraph; its pins are not made yet.
    template <typename NodeType>
    NodeType* SpawnIntermediateNode(UEdGraphNode* SourceNode, UEdGraph* ParentGraph)
    {
        NodeType* Node = static_cast<NodeType*>(ParentGraph->CreateNode(NodeType::StaticClass()));
        Node->bIsIntermediateNode = true;
        return Node;
    }

    // Moves the links and default of SourcePin onto IntermediatePin; an error in the log when
    // they do not fit.
    FPinConnectionResponse MovePinLinksToIntermediate(UEdGraphPin& SourcePin, UEdGraphPin& IntermediatePin);

    // Expands every node of Graph that the compiler did not make; true when no error was logged.
    bool ExpansionStep(UEdGraph* Graph);
};
