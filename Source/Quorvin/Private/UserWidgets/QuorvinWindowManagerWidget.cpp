/*
 * A window widget that starts hidden and, when shown, takes the player's input focus, saving the
 * earlier input mode and focus in CachedInputModeAndFocus so that hiding gives them back.
 */
#include "UserWidgets/QuorvinWindowManagerWidget.h"

#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "Utils/QVInputUtils.h"

UQuorvinWindowManagerWidget::UQuorvinWindowManagerWidget()
{
    SetVisibility(ESlateVisibility::Hidden);
}

APlayerController* UQuorvinWindowManagerWidget::GetPlayerController() const
{
    if (APlayerController* Owner = GetOwningPlayer())
    {
        return Owner;
    }
    // Without an owning player, the world's first player controller receives the focus.
    const UWorld* World = GetWorld();
    return World != nullptr ? World->GetFirstPlayerController() : nullptr;
}

void UQuorvinWindowManagerWidget::Show()
{
    QVInputUtils::FocusWidgetAndCachePrevious(CachedInputModeAndFocus, this, true, GetPlayerController());
    SetVisibility(ESlateVisibility::Visible);
}

void UQuorvinWindowManagerWidget::Hide()
{
    QVInputUtils::RevertInputModeAndFocus(CachedInputModeAndFocus);
    SetVisibility(ESlateVisibility::Collapsed);
}

void UQuorvinWindowManagerWidget::ToggleVisibility()
{
    const ESlateVisibility Current = GetVisibility();
    // Hidden is the starting state and Collapsed is what Hide sets, so both count as closed.
    if (Current == ESlateVisibility::Collapsed || Current == ESlateVisibility::Hidden)
    {
        Show();
    }
    else
    {
        Hide();
    }
}
