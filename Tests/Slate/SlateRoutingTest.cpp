/*
 * Drives the application's event routing through a fixed widget tree and checks the order in which
 * probe widgets report what reaches them. Each probe appends a line to the shared log, so tests
 * empty the log before the step they check and then compare the joined lines. The fixture creates
 * the application, builds the tree, adds the window and ticks once before any test. Teardown shuts
 * the application down, so each test starts from a new one.
 */
#include "SlateTestWidgets.h"
#include "Widgets/Layout/SSpacer.h"
#include "Widgets/SCanvas.h"
#include "Widgets/SOverlay.h"
#include "Widgets/SVirtualWindow.h"

#include <gtest/gtest.h>

namespace
{
FKeyEvent Key(const FKey& InKey)
{
    return FKeyEvent(InKey, FModifierKeysState(), 0, false, 0, 0);
}

FPointerEvent Mouse(double X, double Y, float Wheel = 0.0f)
{
    return FPointerEvent(0, FVector2D(X, Y), FVector2D(X, Y), TSet<FKey>(), EKeys::LeftMouseButton, Wheel, FModifierKeysState());
}

// A 200 x 100 window: an outer probe holding an overlay with two probes side by side in canvas
// slots ("left" at 0..100, "right" at 50..150, overlapping, "right" on top) and an inner probe in
// "left".
class SlateRoutingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FSlateApplication::Create();
        Inner = SNew(SProbe).Name(TEXT("inner")).Log(&Log).bFocusable(true);
        Left = SNew(SProbe).Name(TEXT("left")).Log(&Log).bFocusable(true).bHandles(true)[Inner.ToSharedRef()];
        Right = SNew(SProbe).Name(TEXT("right")).Log(&Log);
        // The canvas itself is never hit, so points outside both probes fall through to outer, as
        // at x 170.
        TSharedRef<SCanvas> Canvas = SNew(SCanvas).Visibility(EVisibility::SelfHitTestInvisible);
        Canvas->AddSlot().Position(FVector2D(0.0, 0.0)).Size(FVector2D(100.0, 100.0))[Left.ToSharedRef()];
        Canvas->AddSlot().Position(FVector2D(50.0, 0.0)).Size(FVector2D(100.0, 100.0))[Right.ToSharedRef()];
        Outer = SNew(SProbe).Name(TEXT("outer")).Log(&Log).bFocusable(true).bHandles(true)[Canvas];
        Window = SNew(SWindow).ClientSize(FVector2D(200.0, 100.0));
        Window->SetContent(Outer.ToSharedRef());
        FSlateApplication::Get().AddWindow(Window.ToSharedRef());
        // This first tick lays the window out, so hit tests and cached geometry are ready.
        FSlateApplication::Get().Tick(0.0f);
    }
    void TearDown() override { FSlateApplication::Shutdown(); }

    FSlateApplication& Slate() { return FSlateApplication::Get(); }

    FSlateEventLog Log;
    TSharedPtr<SProbe> Outer, Left, Right, Inner;
    TSharedPtr<SWindow> Window;
};
} // namespace

TEST_F(SlateRoutingTest, TheTopmostHitTestableWidgetIsHitFirst)
{
    struct FCase
    {
        double X;
        SProbe* Expected;
    };
    // x 20 lies in left only and reaches inner, x 70 is where both overlap with right on top, and
    // x 170 is past both slots.
    const FCase Cases[] = {{20.0, Inner.Get()}, {70.0, Right.Get()}, {170.0, Outer.Get()}};
    for (const FCase& Case : Cases)
    {
        const FWidgetPath Path = Slate().LocateWidgetUnderPoint(FVector2D(Case.X, 50.0));
        ASSERT_TRUE(Path.IsValid());
        EXPECT_EQ(&Path.GetLastWidget().Get(), Case.Expected) << Case.X;
        EXPECT_TRUE(Path.GetWindow() == Window);
    }
    // Hit-test invisible widgets let the mouse through to what lies below them.
    Right->SetVisibility(EVisibility::HitTestInvisible);
    EXPECT_EQ(&Slate().LocateWidgetUnderPoint(FVector2D(70.0, 50.0)).GetLastWidget().Get(), Inner.Get());
    // A self-hit-test-invisible parent is skipped while its children are still hit.
    Left->SetVisibility(EVisibility::SelfHitTestInvisible);
    Inner->SetVisibility(EVisibility::HitTestInvisible);
    // Right, left and inner are now all skipped at x 70, which leaves outer.
    EXPECT_EQ(&Slate().LocateWidgetUnderPoint(FVector2D(70.0, 50.0)).GetLastWidget().Get(), Outer.Get());
    EXPECT_FALSE(Slate().LocateWidgetUnderPoint(FVector2D(250.0, 50.0)).IsValid()) << "outside every window";
}

TEST_F(SlateRoutingTest, MouseEventsBubbleFromTheHitWidgetAndAPressFocusesTheDeepestFocusableWidget)
{
    EXPECT_TRUE(Slate().ProcessMouseButtonDownEvent(Mouse(20.0, 50.0)));
    // The press bubbles from inner to left, which handles it, so outer never sees it. Focus then
    // moves, the change is announced along the path from the root down, and inner receives it.
    EXPECT_EQ(Log.Joined(), TEXT("inner.Down left.Down outer.Changing left.Changing inner.Changing inner.Received:Mouse"));
    EXPECT_TRUE(Slate().GetKeyboardFocusedWidget() == Inner);
    EXPECT_TRUE(Left->HasFocusedDescendants());
    EXPECT_FALSE(Inner->HasFocusedDescendants());

    Log.Lines.Empty();
    // "right" does not take focus: the press focuses the nearest focusable ancestor.
    EXPECT_TRUE(Slate().ProcessMouseButtonDownEvent(Mouse(120.0, 50.0)));
    // Right does not handle, so the press reaches outer. The change is announced from the root
    // down along the old path, then inner loses focus and outer receives it.
    EXPECT_EQ(Log.Joined(), TEXT("right.Down outer.Down outer.Changing left.Changing inner.Changing inner.Lost:Mouse outer.Received:Mouse"));

    Log.Lines.Empty();
    EXPECT_TRUE(Slate().ProcessMouseWheelOrGestureEvent(Mouse(70.0, 50.0, -2.0f)));
    // The wheel goes to right, the widget under the mouse, and bubbles to outer, while left, a
    // sibling, is not on the path.
    EXPECT_EQ(Log.Joined(), TEXT("right.Wheel:-2 outer.Wheel:-2"));
}

TEST_F(SlateRoutingTest, KeysAndCharactersGoToTheFocusedWidgetAndBubbleUntilHandled)
{
    EXPECT_FALSE(Slate().ProcessKeyDownEvent(Key(EKeys::A))) << "nobody has focus";
    EXPECT_TRUE(Log.Lines.IsEmpty());

    ASSERT_TRUE(Slate().SetKeyboardFocus(Inner));
    Log.Lines.Empty();
    EXPECT_TRUE(Slate().ProcessKeyDownEvent(Key(EKeys::Enter)));
    EXPECT_TRUE(Slate().ProcessKeyCharEvent(FCharacterEvent(TEXT('x'), FModifierKeysState(), 0, false)));
    // Inner does not handle keys, so each event bubbles to left, which handles it, and stops
    // there.
    EXPECT_EQ(Log.Joined(), TEXT("inner.KeyDown:Enter left.KeyDown:Enter inner.Char:x left.Char:x"));

    // A focused widget taken out of the tree gets nothing more.
    Log.Lines.Empty();
    Left->SetVisibility(EVisibility::Collapsed);
    // Collapsing left takes inner out of the arranged tree, so the key has no path and is reported
    // unhandled.
    EXPECT_FALSE(Slate().ProcessKeyDownEvent(Key(EKeys::Enter)));
    EXPECT_TRUE(Log.Lines.IsEmpty());
}

TEST_F(SlateRoutingTest, FocusChangesAnnounceOldAndNewPathsWithTheirCause)
{
    EXPECT_FALSE(Slate().SetKeyboardFocus(Right)) << "does not take focus";
    TSharedRef<SProbe> Stray = SNew(SProbe).Name(TEXT("stray")).Log(&Log).bFocusable(true);
    EXPECT_FALSE(Slate().SetKeyboardFocus(Stray)) << "in no window";
    EXPECT_TRUE(Log.Lines.IsEmpty());

    ASSERT_TRUE(Slate().SetKeyboardFocus(Inner, EFocusCause::SetDirectly));
    Log.Lines.Empty();
    ASSERT_TRUE(Slate().SetKeyboardFocus(Outer, EFocusCause::Navigation));
    // The navigation cause reaches Lost and Received as Other.
    EXPECT_EQ(Log.Joined(), TEXT("outer.Changing left.Changing inner.Changing inner.Lost:Other outer.Received:Other"));
    EXPECT_TRUE(Outer->HasKeyboardFocus());

    Log.Lines.Empty();
    EXPECT_TRUE(Slate().SetKeyboardFocus(Outer)) << "already focused: nothing happens";
    EXPECT_TRUE(Log.Lines.IsEmpty());

    Slate().ClearKeyboardFocus(EFocusCause::Cleared);
    // Clearing announces only along the old path, here outer alone, and passes the Cleared cause
    // through.
    EXPECT_EQ(Log.Joined(), TEXT("outer.Changing outer.Lost:Cleared"));
    EXPECT_FALSE(Slate().GetKeyboardFocusedWidget().IsValid());
}

TEST_F(SlateRoutingTest, AWidgetThatTakesTheFocusBackWhileItIsAnnouncedKeepsIt)
{
    ASSERT_TRUE(Slate().SetKeyboardFocus(Inner));
    // As a terminal in use does when a click elsewhere would take the keyboard from it.
    bool bTookBack = false;
    // Runs during the announcement and sets focus back to inner. The flag makes it act only once.
    Inner->OnChanging = [this, &bTookBack]()
    {
        if (!bTookBack)
        {
            bTookBack = true;
            Slate().SetKeyboardFocus(Inner, EFocusCause::SetDirectly);
        }
    };
    Log.Lines.Empty();
    Slate().ProcessMouseButtonDownEvent(Mouse(170.0, 50.0));
    Inner->OnChanging = nullptr;
    EXPECT_TRUE(bTookBack);
    EXPECT_TRUE(Slate().GetKeyboardFocusedWidget() == Inner);
    // No widget lost or received focus, because the click's change was dropped once inner took
    // focus back.
    EXPECT_EQ(Log.Lines.FilterByPredicate([](const FString& Line) { return Line.Contains(TEXT("Lost")) || Line.Contains(TEXT("Received")); }).Num(), 0);
}

TEST_F(SlateRoutingTest, HoverEntersAndLeavesAlongThePathUnderTheMouse)
{
    Slate().ProcessMouseMoveEvent(Mouse(20.0, 50.0));
    // Enter runs from the root down the new path, then the move bubbles from inner to left, which
    // handles it, so outer gets no Move.
    EXPECT_EQ(Log.Joined(), TEXT("outer.Enter left.Enter inner.Enter inner.Move left.Move"));
    Log.Lines.Empty();
    Slate().ProcessMouseMoveEvent(Mouse(120.0, 50.0));
    // Leave runs leaf first for widgets no longer under the mouse, while outer stays entered and
    // gets no second Enter.
    EXPECT_EQ(Log.Joined(), TEXT("inner.Leave left.Leave right.Enter right.Move outer.Move"));
    Log.Lines.Empty();
    Slate().ProcessMouseLeftWindows();
    EXPECT_EQ(Log.Joined(), TEXT("right.Leave outer.Leave"));
    EXPECT_EQ(Slate().GetCursorPos(), FVector2D(120.0, 50.0));
}

TEST_F(SlateRoutingTest, VirtualWindowsAreTickedAndFocusableButNeverUnderTheMouse)
{
    TSharedRef<SVirtualWindow> Virtual = SNew(SVirtualWindow).Size(FVector2D(300.0, 300.0));
    TSharedRef<SProbe> Hosted = SNew(SProbe).Name(TEXT("hosted")).Log(&Log).bFocusable(true).bHandles(true);
    Virtual->SetContent(Hosted);
    Slate().RegisterVirtualWindow(Virtual);
    Slate().Tick(0.0f);
    EXPECT_EQ(Hosted->GetCachedGeometry().GetLocalSize(), FVector2D(300.0, 300.0));
    // The virtual window spans 0..300, yet a point inside it hits nothing.
    EXPECT_FALSE(Slate().LocateWidgetUnderPoint(FVector2D(250.0, 250.0)).IsValid()) << "only on-screen windows are hit";

    ASSERT_TRUE(Slate().SetKeyboardFocus(Hosted));
    EXPECT_TRUE(Slate().ProcessKeyDownEvent(Key(EKeys::Tab)));
    EXPECT_TRUE(Log.Lines.Contains(TEXT("hosted.KeyDown:Tab")));
    Slate().UnregisterVirtualWindow(Virtual);
    // Once unregistered, the focused hosted probe is no longer reachable, so the key goes
    // unhandled.
    EXPECT_FALSE(Slate().ProcessKeyDownEvent(Key(EKeys::Tab))) << "no longer in a registered window";
}

TEST_F(SlateRoutingTest, TheCursorTakesTheShapeOfTheDeepestWidgetThatNamesOne)
{
    Outer->SetCursor(EMouseCursor::Hand);
    // None counts as a named shape and overrides outer's Hand at the deeper widget.
    Inner->SetCursor(EMouseCursor::None);
    Slate().ProcessMouseMoveEvent(Mouse(20.0, 50.0));
    Slate().Tick(0.0f);
    EXPECT_EQ(Slate().GetPlatformCursor()->GetType(), EMouseCursor::None);
    Slate().ProcessMouseMoveEvent(Mouse(120.0, 50.0));
    Slate().Tick(0.0f);
    // At x 120 the path is right then outer, and right names no shape, so outer's Hand applies.
    EXPECT_EQ(Slate().GetPlatformCursor()->GetType(), EMouseCursor::Hand);
}
