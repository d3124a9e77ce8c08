#pragma once

// UK2Node_VariableSet: sets one reflected property of an object. Pins: execution in, then, the
// Self input (the object, of the property's class) and an input named after the property.

#include "CoreMinimal.h"
#include "K2Node.h"

#include "K2Node_VariableSet.generated.h"

UCLASS()
class BLUEPRINTGRAPH_API UK2Node_VariableSet : public UK2Node
{
    GENERATED_BODY()

public:
    // The property Class has (own or inherited) under PropertyName.
    void SetPropertyToSet(UClass* Class, FName PropertyName);
    FProperty* GetPropertyToSet() const;
    UClass* GetPropertyOwnerClass() const { return PropertyOwnerClass; }

    void AllocateDefaultPins() override;
    FText GetNodeTitle(ENodeTitleType TitleType) const override;

    UEdGraphPin* GetValuePin() const;

private:
    UPROPERTY()
    UClass* PropertyOwnerClass = nullptr;
    FName PropertyToSetName;
};
