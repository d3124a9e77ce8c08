#pragma once

// UEdGraphSchema: the rules of a kind of graph: which pins may be linked and how links are made
// and broken. The base allows nothing; UEdGraphSchema_K2 is the Blueprint graphs' schema.

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "EdGraph/EdGraphPin.h"

#include "EdGraphSchema.generated.h"

enum ECanCreateConnectionResponse : uint8
{
    CONNECT_RESPONSE_MAKE,
    CONNECT_RESPONSE_DISALLOW,
    // Allowed once the other links of pin A (of pin B, of both) are broken.
    CONNECT_RESPONSE_BREAK_OTHERS_A,
    CONNECT_RESPONSE_BREAK_OTHERS_B,
    CONNECT_RESPONSE_BREAK_OTHERS_AB,
};

struct FPinConnectionResponse
{
    FPinConnectionResponse() = default;
    FPinConnectionResponse(ECanCreateConnectionResponse InResponse, const FString& InMessage)
        : Response(InResponse), Message(FText::FromString(InMessage))
    {
    }

    ECanCreateConnectionResponse Response = CONNECT_RESPONSE_MAKE;
    FText Message;

    bool CanSafeConnect() const { return Response != CONNECT_RESPONSE_DISALLOW; }
    bool IsFatal() const { return Response == CONNECT_RESPONSE_DISALLOW; }
};

UCLASS()
class BLUEPRINTGRAPH_API UEdGraphSchema : public UObject
{
    GENERATED_BODY()

public:
    virtual FPinConnectionResponse CanCreateConnection(const UEdGraphPin* A, const UEdGraphPin* B) const;
    // Links A and B when allowed (breaking what the response says first) and tells both nodes.
    virtual bool TryCreateConnection(UEdGraphPin* A, UEdGraphPin* B) const;
    virtual void BreakPinLinks(UEdGraphPin& TargetPin, bool bSendsNodeNotification) const;
    virtual void BreakNodeLinks(UEdGraphNode& TargetNode) const;
};
