#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/Elements/QVBoxElement.h"
#include "QVDraggableBox.generated.h"

/**
 * A box the user moves with the mouse: a press on it starts a drag (and registers the box with the
 * host widget, which then sends it every mouse move and the release), each move sets the box's
 * offset to where it started plus the distance the mouse travelled, the release ends the drag.
 */
UCLASS(BlueprintType, Blueprintable, meta = (ToolTip = "DRAGGABLE BOX"))
class QUORVIN_API UQVDraggableBox : public UQVBoxElement
{
    GENERATED_BODY()

public:
    UQVDraggableBox();

    /** Kept for Blueprints that set it; every draggable box can be dragged. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|DraggableBox", meta = (ExposeOnSpawn = "true"))
    bool bCanDrag = true;

    /** A press on the box or on anything inside it brings the box in front of its siblings. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|DraggableBox", meta = (ExposeOnSpawn = "true"))
    bool bMoveToFrontWhenClicked = true;

    bool IsDragging() const { return bDragging; }

protected:
    bool bDragging = false;
    /** The mouse cell at the press. */
    FIntPoint DragStartLocation = FIntPoint(0, 0);
    /** The offset last given to the box during the drag. */
    FIntPoint DragOffset = FIntPoint(0, 0);
    /** The box's offset at the press. */
    FIntPoint DragStartOffset = FIntPoint(0, 0);

    virtual bool OnMouseButtonDown_Implementation(FIntPoint Location, const FKey& Button) override;
    virtual bool OnMouseButtonUp_Implementation(FIntPoint Location, const FKey& Button) override;
    virtual bool OnMouseMove_Implementation(FIntPoint Location) override;
    virtual void OnChildHandledMouseButtonDown_Implementation(FIntPoint Location, const FKey& Button) override;
};
