#pragma once

#include "CoreMinimal.h"
#include "UObject/Interface.h"
#include "QVInputModeAndFocusKeeper.generated.h"

struct FQVCachedInputModeAndFocus;

UINTERFACE(MinimalAPI)
class UQVInputModeAndFocusKeeper : public UInterface
{
    GENERATED_BODY()
};

/**
 * A player controller that keeps its own copy of the input state a widget recorded when it took
 * the player's focus, so that it can give that state back itself (the plugin's controller does so
 * when it leaves play). QVInputUtils::FocusWidgetAndCachePrevious hands each new record to the
 * controller it focused for, when that controller implements this.
 */
class QUORVIN_API IQVInputModeAndFocusKeeper
{
    GENERATED_BODY()

public:
    /** Keeps a copy of Record; nothing when Record is the keeper's own copy. */
    virtual void KeepInputModeAndFocus(const FQVCachedInputModeAndFocus& Record) = 0;
};
