#pragma once

#include "CoreMinimal.h"
#include "UObject/Interface.h"
#include "QVTerminalWidgetHost.generated.h"

class UQuorvinWidget;

UINTERFACE(MinimalAPI)
class UQVTerminalWidgetHost : public UInterface
{
    GENERATED_BODY()
};

/**
 * What a terminal widget asks of the actor that hosts it off screen: the pixel size to render the
 * terminal at, and word of viewport resizes. The terminal actor implements it; the widget finds it
 * on its parent actor.
 */
class QUORVIN_API IQVTerminalWidgetHost
{
    GENERATED_BODY()

public:
    /** The terminal's render size in pixels for Widget. */
    virtual FVector2D GetTerminalRenderSize(const UQuorvinWidget* Widget) const = 0;

    /** The game viewport changed size. */
    virtual void OnViewportResized() = 0;
};
