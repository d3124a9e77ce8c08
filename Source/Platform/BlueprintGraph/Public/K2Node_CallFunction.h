#pragma once

// UK2Node_CallFunction: a call of a reflected function. Its pins come from the function: the
// execution pins (unless the function is pure), the Self pin of a member function (the object
// to call it on), one input per parameter (an output per output reference) with the
// parameter's default, and the return value.

#include "CoreMinimal.h"
#include "K2Node.h"

#include "K2Node_CallFunction.generated.h"

UCLASS()
class BLUEPRINTGRAPH_API UK2Node_CallFunction : public UK2Node
{
    GENERATED_BODY()

public:
    // The function this node calls; the pins follow it at the next AllocateDefaultPins.
    void SetFromFunction(const UFunction* Function);
    UFunction* GetTargetFunction() const { return TargetFunction; }
    bool IsPure() const;

    void AllocateDefaultPins() override;
    FText GetNodeTitle(ENodeTitleType TitleType) const override;

    UEdGraphPin* GetReturnValuePin() const;
    // The pin of a parameter (or of the return value) by name.
    UEdGraphPin* FindParameterPin(FName ParameterName) const { return FindPin(ParameterName); }

private:
    UPROPERTY()
    UFunction* TargetFunction = nullptr;
};
