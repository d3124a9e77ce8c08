// The terminal widget's mouse: the cell under the pointer at any window position and DPI scale,
// moves and hover, clicks and the focus they give, dragging, the wheel, and the Alt-drag of a
// parent window.

#include "WidgetInputFixture.h"

namespace
{
class FQVWidgetMouseTest : public FQVWidgetInputTest
{
protected:
    void SetUp() override
    {
        FQVWidgetInputTest::SetUp();
        // A: cells (2..6, 1..2); B over the right part of A: cells (5..9, 2..3); C: a part of A that takes no focus.
        A = AddObject(Screen, TEXT("A"), 2, 1, 5, 2);
        B = AddObject(Screen, TEXT("B"), 5, 2, 5, 2);
        C = AddObject(A, TEXT("C"), 0, 0, 1, 1, false);
        TermFrame();
        Log.Events.Empty();
    }

    /** The pixel at the middle of a cell (window at the origin, scale 1). */
    static FVector2D CellCentre(int32 X, int32 Y) { return FVector2D(X * 10 + 5, Y * 20 + 10); }
    bool MoveToCell(int32 X, int32 Y) { return MoveTo(CellCentre(X, Y).X, CellCentre(X, Y).Y); }
    bool PressCell(int32 X, int32 Y) { return Press(CellCentre(X, Y).X, CellCentre(X, Y).Y); }
    bool ReleaseCell(int32 X, int32 Y) { return Release(CellCentre(X, Y).X, CellCentre(X, Y).Y); }

    UQVRecordingScreenObject* A = nullptr;
    UQVRecordingScreenObject* B = nullptr;
    UQVRecordingScreenObject* C = nullptr;
};
} // namespace

TEST_F(FQVWidgetMouseTest, TheMouseCellTruncatesTowardZeroAtAnyScale)
{
    struct FCase
    {
        float DPIScale;
        FVector2D WindowPosition;
        FVector2D Cursor;
        FIntPoint Cell;
    };
    const TArray<FCase> Cases = {
        {1.0f, {0, 0}, {25, 45}, {2, 2}},
        {1.0f, {0, 0}, {9.9, 19.9}, {0, 0}},
        {1.0f, {0, 0}, {10, 20}, {1, 1}},
        {2.0f, {0, 0}, {25, 45}, {2, 2}},      // cells are counted in pixels whatever the scale
        {1.5f, {0, 0}, {199, 99}, {19, 4}},
        {1.0f, {100, 50}, {95, 45}, {0, 0}},   // half a cell left of and above the terminal: column and row 0
        {1.0f, {100, 50}, {85, 20}, {-1, -1}}, // further out: negative cells
        {1.0f, {100, 50}, {340, 150}, {24, 5}}, // right of and below the terminal
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << "scale " << Case.DPIScale << ", window at " << Case.WindowPosition.X << ","
                                        << Case.WindowPosition.Y << ", cursor " << Case.Cursor.X << "," << Case.Cursor.Y);
        Window->SetDPIScaleFactor(Case.DPIScale);
        Window->MoveWindowTo(Case.WindowPosition);
        FSlateApplication::Get().Tick(0.0f);
        FSlateApplication::Get().SetCursorPos(Case.Cursor);
        EXPECT_EQ(Widget->GetMousePosition(), Case.Cell);
    }
}

TEST_F(FQVWidgetMouseTest, MovesReachTheScreenAndTheTopmostObjectOncePerCell)
{
    EXPECT_EQ(Widget->GetMouseHoverCache(), FIntPoint(-1, -1));
    MoveToCell(6, 2);
    EXPECT_EQ(EventsWith(TEXT("OnMouseMove")), Strings({TEXT("B.OnMouseMove(6,2)")}));
    EXPECT_EQ(Widget->GetMouseHoverCache(), FIntPoint(6, 2));

    Log.Events.Empty();
    MoveTo(CellCentre(6, 2).X + 3, CellCentre(6, 2).Y - 4);
    EXPECT_TRUE(EventsWith(TEXT("OnMouseMove")).IsEmpty()) << "a move within the cell reaches nobody";

    B->bHandlesMouse = true;
    EXPECT_TRUE(MoveToCell(3, 2)) << "unhandled by A, the move bubbles to the root screen, which takes every move";
    EXPECT_EQ(EventsWith(TEXT("OnMouseMove")), Strings({TEXT("A.OnMouseMove(3,2)")}));
    EXPECT_TRUE(MoveToCell(7, 3));
    Log.Events.Empty();

    // Leaving the widget: the focused object (not the hovered one) gets the unhover of the cached cell.
    ASSERT_TRUE(A->Focus());
    Log.Events.Empty();
    FSlateApplication::Get().ProcessMouseLeftWindows();
    EXPECT_EQ(EventsWith(TEXT("Unhover")), Strings({TEXT("A.OnMouseUnhover(7,3)")}));
    EXPECT_EQ(Widget->GetMouseHoverCache(), FIntPoint(-1, -1));
}

TEST_F(FQVWidgetMouseTest, AClickGoesToTheTopmostObjectAndFocusesItOrItsNearestFocusableAncestor)
{
    EXPECT_TRUE(PressCell(6, 2));
    EXPECT_EQ(EventsWith(TEXT("OnMouseButtonDown")), Strings({TEXT("B.OnMouseButtonDown(6,2)")}));
    EXPECT_TRUE(Widget->IsScreenObjectFocused(B));
    EXPECT_EQ(Widget->Events, Strings({TEXT("MoveParentWindowToFront")}));

    Log.Events.Empty();
    EXPECT_TRUE(PressCell(2, 1)) << "C, which takes no focus";
    EXPECT_EQ(EventsWith(TEXT("OnMouseButtonDown")), Strings({TEXT("C.OnMouseButtonDown(2,1)"), TEXT("A.OnMouseButtonDown(2,1)")}))
        << "unhandled, the press bubbles to the parent";
    EXPECT_TRUE(Widget->IsScreenObjectFocused(A));

    // Outside every object: the root screen itself; handled all the same.
    EXPECT_TRUE(ReleaseCell(15, 4));
    EXPECT_TRUE(FSlateApplication::Get().ProcessMouseButtonDoubleClickEvent(Mouse(CellCentre(6, 2))));
}

TEST_F(FQVWidgetMouseTest, AClickInTheViewportFocusesTheTerminalWithoutCaching)
{
    FSlateApplication::Get().SetAllUserFocusToGameViewport();
    ViewportClient->SetMouseCaptureMode(EMouseCaptureMode::NoCapture);
    PressCell(3, 1);
    EXPECT_TRUE(Widget->HasKeyboardFocus());
    EXPECT_EQ(ViewportClient->GetMouseCaptureMode(), EMouseCaptureMode::CaptureDuringMouseDown);
    EXPECT_TRUE(Player->bShowMouseCursor);
    EXPECT_FALSE(Widget->GetCachedInputModeAndFocus().bValid);
}

TEST_F(FQVWidgetMouseTest, ADraggedObjectGetsEveryMoveAndTheRelease)
{
    Widget->BeginDragging(A);
    A->bHandlesMouse = true;
    MoveToCell(8, 3);
    EXPECT_EQ(EventsWith(TEXT("OnMouseMove")), Strings({TEXT("A.OnMouseMove(8,3)")}));
    EXPECT_EQ(Widget->GetMouseHoverCache(), FIntPoint(-1, -1)) << "a handled drag move leaves the hover alone";
    MoveTo(CellCentre(8, 3).X + 1, CellCentre(8, 3).Y);
    EXPECT_EQ(EventsWith(TEXT("OnMouseMove")).Num(), 2) << "the dragged object gets moves within a cell too";

    // The dragged object gets the release, and again as the object under the pointer.
    Log.Events.Empty();
    ReleaseCell(3, 2);
    EXPECT_EQ(EventsWith(TEXT("OnMouseButtonUp")), Strings({TEXT("A.OnMouseButtonUp(3,2)"), TEXT("A.OnMouseButtonUp(3,2)")}));
    Log.Events.Empty();
    ReleaseCell(6, 3);
    EXPECT_EQ(EventsWith(TEXT("OnMouseButtonUp")), Strings({TEXT("A.OnMouseButtonUp(6,3)"), TEXT("B.OnMouseButtonUp(6,3)")}));

    // A drag move that nothing on the dragged object's way up handles goes on as a hover move (an
    // object in the tree always has it handled by the root screen; this one is outside the tree).
    UQVRecordingScreenObject* Loose = NewObject<UQVRecordingScreenObject>();
    Loose->Log = &Log;
    Loose->Label = TEXT("L");
    Widget->BeginDragging(Loose);
    Log.Events.Empty();
    MoveToCell(7, 2);
    EXPECT_EQ(EventsWith(TEXT("OnMouseMove")), Strings({TEXT("L.OnMouseMove(7,2)"), TEXT("B.OnMouseMove(7,2)")}));
    EXPECT_EQ(Widget->GetMouseHoverCache(), FIntPoint(7, 2));

    Widget->EndDragging();
    Log.Events.Empty();
    ReleaseCell(6, 3);
    EXPECT_EQ(EventsWith(TEXT("OnMouseButtonUp")), Strings({TEXT("B.OnMouseButtonUp(6,3)")}));
}

TEST_F(FQVWidgetMouseTest, TheWheelGoesToTheTopmostObject)
{
    MoveToCell(3, 1);
    EXPECT_FALSE(FSlateApplication::Get().ProcessMouseWheelOrGestureEvent(Mouse(CellCentre(3, 1), FKey(), 1.0f)));
    A->bHandlesMouse = true;
    EXPECT_TRUE(FSlateApplication::Get().ProcessMouseWheelOrGestureEvent(Mouse(CellCentre(3, 1), FKey(), 1.0f)));
    EXPECT_EQ(EventsWith(TEXT("OnMouseWheel")), Strings({TEXT("A.OnMouseWheel(3,1)"), TEXT("A.OnMouseWheel(3,1)")}));
}

TEST_F(FQVWidgetMouseTest, WithoutARootScreenNoObjectIsHit)
{
    A->bHandlesMouse = true;
    Worker.Reset();
    Widget->ReleaseRootScreen();
    Log.Events.Empty();
    EXPECT_FALSE(FSlateApplication::Get().ProcessMouseWheelOrGestureEvent(Mouse(CellCentre(3, 1), FKey(), 1.0f)));
    EXPECT_TRUE(PressCell(3, 1));
    EXPECT_TRUE(KeyDown(EKeys::F9, Mods(true, true, false))) << "hotkeys still count as handled";
    EXPECT_EQ(Widget->GetMouseHoverCache(), FIntPoint(35, 30)) << "1 x 1 pixel cells without a root screen";
    EXPECT_TRUE(EventsWith(TEXT("OnMouse")).IsEmpty());
}

TEST_F(FQVWidgetMouseTest, AnAltClickInAWidgetParentDragsTheParentWindowUntilReleaseOrFocusLoss)
{
    Widget->SetParentModeForTest(EQuorvinParentMode::Widget);
    KeyDown(EKeys::LeftAlt, Mods(false, true, false));
    EXPECT_TRUE(PressCell(3, 1));
    EXPECT_TRUE(Widget->IsDraggingParentWindow());
    EXPECT_TRUE(EventsWith(TEXT("OnMouseButtonDown")).IsEmpty());
    EXPECT_FALSE(Widget->Events.Contains(TEXT("MoveParentWindowToFront"))) << "no move to the front during a window drag";
    ReleaseCell(3, 1);
    EXPECT_FALSE(Widget->IsDraggingParentWindow());

    // Releasing Alt ends the Alt state: the next press is a click.
    KeyUp(EKeys::LeftAlt);
    PressCell(3, 1);
    EXPECT_FALSE(Widget->IsDraggingParentWindow());
    EXPECT_EQ(EventsWith(TEXT("OnMouseButtonDown")), Strings({TEXT("A.OnMouseButtonDown(3,1)")}));

    // Losing the keyboard focus ends a drag and the Alt state.
    KeyDown(EKeys::RightAlt, Mods(false, true, false, true));
    PressCell(3, 1);
    EXPECT_TRUE(Widget->IsDraggingParentWindow());
    FSlateApplication::Get().SetAllUserFocusToGameViewport();
    EXPECT_FALSE(Widget->IsDraggingParentWindow());
    Widget->SetFocus();
    PressCell(3, 1);
    EXPECT_FALSE(Widget->IsDraggingParentWindow());

    // A viewport terminal has no parent window to drag.
    Widget->SetParentModeForTest(EQuorvinParentMode::Viewport);
    KeyDown(EKeys::LeftAlt, Mods(false, true, false));
    PressCell(3, 1);
    EXPECT_FALSE(Widget->IsDraggingParentWindow());
}
