#pragma once

// UQuorvinWindowManagerWidget: the base of a Blueprint window manager, the desktop terminal
// windows live in. Shown, it takes the player's keyboard focus and shows the cursor; hidden, it
// gives the player's input back as it was.

#include "CoreMinimal.h"
#include "Blueprint/UserWidget.h"
#include "Structs/QVCachedInputModeAndFocus.h"
#include "QuorvinWindowManagerWidget.generated.h"

class APlayerController;

UCLASS(meta = (ToolTip = "WINDOW MANAGER WIDGET"))
class QUORVIN_API UQuorvinWindowManagerWidget : public UUserWidget
{
    GENERATED_BODY()

public:
    UQuorvinWindowManagerWidget();

    UFUNCTION(BlueprintCallable, Category = "QuorvinWindowManagerWidget|State")
    void Show();

    UFUNCTION(BlueprintCallable, Category = "QuorvinWindowManagerWidget|State")
    void Hide();

    /** Show when collapsed or hidden, hide when visible or hit-test invisible. */
    UFUNCTION(BlueprintCallable, Category = "QuorvinWindowManagerWidget|State")
    void ToggleVisibility();

protected:
    /** The owning player, else the first player controller of the widget's world. */
    APlayerController* GetPlayerController() const;

    FQVCachedInputModeAndFocus CachedInputModeAndFocus;
};
