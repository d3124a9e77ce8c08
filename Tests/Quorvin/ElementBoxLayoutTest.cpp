// The box element's child layouts: Horizontal and Vertical with Fill, Auto and Fixed children
// (shares, remainder, overflow and reversal), Single, Overlay and NoChildren, the children's
// extent, borders and background as drawn, and the reversal of layer keys in Overlay layout.

#include "CellBuffer/Payloads/QVBoxPayload.h"
#include "ElementBoxTestFixture.h"

namespace
{
// One child of an axis case: its sizing mode and an extent. The extent is the Fixed line's length
// or the side of the square inside an Auto child, and the Fill rows pass 0.
struct FChildSetup
{
    EQuorvinSizingMode Mode;
    int32 Extent;
};

// One row of the table below. Bounds is the box's length along the axis, while the side across it
// is fixed at 3 rows for Horizontal and 7 columns for Vertical.
struct FAxisCase
{
    const char* Name;
    bool bHorizontal;
    int32 Bounds;
    std::vector<FChildSetup> Children;
    bool bReverse;
    EQuorvinOverflowMode Overflow;
    /** Per child in the order added: its start along the axis and its extent; extent -1: cut off. */
    std::vector<std::pair<int32, int32>> Expected;
};

// Short aliases so each case of the table fits on a line or two.
constexpr EQuorvinSizingMode Fill = EQuorvinSizingMode::Fill;
constexpr EQuorvinSizingMode Fixed = EQuorvinSizingMode::Fixed;
constexpr EQuorvinSizingMode Auto = EQuorvinSizingMode::Auto;
constexpr EQuorvinOverflowMode Hidden = EQuorvinOverflowMode::Hidden;
constexpr EQuorvinOverflowMode Visible = EQuorvinOverflowMode::Visible;
}

TEST_F(FQVElementTest, AxisLayoutsShareTheBoundsByFillAutoAndFixed)
{
    // Worked shares: 10 over three fills is 3 each, and the leftover cell goes to the last added
    // child, so 3, 3, 4. For 20 it is 6 each with 2 left, so the last two get 7. Reversed, the
    // last added starts at 0 and the first at 14. With a Fixed 5 and an Auto 4, the fill gets 20 -
    // 5 - 4 = 11. With bounds 2, three one-cell fills put the third at 2, past the far edge, so
    // Hidden cuts it.
    const std::vector<FAxisCase> Cases = {
        {"three fills, remainder to the highest key", false, 10, {{Fill, 0}, {Fill, 0}, {Fill, 0}}, false, Hidden,
         {{0, 3}, {3, 3}, {6, 4}}},
        {"fills never shrink below one cell; the overflow cuts the third", false, 2, {{Fill, 0}, {Fill, 0}, {Fill, 0}},
         false, Hidden, {{0, 1}, {1, 1}, {0, -1}}},
        {"fixed and auto take their size, fill the rest", true, 20, {{Fixed, 5}, {Fill, 0}, {Auto, 4}}, false, Hidden,
         {{0, 5}, {5, 11}, {16, 4}}},
        {"remainder of 20 over three fills", true, 20, {{Fill, 0}, {Fill, 0}, {Fill, 0}}, false, Hidden,
         {{0, 6}, {6, 7}, {13, 7}}},
        {"reversed: highest key first", true, 20, {{Fill, 0}, {Fill, 0}, {Fill, 0}}, true, Hidden,
         {{14, 6}, {7, 7}, {0, 7}}},
        {"visible overflow places every child", false, 4, {{Fixed, 3}, {Fixed, 3}, {Fixed, 3}}, false, Visible,
         {{0, 3}, {3, 3}, {6, 3}}},
        {"hidden overflow stops at the far edge", false, 4, {{Fixed, 3}, {Fixed, 3}, {Fixed, 3}}, false, Hidden,
         {{0, 3}, {3, 3}, {0, -1}}},
        {"a fill left no room still gets one cell", false, 10, {{Fixed, 12}, {Fill, 0}}, false, Visible,
         {{0, 12}, {12, 1}}},
    };
    // Each case builds its own box and orphans it at the end, so no earlier box shares the screen
    // with it.
    for (const FAxisCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const EQuorvinChildLayoutMode Mode = Case.bHorizontal ? EQuorvinChildLayoutMode::Horizontal : EQuorvinChildLayoutMode::Vertical;
        // The box sits at the origin, so the expected starts are plain cell coordinates.
        UQVBoxElement* Box = AddBox(Mode, 0, 0, Case.bHorizontal ? Case.Bounds : 7, Case.bHorizontal ? 3 : Case.Bounds);
        Box->SetOverflowMode(Case.Overflow);
        Box->SetReverseChildOrder(Case.bReverse);
        TArray<UQuorvinScreenObject*> Children;
        for (const FChildSetup& Setup : Case.Children)
        {
            if (Setup.Mode == Auto)
            {
                // An Auto child measures its own content: a box holding one fixed child.
                UQVBoxElement* AutoBox = AddElement<UQVBoxElement>(Box, Box->GetNumChildScreenObjects());
                AutoBox->SetHorizontalSizingMode(Auto);
                AutoBox->SetVerticalSizingMode(Auto);
                UQVRecordingScreenObject* Inner = AddChild(AutoBox, TEXT("Inner"));
                Place(Inner, 0, 0, Setup.Extent, Setup.Extent);
                Children.Add(AutoBox);
            }
            else
            {
                // Fixed and Fill children are lines made by the fixture along the case's axis,
                // with the case's mode and extent.
                Children.Add(AddLine(Box, Case.bHorizontal, Setup.Mode, Setup.Extent));
            }
        }
        // One walk lays the whole box out before any rect is read.
        Walk();
        for (int32 Index = 0; Index < Children.Num(); ++Index)
        {
            SCOPED_TRACE(Index);
            const FQVIntRect Rect = Children[Index]->GetScreenRect();
            const auto [Start, Extent] = Case.Expected[Index];
            // A child the layout cut off keeps MIN_int32 as its left and top, which the test reads
            // as not placed.
            if (Extent < 0)
            {
                EXPECT_EQ(Rect.X0, MIN_int32);
                EXPECT_EQ(Rect.Y0, MIN_int32);
                continue;
            }
            EXPECT_EQ(Case.bHorizontal ? Rect.X0 : Rect.Y0, Start);
            EXPECT_EQ(Case.bHorizontal ? Rect.X1 - Rect.X0 : Rect.Y1 - Rect.Y0, Extent);
            // Across the axis every child gets the whole bounds.
            EXPECT_EQ(Case.bHorizontal ? Rect.Y0 : Rect.X0, 0);
            EXPECT_EQ(Case.bHorizontal ? Rect.Y1 : Rect.X1, Case.bHorizontal ? 3 : 7);
        }
        // Orphaning takes the box off the screen before the next case adds its own.
        Box->MakeOrphan();
    }
}

TEST_F(FQVElementTest, SingleOverlayAndNoChildrenLayouts)
{
    // Single and Overlay give every child the whole inner bounds. NoChildren leaves them at the
    // origin with the inner size, 6 x 3, rather than inside the box.
    struct FCase
    {
        EQuorvinChildLayoutMode Mode;
        FQVIntRect Expected;
    };
    // The box sits at (3, 2), 8 x 5, with a border: bounds (4, 3) to (10, 6).
    const FCase Cases[] = {
        {EQuorvinChildLayoutMode::Single, FQVIntRect(4, 3, 10, 6)},
        {EQuorvinChildLayoutMode::Overlay, FQVIntRect(4, 3, 10, 6)},
        {EQuorvinChildLayoutMode::NoChildren, FQVIntRect(0, 0, 6, 3)},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(static_cast<int32>(Case.Mode));
        UQVBoxElement* Box = AddBox(Case.Mode, 3, 2, 8, 5);
        // The light single-line border takes one cell on each side, which is where the inner
        // bounds in the table come from.
        Box->SetBoxStyle(EQuorvinBoxStyle::SingleLineLight);
        UQVRecordingScreenObject* A = AddChild(Box, TEXT("A"));
        UQVRecordingScreenObject* B = AddChild(Box, TEXT("B"));
        Walk();
        EXPECT_EQ(A->GetScreenRect(), Case.Expected);
        EXPECT_EQ(B->GetScreenRect(), Case.Expected);
        // Orphaned so the next mode starts without this box on the screen.
        Box->MakeOrphan();
    }
}

TEST_F(FQVElementTest, ExtentOfChildrenAndAutoSizing)
{
    UQVBoxElement* Box = AddBox(EQuorvinChildLayoutMode::Vertical, 0, 0, 10, 10);
    AddLine(Box, false, Fixed, 3);
    AddLine(Box, false, Fixed, 4);
    UQVRecordingScreenObject* Filler = AddLine(Box, false, Fill, 0);
    Walk();
    // A fixed-size box counts its Fill child at the size the layout gave it (10 - 7).
    EXPECT_EQ(Filler->GetScreenRect().Y1 - Filler->GetScreenRect().Y0, 3);
    // 3 + 4 + the Fill child's 3 = 10, the whole fixed box.
    EXPECT_EQ(Box->GetHeightOfChildren(), 10);

    // An Auto box leaves Fill children out and grows to the rest.
    Box->SetVerticalSizingMode(Auto);
    Walk();
    // With the Fill child left out, the total is 3 + 4 = 7, and the box's own height follows it.
    EXPECT_EQ(Box->GetHeightOfChildren(), 7);
    EXPECT_EQ(Box->GetAbsoluteSize().Y, 7);

    // NoChildren counts nothing for Auto sizing.
    Box->SetChildLayoutMode(EQuorvinChildLayoutMode::NoChildren);
    // Read straight after the mode change, with no walk, while the three children are still
    // attached.
    EXPECT_EQ(Box->GetGreatestChildScreenObjectHeight(), 0);
}

TEST_F(FQVElementTest, ReverseChildOrderSwapsLayerKeysInOverlay)
{
    UQVBoxElement* Box = AddBox(EQuorvinChildLayoutMode::Overlay, 0, 0, 10, 5);
    UQVRecordingScreenObject* A = AddLine(Box, false, Fill, 0, TEXT('a'));
    UQVRecordingScreenObject* B = AddLine(Box, false, Fill, 0, TEXT('b'));
    UQVRecordingScreenObject* C = AddLine(Box, false, Fill, 0, TEXT('c'));
    // Overlay puts the three Fill lines on the same cells, so the one with the highest layer key
    // shows; with keys in add order, that is c.
    Frame();
    EXPECT_EQ(Grid(1), TEXT("c|"));

    Box->SetReverseChildOrder(true);
    // Reversal rewrites the layer keys at once, before any frame. The first child now has the
    // highest key, so a shows.
    EXPECT_EQ(A->GetLayerKey_(), 2);
    EXPECT_EQ(B->GetLayerKey_(), 1);
    EXPECT_EQ(C->GetLayerKey_(), 0);
    Frame();
    EXPECT_EQ(Grid(1), TEXT("a|"));

    // Setting the same value again leaves the keys as they are rather than flipping them back.
    Box->SetReverseChildOrder(true);
    EXPECT_EQ(A->GetLayerKey_(), 2);

    Box->SetReverseChildOrder(false);
    // Turning reversal off gives the keys back in add order.
    EXPECT_EQ(A->GetLayerKey_(), 0);
    EXPECT_EQ(C->GetLayerKey_(), 2);
    Frame();
    EXPECT_EQ(Grid(1), TEXT("c|"));
}

TEST_F(FQVElementTest, BorderAndBackgroundFastOrCellByCellLookTheSame)
{
    const FLinearColor Border(0.0f, 1.0f, 0.0f, 1.0f);
    const FLinearColor Back(0.0f, 0.0f, 1.0f, 1.0f);
    int32 Corners[FQVBoxPayload::NumBorderGlyphs];
    // Filled with the style's border glyphs, indexed by the payload's names such as TopLeft.
    FQVBoxPayload::GetBorderGlyphs(EQuorvinBoxStyle::SingleLineLight, Corners);
    // The fast path and the cell-by-cell path must give the same cells.
    for (const bool bFast : {true, false})
    {
        SCOPED_TRACE(bFast);
        FQuorvinBoxElementOptions Options;
        Options.BoxStyle = EQuorvinBoxStyle::SingleLineLight;
        Options.BorderColor = Border;
        Options.BackgroundColor = Back;
        Options.bFastBorder = bFast;
        Options.bFastBackground = bFast;
        // At (2, 1), 6 x 4, the box covers x 2 to 7 and y 1 to 4. So (2, 1) and (7, 4) are
        // corners, (4, 1) is on the top edge, (4, 2) and (6, 3) are inside, and (1, 1) and (8, 4)
        // lie just outside.
        UQVBoxElement* Box = AddBox(EQuorvinChildLayoutMode::Overlay, 2, 1, 6, 4);
        Box->SetBoxOptions(Options);
        Frame();
        const TSharedRef<FQVBufferProbe> Cells = Probe();
        // TopCells is row-major, with Width cells to a row.
        const auto At = [&Cells](int32 X, int32 Y) { return Cells->TopCells[Y * Cells->Width + X]; };
        EXPECT_EQ(At(2, 1).Glyph, Corners[FQVBoxPayload::TopLeft]);
        EXPECT_EQ(At(7, 4).Glyph, Corners[FQVBoxPayload::BottomRight]);
        EXPECT_EQ(At(4, 1).Glyph, Corners[FQVBoxPayload::Top]);
        EXPECT_EQ(At(2, 1).FGColor, Border);
        EXPECT_EQ(At(4, 2).BGColor, Back);
        EXPECT_EQ(At(6, 3).BGColor, Back);
        EXPECT_TRUE(At(1, 1).bEmpty);
        EXPECT_TRUE(At(8, 4).bEmpty);
        // SetBoxOptions made the background the box's own colour too.
        EXPECT_EQ(Box->GetBackgroundColor(), Back);
        // Orphaned, and a frame drawn, before the second pass builds its box at the same place.
        Box->MakeOrphan();
        Frame();
    }
}
