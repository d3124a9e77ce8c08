#pragma once

// UUserWidget: a widget made by the game, owned by a player. CreateWidget makes one for a world
// (owned by the world's first player controller) or for a player controller.
//
// Life cycle: TakeWidget builds the widget's Slate widget once (RebuildWidget, wrapped so that the
// Slate events reach the Native handlers below) and then calls NativeConstruct. The Slate widget
// lives as long as someone holds it (the viewport, a parent, a window) and keeps this object alive
// meanwhile; once it is gone NativeDestruct runs, and the next TakeWidget builds anew.
// ReleaseSlateResources lets go of the widget's own Slate references.

#include "CoreMinimal.h"
#include "Components/Widget.h"
#include "GenericPlatform/ICursor.h"
#include "Input/Events.h"
#include "Input/Reply.h"
#include "Layout/Geometry.h"
#include "Layout/Visibility.h"
#include "Layout/WidgetPath.h"
#include "UserWidget.generated.h"

class APlayerController;
class SObjectWidget;
class SWidget;

UENUM(BlueprintType)
enum class ESlateVisibility : uint8
{
    Visible,
    Collapsed,
    Hidden,
    HitTestInvisible,
    SelfHitTestInvisible,
};

UCLASS(Abstract)
class UMG_API UUserWidget : public UWidget
{
    GENERATED_BODY()

public:
    /** The owning player's world, else the world the widget was made in. */
    UWorld* GetWorld() const override;

    APlayerController* GetOwningPlayer() const { return OwningPlayer; }
    void SetOwningPlayer(APlayerController* NewOwningPlayer) { OwningPlayer = NewOwningPlayer; }

    // Slate widget -------------------------------------------------------------------------------

    /** The widget's Slate widget, built (and NativeConstruct called) when it has none. */
    TSharedRef<SWidget> TakeWidget();
    /** The Slate widget if it is built, else null. */
    TSharedPtr<SWidget> GetCachedWidget() const;
    /** Lets go of the Slate widgets this object holds. */
    virtual void ReleaseSlateResources(bool bReleaseChildren);
    /** The geometry of the last tick or paint; a default geometry before one. */
    const FGeometry& GetCachedGeometry() const;
    const FGeometry& GetTickSpaceGeometry() const { return GetCachedGeometry(); }

    // Viewport -----------------------------------------------------------------------------------

    /** Shows the widget over the game at ZOrder (higher in front); logs an error without a game viewport. */
    void AddToViewport(int32 ZOrder = 0);
    /** The same for the owning player's screen (one player here); false without a game viewport. */
    bool AddToPlayerScreen(int32 ZOrder = 0);
    /** Takes the widget out of the viewport. */
    void RemoveFromParent();
    bool IsInViewport() const { return bInViewport; }

    // Appearance ---------------------------------------------------------------------------------

    void SetVisibility(ESlateVisibility InVisibility);
    ESlateVisibility GetVisibility() const { return Visibility; }
    bool IsVisible() const;
    void SetRenderOpacity(float InOpacity);
    float GetRenderOpacity() const { return RenderOpacity; }
    /** The cursor shown over the widget (None hides it). */
    void SetCursor(EMouseCursor::Type InCursor);
    void ResetCursor();
    bool GetCursor(EMouseCursor::Type& OutCursor) const;

    // Focus --------------------------------------------------------------------------------------

    bool GetIsFocusable() const { return bIsFocusable; }
    void SetIsFocusable(bool bInIsFocusable) { bIsFocusable = bInIsFocusable; }
    /** Gives the owning player's (the one user's) keyboard focus to this widget. */
    void SetFocus() { SetKeyboardFocus(); }
    void SetUserFocus(APlayerController* PlayerController) { SetKeyboardFocus(); }
    void SetKeyboardFocus();
    bool HasKeyboardFocus() const;
    bool HasAnyUserFocus() const { return HasKeyboardFocus(); }
    bool HasFocusedDescendants() const;

    // Life cycle hooks ---------------------------------------------------------------------------

    /** Called once the widget's Slate widget is built. */
    /** Called when the Slate widget is built, before NativeConstruct. */
    virtual void NativePreConstruct() {}
    virtual void NativeConstruct() {}
    /** Called once its Slate widget is gone. */
    virtual void NativeDestruct() {}
    /** Called once per Slate tick while the widget is shown (in a window or the viewport). */
    virtual void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) {}

    // Input hooks: each answers whether it handled the event --------------------------------------

    virtual FReply NativeOnKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent) { return FReply::Unhandled(); }
    virtual FReply NativeOnKeyUp(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent) { return FReply::Unhandled(); }
    virtual FReply NativeOnKeyChar(const FGeometry& InGeometry, const FCharacterEvent& InCharEvent) { return FReply::Unhandled(); }
    virtual FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) { return FReply::Unhandled(); }
    virtual FReply NativeOnMouseButtonUp(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) { return FReply::Unhandled(); }
    virtual FReply NativeOnMouseMove(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) { return FReply::Unhandled(); }
    virtual FReply NativeOnMouseWheel(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) { return FReply::Unhandled(); }
    virtual FReply NativeOnMouseButtonDoubleClick(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) { return FReply::Unhandled(); }
    virtual void NativeOnMouseEnter(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) {}
    virtual void NativeOnMouseLeave(const FPointerEvent& InMouseEvent) {}
    virtual FReply NativeOnFocusReceived(const FGeometry& InGeometry, const FFocusEvent& InFocusEvent) { return FReply::Unhandled(); }
    virtual void NativeOnFocusLost(const FFocusEvent& InFocusEvent) {}
    virtual void NativeOnFocusChanging(const FWeakWidgetPath& PreviousFocusPath, const FWidgetPath& NewWidgetPath,
                                       const FFocusEvent& InFocusEvent)
    {
    }

protected:
    /** Builds the widget's Slate content; the default is an empty spacer. */
    virtual TSharedRef<SWidget> RebuildWidget();

    /** Whether the widget takes keyboard focus. */
    UPROPERTY()
    bool bIsFocusable = false;

private:
    friend class SObjectWidget;
    /** Told by the Slate widget when it goes away. */
    void OnSlateWidgetDestroyed();
    void DestructIfNoSlateWidget();

    UPROPERTY()
    TObjectPtr<APlayerController> OwningPlayer;

    TWeakPtr<SObjectWidget> MyWidget;
    ESlateVisibility Visibility = ESlateVisibility::Visible;
    float RenderOpacity = 1.0f;
    EMouseCursor::Type Cursor = EMouseCursor::Default;
    bool bHasCursor = false;
    bool bConstructed = false;
    bool bInViewport = false;
};

/**
 * A new widget of WidgetClass (a concrete child of UUserWidget) made in World and owned by its
 * first player controller (if any); null with a logged error for a null world or a bad class.
 */
UMG_API UUserWidget* CreateWidget(UWorld* World, UClass* WidgetClass, FName WidgetName = NAME_None);
/** As above, owned by OwningPlayer and made in its world. */
UMG_API UUserWidget* CreateWidget(APlayerController* OwningPlayer, UClass* WidgetClass, FName WidgetName = NAME_None);

template <typename WidgetT = UUserWidget, typename OwnerT>
WidgetT* CreateWidget(OwnerT* Owner, TSubclassOf<WidgetT> WidgetClass = WidgetT::StaticClass(), FName WidgetName = NAME_None)
{
    return static_cast<WidgetT*>(CreateWidget(Owner, WidgetClass.Get(), WidgetName));
}

/** The Slate visibility that a widget visibility stands for. */
UMG_API EVisibility ConvertSlateVisibility(ESlateVisibility InVisibility);
