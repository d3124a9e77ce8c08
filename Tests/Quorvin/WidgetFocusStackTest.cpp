// The host widget's focus stack with screen objects: who receives and loses focus, in which
// order, and what the stack holds afterwards; the hover cell, theme and statistics.

#include "ScreenObjectTestFixture.h"

namespace
{
// Extends the screen-object fixture (its Root, Widget and Log) with helpers that make focusable
// children and turn the widget's focus stack and the focus part of the event log into label lists,
// so each test can compare them against Strings(...).
class FFocusTest : public FQVScreenObjectTest
{
protected:
    // Adds a labelled recording child under Parent and allows it to take focus. Without
    // SetCanReceiveFocus(true), Focus() on the child fails, as object P shows in
    // ObjectsThatCannotTakeFocusAreRefused.
    UQVRecordingScreenObject* AddFocusable(UQuorvinScreenObject* Parent, const FString& Label)
    {
        UQVRecordingScreenObject* Object = AddChild(Parent, Label);
        Object->SetCanReceiveFocus(true);
        return Object;
    }

    // Labels of the widget's focus stack from bottom to top, so the last label is the focused
    // entry. An entry whose object was collected comes out under whatever NameOf gives it, which
    // is "null" in DeadAndCollectedEntriesAreDropped.
    TArray<FString> Stack() const
    {
        TArray<FString> Labels;
        for (const UQuorvinScreenObject* Entry : Widget->GetFocusStackForDebug())
        {
            Labels.Add(UQVRecordingScreenObject::NameOf(Entry));
        }
        return Labels;
    }

    /** The focus events, without the walks' render-dirty marks. */
    TArray<FString> FocusEvents() const
    {
        TArray<FString> Result;
        for (const FString& Event : Log.Events)
        {
            // Matching by substring keeps OnTryFocus, OnReceiveFocus, OnLoseFocus, OnFocusChanged
            // and the ExtraOnChild...ReceiveFocus hooks, plus OnShow. Every other event, such as
            // the render-dirty marks, is dropped so the expected sequences stay short.
            if (Event.Contains(TEXT("Focus")) || Event.Contains(TEXT("OnShow")))
            {
                Result.Add(Event);
            }
        }
        return Result;
    }
};
}

// A first focus fires try, receive and changed on A, then tells the root with (child on the path,
// focused object). A second focus makes A lose focus before B receives it, and the stack grows to
// A, B.
TEST_F(FFocusTest, FocusingPushesLosesTheOldAndReceivesTheNew)
{
    UQVRecordingScreenObject* First = AddFocusable(Root, TEXT("A"));
    UQVRecordingScreenObject* Second = AddFocusable(Root, TEXT("B"));
    Log.Clear();

    EXPECT_TRUE(First->Focus());
    EXPECT_EQ(FocusEvents(), Strings({TEXT("A.OnTryFocus"), TEXT("A.OnReceiveFocus"), TEXT("A.OnFocusChanged"),
                                      TEXT("R.ExtraOnChildScreenObjectReceiveFocus(A,A)")}));
    // Besides the events, focusing issues exactly one operation: A switches its cell buffer mode.
    EXPECT_EQ(Log.OperationNames(), TArray<FString>({TEXT("A:SetCellBufferMode")}));
    Log.Clear();

    EXPECT_TRUE(Second->Focus());
    EXPECT_EQ(FocusEvents(), Strings({TEXT("B.OnTryFocus"), TEXT("A.OnLoseFocus"), TEXT("A.OnFocusChanged"),
                                      TEXT("B.OnReceiveFocus"), TEXT("B.OnFocusChanged"),
                                      TEXT("R.ExtraOnChildScreenObjectReceiveFocus(B,B)")}));
    EXPECT_EQ(Stack(), Strings({TEXT("A"), TEXT("B")}));
    EXPECT_TRUE(Second->IsFocused());
    EXPECT_FALSE(First->IsFocused());
    Log.Clear();

    // Focusing the focused object again pushes nothing and fires only the try.
    EXPECT_TRUE(Second->Focus());
    EXPECT_EQ(FocusEvents(), Strings({TEXT("B.OnTryFocus")}));
    EXPECT_EQ(Stack(), Strings({TEXT("A"), TEXT("B")}));

    // The same object may stand in the stack twice.
    EXPECT_TRUE(First->Focus());
    // Focusing A while B is on top pushes A again instead of moving it up, so the stack becomes A,
    // B, A.
    EXPECT_EQ(Stack(), Strings({TEXT("A"), TEXT("B"), TEXT("A")}));
}

TEST_F(FFocusTest, ObjectsThatCannotTakeFocusAreRefused)
{
    // L has no parent, so it is refused even though it is allowed focus, and only its try fires. P
    // is in the tree but was never allowed focus.
    UQVRecordingScreenObject* Loose = Make(TEXT("L"));
    Loose->SetCanReceiveFocus(true);
    EXPECT_FALSE(Loose->Focus());
    EXPECT_EQ(Log.Events, Strings({TEXT("L.OnTryFocus")}));

    UQVRecordingScreenObject* Plain = AddChild(Root, TEXT("P"));
    EXPECT_FALSE(Plain->Focus());
    // Handing the non-focusable P or null straight to the widget pushes nothing either.
    Widget->FocusScreenObject(Plain);
    Widget->FocusScreenObject(nullptr);
    EXPECT_TRUE(Stack().IsEmpty());
    EXPECT_EQ(Widget->GetFocusedScreenObject(), nullptr);
}

TEST_F(FFocusTest, OrphaningTheFocusedObjectLosesFocusTwiceAndTheNextEntryReceivesIt)
{
    UQVRecordingScreenObject* First = AddFocusable(Root, TEXT("A"));
    UQVRecordingScreenObject* Second = AddFocusable(Root, TEXT("B"));
    First->Focus();
    Second->Focus();
    Log.Clear();

    // Orphaning the top entry fires B's lose/changed pair twice. Then A, now on top, receives
    // focus again and the root is told of it.
    Second->MakeOrphan();
    EXPECT_EQ(FocusEvents(), Strings({TEXT("B.OnLoseFocus"), TEXT("B.OnFocusChanged"), TEXT("B.OnLoseFocus"),
                                      TEXT("B.OnFocusChanged"), TEXT("A.OnReceiveFocus"), TEXT("A.OnFocusChanged"),
                                      TEXT("R.ExtraOnChildScreenObjectReceiveFocus(A,A)")}));
    // The widget re-examines its stack after the root identifier is gone, before the orphan leaves the widget.
    const TArray<FString> Events = Log.EventsWithoutDirtyMarks();
    // Checks the order: B's root ID changes from the root's ID to -1 before A receives focus, and
    // A receives focus before B gets OnMadeOrphan.
    EXPECT_LT(Events.Find(FString::Printf(TEXT("B.OnRootIDChanging(%d,-1)"), Root->GetID().GetID())),
              Events.Find(TEXT("A.OnReceiveFocus")));
    EXPECT_LT(Events.Find(TEXT("A.OnReceiveFocus")), Events.Find(TEXT("B.OnMadeOrphan")));
    EXPECT_EQ(Stack(), Strings({TEXT("A")}));
    EXPECT_EQ(Widget->GetFocusedScreenObject(), First);
}

TEST_F(FFocusTest, DeadAndCollectedEntriesAreDropped)
{
    UQVRecordingScreenObject* First = AddFocusable(Root, TEXT("A"));
    UQVRecordingScreenObject* Middle = AddFocusable(Root, TEXT("B"));
    UQVRecordingScreenObject* Top = AddFocusable(Root, TEXT("C"));
    First->Focus();
    Middle->Focus();
    Top->Focus();

    // An entry below the top stays until the stack is examined down to it.
    Middle->MakeOrphan();
    EXPECT_EQ(Stack(), Strings({TEXT("A"), TEXT("B"), TEXT("C")}));
    CollectGarbage();
    EXPECT_EQ(Stack(), Strings({TEXT("A"), TEXT("null"), TEXT("C")}));
    Log.Clear();

    // Killing the top entry pops C, then drops the null entry beneath it on the way down to A. A
    // receives focus once, and C loses focus twice, as B did when orphaned.
    Top->Kill();
    EXPECT_EQ(Stack(), Strings({TEXT("A")}));
    EXPECT_EQ(Log.EventsOf(TEXT("C.OnLoseFocus")).Num(), 2);
    EXPECT_EQ(Log.EventsOf(TEXT("A.OnReceiveFocus")).Num(), 1);
    // A killed object cannot be focused again.
    EXPECT_FALSE(Top->Focus());
    EXPECT_TRUE(Widget->IsScreenObjectFocused(First));

    First->Kill();
    EXPECT_TRUE(Stack().IsEmpty());
    // With the stack empty, popping returns null.
    EXPECT_EQ(Widget->MaybePopScreenObjectFocusStack(), nullptr);
}

TEST_F(FFocusTest, AnAlternateTargetTakesTheFocusForItsObject)
{
    UQVRecordingScreenObject* Box = AddFocusable(Root, TEXT("Box"));
    UQVRecordingScreenObject* Input = AddFocusable(Box, TEXT("In"));
    // With an alternate target, Box's Focus() pushes In instead of Box, yet both report focused.
    // Clearing the target makes Box report unfocused.
    Box->SetAltFocusTarget(Input);
    EXPECT_TRUE(Box->Focus());
    EXPECT_EQ(Stack(), Strings({TEXT("In")}));
    EXPECT_TRUE(Box->IsFocused());
    EXPECT_TRUE(Input->IsFocused());
    Box->SetAltFocusTarget(nullptr);
    EXPECT_FALSE(Box->IsFocused());
}

TEST_F(FFocusTest, FocusShowsHiddenAncestorsAndTellsEachOneThePath)
{
    UQVRecordingScreenObject* Outer = AddChild(Root, TEXT("O"));
    UQVRecordingScreenObject* Inner = AddChild(Outer, TEXT("I"));
    UQVRecordingScreenObject* Leaf = AddFocusable(Inner, TEXT("L"));
    Outer->Hide();
    Inner->Hide();
    Log.Clear();

    EXPECT_TRUE(Leaf->Focus());
    EXPECT_FALSE(Outer->IsHidden());
    EXPECT_FALSE(Inner->IsHidden());
    EXPECT_EQ(Log.EventsOf(TEXT("I.ExtraOnChild")), Strings({TEXT("I.ExtraOnChildScreenObjectReceiveFocus(L,L)")}));
    EXPECT_EQ(Log.EventsOf(TEXT("O.ExtraOnChild")), Strings({TEXT("O.ExtraOnChildScreenObjectReceiveFocus(I,L)")}));
    EXPECT_EQ(Log.EventsOf(TEXT("R.ExtraOnChild")), Strings({TEXT("R.ExtraOnChildScreenObjectReceiveFocus(O,L)")}));

    // Hiding does not take the focus away.
    Leaf->Hide();
    EXPECT_TRUE(Leaf->IsFocused());
}

TEST_F(FFocusTest, ClearingTheHoverUnhoversTheFocusedObjectInsideTheTerminal)
{
    UQVRecordingScreenObject* Focused = AddFocusable(Root, TEXT("F"));
    Focused->Focus();
    Log.Clear();

    // Cell (0,0) lies inside the terminal, so clearing the hover sends the unhover to the focused
    // object and then up to the root, and the cached cell resets to (-1,-1).
    Widget->SetCachedHoverCell(FIntPoint(0, 0));
    Widget->ClearMouseHover();
    EXPECT_EQ(Log.EventsOf(TEXT("F.OnMouseUnhover")), Strings({TEXT("F.OnMouseUnhover(0,0)")}));
    EXPECT_EQ(Log.EventsOf(TEXT("R.OnMouseUnhover")), Strings({TEXT("R.OnMouseUnhover(0,0)")}));
    EXPECT_EQ(Widget->GetCachedHoverCell(), FIntPoint(-1, -1));

    // Handled below, the objects above get the child-handled hook instead.
    Focused->bHandlesUnhover = true;
    Log.Clear();
    Widget->SetCachedHoverCell(FIntPoint(0, 0));
    Widget->ClearMouseHover();
    // When F reports that it handled the unhover, the root gets only OnChildHandledMouseUnhover,
    // after F's own call.
    EXPECT_EQ(Log.Events, Strings({TEXT("F.OnMouseUnhover(0,0)"), TEXT("R.OnChildHandledMouseUnhover(0,0)")}));

    // Without a root screen the terminal is one cell: other cells are outside it.
    Log.Clear();
    // Each of these cells lies outside the one-cell terminal, so clearing only resets the cache
    // and logs nothing.
    for (const FIntPoint Cell : {FIntPoint(1, 0), FIntPoint(0, -1), FIntPoint(-1, -1)})
    {
        Widget->SetCachedHoverCell(Cell);
        Widget->ClearMouseHover();
        EXPECT_EQ(Widget->GetCachedHoverCell(), FIntPoint(-1, -1));
    }
    EXPECT_TRUE(Log.Events.IsEmpty());

    Focused->Kill();
    Log.Clear();
    // With no focused object left, clearing the hover at (0,0) sends no unhover to the root.
    Widget->SetCachedHoverCell(FIntPoint(0, 0));
    Widget->ClearMouseHover();
    EXPECT_TRUE(Log.EventsOf(TEXT("R.OnMouseUnhover")).IsEmpty());
}

TEST_F(FFocusTest, GeometryScaleThemeModeAndStatistics)
{
    // A zero scale is stored as 1. The default theme, Viewport parent mode and zero font size are
    // the widget's starting values, and SetDebugStats replaces what GetDebugStats reads.
    Widget->SetCachedGeometryScale(0.0f);
    EXPECT_EQ(Widget->GetCachedGeometryScale(), 1.0f);

    EXPECT_EQ(&Widget->GetTermTheme(), &UQuorvinWidget::GetDefaultTermTheme());
    EXPECT_EQ(Widget->GetParentMode(), EQuorvinParentMode::Viewport);
    EXPECT_EQ(Widget->GetDebugStats().FontSize, 0);
    TSharedPtr<FQVDebugStats> Stats = MakeShared<FQVDebugStats>();
    Stats->FontSize = 21;
    Widget->SetDebugStats(Stats);
    EXPECT_EQ(Widget->GetDebugStats().FontSize, 21);
}
