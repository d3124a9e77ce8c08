#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/Elements/QVDraggableBox.h"
#include "QVWindowElement.generated.h"

/**
 * A draggable box with a title centred on its top row (over the top border when it has one), in
 * the title colour on the border colour. It removes itself from its parent when its last child
 * leaves.
 */
UCLASS(BlueprintType, Blueprintable, meta = (ToolTip = "A box element with a title bar."))
class QUORVIN_API UQVWindowElement : public UQVDraggableBox
{
    GENERATED_BODY()

public:
    UQVWindowElement();

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Window", meta = (ExposeOnSpawn = "true"))
    FString WindowTitle = TEXT("WINDOW");

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Window", meta = (ExposeOnSpawn = "true"))
    FLinearColor WindowTitleColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);

protected:
    /** Orphans the window once it has no child left; the layout catches up at the next tick. */
    virtual void OnRemoveScreenObject_Implementation(UQuorvinScreenObject* RemovingObject) override;
    virtual void OnRender_Implementation() override;
};
