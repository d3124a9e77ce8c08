#pragma once

// UK2Node_ConstructObjectFromClass: the base of nodes that make an object of a class picked on
// the node. Pins: execution in, then, the "Class" input (a class of GetClassPinBaseClass()),
// the result (an object of the chosen class) and one input per property of the chosen class
// that is exposed on spawn (its default taken from the class default object). Choosing another
// class rebuilds those inputs and keeps the links of the ones whose names stay.

#include "CoreMinimal.h"
#include "K2Node.h"

#include "K2Node_ConstructObjectFromClass.generated.h"

UCLASS(Abstract)
class BLUEPRINTGRAPH_API UK2Node_ConstructObjectFromClass : public UK2Node
{
    GENERATED_BODY()

public:
    static const FName ClassPinName;

    void AllocateDefaultPins() override;
    // The spawn-variable inputs of InClass (appended to OutClassPins when given) and the result's
    // type.
    virtual void CreatePinsForClass(UClass* InClass, TArray<UEdGraphPin*>* OutClassPins = nullptr);
    virtual UClass* GetClassPinBaseClass() const;
    virtual bool IsSpawnVarPin(UEdGraphPin* Pin) const;

    virtual FText GetBaseNodeTitle() const;
    virtual FText GetDefaultNodeTitle() const { return GetBaseNodeTitle(); }
    // With a "{ClassName}" argument, replaced by the chosen class's display name.
    virtual FText GetNodeTitleFormat() const;
    FText GetNodeTitle(ENodeTitleType TitleType) const override;
    FText GetTooltipText() const override { return NodeTooltip; }

    void PinDefaultValueChanged(UEdGraphPin* Pin) override;
    void PinConnectionListChanged(UEdGraphPin* Pin) override;
    void PostPlacedNewNode() override;
    void ReallocatePinsDuringReconstruction(TArray<UEdGraphPin*>& OldPins) override;

    // The class chosen by the "Class" pin's default (in InPinsToSearch when given); null when
    // none is set or the class comes through a link (known only when the graph runs).
    UClass* GetClassToSpawn(const TArray<UEdGraphPin*>* InPinsToSearch = nullptr) const;
    UEdGraphPin* GetClassPin(const TArray<UEdGraphPin*>* InPinsToSearch = nullptr) const;
    UEdGraphPin* GetResultPin() const;

protected:
    // Rebuilds the spawn-variable inputs for the class now chosen.
    virtual void OnClassPinChanged();

    FText NodeTooltip;
    // The full title, made again after the class changes.
    mutable FText CachedNodeTitle;
};
