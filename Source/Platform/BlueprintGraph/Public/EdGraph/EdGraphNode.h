#pragma once

// UEdGraphNode: a node of a graph, with its pins in order. The node owns its pins; subclasses
// make them in AllocateDefaultPins and react to edits through the Pin... hooks.

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "EdGraph/EdGraphPin.h"

#include "EdGraphNode.generated.h"

class UEdGraph;
class UEdGraphSchema;

enum class ENodeTitleType : uint8
{
    FullTitle,
    MenuTitle,
    ListView,
};

UCLASS()
class BLUEPRINTGRAPH_API UEdGraphNode : public UObject
{
    GENERATED_BODY()

public:
    ~UEdGraphNode() override;
    // Unlinks the pins (the collection runs this on every dying node before freeing any).
    void BeginDestroy() override;
    // Keeps the pins' default objects alive.
    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

    TArray<UEdGraphPin*> Pins;
    // Made by the compiler while expanding another node.
    bool bIsIntermediateNode = false;

    UEdGraph* GetGraph() const;
    const UEdGraphSchema* GetSchema() const;

    // A new pin appended to Pins (or put at Index).
    UEdGraphPin* CreatePin(EEdGraphPinDirection Dir, const FEdGraphPinType& InPinType, FName PinName, int32 Index = INDEX_NONE);
    UEdGraphPin* CreatePin(EEdGraphPinDirection Dir, FName PinCategory, FName PinName);
    UEdGraphPin* CreatePin(EEdGraphPinDirection Dir, FName PinCategory, UObject* PinSubCategoryObject, FName PinName);
    // The pin of that name (without case), in Direction unless EGPD_MAX; null when there is none.
    UEdGraphPin* FindPin(FName PinName, EEdGraphPinDirection Direction = EGPD_MAX) const;
    UEdGraphPin* FindPin(const TCHAR* PinName, EEdGraphPinDirection Direction = EGPD_MAX) const
    {
        return FindPin(FName(PinName), Direction);
    }
    // As FindPin, asserting that the pin exists.
    UEdGraphPin* FindPinChecked(FName PinName, EEdGraphPinDirection Direction = EGPD_MAX) const;
    // Takes the pin out of Pins and frees it (breaking its links).
    bool RemovePin(UEdGraphPin* Pin);

    void BreakAllNodeLinks();
    // Breaks the links, takes the node out of its graph and marks it as garbage.
    virtual void DestroyNode();

    virtual void AllocateDefaultPins() {}
    // Makes the pins again, keeping the links of pins whose names stay.
    virtual void ReconstructNode();
    virtual void PostPlacedNewNode() {}
    virtual void PinConnectionListChanged(UEdGraphPin* Pin) {}
    virtual void PinDefaultValueChanged(UEdGraphPin* Pin) {}
    virtual FText GetNodeTitle(ENodeTitleType TitleType) const { return FText::FromString(GetName()); }
    virtual FText GetTooltipText() const { return FText(); }
    virtual FText GetKeywords() const { return FText(); }
    virtual FText GetMenuCategory() const { return FText(); }
};
