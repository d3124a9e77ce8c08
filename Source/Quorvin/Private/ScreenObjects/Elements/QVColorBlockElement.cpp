/*
 * Fills its whole draw rectangle with BlockColor as one rectangle payload; construction makes the
 * foreground transparent and marks the element for rendering.
 */
#include "ScreenObjects/Elements/QVColorBlockElement.h"

UQVColorBlockElement::UQVColorBlockElement()
{
    SetForegroundColorMode(EQuorvinScreenObjectColorMode::Transparent, false);
    MarkRenderDirty();
}

void UQVColorBlockElement::OnRender_Implementation()
{
    const FIntPoint Size = GetDrawSize();
    DispatchPayload(MakeRectanglePayload(FQVIntRect(0, 0, Size.X, Size.Y), FLinearColor::Transparent, BlockColor,
                                         bFastRectangle, 0, false));
}
