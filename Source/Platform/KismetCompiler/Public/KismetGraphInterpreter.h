#pragma once

// FKismetGraphInterpreter: runs an expanded Blueprint graph. Every chain of execution that
// begins at a node whose execution input is unlinked is run, in the graph's node order, node by
// node along the then pins. It runs function calls (through their typed calls, see
// KismetNativeCall.h) and
// property assignments; pure calls are evaluated when a value is first read from them. An
// unlinked Self input is the object the graph runs for. Values flow between pins typed as the
// functions' parameters and the properties; an unlinked input takes its pin default. Any other
// node, a value that does not fit, or a call that cannot be made stops the run with an error.

#include "CoreMinimal.h"

#include <memory>
#include <vector>

class UEdGraph;
class UEdGraphNode;
class UEdGraphPin;
class UK2Node_CallFunction;
class UK2Node_VariableSet;
struct FPropertyType;

class KISMETCOMPILER_API FKismetGraphInterpreter
{
public:
    FKismetGraphInterpreter();
    ~FKismetGraphInterpreter();

    // Runs Graph for SelfObject; false with the reason in OutError when a node cannot run.
    bool Run(UEdGraph* Graph, UObject* SelfObject, FString& OutError);

    // The object an object output pin holds after the run (null when it holds none).
    UObject* GetObjectValue(const UEdGraphPin* Pin) const;
    // How many nodes ran.
    int32 GetNodesRun() const { return NodesRun; }

private:
    struct FValue;

    bool RunChain(UEdGraphNode* Start);
    bool RunNode(UEdGraphNode* Node);
    bool CallFunction(UK2Node_CallFunction* Node);
    bool SetVariable(UK2Node_VariableSet* Node);
    // Writes the value that flows into Pin (a value of Type) to Dest.
    bool ReadInput(const UEdGraphPin* Pin, const FPropertyType& Type, const FString& CppType, void* Dest);
    bool ReadObjectInput(const UEdGraphPin* Pin, UObject*& OutObject);
    FValue& MakeValue(const UEdGraphPin* Pin, const FPropertyType& Type);
    const FValue* FindValue(const UEdGraphPin* Pin) const;
    bool Fail(const FString& Reason);

    UObject* Self = nullptr;
    FString Error;
    int32 NodesRun = 0;
    std::vector<std::unique_ptr<FValue>> Values;
    TArray<const UEdGraphNode*> EvaluatedPureNodes;
};
