// Scrolling a box: requests applied newest first at the next layout pass, the clamped offset,
// scrolling to a child, pinning to the bottom, the scroll keys and wheel, and the scroll bar's cells.

#include "ElementBoxTestFixture.h"

namespace
{
using EReq = EQVBoxScrollRequestType;

// One queued request. Value is read only by Scroll, ScrollFromBottom and SetScrollOffset, and the
// other rows pass 0.
struct FRequest
{
    EReq Type;
    int32 Value;
};

// Maps a table row to the box's request method. Every one of these only queues, so the offset
// moves at the next layout pass. Any other type ends Queue with a fatal failure.
void Queue(UQVBoxElement* Box, const FRequest& Request)
{
    switch (Request.Type)
    {
    case EReq::ScrollUp: Box->ScrollUp(); break;
    case EReq::ScrollDown: Box->ScrollDown(); break;
    case EReq::ScrollToTop: Box->ScrollToTop(); break;
    case EReq::ScrollToBottom: Box->ScrollToBottom(); break;
    case EReq::Scroll: Box->Scroll(Request.Value); break;
    case EReq::ScrollFromBottom: Box->ScrollFromBottom(Request.Value); break;
    case EReq::SetScrollOffset: Box->SetScrollOffset(Request.Value); break;
    default: FAIL() << "not a request of this table"; break;
    }
}
}

TEST_F(FQVElementTest, ScrollRequestsApplyNewestFirstAtTheNextPass)
{
    // Requests run newest first. From 5, ScrollToTop gives 0, then ScrollDown gives 1. From 0,
    // Scroll(-3) clamps to 0 before Scroll(7) gives 7. From 0, ScrollUp stays at 0 before
    // ScrollToBottom gives 20. Scroll(MAX_int32) from 3 would pass the int32 range, and instead
    // ends clamped at 20.
    struct FCase
    {
        const char* Name;
        int32 Start;
        std::vector<FRequest> Requests;
        int32 Expected;
    };
    // Content of 30 rows in a viewport of 10: offsets 0 to 20.
    const std::vector<FCase> Cases = {
        {"down then top: top runs first", 5, {{EReq::ScrollDown, 0}, {EReq::ScrollToTop, 0}}, 1},
        {"+7 then -3 from 0: -3 is clamped first", 0, {{EReq::Scroll, 7}, {EReq::Scroll, -3}}, 7},
        {"bottom then up: up runs first", 0, {{EReq::ScrollToBottom, 0}, {EReq::ScrollUp, 0}}, 20},
        {"negative offset", 5, {{EReq::SetScrollOffset, -5}}, 0},
        {"offset past the end", 0, {{EReq::SetScrollOffset, 1000}}, 20},
        {"from bottom moves relative to the offset", 20, {{EReq::ScrollFromBottom, 5}}, 0},
        {"from bottom by the content", 4, {{EReq::ScrollFromBottom, 30}}, 4},
        {"up at the top", 0, {{EReq::ScrollUp, 0}}, 0},
        {"down at the bottom", 20, {{EReq::ScrollDown, 0}}, 20},
        {"huge scroll saturates and clamps", 3, {{EReq::Scroll, MAX_int32}}, 20},
        {"huge negative scroll", 3, {{EReq::Scroll, MIN_int32}}, 0},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        UQVBoxElement* Box = AddScrollingList(20, 10, 30);
        Walk();
        // The _Immediate setter moves the offset at once, unlike the queued requests, so each case
        // starts from its own offset. The ASSERT stops the case if that start was not taken.
        Box->SetScrollOffset_Immediate(Case.Start);
        ASSERT_EQ(Box->GetScrollOffset(), Case.Start);
        for (const FRequest& Request : Case.Requests)
        {
            Queue(Box, Request);
        }
        EXPECT_EQ(Box->GetScrollOffset(), Case.Start) << "requests wait for the layout pass";
        Walk();
        EXPECT_EQ(Box->GetScrollOffset(), Case.Expected);
        // Orphaned so the next case gets a fresh list.
        Box->MakeOrphan();
    }
}

TEST_F(FQVElementTest, ScrolledContentIsDrawnFromTheOffset)
{
    // A list 3 columns wide and 4 rows high, holding 10 lettered rows. Grid(3, 5) also reads the
    // row below the box.
    UQVBoxElement* Box = AddScrollingList(3, 4, 10);
    Frame();
    EXPECT_EQ(Grid(3, 5), TEXT("AAA|BBB|CCC|DDD|...|"));
    // Queued like the other requests, so the frame's layout pass applies it before drawing: the
    // rows from D on show.
    Box->SetScrollOffset(3);
    Frame();
    EXPECT_EQ(Grid(3, 5), TEXT("DDD|EEE|FFF|GGG|...|"));
    // The offset from the bottom is the content height minus the offset: 10 - 3 = 7, and 30 - 20 =
    // 10 in the test below.
    EXPECT_EQ(Box->GetScrollOffsetFromBottom(), 7);
}

TEST_F(FQVElementTest, RequestsOnABoxThatCannotScrollAreDropped)
{
    UQVBoxElement* Box = AddScrollingList(20, 10, 30);
    // With scrolling off, both requests are thrown away at the pass.
    Box->SetScrollEnabled(false, false);
    Walk();
    Box->SetScrollOffset(12);
    Box->ScrollDown();
    Walk();
    EXPECT_EQ(Box->GetScrollOffset(), 0);
    // Dropped, not kept for later.
    Box->SetScrollEnabled(true, false);
    Walk();
    EXPECT_EQ(Box->GetScrollOffset(), 0);

    // Overlay layout never scrolls either.
    Box->SetChildLayoutMode(EQuorvinChildLayoutMode::Overlay);
    Box->SetScrollOffset(4);
    Walk();
    EXPECT_EQ(Box->GetScrollOffset(), 0);
    EXPECT_FALSE(Box->CanScroll());
}

TEST_F(FQVElementTest, IsScrolledToBottom)
{
    // 5 rows in a viewport of 10 fit with room to spare.
    UQVBoxElement* Fits = AddScrollingList(20, 10, 5);
    Walk();
    // Nothing to scroll: the view already shows the end.
    EXPECT_TRUE(Fits->IsScrolledToBottom());
    Fits->MakeOrphan();

    UQVBoxElement* Box = AddScrollingList(20, 10, 30);
    Walk();
    EXPECT_FALSE(Box->IsScrolledToBottom());
    // Of offsets 19 and 20, only 20, the maximum 30 - 10, counts as at the bottom.
    Box->SetScrollOffset_Immediate(19);
    EXPECT_FALSE(Box->IsScrolledToBottom());
    Box->SetScrollOffset_Immediate(20);
    EXPECT_TRUE(Box->IsScrolledToBottom());
    EXPECT_EQ(Box->GetScrollOffsetFromBottom(), 10);

    // In Overlay the box reports neither being at the bottom nor any distance from it, with no
    // walk and the offset still 20.
    Box->SetChildLayoutMode(EQuorvinChildLayoutMode::Overlay);
    EXPECT_FALSE(Box->IsScrolledToBottom());
    EXPECT_EQ(Box->GetScrollOffsetFromBottom(), 0);
}

TEST_F(FQVElementTest, ScrollToChildBringsItIntoView)
{
    // bDirection false lines the child up with the view's top, and true with its bottom. From 0,
    // child 15 gives 15, or 15 - 10 + 1 = 6. From 18, child 12 gives 12, or 3. A child already in
    // view leaves the offset alone, one inside the first screen sends it to 0, and child 29 clamps
    // to 20.
    struct FCase
    {
        const char* Name;
        int32 Start;
        int32 ChildIndex;
        bool bDirection;
        int32 Expected;
    };
    const FCase Cases[] = {
        {"below the view, near edge first", 0, 15, false, 15},
        {"below the view, far edge last", 0, 15, true, 6},
        {"above the view", 18, 12, false, 12},
        {"above the view, far edge last", 18, 12, true, 3},
        {"already in view: nothing moves", 10, 15, false, 10},
        {"inside the first screen: back to the top", 12, 9, true, 0},
        {"last row of the first screen, near edge wanted: still the top", 12, 9, false, 0},
        {"far edge on the view's last row: nothing moves", 6, 15, false, 6},
        {"near edge on the view's first row: nothing moves", 15, 15, true, 15},
        {"near the end: clamped", 0, 29, false, 20},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        UQVBoxElement* Box = AddScrollingList(20, 10, 30);
        Walk();
        Box->SetScrollOffset_Immediate(Case.Start);
        // The table takes each child's index as its row in the list.
        const TArray<UQuorvinScreenObject*> Children = Box->GetChildScreenObjects(false);
        Box->ScrollToChild(Children[Case.ChildIndex], Case.bDirection);
        Walk();
        EXPECT_EQ(Box->GetScrollOffset(), Case.Expected);
        Box->MakeOrphan();
    }

    // Neither a null child nor an object outside the box, marked as garbage before the pass, moves
    // the offset from 7.
    UQVBoxElement* Box = AddScrollingList(20, 10, 30);
    Walk();
    Box->SetScrollOffset_Immediate(7);
    Box->ScrollToChild(nullptr, false);
    UQuorvinScreenObject* Dying = Make(TEXT("Dying"));
    Box->ScrollToChild(Dying, false);
    Dying->MarkAsGarbage();
    Walk();
    EXPECT_EQ(Box->GetScrollOffset(), 7);
}

TEST_F(FQVElementTest, PinnedBoxFollowsGrowingContent)
{
    UQVBoxElement* Box = AddScrollingList(20, 10, 12);
    // 12 rows in 10: pinned, the pass puts the offset at its maximum, 2, and adding a row moves it
    // to 3.
    Box->PinScrollToBottom(true);
    Walk();
    EXPECT_EQ(Box->GetScrollOffset(), 2);
    AddLine(Box, false, EQuorvinSizingMode::Fixed, 1);
    Walk();
    EXPECT_EQ(Box->GetScrollOffset(), 3);
    EXPECT_TRUE(Box->IsScrolledToBottom());

    // Unpinned, a 14th row raises the maximum to 4, but the offset stays at 3.
    Box->PinScrollToBottom(false);
    AddLine(Box, false, EQuorvinSizingMode::Fixed, 1);
    Walk();
    EXPECT_EQ(Box->GetScrollOffset(), 3);
    EXPECT_FALSE(Box->IsScrolledToBottom());
}

TEST_F(FQVElementTest, ScrollKeysAndWheel)
{
    // From 5, Page Up is 5 - 10, clamped to 0, and Page Down is 5 + 10 = 15. With Ctrl or Alt
    // held, Home and End are not handled and the offset stays at 5.
    struct FCase
    {
        const char* Name;
        FKey Key;
        bool bCtrl;
        bool bAlt;
        bool bHandled;
        int32 Expected;
    };
    // From offset 5 of 0 to 20, bounds 10 rows high.
    const FCase Cases[] = {
        {"Home", EKeys::Home, false, false, true, 0},
        {"End", EKeys::End, false, false, true, 20},
        {"Page Up", EKeys::PageUp, false, false, true, 0},
        {"Page Down", EKeys::PageDown, false, false, true, 15},
        {"Ctrl+End", EKeys::End, true, false, false, 5},
        {"Alt+Home", EKeys::Home, false, true, false, 5},
        {"another key", EKeys::A, false, false, false, 5},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        UQVBoxElement* Box = AddScrollingList(20, 10, 30);
        Walk();
        Box->SetScrollOffset_Immediate(5);
        // Key builds the key event with its modifiers; the return value says whether the box took
        // the key.
        EXPECT_EQ(Box->ReceiveKeyDown(Key(Case.Key, Case.bCtrl, Case.bAlt), nullptr), Case.bHandled);
        Walk();
        EXPECT_EQ(Box->GetScrollOffset(), Case.Expected);

        // The four scroll keys are handled whether or not the box can scroll.
        Box->SetScrollEnabled(false, false);
        EXPECT_EQ(Box->ReceiveKeyDown(Key(Case.Key, Case.bCtrl, Case.bAlt), nullptr), Case.bHandled);
        Box->MakeOrphan();
    }

    UQVBoxElement* Box = AddScrollingList(20, 10, 30);
    Walk();
    Box->SetScrollOffset_Immediate(5);
    // A wheel value of 1 moves one row toward the top: 5 to 4.
    EXPECT_TRUE(Box->ReceiveMouseWheel(FIntPoint(1, 1), Wheel(1.0f), false));
    Walk();
    EXPECT_EQ(Box->GetScrollOffset(), 4);
    // Both events are reported handled, and together they take the offset from 4 to 6 at the next
    // pass.
    EXPECT_TRUE(Box->ReceiveMouseWheel(FIntPoint(1, 1), Wheel(-1.0f), false));
    EXPECT_TRUE(Box->ReceiveMouseWheel(FIntPoint(1, 1), Wheel(0.0f), false));
    Walk();
    EXPECT_EQ(Box->GetScrollOffset(), 6);
}

TEST_F(FQVElementTest, ScrollBarCells)
{
    const FLinearColor Track(0.0f, 0.0f, 1.0f, 1.0f);
    const FLinearColor Handle(0.0f, 1.0f, 0.0f, 1.0f);
    UQVBoxElement* Box = AddScrollingList(20, 10, 30);
    Box->SetScrollEnabled(true, true);
    Box->SetScrollBarOptions(false, true, TEXT(""), true, Track, true, Handle);
    Frame();
    ASSERT_TRUE(Box->IsScrollBarVisible());
    // The bar takes the last column: the rows are 19 wide.
    EXPECT_EQ(Box->GetChildScreenObjects(false)[0]->GetScreenRect(), FQVIntRect(0, 0, 19, 1));

    struct FCase
    {
        int32 Offset;
        int32 HandleRow;
    };
    // Handle rows for offsets 0, 10 and 20 over the bar's 10 rows are 0, 4 and 9, so the largest
    // offset puts the handle on the last row.
    for (const FCase& Case : {FCase{0, 0}, FCase{10, 4}, FCase{20, 9}})
    {
        SCOPED_TRACE(Case.Offset);
        Box->SetScrollOffset(Case.Offset);
        Frame();
        const TSharedRef<FQVBufferProbe> Cells = Probe();
        for (int32 Y = 0; Y < 10; ++Y)
        {
            const FQuorvinCell& Cell = Cells->TopCells[Y * Cells->Width + 19];
            EXPECT_EQ(Cell.Glyph, Y == Case.HandleRow ? 0x2590 : TEXT(' ')) << Y;
            // Every bar cell, handle or not, has Track behind it and Handle as its foreground.
            EXPECT_EQ(Cell.BGColor, Track) << Y;
            EXPECT_EQ(Cell.FGColor, Handle) << Y;
            // The bar's cells carry the box's ID, not a child's.
            EXPECT_EQ(Cell.ScreenObjectID, Box->GetID());
        }
    }

    // A space for a handle is a full cell of the handle colour; an empty glyph keeps the space.
    Box->SetScrollBarOptions(false, true, TEXT(" "), true, Track, true, Handle);
    // Setting an empty glyph after a space keeps the space.
    Box->SetScrollBarOptions(false, true, TEXT(""), true, Track, true, Handle);
    EXPECT_EQ(Box->GetScrollBarChar(), static_cast<uint32>(' '));
    Frame();
    // At offset 20 the handle sits on row 9, so that cell's background is Handle while the row
    // above keeps Track.
    EXPECT_EQ(CellAt(19, 9).BGColor, Handle);
    EXPECT_EQ(CellAt(19, 8).BGColor, Track);
}

TEST_F(FQVElementTest, ScrollBarVisibility)
{
    // A box one column wide shows no bar even when always shown, while two columns is enough.
    // Content exactly as tall as the box fits and shows none.
    struct FCase
    {
        const char* Name;
        int32 Width;
        int32 Rows;
        bool bAlways;
        bool bVisible;
    };
    const FCase Cases[] = {
        {"content taller than the box", 20, 30, false, true},
        {"content fits", 20, 5, false, false},
        {"content fits, always shown", 20, 5, true, true},
        {"one column wide", 1, 30, true, false},
        {"two columns wide", 2, 30, false, true},
        {"content exactly as tall as the box", 20, 10, false, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        UQVBoxElement* Box = AddScrollingList(Case.Width, 10, Case.Rows);
        Box->SetScrollEnabled(true, true);
        Box->SetScrollBarOptions(Case.bAlways);
        // Two frames: the answer must not change once the bar's own column is taken.
        for (int32 Pass = 0; Pass < 2; ++Pass)
        {
            SCOPED_TRACE(Pass);
            Frame();
            EXPECT_EQ(Box->IsScrollBarVisible(), Case.bVisible);
            // At offset 0 the handle, when shown, is on the top row of the last column.
            const FQuorvinCell Cell = CellAt(Case.Width - 1, 0);
            EXPECT_EQ(Cell.Glyph == 0x2590, Case.bVisible) << "the handle on the top row";
        }
        Box->MakeOrphan();
        // Orphaned, and a frame drawn, before the next case reads the same cells.
        Frame();
    }
}

TEST_F(FQVElementTest, ScrollBarPlaceWithBorderAndWithoutPadding)
{
    const FLinearColor Handle(0.0f, 1.0f, 0.0f, 1.0f);
    // With a border the bar runs inside it, between the top and bottom border rows.
    UQVBoxElement* Bordered = AddScrollingList(10, 6, 30);
    Bordered->SetBoxStyle(EQuorvinBoxStyle::SingleLineLight);
    Bordered->SetScrollEnabled(true, true);
    Bordered->SetScrollBarOptions(false, true, TEXT(""), false, FLinearColor::Transparent, true, Handle);
    Frame();
    // The border takes column 9 and rows 0 and 5, so the bar runs down column 8 from row 1.
    EXPECT_EQ(CellAt(8, 1).Glyph, 0x2590);
    EXPECT_EQ(CellAt(8, 1).FGColor, Handle);
    EXPECT_NE(CellAt(9, 1).Glyph, 0x2590);
    EXPECT_NE(CellAt(8, 0).Glyph, 0x2590);
    // Each row is 10 - 2 border cells - 1 bar column = 7 wide, from (1, 1).
    EXPECT_EQ(Bordered->GetChildScreenObjects(false)[0]->GetScreenRect(), FQVIntRect(1, 1, 8, 2));
    Bordered->MakeOrphan();
    Frame();

    // A bar that takes no space lies over the content's last column, inside the box.
    UQVBoxElement* Box = AddBox(EQuorvinChildLayoutMode::Vertical, 0, 0, 10, 6);
    for (int32 Index = 0; Index < 30; ++Index)
    {
        AddLine(Box, false, EQuorvinSizingMode::Fixed, 1);
    }
    Box->SetScrollEnabled(true, true);
    // With the second flag false, the bar reserves no column. The rows keep the full 10, the
    // handle is drawn in column 9 over them, and column 10, outside the box, stays empty.
    Box->SetScrollBarOptions(false, false, TEXT(""), false, FLinearColor::Transparent, true, Handle);
    Frame();
    EXPECT_EQ(Box->GetChildScreenObjects(false)[0]->GetScreenRect(), FQVIntRect(0, 0, 10, 1));
    EXPECT_EQ(CellAt(9, 0).Glyph, 0x2590);
    EXPECT_TRUE(CellAt(10, 0).bEmpty);
}

TEST_F(FQVElementTest, HorizontalScrollBarOnlyReservesItsColumn)
{
    UQVBoxElement* Box = AddBox(EQuorvinChildLayoutMode::Horizontal, 0, 0, 10, 3);
    Box->SetScrollEnabled(true, true);
    for (int32 Index = 0; Index < 4; ++Index)
    {
        AddLine(Box, true, EQuorvinSizingMode::Fixed, 4, TEXT('a') + Index);
    }
    Frame();
    ASSERT_TRUE(Box->IsScrollBarVisible());
    // With the bar reserving its column, 9 columns of content show: aaaabbbbc.
    EXPECT_EQ(Grid(11, 1), TEXT("aaaabbbbc..|"));
    Box->SetScrollOffset(6);
    Frame();
    // Offset 6 shows columns 6 to 14 of the content, and it stays 6, within the maximum of 16 - 9
    // = 7.
    EXPECT_EQ(Grid(11, 1), TEXT("bbccccddd..|"));
    EXPECT_EQ(Box->GetScrollOffset(), 6);
}
