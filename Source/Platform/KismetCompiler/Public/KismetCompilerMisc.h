#pragma once

// FKismetCompilerUtilities: helpers of node expansion.

#include "CoreMinimal.h"

class FKismetCompilerContext;
class UClass;
class UEdGraph;
class UEdGraphNode;
class UEdGraphPin;
class UK2Node_CallFunction;

class KISMETCOMPILER_API FKismetCompilerUtilities
{
public:
    // For each spawn-variable input of SpawnNode that is linked or has a default other than the
    // one the node gave it, an assignment node that sets that property of ForClass on the object
    // CallBeginResult carries, chained after CallBeginSpawnNode's then pin. Returns the then pin
    // of the last node of the chain (CallBeginSpawnNode's when nothing is assigned).
    static UEdGraphPin* GenerateAssignmentNodes(FKismetCompilerContext& CompilerContext, UEdGraph* SourceGraph,
                                                UK2Node_CallFunction* CallBeginSpawnNode, UEdGraphNode* SpawnNode,
                                                UEdGraphPin* CallBeginResult, const UClass* ForClass);
};
