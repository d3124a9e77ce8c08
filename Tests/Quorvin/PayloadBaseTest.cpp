/*
 * Tests the cell-buffer payloads by applying each one to the fixture's buffer and reading back the
 * top cells, the layer state and the payload's own fields. The checks cover filters lent only
 * while a payload draws, the first payload of a frame clearing its layer, and placement relative
 * to the draw rect. They also cover set and erase cells, erase ranges through overflow levels,
 * layer operations, cloning, and the emulator payload's recorded replay. Two local payloads count
 * filtering, clipping and missing layers, and GlyphCell builds the visible cells most tests draw.
 */
#include "PayloadTestFixture.h"

#include "CellBuffer/Payloads/QVCellBufferOperationPayload.h"
#include "CellBuffer/Payloads/QVEraseCellsPayload.h"
#include "CellBuffer/Payloads/QVRectanglePayload.h"
#include "CellBuffer/Payloads/QVSetCellsPayload.h"
#include "ScreenObjects/QVVTEmulatorPayload.h"
#include "Support/QVRecordWholeCell.h"

#include <cmath>

namespace
{
/** Records what the layer lends it and paints every cell it sees red. */
struct FQVRecordingFilterPayload : public FQVFilterPayload
{
    // Counts every call and paints the cell red, so a test can read how many cells went through
    // the filter and which ones did.
    virtual void FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord) override
    {
        ++NumFiltered;
        Cell.FGColor = FLinearColor::Red;
    }
    // Counts the cells an overflow level dropped. The erase-range test compares this count between
    // a range and the same cells written one by one.
    virtual void OnCellClipped(FQuorvinCellBuffer* Buffer, const FQuorvinCell& Cell, const FQVCoord& Coord) override
    {
        ++NumClipped;
    }
    int32 NumFiltered = 0;
    int32 NumClipped = 0;
};

/** A drawing payload that remembers what its layer had lent while it drew. */
class FQVProbePayload : public FQVCellBufferPayload
{
public:
    // Keeps the address the layer lends while drawing, then writes one cell at (1, 1) and one at
    // column 30. The first test expects the cell at column 30 to be clipped by its full-area
    // Hidden level.
    virtual void OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer) override
    {
        LentWhileDrawing = Layer->LentFilterPayloads;
        WriteCell(Layer, MakeCell('x', FLinearColor::Black, FLinearColor::White), FIntPoint(1, 1));
        WriteCell(Layer, MakeCell('y', FLinearColor::Black, FLinearColor::White), FIntPoint(30, 1));
    }
    // Counts the calls made when no layer can be found or created.
    virtual void OnLayerMissing(FQuorvinCellBuffer& Buffer) override { ++NumMissing; }

    // Only compared by address after drawing, never read through.
    const TArray<TSharedPtr<FQVFilterPayload>>* LentWhileDrawing = nullptr;
    int32 NumMissing = 0;
};

// Builds a non-empty white cell tagged with screen object 99. Tests can then tell a cell that kept
// its own ID from one stamped with the drawing object's ID.
FQuorvinCell GlyphCell(int32 Glyph, int32 ZIndex = 0)
{
    FQuorvinCell Cell;
    Cell.bEmpty = false;
    Cell.Glyph = Glyph;
    Cell.FGColor = FLinearColor::White;
    Cell.ZIndex = ZIndex;
    Cell.ScreenObjectID = FQuorvinID(99);
    return Cell;
}
}

// The payload's filter array is lent to the layer by address only during OnDispatch and taken back
// afterwards. A null filter is never added.
TEST_F(FQVPayloadTest, DeployLendsFilterPayloadsOnlyWhileDrawing)
{
    TSharedRef<FQVProbePayload> Payload = Make<FQVProbePayload>();
    Payload->OverflowData.Add(FQVDrawOverflowData{EQuorvinOverflowMode::Hidden, FQVIntRect(0, 0, Columns, Rows)});
    TSharedPtr<FQVRecordingFilterPayload> Filter = MakeShared<FQVRecordingFilterPayload>();
    Payload->AddFilterPayload(Filter);
    // Ignored, so the array still holds one filter.
    Payload->AddFilterPayload(nullptr);
    ASSERT_EQ(Payload->FilterPayloads.Num(), 1);

    Apply(*Payload);

    // The same address as the payload's own array, so the filters were lent rather than copied.
    EXPECT_EQ(Payload->LentWhileDrawing, &Payload->FilterPayloads);
    ASSERT_NE(ObjectLayer(), nullptr);
    // After Apply the layer holds no pointer into the payload.
    EXPECT_EQ(ObjectLayer()->LentFilterPayloads, nullptr);
    // The cell at (1, 1) was filtered and the cell at column 30 was clipped, each exactly once.
    EXPECT_EQ(Filter->NumFiltered, 1);
    EXPECT_EQ(Filter->NumClipped, 1);
    EXPECT_EQ(Top(1, 1).FGColor, FLinearColor::Red);
}

// A payload that may not create a layer gets OnLayerMissing and leaves the buffer without layers.
// An empty key chain gets the same call, and nothing is drawn.
TEST_F(FQVPayloadTest, DeployWithoutLayerCallsLayerMissing)
{
    TSharedRef<FQVProbePayload> Payload = Make<FQVProbePayload>();
    Payload->bCreateLayer = false;
    Apply(*Payload);
    EXPECT_EQ(Payload->NumMissing, 1);
    EXPECT_EQ(Buffer.GetNumLayers(), 0);

    TSharedRef<FQVProbePayload> Invalid = Make<FQVProbePayload>();
    // A default-constructed key chain names no layer.
    Invalid->LayerKeyChain = FQVLayerKeyChain();
    Apply(*Invalid);
    EXPECT_EQ(Invalid->NumMissing, 1);
    EXPECT_TRUE(Top(1, 1).bEmpty);
}

// Within one frame the draws pile up. In a later frame and worker iteration, only that frame's
// first payload empties the layer first.
TEST_F(FQVPayloadTest, FirstPayloadOfANewFrameClearsTheLayer)
{
    const auto Draw = [this](int32 X, int32 Glyph)
    {
        TSharedRef<FQVSetCellsPayload> Payload = Make<FQVSetCellsPayload>();
        Payload->Cells.Add(FQVSetCellsEntry(FQVCoord(X, 0), GlyphCell(Glyph)));
        Apply(*Payload);
    };
    Draw(0, 'a');
    Draw(1, 'b');
    // Both cells survive, since the second draw came in the same frame.
    EXPECT_EQ(ToStd(Grid(3, 1)), "ab.|");

    // The next frame, in a later worker iteration: its first payload wipes the layer, the second does not.
    ++Frame;
    ++Owner.Iteration;
    Draw(2, 'c');
    EXPECT_EQ(ToStd(Grid(3, 1)), "..c|");
    Draw(0, 'a');
    EXPECT_EQ(ToStd(Grid(3, 1)), "a.c|");
}

// Both the fast and the cell-by-cell rectangle move Rect by the draw rect's corner (10, 5), so (1,
// 1, 4, 3) becomes (11, 6, 14, 8) and is written back. Only the fast path keeps it as one layer
// rect.
TEST_F(FQVPayloadTest, RectangleMovesByTheDrawRectCorner)
{
    for (const bool bFast : {true, false})
    {
        // Empties the buffer so the second pass starts like the first.
        Buffer.Clear();
        TSharedRef<FQVRectanglePayload> Payload = Make<FQVRectanglePayload>(FQVIntRect(10, 5, 20, 10));
        Payload->bFastRectangle = bFast;
        Payload->Rect = FQVIntRect(1, 1, 4, 3);
        Payload->BGColor = FLinearColor::Blue;
        Payload->ZIndex = 3;
        Apply(*Payload);

        // The moved rect is written back into the payload.
        EXPECT_EQ(Payload->Rect, FQVIntRect(11, 6, 14, 8)) << bFast;
        // Scans a margin around the rect so that cells drawn outside it would also fail.
        for (int32 Y = 4; Y < 10; ++Y)
        {
            for (int32 X = 9; X < 16; ++X)
            {
                // Rect bounds are half-open: X from 11 up to but not including 14, Y from 6 up to
                // but not including 8.
                const bool bInside = X >= 11 && X < 14 && Y >= 6 && Y < 8;
                const FQuorvinCell Cell = Top(X, Y);
                ASSERT_EQ(!Cell.bEmpty, bInside) << X << "," << Y << " fast " << bFast;
                if (bInside)
                {
                    EXPECT_EQ(Cell.BGColor, FLinearColor::Blue);
                    EXPECT_EQ(Cell.ZIndex, 3);
                    // Rectangle cells carry the drawing object's ID.
                    EXPECT_EQ(Cell.ScreenObjectID, FQuorvinID(ObjectID));
                }
            }
        }
        // The fast path stores one rect on the layer, while the other stores cells. Top reads the
        // same result from either.
        EXPECT_EQ(ObjectLayer()->GetNumRects(), bFast ? 1 : 0);
    }
}

// With a draw rect two rows high, the relative column-0 rectangle stops after rows 0 and 1. The
// absolute rectangle at column 2 keeps all four rows, as the expected grid shows.
TEST_F(FQVPayloadTest, CellRectangleStopsAtTheDrawRectBottomOnlyWhenRelative)
{
    TSharedRef<FQVRectanglePayload> Relative = Make<FQVRectanglePayload>(FQVIntRect(0, 0, 20, 2));
    Relative->bFastRectangle = false;
    Relative->bClipToDrawRect = true;
    Relative->Rect = FQVIntRect(0, 0, 1, 4);
    Apply(*Relative);

    TSharedRef<FQVRectanglePayload> Absolute = Make<FQVRectanglePayload>(FQVIntRect(0, 0, 20, 2));
    Absolute->bFastRectangle = false;
    Absolute->bClipToDrawRect = true;
    Absolute->bAbsoluteLocation = true;
    Absolute->Rect = FQVIntRect(2, 0, 3, 4);
    Apply(*Absolute);

    EXPECT_EQ(ToStd(Grid(3, 5)), "#.#|#.#|..#|..#|...|");
}

// A fast rect (3, 3, 8, 8) is cut by the Hidden level (0, 0, 5, 5) to (3, 3, 5, 5). After the
// buffer is narrowed to 4 columns, the layer also cuts it to (3, 3, 4, 5).
TEST_F(FQVPayloadTest, FastRectangleIsClippedByModifiersAndTheLayer)
{
    TSharedRef<FQVRectanglePayload> Payload = Make<FQVRectanglePayload>();
    Payload->Rect = FQVIntRect(3, 3, 8, 8);
    Payload->BGColor = FLinearColor::Green;
    Payload->OverflowData.Add(FQVDrawOverflowData{EQuorvinOverflowMode::Hidden, FQVIntRect(0, 0, 5, 5)});
    Apply(*Payload);
    ASSERT_EQ(ObjectLayer()->GetRects(false).Num(), 1);
    EXPECT_EQ(ObjectLayer()->GetRects(false)[0].Rect, FQVIntRect(3, 3, 5, 5));

    // Narrows the buffer to 4 columns, which sets the right edge expected below.
    ASSERT_TRUE(Buffer.Resize(4, 10));
    TSharedRef<FQVRectanglePayload> Narrow = Make<FQVRectanglePayload>();
    Narrow->Rect = FQVIntRect(3, 3, 8, 8);
    Narrow->BGColor = FLinearColor::Green;
    Narrow->OverflowData = Payload->OverflowData;
    Apply(*Narrow);
    ASSERT_EQ(ObjectLayer()->GetRects(false).Num(), 1);
    EXPECT_EQ(ObjectLayer()->GetRects(false)[0].Rect, FQVIntRect(3, 3, 4, 5));
}

// Each entry keeps its own z-index and screen object ID instead of the payload's. The entry's
// location is rewritten in place: (0, 0) under draw rect corner (2, 3) becomes (2, 3), and (25, 1)
// past the Wrap level ends at (7, 4).
TEST_F(FQVPayloadTest, SetCellsKeepTheirOwnIdentityAndWriteBackLocations)
{
    TSharedRef<FQVSetCellsPayload> Payload = Make<FQVSetCellsPayload>(FQVIntRect(2, 3, 20, 10));
    Payload->Cells.Add(FQVSetCellsEntry(FQVCoord(0, 0), GlyphCell('a', 4)));
    Payload->Cells.Add(FQVSetCellsEntry(FQVCoord(25, 1), GlyphCell('b')));
    Payload->OverflowData.Add(FQVDrawOverflowData{EQuorvinOverflowMode::Wrap, FQVIntRect(0, 0, 20, 10)});
    // Two entries give a cost of 2.
    EXPECT_EQ(Payload->GetCost(), 2);
    Apply(*Payload);

    EXPECT_EQ(Payload->Cells[0].Location, FQVCoord(2, 3));
    EXPECT_EQ(Payload->Cells[1].Location, FQVCoord(7, 4));
    EXPECT_EQ(Top(2, 3).Glyph, 'a');
    EXPECT_EQ(Top(2, 3).ZIndex, 4);
    EXPECT_EQ(Top(2, 3).ScreenObjectID, FQuorvinID(99));
    EXPECT_EQ(Top(7, 4).Glyph, 'b');
}

// 'b' at z 1 covers 'a' at z 0 in column 1. Coords and ZIndices of different lengths erase
// nothing. Matching arrays erase per coord at that z-index, after moving by the draw rect corner.
TEST_F(FQVPayloadTest, EraseCellsNeedsMatchingArrays)
{
    TSharedRef<FQVSetCellsPayload> Draw = Make<FQVSetCellsPayload>();
    Draw->Cells.Add(FQVSetCellsEntry(FQVCoord(1, 0), GlyphCell('a', 0)));
    // Same spot as 'a' but one z higher, so it is the top cell.
    Draw->Cells.Add(FQVSetCellsEntry(FQVCoord(1, 0), GlyphCell('b', 1)));
    Draw->Cells.Add(FQVSetCellsEntry(FQVCoord(2, 0), GlyphCell('c', 0)));
    Apply(*Draw);
    ASSERT_EQ(ToStd(Grid(3, 1)), ".bc|");

    TSharedRef<FQVEraseCellsPayload> Mismatched = Make<FQVEraseCellsPayload>();
    Mismatched->Coords = {FQVCoord(1, 0), FQVCoord(2, 0)};
    Mismatched->ZIndices = {1};
    Apply(*Mismatched);
    EXPECT_EQ(ToStd(Grid(3, 1)), ".bc|");

    TSharedRef<FQVEraseCellsPayload> Erase = Make<FQVEraseCellsPayload>(FQVIntRect(1, 0, 20, 10));
    Erase->Coords = {FQVCoord(0, 0), FQVCoord(1, 0)};
    Erase->ZIndices = {1, 0};
    // (0, 0) becomes (1, 0) and removes 'b' at z 1, uncovering 'a'. (1, 0) becomes (2, 0) and
    // removes 'c' at z 0.
    Apply(*Erase);
    EXPECT_EQ(ToStd(Grid(3, 1)), ".a.|");
}

// EraseRange fills from From to To in reading order across the 10 columns. From (5, 2) to (3, 4)
// takes the rest of row 2, all of row 3 and columns 0 to 3 of row 4. A range on one row fills just
// that stretch, and From after To fills nothing.
TEST_F(FQVPayloadTest, EraseRangeRunsInReadingOrder)
{
    ASSERT_TRUE(Buffer.Resize(10, 6));
    struct FCase
    {
        FQVCoord From;
        FQVCoord To;
        const char* Expected;
    };
    const FCase Cases[] = {
        {FQVCoord(5, 2), FQVCoord(3, 4), "..........|..........|.....eeeee|eeeeeeeeee|eeee......|"},
        {FQVCoord(2, 1), FQVCoord(4, 1), "..........|..eee.....|..........|..........|..........|"},
        {FQVCoord(2, 3), FQVCoord(4, 1), "..........|..........|..........|..........|..........|"},
    };
    for (const FCase& Case : Cases)
    {
        Buffer.Clear();
        TSharedRef<FQVProbePayload> Payload = Make<FQVProbePayload>();
        FQVCoord From = Case.From;
        FQVCoord To = Case.To;
        // The layer is fetched directly so EraseRange can be called without Apply.
        FQVCellBufLayerBase* Layer = Buffer.GetOrCreateLayer(Payload->LayerKeyChain, Payload->LayerSettings);
        Payload->EraseRange(Buffer, Layer, From, To, GlyphCell('e'));
        EXPECT_EQ(ToStd(Grid(10, 5)), Case.Expected);
    }
}

// Every cell of rows 0 to 2, starting at column 3, must end exactly 0.25 redder than the fill. A
// cell filtered twice, or a fill cell reused between runs, would add more.
TEST_F(FQVPayloadTest, EraseRangeFiltersEachCellOnceThroughRunWiseFilters)
{
    // Rows of one length, and rows longer than one handed-over run: a fresh fill cell for each.
    struct FBrightenFilter : public FQVFilterPayload
    {
        virtual void FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord) override
        {
            Cell.BGColor.R += 0.25f;
        }
        virtual bool CanFilterRuns() const override { return true; }
    };
    // Shadows the fixture's column count with a width long enough for the rows to be split into
    // several runs.
    constexpr int32 Columns = 600;
    ASSERT_TRUE(Buffer.Resize(Columns, 4));
    TSharedRef<FQVProbePayload> Payload = Make<FQVProbePayload>();
    FQVCellBufLayerBase* Layer = Buffer.GetOrCreateLayer(Payload->LayerKeyChain, Payload->LayerSettings);
    const TArray<TSharedPtr<FQVFilterPayload>> Filters = {MakeShared<FBrightenFilter>()};
    // Lent by hand, as Apply would do. It is taken back before the local array goes out of scope
    // so the layer keeps no pointer to it.
    Layer->LentFilterPayloads = &Filters;
    FQVCoord From(3, 0);
    FQVCoord To(Columns - 1, 2);
    const FQuorvinCell Fill = GlyphCell('e');
    Payload->EraseRange(Buffer, Layer, From, To, Fill);
    Layer->LentFilterPayloads = nullptr;
    for (int32 Y = 0; Y <= 2; ++Y)
    {
        // Row 0 starts at From's column 3, the later rows at column 0.
        for (int32 X = Y == 0 ? 3 : 0; X < Columns; ++X)
        {
            ASSERT_EQ(Top(X, Y).BGColor.R, Fill.BGColor.R + 0.25f) << X << "," << Y;
        }
    }
}

// Through overflow levels an erase range writes, and tells the lent filter payloads of, exactly
// what each of its cells written on its own through the levels gives: the clipping levels keep one
// stretch of a row (the rows they leave out keep nothing), a Wrap level moves cells.
TEST_F(FQVPayloadTest, EraseRangeThroughOverflowLevelsWritesWhatEachCellWould)
{
    ASSERT_TRUE(Buffer.Resize(10, 6));
    using ELevel = EQuorvinOverflowMode;
    // Each case is a stack of overflow levels, plus whether the recording filter is lent.
    const struct
    {
        const char* Name;
        TArray<FQVDrawOverflowData> Levels;
        bool bFilter;
    } Cases[] = {
        {"one clip", {{ELevel::Hidden, FQVIntRect(2, 1, 7, 4)}}, false},
        {"two clips", {{ELevel::Hidden, FQVIntRect(0, 2, 6, 6)}, {ELevel::Visible, FQVIntRect(0, 0, 1, 1)}, {ELevel::Hidden, FQVIntRect(3, 0, 10, 4)}}, false},
        {"a clip beyond the columns", {{ELevel::Hidden, FQVIntRect(-5, 0, 40, 3)}}, false},
        {"a wrap, then a clip", {{ELevel::Wrap, FQVIntRect(0, 0, 4, 6)}, {ELevel::Hidden, FQVIntRect(1, 0, 10, 6)}}, false},
        {"a clip with a filter lent", {{ELevel::Hidden, FQVIntRect(2, 1, 7, 4)}}, true},
    };
    for (const auto& Case : Cases)
    {
        // Tags any failure with the case name.
        SCOPED_TRACE(Case.Name);
        TSharedRef<FQVProbePayload> Payload = Make<FQVProbePayload>();
        Payload->OverflowData = Case.Levels;
        const TArray<TSharedPtr<FQVFilterPayload>> Filters = {MakeShared<FQVRecordingFilterPayload>()};
        // Kept to read the clip count, which builds up across both passes.
        const auto* Filter = static_cast<const FQVRecordingFilterPayload*>(Filters[0].Get());
        // An emptied buffer's layer, with the filter lent when the case lends one.
        FQVCellBufLayerBase* Layer = nullptr;
        const auto Restart = [&]
        {
            Buffer.Clear();
            Layer = Buffer.GetOrCreateLayer(Payload->LayerKeyChain, Payload->LayerSettings);
            ASSERT_NE(Layer, nullptr);
            // The filter object survives Restart, so its counts carry over.
            Layer->LentFilterPayloads = Case.bFilter ? &Filters : nullptr;
        };

        // Each cell of the range (5, 1) to (3, 4) in reading order, on its own through the levels.
        Restart();
        for (int32 Y = 1; Y <= 4; ++Y)
        {
            for (int32 X = Y == 1 ? 5 : 0; X <= (Y == 4 ? 3 : 9); ++X)
            {
                FQuorvinCell Cell = GlyphCell('e');
                FIntPoint At(X, Y);
                // Writes the cell through the payload's levels, as EraseRange would.
                Layer->SetCell(Cell, At, Payload->OverflowData);
            }
        }
        // The cell-by-cell grid and clip count are the reference for the range pass.
        const FString CellByCell = Grid(10, 6);
        const int32 ClippedCellByCell = Filter->NumClipped;

        Restart();
        FQVCoord From(5, 1);
        FQVCoord To(3, 4);
        Payload->EraseRange(Buffer, Layer, From, To, GlyphCell('e'));
        // Withdrawn before the next case so the layer points to no array that is going out of
        // scope.
        Layer->LentFilterPayloads = nullptr;
        EXPECT_EQ(ToStd(Grid(10, 6)), ToStd(CellByCell));
        // The counter is not reset, so the range pass must clip exactly as many cells as the
        // single writes did. Without a lent filter both passes count 0.
        EXPECT_EQ(Filter->NumClipped, 2 * ClippedCellByCell);
    }
}

// With draw rect corner (3, 2), the relative From and To are rewritten in place from (0, 0) and
// (1, 0) to (3, 2) and (4, 2).
TEST_F(FQVPayloadTest, EraseRangeMovesRelativeCoordinates)
{
    TSharedRef<FQVProbePayload> Payload = Make<FQVProbePayload>(FQVIntRect(3, 2, 20, 10));
    FQVCoord From(0, 0);
    FQVCoord To(1, 0);
    FQVCellBufLayerBase* Layer = Buffer.GetOrCreateLayer(Payload->LayerKeyChain, Payload->LayerSettings);
    Payload->EraseRange(Buffer, Layer, From, To, GlyphCell('e'));
    EXPECT_EQ(From, FQVCoord(3, 2));
    EXPECT_EQ(To, FQVCoord(4, 2));
    EXPECT_EQ(Top(4, 2).Glyph, 'e');
}

TEST_F(FQVPayloadTest, EraseRangeToTheLargestColumnEnds)
{
    // A 32-bit loop counter would wrap past the largest column and never stop.
    TSharedRef<FQVProbePayload> Payload = Make<FQVProbePayload>();
    Payload->bAbsoluteLocation = true;
    // A Hidden level over the fixture's area clips cells at the largest columns, so the buffer
    // shows none.
    Payload->OverflowData.Add(FQVDrawOverflowData{EQuorvinOverflowMode::Hidden, FQVIntRect(0, 0, Columns, Rows)});
    FQVCoord From(MAX_int32 - 1, 0);
    FQVCoord To(MAX_int32, 0);
    FQVCellBufLayerBase* Layer = Buffer.GetOrCreateLayer(Payload->LayerKeyChain, Payload->LayerSettings);
    Payload->EraseRange(Buffer, Layer, From, To, GlyphCell('e'));
    EXPECT_EQ(Buffer.GetNumCells(), 0);
    // Without overflow levels the row goes to the layer as a run, which ends there as well; the
    // layer keeps the two cells off the terminal, as it keeps them cell by cell.
    Payload->OverflowData.Reset();
    // EraseRange can rewrite its coordinates in place, so both are set again.
    From = FQVCoord(MAX_int32 - 1, 0);
    To = FQVCoord(MAX_int32, 0);
    Payload->EraseRange(Buffer, Layer, From, To, GlyphCell('e'));
    EXPECT_EQ(Layer->GetNumCells(), 2);
    const FQuorvinCell* Last = Layer->GetCell(FIntPoint(MAX_int32, 0), false);
    ASSERT_NE(Last, nullptr);
    EXPECT_EQ(Last->Glyph, 'e');
}

// Every operation test starts from a layer holding 'a' at (0, 0).
class FQVOperationPayloadTest : public FQVPayloadTest
{
protected:
    virtual void SetUp() override
    {
        FQVPayloadTest::SetUp();
        DrawA();
    }

    /** From an empty buffer: the object's layer with an 'a' at (0, 0). */
    void DrawA()
    {
        Buffer.Clear();
        TSharedRef<FQVSetCellsPayload> Draw = Make<FQVSetCellsPayload>();
        Draw->Cells.Add(FQVSetCellsEntry(FQVCoord(0, 0), GlyphCell('a')));
        Apply(*Draw);
        ASSERT_NE(ObjectLayer(), nullptr);
    }

    // Builds an operation payload and lets the caller set fields on it before it is applied.
    void Run(EQuorvinCellBufferOperation Operation, TFunction<void(FQVCellBufferOperationPayload&)> Setup = nullptr)
    {
        TSharedRef<FQVCellBufferOperationPayload> Payload = Make<FQVCellBufferOperationPayload>();
        Payload->Operation = Operation;
        if (Setup)
        {
            Setup(*Payload);
        }
        Apply(*Payload);
    }
};

// A default operation payload is not dropped when late, does not allow clearing, creates no layer
// and costs 0.
TEST_F(FQVOperationPayloadTest, ConstructionNeverDropsClearsOrCreates)
{
    const FQVCellBufferOperationPayload Payload;
    EXPECT_FALSE(Payload.bDiscardIfLate);
    EXPECT_FALSE(Payload.bAllowClear);
    EXPECT_FALSE(Payload.bCreateLayer);
    EXPECT_EQ(Payload.GetCost(), 0);
}

// None of these operations creates the missing layer under ObjectChain(50). InitLayer creates it
// and applies the given layer settings.
TEST_F(FQVOperationPayloadTest, OnlyInitLayerCreatesALayer)
{
    for (const EQuorvinCellBufferOperation Operation :
         {EQuorvinCellBufferOperation::ClearLayer, EQuorvinCellBufferOperation::HideLayer,
          EQuorvinCellBufferOperation::SetLayerOpacity, EQuorvinCellBufferOperation::ScrollLayer,
          EQuorvinCellBufferOperation::DeleteLayer})
    {
        TSharedRef<FQVCellBufferOperationPayload> Payload = Make<FQVCellBufferOperationPayload>();
        Payload->LayerKeyChain = ObjectChain(50);
        Payload->Operation = Operation;
        Apply(*Payload);
        EXPECT_EQ(ObjectLayer(50), nullptr) << static_cast<int32>(Operation);
    }

    TSharedRef<FQVCellBufferOperationPayload> Init = Make<FQVCellBufferOperationPayload>();
    Init->LayerKeyChain = ObjectChain(50);
    Init->Operation = EQuorvinCellBufferOperation::InitLayer;
    Init->LayerSettings.bSoftHidden = true;
    Apply(*Init);
    ASSERT_NE(ObjectLayer(50), nullptr);
    EXPECT_TRUE(ObjectLayer(50)->bSoftHidden);
}

TEST_F(FQVOperationPayloadTest, OpacityAndBrightnessAreClamped)
{
    // Every payload hands its layer settings over first, so each value is read right after its operation.
    struct FCase
    {
        float Value;
        float ExpectedOpacity;
        float ExpectedBrightness;
    };
    // Opacity is held to 0 to 1, while brightness only has a floor: 1.5 stays 1.5 as brightness
    // but becomes 1 as opacity. -0.5 and NaN become 0 for both.
    const FCase Cases[] = {{1.5f, 1.0f, 1.5f}, {-0.5f, 0.0f, 0.0f}, {NAN, 0.0f, 0.0f}, {0.25f, 0.25f, 0.25f}};
    for (const FCase& Case : Cases)
    {
        Run(EQuorvinCellBufferOperation::SetLayerOpacity, [&](FQVCellBufferOperationPayload& P) { P.Opacity = Case.Value; });
        EXPECT_EQ(ObjectLayer()->Opacity, Case.ExpectedOpacity) << Case.Value;
        Run(EQuorvinCellBufferOperation::SetLayerBrightness, [&](FQVCellBufferOperationPayload& P) { P.Brightness = Case.Value; });
        EXPECT_EQ(ObjectLayer()->Brightness, Case.ExpectedBrightness) << Case.Value;
    }
}

// Scrolls add up: no offset leaves (0, 0), then (2, 1) gives (2, 1) and moves 'a' there, then (2,
// -1) gives (4, 0).
TEST_F(FQVOperationPayloadTest, ScrollMovesTheOffset)
{
    Run(EQuorvinCellBufferOperation::ScrollLayer);
    EXPECT_EQ(ObjectLayer()->Offset, FIntPoint(0, 0));
    Run(EQuorvinCellBufferOperation::ScrollLayer, [](FQVCellBufferOperationPayload& P) { P.ScrollOffset = FQVCoord(2, 1); });
    EXPECT_EQ(ObjectLayer()->Offset, FIntPoint(2, 1));
    EXPECT_EQ(Top(2, 1).Glyph, 'a');
    Run(EQuorvinCellBufferOperation::ScrollLayer, [](FQVCellBufferOperationPayload& P) { P.ScrollOffset = FQVCoord(2, -1); });
    EXPECT_EQ(ObjectLayer()->Offset, FIntPoint(4, 0));
}

// Soft hide and hide each set their own flag and empty the top cell. Show brings 'a' back.
TEST_F(FQVOperationPayloadTest, VisibilityOperations)
{
    Run(EQuorvinCellBufferOperation::SoftHideLayer);
    EXPECT_TRUE(ObjectLayer()->bSoftHidden);
    EXPECT_TRUE(Top(0, 0).bEmpty);
    Run(EQuorvinCellBufferOperation::SoftShowLayer);
    EXPECT_FALSE(ObjectLayer()->bSoftHidden);
    Run(EQuorvinCellBufferOperation::HideLayer);
    EXPECT_TRUE(ObjectLayer()->bHidden);
    EXPECT_TRUE(Top(0, 0).bEmpty);
    Run(EQuorvinCellBufferOperation::ShowLayer);
    EXPECT_FALSE(ObjectLayer()->bHidden);
    EXPECT_EQ(Top(0, 0).Glyph, 'a');
}

// ClearLayer empties the layer but keeps it. DeleteLayer, RemoveScreenObject and DeleteAllLayers
// each remove the object's layer. DeleteAllLayers leaves the buffer with one layer.
TEST_F(FQVOperationPayloadTest, ClearDeleteAndRemove)
{
    Run(EQuorvinCellBufferOperation::ClearLayer);
    ASSERT_NE(ObjectLayer(), nullptr);
    EXPECT_TRUE(Top(0, 0).bEmpty);

    Run(EQuorvinCellBufferOperation::DeleteLayer);
    EXPECT_EQ(ObjectLayer(), nullptr);

    DrawA();
    Run(EQuorvinCellBufferOperation::RemoveScreenObject);
    EXPECT_EQ(ObjectLayer(), nullptr);

    DrawA();
    Run(EQuorvinCellBufferOperation::DeleteAllLayers);
    EXPECT_EQ(ObjectLayer(), nullptr);
    EXPECT_EQ(Buffer.GetNumLayers(), 1);
}

// The layer moves to the target chain with its cells, so 'a' still shows at (0, 0).
TEST_F(FQVOperationPayloadTest, MoveLayerTakesTheCells)
{
    Run(EQuorvinCellBufferOperation::MoveLayer,
        [](FQVCellBufferOperationPayload& P) { P.TargetKeyChain = ObjectChain(ObjectID, 5); });
    EXPECT_EQ(ObjectLayer(), nullptr);
    FQVCellBufLayerBase* Moved = Buffer.GetRootLayer()->GetLayer(ObjectChain(ObjectID, 5));
    ASSERT_NE(Moved, nullptr);
    EXPECT_EQ(Top(0, 0).Glyph, 'a');
}

// Switching to single-layer mode leaves the buffer without a root layer.
TEST_F(FQVOperationPayloadTest, SetCellBufferModeDropsTheRoot)
{
    Run(EQuorvinCellBufferOperation::SetCellBufferMode,
        [](FQVCellBufferOperationPayload& P) { P.CellBufferMode = EQuorvinCellBufferMode::SingleLayer; });
    EXPECT_EQ(Buffer.GetMode(), EQuorvinCellBufferMode::SingleLayer);
    EXPECT_EQ(Buffer.GetRootLayer(), nullptr);
}

TEST_F(FQVOperationPayloadTest, DestructiveOperationsWithFiltersDoNotTouchTheFreedLayer)
{
    // Each of these may free the target layer while it runs; a lent stack would then be handed
    // back to freed memory. The sanitizer build catches that.
    for (const EQuorvinCellBufferOperation Operation :
         {EQuorvinCellBufferOperation::DeleteLayer, EQuorvinCellBufferOperation::DeleteAllLayers,
          EQuorvinCellBufferOperation::RemoveScreenObject, EQuorvinCellBufferOperation::SetCellBufferMode,
          EQuorvinCellBufferOperation::MoveLayer})
    {
        DrawA();
        Run(Operation,
            [](FQVCellBufferOperationPayload& P)
            {
                P.AddFilterPayload(MakeShared<FQVRecordingFilterPayload>());
                // Each field serves one of the operations: the mode for SetCellBufferMode and the
                // target chain for MoveLayer.
                P.CellBufferMode = EQuorvinCellBufferMode::SingleLayer;
                P.TargetKeyChain = ObjectChain(ObjectID, 5);
            });
        EXPECT_EQ(ObjectLayer(), nullptr) << static_cast<int32>(Operation);
        // Restores multi-layer mode, since the SetCellBufferMode case drops the root and DrawA
        // needs layers again.
        Buffer.SetMode(EQuorvinCellBufferMode::MultiLayer);
    }
}

// The clone keeps the dynamic class and ZIndex, holds the same filter object as the original, and
// draws the original's cell when applied. ExpectFaithfulClone then checks the other payload
// classes.
TEST_F(FQVPayloadTest, ClonesAreIndependentCopiesOfTheirClass)
{
    TSharedRef<FQVSetCellsPayload> Original = Make<FQVSetCellsPayload>();
    Original->Cells.Add(FQVSetCellsEntry(FQVCoord(1, 1), GlyphCell('a')));
    Original->AddFilterPayload(MakeShared<FQVRecordingFilterPayload>());
    Original->ZIndex = 6;
    TSharedPtr<FQVCellBufferPayload> Copy = Original->Clone();
    FQVSetCellsPayload* SetCells = dynamic_cast<FQVSetCellsPayload*>(Copy.Get());
    ASSERT_NE(SetCells, nullptr);
    EXPECT_EQ(SetCells->ZIndex, 6);
    // Compares pointers: both payloads hold the same filter.
    EXPECT_EQ(SetCells->FilterPayloads[0], Original->FilterPayloads[0]);
    Apply(*Copy);
    EXPECT_EQ(Original->Cells[0].Location, FQVCoord(1, 1));
    EXPECT_EQ(Top(1, 1).Glyph, 'a');

    const TSharedRef<FQVCellBufferPayload> Others[] = {
        Make<FQVCellBufferOperationPayload>(), Make<FQVRectanglePayload>(), Make<FQVEraseCellsPayload>(),
        Make<FQVVTEmulatorPayload>(), Make<FQVCellBufferPayload>()};
    for (const TSharedRef<FQVCellBufferPayload>& Other : Others)
    {
        ExpectFaithfulClone(*Other);
    }
}

TEST_F(FQVPayloadTest, EmulatorPayloadReplaysAnEraseAfterTheCellsRecordedBeforeIt)
{
    // An empty recorded cell erases in its place among the printed ones: "h" then "i" printed,
    // "h" erased, "j" printed after it.
    TSharedRef<FQVVTEmulatorPayload> Payload = Make<FQVVTEmulatorPayload>(FQVIntRect(0, 0, 20, 10));
    // Recorded as empty, this cell erases (1, 1) in its place in the recorded order.
    FQuorvinCell Erase = GlyphCell('x');
    Erase.bEmpty = true;
    QVRecordWholeCell(*Payload, FQVCoord(1, 1), GlyphCell('h'));
    QVRecordWholeCell(*Payload, FQVCoord(2, 1), GlyphCell('i'));
    QVRecordWholeCell(*Payload, FQVCoord(1, 1), Erase);
    QVRecordWholeCell(*Payload, FQVCoord(3, 1), GlyphCell('j'));
    Apply(*Payload);
    // 'h' is gone, while 'i' and the later 'j' remain.
    EXPECT_EQ(ToStd(Grid(5, 2)), ".....|..ij.|");
}

TEST_F(FQVPayloadTest, EmulatorPayloadReplaysItsRecords)
{
    // With draw rect corner (1, 1), two recorded cells and an erase-in-line give three operations.
    // Only the set cells count toward the cost and NumSetCells.
    TSharedRef<FQVVTEmulatorPayload> Payload = Make<FQVVTEmulatorPayload>(FQVIntRect(1, 1, 20, 10));
    Payload->AddFilterPayload(MakeShared<FQVRecordingFilterPayload>());
    QVRecordWholeCell(*Payload, FQVCoord(0, 0), GlyphCell('h'));
    QVRecordWholeCell(*Payload, FQVCoord(1, 0), GlyphCell('i'));
    Payload->RecordEraseInLine(FQVCoord(3, 0), FQVCoord(4, 0), FLinearColor::Blue);
    EXPECT_EQ(Payload->GetCost(), 2);
    ASSERT_EQ(Payload->Operations.Num(), 3);
    // The erase-in-line cell is glyph 32 with screen object ID -1.
    EXPECT_EQ(Payload->Operations[2].Cell.Glyph, 32);
    EXPECT_EQ(Payload->Operations[2].Cell.ScreenObjectID, FQuorvinID(-1));

    TSharedPtr<FQVCellBufferPayload> Copy = Payload->Clone();
    FQVVTEmulatorPayload* EmulatorCopy = dynamic_cast<FQVVTEmulatorPayload*>(Copy.Get());
    ASSERT_NE(EmulatorCopy, nullptr);
    EXPECT_EQ(EmulatorCopy->Operations.Num(), 3);
    EXPECT_EQ(EmulatorCopy->NumSetCells, 2);

    Apply(*Payload);
    // 'h' and 'i' land at (1, 1) and (2, 1), and the erase from (3, 0) to (4, 0) lands on columns
    // 4 and 5. The lent filter turns 'h' red.
    EXPECT_EQ(ToStd(Grid(7, 2)), ".......|.hi.  .|");
    EXPECT_EQ(Top(1, 1).FGColor, FLinearColor::Red);
    EXPECT_EQ(Top(4, 1).BGColor, FLinearColor::Blue);

    TSharedRef<FQVVTEmulatorPayload> Scroll = Make<FQVVTEmulatorPayload>(FQVIntRect(1, 1, 20, 10));
    // A recorded scroll moves the layer offset by (0, 1), so 'h' now shows at (1, 2).
    Scroll->RecordScroll(FQVCoord(0, 1));
    Apply(*Scroll);
    EXPECT_EQ(ObjectLayer()->Offset, FIntPoint(0, 1));
    EXPECT_EQ(Top(1, 2).Glyph, 'h');

    TSharedRef<FQVVTEmulatorPayload> SetScroll = Make<FQVVTEmulatorPayload>(FQVIntRect(1, 1, 20, 10));
    // A recorded set-scroll sets the offset outright, back to (0, 0).
    SetScroll->RecordSetScroll(FQVCoord(0, 0));
    Apply(*SetScroll);
    EXPECT_EQ(ObjectLayer()->Offset, FIntPoint(0, 0));
    EXPECT_EQ(Top(1, 1).Glyph, 'h');
}
