/*
 * The base schema allows no connections. TryCreateConnection applies whatever a schema's
 * CanCreateConnection answers: it breaks the existing links that answer names, links the two pins
 * and tells both owning nodes.
 */
#include "EdGraph/EdGraphSchema.h"

#include "EdGraph/EdGraphNode.h"

FPinConnectionResponse UEdGraphSchema::CanCreateConnection(const UEdGraphPin* A, const UEdGraphPin* B) const
{
    return FPinConnectionResponse(CONNECT_RESPONSE_DISALLOW, TEXT("This graph allows no connections"));
}

bool UEdGraphSchema::TryCreateConnection(UEdGraphPin* A, UEdGraphPin* B) const
{
    const FPinConnectionResponse Response = CanCreateConnection(A, B);
    if (!Response.CanSafeConnect())
    {
        return false;
    }
    // BREAK_OTHERS_AB clears both pins' links, while the A and B answers clear only that pin's.
    if (Response.Response == CONNECT_RESPONSE_BREAK_OTHERS_A || Response.Response == CONNECT_RESPONSE_BREAK_OTHERS_AB)
    {
        BreakPinLinks(*A, true);
    }
    if (Response.Response == CONNECT_RESPONSE_BREAK_OTHERS_B || Response.Response == CONNECT_RESPONSE_BREAK_OTHERS_AB)
    {
        BreakPinLinks(*B, true);
    }
    A->MakeLinkTo(B);
    A->GetOwningNode()->PinConnectionListChanged(A);
    B->GetOwningNode()->PinConnectionListChanged(B);
    return true;
}

void UEdGraphSchema::BreakPinLinks(UEdGraphPin& TargetPin, bool bSendsNodeNotification) const
{
    const bool bHadLinks = TargetPin.LinkedTo.Num() > 0;
    TargetPin.BreakAllPinLinks(bSendsNodeNotification);
    // The owner is told only when links existed, so breaking an unlinked pin sends no
    // notification.
    if (bSendsNodeNotification && bHadLinks)
    {
        TargetPin.GetOwningNode()->PinConnectionListChanged(&TargetPin);
    }
}

void UEdGraphSchema::BreakNodeLinks(UEdGraphNode& TargetNode) const
{
    for (UEdGraphPin* Pin : TargetNode.Pins)
    {
        BreakPinLinks(*Pin, true);
    }
}
