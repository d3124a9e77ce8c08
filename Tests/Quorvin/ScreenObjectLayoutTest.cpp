// Screen-object layout: sizes, alignment, derived rectangles, overflow clipping and data, the
// option setters' change tests, and screen rectangles handed down the tree.

#include "ScreenObjectTestFixture.h"

namespace
{
using FLayoutTest = FQVScreenObjectTest;

// The widest rectangle an int rect can hold; the clip rectangle reports it when no level clips.
const FQVIntRect Unbounded(MIN_int32, MIN_int32, MAX_int32, MAX_int32);
}

TEST_F(FLayoutTest, WorkedExample)
{
    UQVRecordingScreenObject* Object = Make(TEXT("O"));
    // Margins add to the fixed size, giving 22x7, and the default centring places it at
    // ((80-22)/2, (25-7)/2) = (29,9). The draw rect is the absolute rect inset by the margin,
    // 30..50 by 10..15, and the child bounds are the draw rect inset by the padding, 32..48 by
    // 11..14.
    Object->UpdateScreenRect(FQVIntRect(0, 0, 80, 25), true);
    Object->SetMargin(FQVIntMargin(1, 1, 1, 1));
    Object->SetPadding(FQVIntMargin(2, 1, 2, 1));
    Object->SetFixedSize(FIntPoint(20, 5));
    Object->SetHorizontalSizingMode(EQuorvinSizingMode::Fixed);
    Object->SetVerticalSizingMode(EQuorvinSizingMode::Fixed);

    EXPECT_EQ(Object->GetAbsoluteSize(), FIntPoint(22, 7));
    EXPECT_EQ(Object->GetAbsoluteOffset(), FIntPoint(29, 9));
    EXPECT_EQ(Object->GetAbsoluteRect(), FQVIntRect(29, 9, 51, 16));
    EXPECT_EQ(Object->GetDrawRect(), FQVIntRect(30, 10, 50, 15));
    EXPECT_EQ(Object->GetChildDrawBounds(), FQVIntRect(32, 11, 48, 14));
    EXPECT_EQ(Object->GetDrawOffset(), FIntPoint(30, 10));
    EXPECT_EQ(Object->GetDrawSize(), FIntPoint(20, 5));

    UQVRecordingScreenObject* Defaults = Make(TEXT("D"));
    // With no margin, padding or fixed size, all three rectangles equal the 10x5 screen rectangle.
    Defaults->UpdateScreenRect(FQVIntRect(3, 4, 13, 9), true);
    EXPECT_EQ(Defaults->GetAbsoluteRect(), FQVIntRect(3, 4, 13, 9));
    EXPECT_EQ(Defaults->GetDrawRect(), FQVIntRect(3, 4, 13, 9));
    EXPECT_EQ(Defaults->GetChildDrawBounds(), FQVIntRect(3, 4, 13, 9));
    EXPECT_EQ(Defaults->GetScreenSize(), FIntPoint(10, 5));
}

TEST_F(FLayoutTest, AlignmentPlacesTheObjectInItsScreenRectangle)
{
    struct FCase
    {
        EQuorvinHorizontalAlign Align;
        int32 ScreenWidth;
        int32 ExpectedX;
    };
    // Each screen starts at x=5 and the object is 10 wide. Centre in 15 gives 5+(15-10)/2 = 7,
    // while centre in the narrower 8 gives 5, the screen's left edge. Right in 8 gives 5+8-10 = 3,
    // which overhangs on the left, and right in 15 gives 10.
    const FCase Cases[] = {{EQuorvinHorizontalAlign::Center, 15, 7},
                           {EQuorvinHorizontalAlign::Center, 8, 5},
                           {EQuorvinHorizontalAlign::Right, 8, 3},
                           {EQuorvinHorizontalAlign::Right, 15, 10},
                           {EQuorvinHorizontalAlign::Left, 8, 5}};
    for (const FCase& Case : Cases)
    {
        UQVRecordingScreenObject* Object = Make(TEXT("O"));
        Object->UpdateScreenRect(FQVIntRect(5, 0, 5 + Case.ScreenWidth, 10), true);
        Object->SetHorizontalSizingMode(EQuorvinSizingMode::Fixed);
        Object->SetFixedSize(FIntPoint(10, 1));
        Object->SetHorizontalAlign(Case.Align);
        EXPECT_EQ(Object->GetAbsoluteOffset().X, Case.ExpectedX) << "screen width " << Case.ScreenWidth;
    }

    UQVRecordingScreenObject* Bottom = Make(TEXT("B"));
    // The screen spans y 2..12, so bottom alignment puts the 4-high object at 2+10-4 = 8. The
    // offset (1,-1) then moves it to (1,7).
    Bottom->UpdateScreenRect(FQVIntRect(0, 2, 10, 12), true);
    Bottom->SetVerticalSizingMode(EQuorvinSizingMode::Fixed);
    Bottom->SetFixedSize(FIntPoint(1, 4));
    Bottom->SetVerticalAlign(EQuorvinVerticalAlign::Bottom);
    Bottom->SetOffset(FIntPoint(1, -1));
    EXPECT_EQ(Bottom->GetAbsoluteOffset(), FIntPoint(1, 7));
}

TEST_F(FLayoutTest, AutoSizingFitsTheWidestFixedOrAutoChild)
{
    UQVRecordingScreenObject* Parent = AddChild(Root, TEXT("P"));
    Parent->SetHorizontalSizingMode(EQuorvinSizingMode::Auto);
    // With no children, Auto takes the full terminal width.
    EXPECT_EQ(Parent->GetAbsoluteSize().X, Columns);

    for (const int32 Width : {5, 9})
    {
        UQVRecordingScreenObject* Child = AddChild(Parent, TEXT("F"));
        Child->SetHorizontalSizingMode(EQuorvinSizingMode::Fixed);
        Child->SetFixedSize(FIntPoint(Width, 1));
    }
    AddChild(Parent, TEXT("Fill"));
    // The widest Fixed child, 9, sets the width and the Fill child is not counted; the height
    // stays Rows because only the horizontal mode is Auto.
    EXPECT_EQ(Parent->GetAbsoluteSize().X, 9);
    EXPECT_EQ(Parent->GetAbsoluteSize().Y, Rows);

    Parent->SetMargin(FQVIntMargin(1, 0, 2, 0));
    Parent->SetPadding(FQVIntMargin(3, 0, 4, 0));
    // Margin 1+2 and padding 3+4 are added on top of the 9, which gives 19.
    EXPECT_EQ(Parent->GetAbsoluteSize().X, 19);
}

TEST_F(FLayoutTest, SumsAndOffsetsSaturateInsteadOfWrapping)
{
    UQVRecordingScreenObject* Wide = Make(TEXT("W"));
    // The span MIN..MAX is 2^32-1 wide and saturates to MAX_int32.
    Wide->UpdateScreenRect(FQVIntRect(MIN_int32, 0, MAX_int32, 10), true);
    EXPECT_EQ(Wide->GetAbsoluteSize().X, MAX_int32);
    EXPECT_EQ(Wide->GetScreenWidth(), MAX_int32);
    // Centred: the screen rectangle is 2^32 - 1 wide, the size saturated at 2^31 - 1.
    EXPECT_EQ(Wide->GetAbsoluteOffset().X, MIN_int32 + 1073741824);
    EXPECT_EQ(Wide->GetDrawRect(), FQVIntRect(-1073741824, 0, 1073741823, 10));

    UQVRecordingScreenObject* Fixed = Make(TEXT("F"));
    Fixed->UpdateScreenRect(FQVIntRect(0, 0, 10, 10), true);
    Fixed->SetHorizontalSizingMode(EQuorvinSizingMode::Fixed);
    // The margins make the size saturate at MAX_int32 and leave a draw width of 0. Right alignment
    // puts the right edge at 10, so the offset is 10-MAX_int32 and the draw offset is
    // 10-MAX_int32+MAX_int32 = 10.
    Fixed->SetMargin(FQVIntMargin(MAX_int32, 0, MAX_int32, 0));
    EXPECT_EQ(Fixed->GetAbsoluteSize().X, MAX_int32);
    EXPECT_EQ(Fixed->GetDrawSize().X, 0);
    Fixed->SetHorizontalAlign(EQuorvinHorizontalAlign::Right);
    EXPECT_EQ(Fixed->GetAbsoluteOffset().X, 10 - MAX_int32);
    EXPECT_EQ(Fixed->GetDrawOffset().X, 10);

    // The left margin stays at MAX_int32 and the call still returns true.
    EXPECT_TRUE(Fixed->AddMargin(FQVIntMargin(5, 0, 0, 0)));
    EXPECT_EQ(Fixed->GetMargin().Left, MAX_int32);
    EXPECT_TRUE(Fixed->AddOffset(FIntPoint(MAX_int32, MIN_int32)));
    EXPECT_TRUE(Fixed->AddOffset(FIntPoint(MAX_int32, MIN_int32)));
    EXPECT_EQ(Fixed->GetOffset(), FIntPoint(MAX_int32, MIN_int32));
    // X saturates at MAX_int32 and Y is clamped to 0, as fixed sizes are never negative.
    EXPECT_TRUE(Fixed->AddFixedSize(FIntPoint(MAX_int32, MIN_int32)));
    EXPECT_EQ(Fixed->GetFixedSize(), FIntPoint(MAX_int32, 0));
}

TEST_F(FLayoutTest, SettersReportChangesAndClampWhereStated)
{
    UQVRecordingScreenObject* Object = Make(TEXT("O"));
    // The setters return false when nothing changes. A negative margin is clamped to 0 yet still
    // reports true, and padding and fixed size clamp each negative part to 0.
    EXPECT_FALSE(Object->SetMargin(FQVIntMargin(0, 0, 0, 0)));
    EXPECT_TRUE(Object->SetMargin(FQVIntMargin(-1, 0, 0, 0)));
    EXPECT_EQ(Object->GetMargin(), FQVIntMargin(0, 0, 0, 0));
    EXPECT_FALSE(Object->AddPadding(FQVIntMargin(0, 0, 0, 0)));
    EXPECT_TRUE(Object->AddPadding(FQVIntMargin(2, -3, 0, 0)));
    EXPECT_EQ(Object->GetPadding(), FQVIntMargin(2, 0, 0, 0));
    EXPECT_TRUE(Object->SetFixedSize(FIntPoint(-4, 3)));
    EXPECT_EQ(Object->GetFixedSize(), FIntPoint(0, 3));
    // Center is the default horizontal alignment, so setting it changes nothing.
    EXPECT_FALSE(Object->SetHorizontalAlign(EQuorvinHorizontalAlign::Center));
    EXPECT_TRUE(Object->SetOverflowMode(EQuorvinOverflowMode::Wrap));
    EXPECT_FALSE(Object->SetOverflowMode(EQuorvinOverflowMode::Wrap));

    Log.Clear();
    EXPECT_FALSE(Object->AddOffset(FIntPoint(0, 0)));
    EXPECT_TRUE(Log.Events.IsEmpty());
    EXPECT_TRUE(Object->SetOffset(FIntPoint(2, 3)));
    EXPECT_FALSE(Object->SetOffset(FIntPoint(2, 3)));
    EXPECT_EQ(Log.EventsOf(TEXT("O.OnOffsetChanged")).Num(), 1);

    FQuorvinScreenObjectLayoutOptions Negative;
    Negative.Margin = FQVIntMargin(-2, 0, 0, 0);
    // SetLayoutOptions stores the margin without clamping and raises no OnOffsetChanged.
    Object->SetLayoutOptions(Negative);
    EXPECT_EQ(Object->GetMargin().Left, -2);
    EXPECT_EQ(Log.EventsOf(TEXT("O.OnOffsetChanged")).Num(), 1);
}

TEST_F(FLayoutTest, OverflowClipRectangleFollowsHiddenLevels)
{
    UQVRecordingScreenObject* Top = Make(TEXT("T"));
    Top->UpdateScreenRect(FQVIntRect(0, 0, 40, 20), true);
    Top->SetOverflowMode(EQuorvinOverflowMode::Visible);
    UQVRecordingScreenObject* Parent = Make(TEXT("P"));
    ASSERT_TRUE(Top->AddScreenObject(Parent));
    Parent->SetOverflowMode(EQuorvinOverflowMode::Visible);
    UQVRecordingScreenObject* Child = Make(TEXT("C"));
    ASSERT_TRUE(Parent->AddScreenObject(Child));
    Child->SetOverflowMode(EQuorvinOverflowMode::Visible);
    // When every level is Visible, nothing clips.
    EXPECT_EQ(Child->GetOverflowClipRect(), Unbounded);

    Parent->SetPadding(FQVIntMargin(1, 1, 1, 1));
    Parent->SetOverflowMode(EQuorvinOverflowMode::Hidden);
    Child->SetOffset(FIntPoint(-5, 0));
    // Top's child bounds are 1..39 by 1..19, so the child's absolute rect, shifted by -5, starts
    // at x=-4 and ends at 34; clipping to the Hidden parent's bounds gives 1..34.
    Child->UpdateScreenRect(Parent->GetScreenRectForChildScreenObject(Child), true);
    EXPECT_EQ(Child->GetOverflowClipRect(), FQVIntRect(1, 1, 39, 19));
    EXPECT_EQ(Child->GetClippedDrawRect(), FQVIntRect(1, 1, 34, 19));
    EXPECT_EQ(Child->GetClippedAbsoluteRect(), FQVIntRect(1, 1, 34, 19));
}

TEST_F(FLayoutTest, OverflowDataCollapsesHiddenLevelsAndKeepsWrapLevels)
{
    UQVRecordingScreenObject* Grand = Make(TEXT("G"));
    Grand->UpdateScreenRect(FQVIntRect(0, 0, 40, 20), true);
    UQVRecordingScreenObject* Parent = Make(TEXT("P"));
    ASSERT_TRUE(Grand->AddScreenObject(Parent));
    Parent->SetMargin(FQVIntMargin(2, 2, 2, 2));
    UQVRecordingScreenObject* Child = Make(TEXT("C"));
    ASSERT_TRUE(Parent->AddScreenObject(Child));
    Parent->UpdateChildScreenRects();
    Child->SetOffset(FIntPoint(10, 0));

    bool bClip = false;
    // With all three levels Hidden, as none sets a mode, they collapse into one rectangle. The
    // child's own rect 12..48 is cut by P's 2..38 by 2..18, and bClip is set.
    TArray<FQVDrawOverflowData> Levels = Child->GetDrawOverflowData(bClip);
    ASSERT_EQ(Levels.Num(), 1);
    EXPECT_TRUE(bClip);
    EXPECT_EQ(Levels[0].OverflowMode, EQuorvinOverflowMode::Hidden);
    EXPECT_EQ(Levels[0].Rect, FQVIntRect(12, 2, 38, 18));

    Grand->SetOverflowMode(EQuorvinOverflowMode::Wrap);
    // A Wrap level is kept as its own entry after the collapsed Hidden one, and bClip is cleared.
    Levels = Child->GetDrawOverflowData(bClip);
    ASSERT_EQ(Levels.Num(), 2);
    EXPECT_FALSE(bClip);
    EXPECT_EQ(Levels[0].Rect, FQVIntRect(12, 2, 38, 18));
    EXPECT_EQ(Levels[1].OverflowMode, EQuorvinOverflowMode::Wrap);
    EXPECT_EQ(Levels[1].Rect, FQVIntRect(0, 0, 40, 20));

    // A Visible grandparent adds no level, and bClip stays false.
    Grand->SetOverflowMode(EQuorvinOverflowMode::Visible);
    Levels = Child->GetDrawOverflowData(bClip);
    EXPECT_EQ(Levels.Num(), 1);
    EXPECT_FALSE(bClip);

    // Once the child itself is Visible, its own rectangle no longer narrows the level, leaving P's
    // 2..38.
    Child->SetOverflowMode(EQuorvinOverflowMode::Visible);
    Levels = Child->GetDrawOverflowData(bClip);
    ASSERT_EQ(Levels.Num(), 1);
    EXPECT_EQ(Levels[0].Rect, FQVIntRect(2, 2, 38, 18));
}

TEST_F(FLayoutTest, ScreenRectanglesRunDownTheSubtreeOnce)
{
    UQVRecordingScreenObject* Parent = AddChild(Root, TEXT("P"));
    UQVRecordingScreenObject* Child = AddChild(Parent, TEXT("C"));
    AddChild(Child, TEXT("G"));
    Log.Clear();

    // An unchanged rectangle returns false and emits nothing.
    EXPECT_FALSE(Parent->UpdateScreenRect(Parent->GetScreenRect(), true));
    EXPECT_TRUE(Log.Events.IsEmpty());
    EXPECT_TRUE(Log.Payloads.IsEmpty());

    Parent->SetPadding(FQVIntMargin(1, 1, 1, 1));
    Log.Clear();
    // With padding 1 the child gets 1..9 by 1..4. Each descendant is told once and the root not at
    // all, and the first payload is P's InitLayer with its new 0..10 by 0..5 draw rect.
    EXPECT_TRUE(Parent->UpdateScreenRect(FQVIntRect(0, 0, 10, 5), true));
    EXPECT_EQ(Child->GetScreenRect(), FQVIntRect(1, 1, 9, 4));
    EXPECT_EQ(Log.EventsOf(TEXT("C.OnScreenRectChanged")).Num(), 1);
    EXPECT_EQ(Log.EventsOf(TEXT("G.OnScreenRectChanged")).Num(), 1);
    EXPECT_TRUE(Log.EventsOf(TEXT("R.OnScreenRectChanged")).IsEmpty());
    // Each object re-initialises its layer with its new rectangles.
    ASSERT_GE(Log.Payloads.Num(), 3);
    EXPECT_EQ(Log.Payloads[0].Operation, EQuorvinCellBufferOperation::InitLayer);
    EXPECT_EQ(Log.Payloads[0].Settings.DrawRect, FQVIntRect(0, 0, 10, 5));

    FIntPoint Offset;
    EXPECT_TRUE(Parent->GetOffsetForChildScreenObject(Child, Offset));
    EXPECT_EQ(Offset, FIntPoint(1, 1));
    FIntPoint Size;
    EXPECT_TRUE(Parent->GetSizeForChildScreenObject(Child, Size));
    EXPECT_EQ(Size, FIntPoint(8, 3));
    // Root is not a child of P, so the query fails.
    EXPECT_FALSE(Parent->GetSizeForChildScreenObject(Root, Size));

    Log.Clear();
    // Children are recalculated before the parent: C, then G, then P.
    Parent->RecalcLayoutMetricsRecursive(true);
    EXPECT_EQ(Log.Events, TArray<FString>({TEXT("C.ExtraRecalcLayoutMetrics"), TEXT("G.ExtraRecalcLayoutMetrics"),
                                                      TEXT("P.ExtraRecalcLayoutMetrics")}));
}
