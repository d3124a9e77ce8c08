/*
 * Provides SProbe, a widget for routing and focus tests that appends one line per event, prefixed
 * with its Name, to an FSlateEventLog that several probes can share, and can wrap one child. Key,
 * character, button, move and wheel handlers go through Note, so bHandles decides whether the
 * event stops at the probe or goes on to its ancestors. Enter, leave and focus handlers only log.
 * A test compares Joined() with the sequence it expects.
 */
#pragma once

// A widget that records the events it gets, for the routing and focus tests.

#include "Framework/Application/SlateApplication.h"
#include "Widgets/SCompoundWidget.h"

// One log is shared by every probe in a test, so the order of lines shows the order in which
// events crossed widgets.
struct FSlateEventLog
{
    TArray<FString> Lines;
    void Add(const FString& Line) { Lines.Add(Line); }
    // For example, the lines "A.Down" and "B.Down" join as "A.Down B.Down".
    FString Joined() const { return FString::Join(Lines, TEXT(" ")); }
};

// Any cause other than the three listed reads "Other".
inline const TCHAR* CauseName(EFocusCause Cause)
{
    switch (Cause)
    {
    case EFocusCause::Mouse: return TEXT("Mouse");
    case EFocusCause::SetDirectly: return TEXT("Set");
    case EFocusCause::Cleared: return TEXT("Cleared");
    default: return TEXT("Other");
    }
}

class SProbe : public SCompoundWidget
{
public:
    // By default the probe is named "?", has no log, cannot take keyboard focus and leaves input
    // events unhandled.
    SLATE_BEGIN_ARGS(SProbe) : _Name(TEXT("?")), _Log(nullptr), _bFocusable(false), _bHandles(false) {}
    SLATE_ARGUMENT(FString, Name)
    SLATE_ARGUMENT(FSlateEventLog*, Log)
    SLATE_ARGUMENT(bool, bFocusable)
    /** Whether it handles the input events it gets. */
    SLATE_ARGUMENT(bool, bHandles)
    SLATE_DEFAULT_SLOT(FArguments, Content)
    SLATE_END_ARGS()

    void Construct(const FArguments& InArgs)
    {
        Name = InArgs._Name;
        Log = InArgs._Log;
        bFocusable = InArgs._bFocusable;
        bHandles = InArgs._bHandles;
        // Content is optional; without it the probe has no child.
        if (InArgs._Content.IsValid())
        {
            ChildSlot.AttachWidget(InArgs._Content.ToSharedRef());
        }
    }

    bool SupportsKeyboardFocus() const override { return bFocusable; }

    FReply OnKeyDown(const FGeometry&, const FKeyEvent& Event) override { return Note(TEXT("KeyDown:") + Event.GetKey().ToString()); }
    FReply OnKeyChar(const FGeometry&, const FCharacterEvent& Event) override
    {
        // The character is cast to char, so typing x logs "Name.Char:x".
        return Note(FString::Printf(TEXT("Char:%c"), static_cast<char>(Event.GetCharacter())));
    }
    FReply OnMouseButtonDown(const FGeometry&, const FPointerEvent&) override { return Note(TEXT("Down")); }
    FReply OnMouseMove(const FGeometry&, const FPointerEvent&) override { return Note(TEXT("Move")); }
    FReply OnMouseWheel(const FGeometry&, const FPointerEvent& Event) override
    {
        // The delta is cast to an integer, which drops the fraction: -2.0 logs "Wheel:-2" and 0.5
        // logs "Wheel:0".
        return Note(FString::Printf(TEXT("Wheel:%d"), static_cast<int32>(Event.GetWheelDelta())));
    }
    void OnMouseEnter(const FGeometry&, const FPointerEvent&) override { Log->Add(Name + TEXT(".Enter")); }
    void OnMouseLeave(const FPointerEvent&) override { Log->Add(Name + TEXT(".Leave")); }
    FReply OnFocusReceived(const FGeometry&, const FFocusEvent& Event) override
    {
        Log->Add(Name + TEXT(".Received:") + CauseName(Event.GetCause()));
        // Focus receipt is always reported handled, whatever bHandles says.
        return FReply::Handled();
    }
    void OnFocusLost(const FFocusEvent& Event) override { Log->Add(Name + TEXT(".Lost:") + CauseName(Event.GetCause())); }
    void OnFocusChanging(const FWeakWidgetPath&, const FWidgetPath&, const FFocusEvent&) override
    {
        Log->Add(Name + TEXT(".Changing"));
        // The hook runs after the line is logged, so a test can act in the middle of a focus
        // change and see that action's lines follow ".Changing".
        if (OnChanging)
        {
            OnChanging();
        }
    }

    TFunction<void()> OnChanging;

private:
    FReply Note(const FString& What)
    {
        Log->Add(Name + TEXT(".") + What);
        return bHandles ? FReply::Handled() : FReply::Unhandled();
    }

    FString Name;
    FSlateEventLog* Log = nullptr;
    bool bFocusable = false;
    bool bHandles = false;
};
