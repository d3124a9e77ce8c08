// A row run of cells stored through a layer in one call (SetCellRunFiltered) against the same cells
// stored one by one (SetCellFiltered): two identical buffers take the run each way, and every
// stored cell, every cell stack, the dirty marks and the cells the filters hand back must agree.
// The runs lie inside a row, at the terminal's edges, partly or wholly off it, on rows of the
// store's ring on both sides of its wrap, over stacks of other z-indices, and pass filters that
// may filter a run at a time, filters that must see each cell in turn, and both. Cells at scattered
// positions stored in one call (SetStyledCellsFiltered) are held to the same comparison.

#include "CellBuffer/QVCellBufOverwriteLayer.h"
#include "Support/CellBufferTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace QVCellBufferTest;

namespace
{
constexpr int32 Width = 12;
constexpr int32 Height = 6;
/** The most positions a layer of this size keeps off its terminal (the store's lower bound). */
constexpr int32 MaxOffScreenPositions = 1 << 16;

/** Colours from the coordinate and the glyph; a cell at a column divisible by 5 becomes an erase. */
struct FRunCoordFilter : public FQVFilterPayload
{
    explicit FRunCoordFilter(TArray<FString>* InLog) : Log(InLog) {}
    virtual void FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord) override
    {
        Log->Add(FString::Printf(TEXT("coord %d,%d"), Coord.X, Coord.Y));
        Cell.BGColor = FLinearColor(Coord.X * 0.05f, Coord.Y * 0.1f, Cell.Glyph / 128.0f, 1.0f);
        Cell.bEmpty = bEmptyFifths && Coord.X % 5 == 0;
    }
    virtual bool CanFilterRuns() const override { return true; }

    TArray<FString>* Log;
    bool bEmptyFifths = false;
};

/** Reads the layer's stored cell one column left: it must see the run's cells before it stored. */
struct FNeighbourFilter : public FQVFilterPayload
{
    FNeighbourFilter(TArray<FString>* InLog, FQVCellBufLayerBase* InLayer) : Log(InLog), Layer(InLayer) {}
    virtual void FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord) override
    {
        Log->Add(FString::Printf(TEXT("neighbour %d,%d"), Coord.X, Coord.Y));
        const FQuorvinCell* Left = Layer->GetCell(FIntPoint(Coord.X - 1, Coord.Y), false);
        Cell.Brightness = Left != nullptr ? Left->Glyph / 100.0f : 0.25f;
    }

    TArray<FString>* Log;
    FQVCellBufLayerBase* Layer;
};

/** Halves the background: applied after FRunCoordFilter it leaves a different colour than before it. */
struct FRunHalveFilter : public FQVFilterPayload
{
    virtual void FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord) override
    {
        Cell.BGColor = Cell.BGColor * 0.5f;
    }
    virtual bool CanFilterRuns() const override { return true; }
};

enum class EFilters : uint8
{
    None,
    RunWise,
    RunWiseEmptying,
    CellWise,
    Both,
    /** FRunCoordFilter then FRunHalveFilter in the list: the order they change a cell in shows. */
    TwoRunWise,
};

struct FRunCase
{
    const char* Name;
    /** Rows the layer scrolled up by before the run (the store's ring turns with it). */
    int32 ScrolledRows;
    FIntPoint Start;
    int32 Count;
    EFilters Filters;
    /** The run's z-index; the prefilled stacks hold z-indices 0 and 2. */
    int32 ZIndex;
    EQuorvinLayerWriteMode WriteMode;
    /** The prefill: every position of the terminal (a dense store) or a handful (a sparse one). */
    bool bDensePrefill;
    /** Off-screen cells stored up to the store's bound, so that a store on the terminal trims them. */
    bool bOffScreenFull = false;
    /** The run's third cell is an erase: it is erased as it stands, whatever the filters would make of it. */
    bool bErasesInRun = false;
};

/** One buffer with its layer, prefilled and scrolled as a case asks. */
struct FRunSide
{
    explicit FRunSide(const FRunCase& Case) : Rig(Width, Height)
    {
        FQVCellBufLayerSettings Settings = OpenSettings(Width, Height, Case.WriteMode);
        if (Case.WriteMode == EQuorvinLayerWriteMode::Overwrite)
        {
            // An overwrite layer shows its content from its draw rect's corner on.
            Settings.DrawRect = FQVIntRect(2, 1, Width, Height);
            Settings.ClippedDrawRect = Settings.DrawRect;
        }
        Layer = Rig.Buffer.GetOrCreateLayer(Chain({{1, 0}}), Settings);
        Layer->ApplyLayerSettings(Settings, 1, true);
        for (int32 Y = 0; Y < Height; ++Y)
        {
            for (int32 X = 0; X < Width; ++X)
            {
                if (Case.bDensePrefill || (X + Y) % 9 == 0)
                {
                    Rig.Put(Layer, X, Y, MakeCell('a' + (X + Y) % 26, FLinearColor::Blue, FLinearColor::White, (X * Y) % 3 == 0 ? 2 : 0));
                }
            }
        }
        if (Case.bOffScreenFull)
        {
            for (int32 Index = 0; Index < MaxOffScreenPositions; ++Index)
            {
                Rig.Put(Layer, 3 * Width + Index % 512, 2 * Height + Index / 512, MakeCell('o', FLinearColor::Blue, FLinearColor::White));
            }
        }
        if (Case.ScrolledRows != 0)
        {
            // One cell stored after the scroll turns the store's window ring onto the new rows.
            Layer->AddOffset(FIntPoint(0, -Case.ScrolledRows));
            Rig.Put(Layer, 0, Height - 1, MakeCell('s', FLinearColor::Green, FLinearColor::White));
        }
        Rig.Buffer.MarkAllClean();
        switch (Case.Filters)
        {
        case EFilters::None: break;
        case EFilters::RunWise: Filters.Add(MakeShared<FRunCoordFilter>(&Log)); break;
        case EFilters::RunWiseEmptying:
        {
            TSharedPtr<FRunCoordFilter> Filter = MakeShared<FRunCoordFilter>(&Log);
            Filter->bEmptyFifths = true;
            Filters.Add(Filter);
            break;
        }
        case EFilters::CellWise: Filters.Add(MakeShared<FNeighbourFilter>(&Log, Layer)); break;
        case EFilters::Both:
            Filters.Add(MakeShared<FRunCoordFilter>(&Log));
            Filters.Add(MakeShared<FNeighbourFilter>(&Log, Layer));
            break;
        case EFilters::TwoRunWise:
            Filters.Add(MakeShared<FRunCoordFilter>(&Log));
            Filters.Add(MakeShared<FRunHalveFilter>());
            break;
        }
        Layer->LentFilterPayloads = &Filters;
    }

    FQVCellBufMultiLayer* Multi() const { return static_cast<FQVCellBufMultiLayer*>(Layer); }

    FQVCellBufferRig Rig;
    FQVCellBufLayerBase* Layer = nullptr;
    TArray<TSharedPtr<FQVFilterPayload>> Filters;
    TArray<FString> Log;
};

TArray<FQuorvinCell> MakeRun(const FRunCase& Case)
{
    TArray<FQuorvinCell> Cells;
    for (int32 Index = 0; Index < Case.Count; ++Index)
    {
        Cells.Add(MakeCell('A' + Index % 26, FLinearColor(0.1f * (Index % 10), 0.5f, 0.0f, 1.0f), FLinearColor::Red, Case.ZIndex));
    }
    if (Case.bErasesInRun && Case.Count > 2)
    {
        Cells[2].bEmpty = true;
    }
    return Cells;
}

void ExpectSameCell(const FQuorvinCell& A, const FQuorvinCell& B, const std::string& Where)
{
    EXPECT_EQ(A.bEmpty, B.bEmpty) << Where;
    EXPECT_EQ(A.Glyph, B.Glyph) << Where;
    EXPECT_EQ(A.CellStyle, B.CellStyle) << Where;
    EXPECT_EQ(A.FontName, B.FontName) << Where;
    EXPECT_EQ(A.BGColor, B.BGColor) << Where;
    EXPECT_EQ(A.FGColor, B.FGColor) << Where;
    EXPECT_EQ(A.Brightness, B.Brightness) << Where;
    EXPECT_EQ(A.ZIndex, B.ZIndex) << Where;
    EXPECT_EQ(A.ScreenObjectID, B.ScreenObjectID) << Where;
}

/** Every position around the terminal: the top cells, the whole stacks, and the dirty marks agree. */
void ExpectSameLayers(FRunSide& Batched, FRunSide& Single)
{
    EXPECT_EQ(Batched.Layer->GetNumCells(), Single.Layer->GetNumCells());
    EXPECT_EQ(Batched.Multi()->GetOccupiedPositions().Num(), Single.Multi()->GetOccupiedPositions().Num());
    for (int32 Y = -3; Y < Height + 3; ++Y)
    {
        for (int32 X = -Width; X < 2 * Width; ++X)
        {
            const FIntPoint P(X, Y);
            const std::string Where = "at " + std::to_string(X) + "," + std::to_string(Y);
            const FQuorvinCell* A = Batched.Layer->GetCell(P, false);
            const FQuorvinCell* B = Single.Layer->GetCell(P, false);
            ASSERT_EQ(A == nullptr, B == nullptr) << Where;
            if (A != nullptr)
            {
                ExpectSameCell(*A, *B, Where);
            }
            const TArray<FQVCompositeEntry> StackA = Batched.Multi()->GetCompositeEntries(P, true);
            const TArray<FQVCompositeEntry> StackB = Single.Multi()->GetCompositeEntries(P, true);
            ASSERT_EQ(StackA.Num(), StackB.Num()) << Where;
            for (int32 Index = 0; Index < StackA.Num(); ++Index)
            {
                EXPECT_EQ(StackA[Index].ZIndex, StackB[Index].ZIndex) << Where;
                EXPECT_EQ(StackA[Index].BGColor, StackB[Index].BGColor) << Where;
                EXPECT_EQ(StackA[Index].FGColor, StackB[Index].FGColor) << Where;
                EXPECT_EQ(StackA[Index].Brightness, StackB[Index].Brightness) << Where;
            }
            EXPECT_EQ(Batched.Rig.Buffer.DirtyCells.Contains(P), Single.Rig.Buffer.DirtyCells.Contains(P)) << Where;
        }
    }
    EXPECT_EQ(Batched.Rig.Buffer.DirtyCells.Num(), Single.Rig.Buffer.DirtyCells.Num());
    EXPECT_EQ(Batched.Rig.Buffer.bDirtyOutside, Single.Rig.Buffer.bDirtyOutside);
}
} // namespace

TEST(CellRunStore, StoresExactlyWhatCellByCellStores)
{
    using enum EFilters;
    constexpr EQuorvinLayerWriteMode Clear = EQuorvinLayerWriteMode::ClearEveryFrame;
    constexpr EQuorvinLayerWriteMode Keep = EQuorvinLayerWriteMode::Overwrite;
    const FRunCase Cases[] = {
        {"inside a row", 0, {3, 2}, 5, None, 0, Clear, true},
        {"the whole row from column 0", 0, {0, 0}, Width, None, 0, Clear, true},
        {"ending on the last column", 0, {Width - 4, Height - 1}, 4, None, 0, Clear, true},
        {"clipped by the layer on both sides", 0, {-3, 1}, Width + 7, None, 0, Clear, true},
        {"wholly left of the terminal", 0, {-9, 3}, 6, None, 0, Clear, true},
        {"wholly right of the terminal", 0, {Width, 3}, 6, None, 0, Clear, true},
        {"a row above the terminal", 0, {1, -1}, 5, None, 0, Clear, true},
        {"a row below the terminal", 0, {1, Height}, 5, None, 0, Clear, true},
        {"over stacks, below their top cells", 0, {0, 3}, Width, None, 1, Clear, true},
        {"over stacks, above all of them", 0, {0, 3}, Width, None, 5, Clear, true},
        {"onto a sparse store", 0, {2, 4}, 8, None, 0, Clear, false},
        {"last row before the ring's wrap", 2, {0, Height - 3}, Width, None, 0, Clear, true},
        {"first row after the ring's wrap", 2, {0, Height - 2}, Width, None, 0, Clear, true},
        {"across the ring, clipped", 4, {-2, Height - 1}, Width + 4, None, 2, Clear, true},
        {"scrolled by the whole window", Height, {0, 1}, Width, None, 0, Clear, true},
        {"with a filter that takes runs", 0, {-1, 2}, Width, RunWise, 0, Clear, true},
        {"with a filter that makes erases", 0, {0, 2}, Width, RunWiseEmptying, 0, Clear, true},
        {"with a filter that reads stored cells", 0, {0, 2}, Width, CellWise, 0, Clear, true},
        {"with both filters", 3, {0, Height - 1}, Width, Both, 0, Clear, true},
        {"with two filters that take runs, in list order", 0, {-2, 3}, Width + 2, TwoRunWise, 0, Clear, true},
        {"with the off-screen positions at their bound", 0, {0, 2}, Width, None, 0, Clear, true, true},
        {"an erase inside the run, with a filter", 0, {1, 2}, 6, RunWise, 0, Clear, true, false, true},
        {"an erase over a stack's top cell", 0, {0, 3}, 5, None, 2, Clear, true, false, true},
        {"an overwrite layer, at its draw rect's corner", 0, {2, 1}, Width - 2, None, 0, Keep, true},
        {"an overwrite layer, left of its draw rect", 1, {-1, 2}, Width + 2, RunWise, 0, Keep, true},
    };
    for (const FRunCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FRunSide Batched(Case);
        FRunSide Single(Case);
        TArray<FQuorvinCell> RunCells = MakeRun(Case);
        TArray<FQuorvinCell> SingleCells = MakeRun(Case);
        Batched.Layer->SetCellRunFiltered(RunCells.GetData(), Case.Start, Case.Count);
        for (int32 Index = 0; Index < Case.Count; ++Index)
        {
            FIntPoint At(Case.Start.X + Index, Case.Start.Y);
            Single.Layer->SetCellFiltered(SingleCells[Index], At);
        }
        for (int32 Index = 0; Index < Case.Count; ++Index)
        {
            ExpectSameCell(RunCells[Index], SingleCells[Index], "handed back, cell " + std::to_string(Index));
        }
        ExpectSameLayers(Batched, Single);
        if (Case.bOffScreenFull)
        {
            // The case reaches the trim: the first cell stored on the terminal dropped the farthest half.
            EXPECT_LT(Single.Multi()->GetOccupiedPositions().Num(), MaxOffScreenPositions);
        }
        // A filter that reads the stored cells sees them in the same order, so it is called alike.
        TArray<FString> BatchedLog = Batched.Log;
        TArray<FString> SingleLog = Single.Log;
        if (Case.Filters == CellWise || Case.Filters == Both)
        {
            EXPECT_EQ(BatchedLog, SingleLog);
        }
        BatchedLog.Sort();
        SingleLog.Sort();
        EXPECT_EQ(BatchedLog, SingleLog);
        Batched.Layer->LentFilterPayloads = nullptr;
        Single.Layer->LentFilterPayloads = nullptr;
        if (HasFailure())
        {
            return;
        }
    }
}

TEST(CellRunStore, AFilterThatReadsStoredCellsSeesTheRunsEarlierCells)
{
    // The reason such a filter sends the run cell by cell: each cell's brightness comes from the
    // glyph stored one column left, which is the run's own previous cell.
    const FRunCase Case{"neighbour", 0, {0, 1}, 4, EFilters::CellWise, 0, EQuorvinLayerWriteMode::ClearEveryFrame, false};
    FRunSide Side(Case);
    TArray<FQuorvinCell> Cells = MakeRun(Case);
    Side.Layer->SetCellRunFiltered(Cells.GetData(), Case.Start, Case.Count);
    Side.Layer->LentFilterPayloads = nullptr;
    for (int32 X = 1; X < Case.Count; ++X)
    {
        const FQuorvinCell* Stored = Side.Layer->GetCell(FIntPoint(X, 1), false);
        ASSERT_NE(Stored, nullptr);
        EXPECT_FLOAT_EQ(Stored->Brightness, ('A' + X - 1) / 100.0f) << "column " << X;
    }
}

TEST(CellRunStore, ScatteredCellsStoreExactlyWhatCellByCellStores)
{
    // The same cases, the cells sent to scattered positions (as cursor addressing draws them):
    // around the run's row, on and off the terminal, one position given twice, through
    // SetStyledCellsFiltered against SetCellFiltered cell by cell.
    using enum EFilters;
    constexpr EQuorvinLayerWriteMode Clear = EQuorvinLayerWriteMode::ClearEveryFrame;
    constexpr EQuorvinLayerWriteMode Keep = EQuorvinLayerWriteMode::Overwrite;
    const FRunCase Cases[] = {
        {"inside the terminal", 0, {3, 2}, 9, None, 0, Clear, true},
        {"partly off every edge", 0, {-3, 0}, Width + 7, None, 0, Clear, true},
        {"over stacks, below their top cells", 0, {0, 3}, Width, None, 1, Clear, true},
        {"over stacks, above all of them", 0, {0, 3}, Width, None, 5, Clear, true},
        {"onto a sparse store", 0, {2, 4}, 8, None, 0, Clear, false},
        {"across the ring's wrap", 4, {-2, Height - 2}, Width + 4, None, 2, Clear, true},
        {"with a filter that makes erases", 0, {0, 2}, Width, RunWiseEmptying, 0, Clear, true},
        {"with a filter that reads stored cells", 0, {0, 2}, Width, CellWise, 0, Clear, true},
        {"with the off-screen positions at their bound", 0, {-1, 2}, Width + 2, None, 0, Clear, true, true},
        {"an erase among them", 0, {1, 2}, 6, None, 2, Clear, true, false, true},
        {"an overwrite layer, around its draw rect's corner", 1, {-1, 1}, Width + 2, None, 0, Keep, true},
    };
    for (const FRunCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FRunSide Batched(Case);
        FRunSide Single(Case);
        const TArray<FQuorvinCell> Styles = MakeRun(Case);
        TArray<FQVCellBufLayerBase::FStyledCell> Scattered;
        for (int32 Index = 0; Index < Case.Count; ++Index)
        {
            const FIntPoint At(Case.Start.X + (Index * 7) % Case.Count, Case.Start.Y + (Index * 5) % 3 - 1);
            Scattered.Add({&Styles[Index], 'a' + Index % 26, Index == Case.Count - 1 ? Scattered[0].Coordinate : At});
        }
        Batched.Layer->SetStyledCellsFiltered(Scattered.GetData(), Scattered.Num());
        for (const FQVCellBufLayerBase::FStyledCell& Styled : Scattered)
        {
            FQuorvinCell Cell = *Styled.Style;
            Cell.Glyph = Styled.Glyph;
            FIntPoint At = Styled.Coordinate;
            Single.Layer->SetCellFiltered(Cell, At);
        }
        ExpectSameLayers(Batched, Single);
        if (Case.bOffScreenFull)
        {
            EXPECT_LT(Single.Multi()->GetOccupiedPositions().Num(), MaxOffScreenPositions);
        }
        // Filters see the cells in the same order.
        EXPECT_EQ(Batched.Log, Single.Log);
        Batched.Layer->LentFilterPayloads = nullptr;
        Single.Layer->LentFilterPayloads = nullptr;
        if (HasFailure())
        {
            return;
        }
    }
}
