#pragma once

#include "CoreMinimal.h"
#include "UObject/WeakObjectPtrTemplates.h"
#include "QVBoxScrollRequest.generated.h"

class UQuorvinScreenObject;

/** The scroll operations a box queues for its next layout pass. */
UENUM(BlueprintType)
enum class EQVBoxScrollRequestType : uint8
{
    ScrollUp = 0,
    ScrollDown = 1,
    ScrollToTop = 2,
    ScrollToBottom = 3,
    Scroll = 4,
    ScrollFromBottom = 5,
    SetScrollOffset = 6,
    ScrollToChild = 7,
};

/** One queued scroll operation: its kind, its distance or offset, and the child it scrolls to. */
USTRUCT(BlueprintType)
struct QUORVIN_API FQVBoxScrollRequest
{
    GENERATED_BODY()

public:
    FQVBoxScrollRequest() = default;
    FQVBoxScrollRequest(EQVBoxScrollRequestType InType, int32 InValue) : Type(InType), Value(InValue) {}

    UPROPERTY()
    EQVBoxScrollRequestType Type = EQVBoxScrollRequestType::ScrollUp;

    UPROPERTY()
    int32 Value = 0;

    /** Weak: a child that goes away before the pass is skipped instead of kept alive. */
    UPROPERTY()
    TWeakObjectPtr<UQuorvinScreenObject> Child;

    /** For ScrollToChild: false puts the child's near edge at the start of the view, true its far edge at the end. */
    UPROPERTY()
    bool bDirection = false;
};
