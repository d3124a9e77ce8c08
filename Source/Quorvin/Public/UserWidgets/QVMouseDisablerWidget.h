#pragma once

#include "CoreMinimal.h"
#include "Blueprint/UserWidget.h"
#include "QVMouseDisablerWidget.generated.h"

class SBorder;

/**
 * An invisible layer over the whole viewport that swallows mouse presses and hides the cursor. The
 * terminal widget puts one under every other widget while an in-world terminal without a mouse
 * cursor is in use, so that clicks never reach the game.
 */
UCLASS()
class QUORVIN_API UQVMouseDisablerWidget : public UUserWidget
{
    GENERATED_BODY()

public:
    UQVMouseDisablerWidget();

    /** Every press is handled here, so nothing below sees it. */
    FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;

protected:
    /** A fully transparent border without cursor, made once. */
    TSharedRef<SWidget> RebuildWidget() override;

private:
    TSharedPtr<SBorder> RootBorder;
};
