#pragma once

// FViewport: the surface the game is drawn into, sized in pixels. Every change of size is
// announced through the process-wide ViewportResizedEvent (the viewport and 0).

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"

class ENGINE_API FViewport
{
public:
    DECLARE_MULTICAST_DELEGATE_TwoParams(FOnViewportResized, FViewport*, uint32);

    explicit FViewport(FIntPoint InSize = FIntPoint(1, 1));

    FIntPoint GetSizeXY() const { return Size; }
    /** Negative sides become 0 (a minimised window has no pixels); a real change is announced. */
    void SetSizeXY(FIntPoint NewSize);

    static FOnViewportResized ViewportResizedEvent;

private:
    FIntPoint Size;
};
