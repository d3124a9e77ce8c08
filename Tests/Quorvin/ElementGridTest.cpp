// The square box grid (rows and columns of boxes, their sizes on screen, removal) and the colour
// block.

#include "ElementBoxTestFixture.h"
#include "ScreenObjects/Elements/QVColorBlockElement.h"
#include "ScreenObjects/Elements/QVSquareBoxGridElement.h"

namespace
{
/** The number of objects in each row of Board's column of rows, top row first. */
TArray<int32> RowLengths(const UQVSquareBoxGridElement* Board)
{
    TArray<int32> Lengths;
    for (const UQuorvinScreenObject* Column : Board->GetChildScreenObjects(false))
    {
        for (const UQuorvinScreenObject* Row : Column->GetChildScreenObjects(false))
        {
            Lengths.Add(Row->GetNumChildScreenObjects());
        }
    }
    return Lengths;
}
}

TEST_F(FQVElementTest, GridRowsAndTheirSizesOnScreen)
{
    struct FCase
    {
        int32 Count;
        TArray<int32> Rows;
        /** Left edge and width of every object, in grid order, then top edge and height. */
        TArray<FIntPoint> Columns;
        TArray<FIntPoint> Heights;
    };
    // The grid covers the 20 x 10 terminal.
    const FCase Cases[] = {
        {1, {1}, {{0, 20}}, {{0, 10}}},
        {4, {2, 2}, {{0, 10}, {10, 10}, {0, 10}, {10, 10}}, {{0, 5}, {0, 5}, {5, 5}, {5, 5}}},
        {5, {3, 2}, {{0, 6}, {6, 7}, {13, 7}, {0, 10}, {10, 10}}, {{0, 5}, {0, 5}, {0, 5}, {5, 5}, {5, 5}}},
        {10, {4, 4, 2}, {{0, 5}, {5, 5}, {10, 5}, {15, 5}, {0, 5}, {5, 5}, {10, 5}, {15, 5}, {0, 10}, {10, 10}},
         {{0, 3}, {0, 3}, {0, 3}, {0, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}, {6, 4}, {6, 4}}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Count);
        UQVSquareBoxGridElement* Board = AddElement<UQVSquareBoxGridElement>(Screen);
        TArray<UQuorvinScreenObject*> Objects;
        for (int32 Index = 0; Index < Case.Count; ++Index)
        {
            Objects.Add(Make(FString::Printf(TEXT("O%d"), Index)));
            Board->AddToGrid(Objects.Last());
        }
        Walk();
        EXPECT_EQ(RowLengths(Board), Case.Rows);
        for (int32 Index = 0; Index < Case.Count; ++Index)
        {
            SCOPED_TRACE(Index);
            const FQVIntRect Rect = Objects[Index]->GetScreenRect();
            EXPECT_EQ(FIntPoint(Rect.X0, Rect.X1 - Rect.X0), Case.Columns[Index]);
            EXPECT_EQ(FIntPoint(Rect.Y0, Rect.Y1 - Rect.Y0), Case.Heights[Index]);
        }
        Board->MakeOrphan();
    }
}

TEST_F(FQVElementTest, GridAddIgnoresNullAndKeepsDuplicates)
{
    UQVSquareBoxGridElement* Board = AddElement<UQVSquareBoxGridElement>(Screen);
    Board->AddToGrid(nullptr);
    EXPECT_EQ(Board->GetNumChildScreenObjects(), 0);
    UQuorvinScreenObject* A = Make(TEXT("A"));
    Board->AddToGrid(A);
    Board->AddToGrid(Make(TEXT("B")));
    Board->AddToGrid(A);
    EXPECT_EQ(Board->GetGridScreenObjects().Num(), 3);
    Board->AddToGrid(nullptr);
    EXPECT_EQ(Board->GetGridScreenObjects().Num(), 3);

    Board->RemoveFromGrid(A);
    EXPECT_EQ(Board->GetGridScreenObjects().Num(), 1);
    EXPECT_EQ(RowLengths(Board), TArray<int32>({1}));
    EXPECT_TRUE(A->IsOrphan());
}

TEST_F(FQVElementTest, AnEmptyListLaysOutNothingAndRemoveAllForgetsOnlyTheDisplay)
{
    UQVSquareBoxGridElement* Board = AddElement<UQVSquareBoxGridElement>(Screen);
    UQVRecordingScreenObject* Only = AddLine(Screen, false, EQuorvinSizingMode::Fill, 0, TEXT('o'));
    Board->AddToGrid(Only);
    Frame();
    EXPECT_EQ(Grid(2), TEXT("oo|"));

    // Removing the last object would leave an empty list, which lays out nothing: the grid, its
    // list and its display stay as they were.
    Board->RemoveFromGrid(Only);
    EXPECT_EQ(Board->GetGridScreenObjects(), TArray<UQuorvinScreenObject*>({Only}));
    EXPECT_EQ(RowLengths(Board), TArray<int32>({1}));
    EXPECT_FALSE(Only->IsOrphan());
    Frame();
    EXPECT_EQ(Grid(2), TEXT("oo|"));

    // RemoveAllFromGrid empties the display but remembers the list: the next change lays the
    // remembered objects out again with the new one.
    Board->RemoveAllFromGrid();
    EXPECT_EQ(Board->GetNumChildScreenObjects(), 0);
    EXPECT_TRUE(Only->IsOrphan());
    EXPECT_EQ(Board->GetGridScreenObjects(), TArray<UQuorvinScreenObject*>({Only}));
    Frame();
    EXPECT_EQ(Grid(2), TEXT("..|"));
    UQVRecordingScreenObject* Second = Make(TEXT("Second"));
    Board->AddToGrid(Second);
    EXPECT_EQ(Board->GetGridScreenObjects(), TArray<UQuorvinScreenObject*>({Only, Second}));
    EXPECT_EQ(RowLengths(Board), TArray<int32>({2}));
    EXPECT_FALSE(Only->IsOrphan());
}

TEST_F(FQVElementTest, GridRebuildKeepsTheRemainingObjectsOnScreen)
{
    UQVSquareBoxGridElement* Board = AddElement<UQVSquareBoxGridElement>(Screen);
    TArray<UQVRecordingScreenObject*> Tiles;
    for (const TCHAR Glyph : {TEXT('a'), TEXT('b'), TEXT('c')})
    {
        Tiles.Add(AddLine(Screen, false, EQuorvinSizingMode::Fill, 0, Glyph));
        Board->AddToGrid(Tiles.Last());
    }
    Frame();
    // Side 2: a and b share the top row, c has the bottom row to itself.
    EXPECT_EQ(Grid(20, 10), FString(TEXT("aaaaaaaaaabbbbbbbbbb|aaaaaaaaaabbbbbbbbbb|aaaaaaaaaabbbbbbbbbb|aaaaaaaaaabbbbbbbbbb|"
                                     "aaaaaaaaaabbbbbbbbbb|cccccccccccccccccccc|cccccccccccccccccccc|cccccccccccccccccccc|"
                                     "cccccccccccccccccccc|cccccccccccccccccccc|")));

    // Removing b rebuilds the grid from a and c: one row of two, b gone from the cells.
    Board->RemoveFromGrid(Tiles[1]);
    Frame();
    EXPECT_EQ(Grid(20, 2), TEXT("aaaaaaaaaacccccccccc|aaaaaaaaaacccccccccc|"));
    EXPECT_FALSE(Grid(20, 10).Contains(TEXT("b")));
}

TEST_F(FQVElementTest, ColorBlockFillsItsDrawRect)
{
    const FLinearColor Color(0.2f, 0.4f, 0.6f, 1.0f);
    for (const bool bFast : {true, false})
    {
        SCOPED_TRACE(bFast);
        UQVColorBlockElement* Block = AddElement<UQVColorBlockElement>(Screen);
        Block->bFastRectangle = bFast;
        Block->BlockColor = Color;
        Place(Block, 3, 2, 10, 3);
        Frame();
        const TSharedRef<FQVBufferProbe> Cells = Probe();
        int32 Coloured = 0;
        for (const FQuorvinCell& Cell : Cells->TopCells)
        {
            Coloured += !Cell.bEmpty && Cell.BGColor == Color;
        }
        EXPECT_EQ(Coloured, 30);
        EXPECT_EQ(Cells->TopCells[2 * Cells->Width + 3].BGColor, Color);
        EXPECT_EQ(Cells->TopCells[4 * Cells->Width + 12].BGColor, Color);
        EXPECT_TRUE(Cells->TopCells[5 * Cells->Width + 12].bEmpty);
        Block->MakeOrphan();
        Frame();
    }
}
