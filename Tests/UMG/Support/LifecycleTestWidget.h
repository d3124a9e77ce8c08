/*
 * Declares a user widget for lifecycle tests. It counts its construct, destruct, rebuild and tick
 * calls, and it appends a text entry to Events for each key, character, mouse-down and focus
 * callback so tests can assert the order the host delivers them in. RebuildWidget returns a fresh
 * blue colour block on every call, so each rebuild produces a new Slate widget.
 */
#pragma once

#include "Blueprint/UserWidget.h"
#include "Widgets/Colors/SColorBlock.h"
#include "LifecycleTestWidget.generated.h"

/** Counts its life-cycle calls and records the input it gets; builds one colour block. */
UCLASS()
class UQvLifecycleTestWidget : public UUserWidget
{
    GENERATED_BODY()

public:
    /* Focusable from the start, so SetKeyboardFocus is accepted until a test turns this off. */
    UQvLifecycleTestWidget() { bIsFocusable = true; }

    void NativeConstruct() override { ++Constructs; }
    void NativeDestruct() override { ++Destructs; }
    void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override
    {
        ++Ticks;
        /* Kept so tests can check the geometry the host ticks with, such as the viewport's local
           size. */
        TickGeometry = MyGeometry;
    }
    FReply NativeOnKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent) override
    {
        /* The entry names the key, for example KeyDown:A, so tests can tell keys apart. */
        Events.Add(TEXT("KeyDown:") + InKeyEvent.GetKey().ToString());
        return FReply::Handled();
    }
    FReply NativeOnKeyChar(const FGeometry& InGeometry, const FCharacterEvent& InCharEvent) override
    {
        Events.Add(TEXT("Char"));
        return FReply::Handled();
    }
    FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override
    {
        Events.Add(TEXT("MouseDown"));
        /* Returns unhandled even though the entry is recorded. */
        return FReply::Unhandled();
    }
    FReply NativeOnFocusReceived(const FGeometry& InGeometry, const FFocusEvent& InFocusEvent) override
    {
        Events.Add(TEXT("FocusReceived"));
        return FReply::Handled();
    }
    void NativeOnFocusLost(const FFocusEvent& InFocusEvent) override { Events.Add(TEXT("FocusLost")); }
    void NativeOnFocusChanging(const FWeakWidgetPath& PreviousFocusPath, const FWidgetPath& NewWidgetPath,
                               const FFocusEvent& InFocusEvent) override
    {
        Events.Add(TEXT("FocusChanging"));
    }

    int32 Constructs = 0;
    int32 Destructs = 0;
    /* Tests compare Rebuilds with Constructs and Destructs to see that each new Slate widget gets
       exactly one of each. */
    int32 Rebuilds = 0;
    int32 Ticks = 0;
    FGeometry TickGeometry;
    TArray<FString> Events;

protected:
    TSharedRef<SWidget> RebuildWidget() override
    {
        ++Rebuilds;
        return SNew(SColorBlock).Color(FLinearColor(0.0f, 0.0f, 1.0f));
    }
};
