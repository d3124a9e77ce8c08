#pragma once

// UK2Node: a node of a Blueprint graph. Adds what the Blueprint compiler asks of a node
// (ExpandNode, run before the graph is compiled, replaces a node by simpler ones) and the
// reconstruction that keeps links across a rebuild of the pins.

#include "CoreMinimal.h"
#include "EdGraph/EdGraphNode.h"

#include "K2Node.generated.h"

class FKismetCompilerContext;
class UEdGraphSchema_K2;

UCLASS(Abstract)
class BLUEPRINTGRAPH_API UK2Node : public UEdGraphNode
{
    GENERATED_BODY()

public:
    // Replaces this node in SourceGraph by intermediate nodes; the base does nothing.
    virtual void ExpandNode(FKismetCompilerContext& CompilerContext, UEdGraph* SourceGraph) {}
    // Makes the pins again during ReconstructNode, given the pins there were.
    virtual void ReallocatePinsDuringReconstruction(TArray<UEdGraphPin*>& OldPins) { AllocateDefaultPins(); }
    // Moves the links of each old pin to the new pin of the same name and direction.
    virtual void RewireOldPinsToNewPins(TArray<UEdGraphPin*>& InOldPins, TArray<UEdGraphPin*>& InNewPins);
    void ReconstructNode() override;

    // Nodes that change the flow (not pure) have an execution input and a then output.
    UEdGraphPin* GetExecPin() const;
    UEdGraphPin* GetThenPin() const;

    const UEdGraphSchema_K2* GetK2Schema() const;
};
