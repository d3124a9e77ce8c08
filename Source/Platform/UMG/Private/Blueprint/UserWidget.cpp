/*
 * Gives a user widget object a Slate widget on demand and keeps NativeConstruct and NativeDestruct
 * paired with that widget's life. TakeWidget builds an SObjectWidget around RebuildWidget's
 * content but keeps only a weak link to it in MyWidget, so whoever shows it, here the game
 * viewport, owns it. When the last holder lets go, the Slate widget's destructor calls
 * OnSlateWidgetDestroyed, which runs NativeDestruct through DestructIfNoSlateWidget. Appearance
 * setters store their value and push it to a live Slate widget. CreateWidget makes widgets inside
 * a world.
 */
#include "Blueprint/UserWidget.h"

#include "Async/TaskGraphInterfaces.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "GameFramework/PlayerController.h"
#include "Slate/SObjectWidget.h"
#include "Widgets/Layout/SSpacer.h"

DEFINE_LOG_CATEGORY_STATIC(LogUMG, Log, All)

UWorld* UUserWidget::GetWorld() const
{
    if (OwningPlayer != nullptr)
    {
        if (UWorld* World = OwningPlayer->GetWorld())
        {
            return World;
        }
    }
    return Super::GetWorld();
}

// -------------------------------------------------------------------------------------------------
// Slate widget and life cycle

TSharedRef<SWidget> UUserWidget::RebuildWidget()
{
    return SNew(SSpacer);
}

// Returns the live Slate widget if anyone still holds it; otherwise builds one and runs
// NativePreConstruct then NativeConstruct on it.
TSharedRef<SWidget> UUserWidget::TakeWidget()
{
    if (const TSharedPtr<SObjectWidget> Existing = MyWidget.Pin())
    {
        return Existing.ToSharedRef();
    }
    // A destruct still owed for an earlier Slate widget comes first.
    DestructIfNoSlateWidget();
    TSharedRef<SObjectWidget> Built = MakeShared<SObjectWidget>();
    // Stored values carry over, so settings made before the build, or on an earlier Slate widget,
    // show at once.
    Built->SetVisibility(ConvertSlateVisibility(Visibility));
    Built->SetRenderOpacity(RenderOpacity);
    // Set before RebuildWidget is called in the next line, so GetCachedWidget already returns the
    // new widget while the content is built.
    MyWidget = Built;
    Built->Construct(SObjectWidget::FArguments()[RebuildWidget()], this);
    bConstructed = true;
    NativePreConstruct();
    NativeConstruct();
    return Built;
}

TSharedPtr<SWidget> UUserWidget::GetCachedWidget() const
{
    return MyWidget.Pin();
}

void UUserWidget::ReleaseSlateResources(bool bReleaseChildren)
{
    // Only the weak link goes: the next TakeWidget builds a new Slate widget, running the owed
    // destruct first, even if the old one is still shown.
    MyWidget = nullptr;
}

const FGeometry& UUserWidget::GetCachedGeometry() const
{
    static const FGeometry Default;
    const TSharedPtr<SObjectWidget> Widget = MyWidget.Pin();
    return Widget.IsValid() ? Widget->GetCachedGeometry() : Default;
}

void UUserWidget::OnSlateWidgetDestroyed()
{
    if (!IsGarbageCollecting())
    {
        DestructIfNoSlateWidget();
        return;
    }
    // No user code inside a collection: the destruct runs at the next game-thread pump.
    TWeakObjectPtr<UUserWidget> WeakThis(this);
    AsyncTask(ENamedThreads::GameThread, [WeakThis]()
    {
        if (UUserWidget* Widget = WeakThis.Get())
        {
            // Does nothing if TakeWidget built a new Slate widget in the meantime, since that call
            // already ran the owed destruct.
            Widget->DestructIfNoSlateWidget();
        }
    });
}

void UUserWidget::DestructIfNoSlateWidget()
{
    if (bConstructed && !MyWidget.IsValid())
    {
        bConstructed = false;
        NativeDestruct();
    }
}

// -------------------------------------------------------------------------------------------------
// Viewport

void UUserWidget::AddToViewport(int32 ZOrder)
{
    if (!AddToPlayerScreen(ZOrder))
    {
        UE_LOG(LogUMG, Error, TEXT("AddToViewport: %s has no game viewport to be shown in"), *GetName());
    }
}

bool UUserWidget::AddToPlayerScreen(int32 ZOrder)
{
    UWorld* World = GetWorld();
    UGameViewportClient* Viewport = World ? World->GetGameViewport() : nullptr;
    if (Viewport == nullptr)
    {
        return false;
    }
    // The viewport's reference keeps the Slate widget alive while it is shown.
    Viewport->AddViewportWidgetContent(TakeWidget(), ZOrder);
    bInViewport = true;
    return true;
}

void UUserWidget::RemoveFromParent()
{
    if (!bInViewport)
    {
        return;
    }
    // Cleared even when no widget or viewport is found below, so a second call returns at once.
    bInViewport = false;
    const TSharedPtr<SObjectWidget> Widget = MyWidget.Pin();
    UWorld* World = GetWorld();
    UGameViewportClient* Viewport = World ? World->GetGameViewport() : nullptr;
    if (Widget.IsValid() && Viewport != nullptr)
    {
        // If nothing else holds the Slate widget, dropping the viewport's reference destroys it
        // and so runs NativeDestruct.
        Viewport->RemoveViewportWidgetContent(Widget.ToSharedRef());
    }
}

// -------------------------------------------------------------------------------------------------
// Appearance and focus

EVisibility ConvertSlateVisibility(ESlateVisibility InVisibility)
{
    switch (InVisibility)
    {
    case ESlateVisibility::Collapsed: return EVisibility::Collapsed;
    case ESlateVisibility::Hidden: return EVisibility::Hidden;
    case ESlateVisibility::HitTestInvisible: return EVisibility::HitTestInvisible;
    case ESlateVisibility::SelfHitTestInvisible: return EVisibility::SelfHitTestInvisible;
    default: return EVisibility::Visible;
    }
}

void UUserWidget::SetVisibility(ESlateVisibility InVisibility)
{
    Visibility = InVisibility;
    if (const TSharedPtr<SObjectWidget> Widget = MyWidget.Pin())
    {
        Widget->SetVisibility(ConvertSlateVisibility(InVisibility));
    }
}

bool UUserWidget::IsVisible() const
{
    // Read from the stored value, so it answers before any Slate widget exists.
    return ConvertSlateVisibility(Visibility).IsVisible();
}

void UUserWidget::SetRenderOpacity(float InOpacity)
{
    RenderOpacity = InOpacity;
    if (const TSharedPtr<SObjectWidget> Widget = MyWidget.Pin())
    {
        Widget->SetRenderOpacity(InOpacity);
    }
}

void UUserWidget::SetCursor(EMouseCursor::Type InCursor)
{
    Cursor = InCursor;
    bHasCursor = true;
}

void UUserWidget::ResetCursor()
{
    // Cursor keeps its value, but GetCursor reports none until SetCursor runs again.
    bHasCursor = false;
}

bool UUserWidget::GetCursor(EMouseCursor::Type& OutCursor) const
{
    if (bHasCursor)
    {
        OutCursor = Cursor;
    }
    return bHasCursor;
}

void UUserWidget::SetKeyboardFocus()
{
    const TSharedPtr<SObjectWidget> Widget = MyWidget.Pin();
    if (Widget.IsValid() && FSlateApplication::IsInitialized())
    {
        FSlateApplication::Get().SetKeyboardFocus(Widget, EFocusCause::SetDirectly);
    }
}

bool UUserWidget::HasKeyboardFocus() const
{
    const TSharedPtr<SObjectWidget> Widget = MyWidget.Pin();
    return Widget.IsValid() && Widget->HasKeyboardFocus();
}

bool UUserWidget::HasFocusedDescendants() const
{
    const TSharedPtr<SObjectWidget> Widget = MyWidget.Pin();
    return Widget.IsValid() && Widget->HasFocusedDescendants();
}

// -------------------------------------------------------------------------------------------------
// CreateWidget

namespace
{
UUserWidget* MakeWidget(UWorld* World, APlayerController* OwningPlayer, UClass* WidgetClass, FName WidgetName)
{
    if (World == nullptr)
    {
        UE_LOG(LogUMG, Error, TEXT("CreateWidget: no world to make the widget in"));
        return nullptr;
    }
    // Rejects a null class, one not derived from UUserWidget, and an abstract one, logging the
    // class name or None.
    if (WidgetClass == nullptr || !WidgetClass->IsChildOf(UUserWidget::StaticClass()) ||
        WidgetClass->HasAnyClassFlags(CLASS_Abstract))
    {
        UE_LOG(LogUMG, Error, TEXT("CreateWidget: %s is not a concrete user widget class"),
               WidgetClass ? *WidgetClass->GetName() : TEXT("None"));
        return nullptr;
    }
    // Transient and owned by the world as its outer; OwningPlayer may be null.
    UUserWidget* Widget = NewObject<UUserWidget>(World, WidgetClass, WidgetName, RF_Transient);
    if (Widget != nullptr)
    {
        Widget->SetOwningPlayer(OwningPlayer);
    }
    return Widget;
}
} // namespace

UUserWidget* CreateWidget(UWorld* World, UClass* WidgetClass, FName WidgetName)
{
    return MakeWidget(World, World ? World->GetFirstPlayerController() : nullptr, WidgetClass, WidgetName);
}

UUserWidget* CreateWidget(APlayerController* OwningPlayer, UClass* WidgetClass, FName WidgetName)
{
    if (OwningPlayer == nullptr)
    {
        UE_LOG(LogUMG, Error, TEXT("CreateWidget: no owning player"));
        return nullptr;
    }
    return MakeWidget(OwningPlayer->GetWorld(), OwningPlayer, WidgetClass, WidgetName);
}
