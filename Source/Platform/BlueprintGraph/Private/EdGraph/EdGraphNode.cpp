/*
 * Gives a graph node its pins: creating, finding, removing and rebuilding them, and breaking their
 * links. The node owns its pins and destroys each one when it is removed, when it is replaced in a
 * rebuild, or in the node's destructor. The graph is the node's outer, and the node's schema comes
 * from that graph. Links are broken in BeginDestroy, ahead of the destructor that frees the pins.
 */
#include "EdGraph/EdGraphNode.h"

#include "EdGraph/EdGraph.h"
#include "EdGraph/EdGraphSchema.h"
#include "UObject/ReferenceCollector.h"

UEdGraphNode::~UEdGraphNode()
{
    for (UEdGraphPin* Pin : Pins)
    {
        UEdGraphPin::DestroyPin(Pin);
    }
}

void UEdGraphNode::BeginDestroy()
{
    for (UEdGraphPin* Pin : Pins)
    {
        Pin->BreakAllPinLinks();
    }
    Super::BeginDestroy();
}

void UEdGraphNode::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    UEdGraphNode* This = static_cast<UEdGraphNode*>(InThis);
    for (UEdGraphPin* Pin : This->Pins)
    {
        // Each pin's default object is reported, so it stays alive as long as the node holds it
        // through a pin.
        Collector.AddReferencedObject(Pin->DefaultObject, InThis);
    }
    Super::AddReferencedObjects(InThis, Collector);
}

UEdGraph* UEdGraphNode::GetGraph() const
{
    return Cast<UEdGraph>(GetOuter());
}

const UEdGraphSchema* UEdGraphNode::GetSchema() const
{
    const UEdGraph* Graph = GetGraph();
    return Graph != nullptr ? Graph->GetSchema() : nullptr;
}

UEdGraphPin* UEdGraphNode::CreatePin(EEdGraphPinDirection Dir, const FEdGraphPinType& InPinType, FName PinName, int32 Index)
{
    UEdGraphPin* Pin = UEdGraphPin::CreatePin(this);
    Pin->PinName = PinName;
    Pin->Direction = Dir;
    Pin->PinType = InPinType;
    // No index, or one past the end, appends. Otherwise the pin goes in at Index: with three pins,
    // Index 1 makes it the second.
    if (Index == INDEX_NONE || Index > Pins.Num())
    {
        Pins.Add(Pin);
    }
    else
    {
        Pins.Insert(Pin, Index);
    }
    return Pin;
}

UEdGraphPin* UEdGraphNode::CreatePin(EEdGraphPinDirection Dir, FName PinCategory, FName PinName)
{
    return CreatePin(Dir, FEdGraphPinType(PinCategory, NAME_None, nullptr), PinName);
}

UEdGraphPin* UEdGraphNode::CreatePin(EEdGraphPinDirection Dir, FName PinCategory, UObject* PinSubCategoryObject, FName PinName)
{
    return CreatePin(Dir, FEdGraphPinType(PinCategory, NAME_None, PinSubCategoryObject), PinName);
}

UEdGraphPin* UEdGraphNode::FindPin(FName PinName, EEdGraphPinDirection Direction) const
{
    for (UEdGraphPin* Pin : Pins)
    {
        // EGPD_MAX matches either direction, and the first pin in list order with the name wins.
        if (Pin->PinName == PinName && (Direction == EGPD_MAX || Pin->Direction == Direction))
        {
            return Pin;
        }
    }
    return nullptr;
}

UEdGraphPin* UEdGraphNode::FindPinChecked(FName PinName, EEdGraphPinDirection Direction) const
{
    UEdGraphPin* Pin = FindPin(PinName, Direction);
    checkf(Pin != nullptr, TEXT("%s has no pin named %s"), *GetName(), *PinName.ToString());
    return Pin;
}

bool UEdGraphNode::RemovePin(UEdGraphPin* Pin)
{
    if (Pins.Remove(Pin) == 0)
    {
        return false;
    }
    UEdGraphPin::DestroyPin(Pin);
    return true;
}

void UEdGraphNode::BreakAllNodeLinks()
{
    for (UEdGraphPin* Pin : Pins)
    {
        Pin->BreakAllPinLinks(true);
    }
}

void UEdGraphNode::DestroyNode()
{
    BreakAllNodeLinks();
    if (UEdGraph* Graph = GetGraph())
    {
        Graph->RemoveNode(this);
    }
    MarkAsGarbage();
}

void UEdGraphNode::ReconstructNode()
{
    // The old pins leave the list before AllocateDefaultPins, so the new set is built from
    // nothing. Each old pin then hands its persistent data to the new pin with the same name and
    // direction, if there is one, and is destroyed.
    TArray<UEdGraphPin*> OldPins = MoveTemp(Pins);
    Pins.Reset();
    AllocateDefaultPins();
    for (UEdGraphPin* OldPin : OldPins)
    {
        if (UEdGraphPin* NewPin = FindPin(OldPin->PinName, OldPin->Direction))
        {
            NewPin->CopyPersistentDataFromOldPin(*OldPin);
        }
        UEdGraphPin::DestroyPin(OldPin);
    }
}
