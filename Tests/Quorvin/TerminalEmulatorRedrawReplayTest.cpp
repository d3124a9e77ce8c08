// A frame that draws cells over again before it ends (a program repainting its screen by cursor
// addressing): the payload's replay stores such a cell once, as it is left, and must leave the
// layer exactly as the cell-by-cell replay of every edit does, whatever lies between the two
// draws: a scroll, an erase, an emptied cell, a cell off the terminal, another z-index, a run,
// and with it what the layer's filters see.

#include "CellBuffer/QuorvinCellBuffer.h"
#include "CellBuffer/QuorvinMultiLayer.h"
#include "Filters/QVFilterPayload.h"
#include "Support/QVCellByCellEmulatorPayload.h"
#include "Support/QVRecordWholeCell.h"
#include "Support/QVTestCellBufferOwner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace
{
constexpr int32 RootID = 7;
// Small, so that a few edits are enough for the replay to look for cells drawn again.
constexpr int32 Width = 8;
constexpr int32 Height = 4;

const FLinearColor Red(1.0f, 0.0f, 0.0f, 1.0f);
const FLinearColor Blue(0.0f, 0.0f, 1.0f, 1.0f);
const FLinearColor Black(0.0f, 0.0f, 0.0f, 1.0f);

struct FTarget
{
    FTarget() : Owner(RootID), Buffer(&Owner, nullptr)
    {
        Chain = FQVLayerKeyChain(FQVLayerKeyLink(RootID, RootID, 0));
        Chain.AddKey(FQVLayerKeyLink(RootID, 11, 0));
        Buffer.Resize(Width, Height);
    }

    void Deploy(const TSharedRef<FQVVTEmulatorPayload>& Payload)
    {
        Payload->RootID = FQuorvinID(RootID);
        Payload->LayerKeyChain = Chain;
        Payload->Deploy(Buffer);
    }

    FQVCellBufMultiLayer* Layer() { return static_cast<FQVCellBufMultiLayer*>(Buffer.GetRootLayer()->GetLayer(Chain)); }

    FQVTestCellBufferOwner Owner;
    FQuorvinCellBuffer Buffer;
    FQVLayerKeyChain Chain;
};

TSharedRef<FQVVTEmulatorPayload> MakePayload()
{
    TSharedRef<FQVVTEmulatorPayload> Payload = MakeShared<FQVVTEmulatorPayload>();
    Payload->DrawRect = FQVIntRect(0, 0, Width, Height);
    Payload->ClippedDrawRect = Payload->DrawRect;
    Payload->LayerSettings.DrawRect = Payload->DrawRect;
    Payload->LayerSettings.ClippedDrawRect = Payload->DrawRect;
    Payload->LayerSettings.LayerWriteMode = EQuorvinLayerWriteMode::Overwrite;
    return Payload;
}

FQuorvinCell MakeCell(int32 Glyph, int32 ZIndex, bool bEmpty = false)
{
    FQuorvinCell Cell;
    Cell.bEmpty = bEmpty;
    Cell.Glyph = Glyph;
    Cell.FGColor = Red;
    Cell.ZIndex = ZIndex;
    return Cell;
}

bool SameCell(const FQuorvinCell& A, const FQuorvinCell& B)
{
    return A.bEmpty == B.bEmpty && A.Glyph == B.Glyph && A.ZIndex == B.ZIndex &&
           std::memcmp(&A.FGColor, &B.FGColor, sizeof(FLinearColor)) == 0 &&
           std::memcmp(&A.BGColor, &B.BGColor, sizeof(FLinearColor)) == 0;
}

/** Lone cells spread over the rows: enough cursor moves for the replay to look for cells drawn again. */
void Scatter(FQVVTEmulatorPayload& Payload, int32 Seed)
{
    for (int32 Index = 0; Index < 12; ++Index)
    {
        Payload.RecordSetCell(FQVCoord((Index * 3 + Seed) % Width, (Index + Seed) % Height), 'a' + Index, Blue, Black);
    }
}

/** Count lone cells over every position of the terminal, in a different glyph each round. */
void ScatterMany(FQVVTEmulatorPayload& Payload, int32 Count, int32 Seed)
{
    for (int32 Index = 0; Index < Count; ++Index)
    {
        Payload.RecordSetCell(FQVCoord((Index * 3 + Seed) % Width, (Index * 5 / Width + Seed) % Height), 'A' + Index % 50,
                              Index % 2 ? Blue : Red, Black);
    }
}

struct FRedrawCase
{
    const char* Name;
    std::function<void(FQVVTEmulatorPayload&)> Record;
    /** Drawn through a filter that records every cell it is given. */
    bool bFiltered = false;
};

/** A filter that changes nothing and records the cells it is given, in order. */
struct FRecordingFilter : public FQVFilterPayload
{
    struct FSeen
    {
        FQVCoord Coord;
        int32 Glyph;
        bool operator==(const FSeen& Other) const { return Coord == Other.Coord && Glyph == Other.Glyph; }
    };
    virtual void FilterCell(FQuorvinCellBuffer*, FQuorvinCell& Cell, const FQVCoord& Coord) override
    {
        Seen.push_back({Coord, Cell.Glyph});
    }
    std::vector<FSeen> Seen;
};
} // namespace

TEST(VTEmulatorRedrawReplay, CellsDrawnAgainLeaveTheLayerAsTheCellByCellReplay)
{
    const FRedrawCase Cases[] = {
        {"the same cell in new glyphs and colours",
         [](FQVVTEmulatorPayload& P)
         {
             P.RecordSetCell(FQVCoord(2, 1), 'A', Red, Black);
             Scatter(P, 0);
             P.RecordSetCell(FQVCoord(2, 1), 'B', Blue, Red);
             P.RecordSetCell(FQVCoord(2, 1), 'C', Red, Blue);
         }},
        {"a scroll between the draws",
         [](FQVVTEmulatorPayload& P)
         {
             Scatter(P, 1);
             P.RecordScroll(FQVCoord(0, -1));
             Scatter(P, 2);
             P.RecordScroll(FQVCoord(0, 2));
             Scatter(P, 1);
         }},
        {"an erase between the draws",
         [](FQVVTEmulatorPayload& P)
         {
             Scatter(P, 3);
             P.RecordEraseInLine(FQVCoord(2, 1), FQVCoord(5, 2), Blue);
             Scatter(P, 3);
             P.RecordEraseInLine(FQVCoord(0, 0), FQVCoord(Width - 1, 0), Red);
         }},
        {"an emptied cell between the draws",
         [](FQVVTEmulatorPayload& P)
         {
             Scatter(P, 4);
             QVRecordWholeCell(P, FQVCoord(4, 0), MakeCell(0, 0, true));
             Scatter(P, 4);
             QVRecordWholeCell(P, FQVCoord(7, 0), MakeCell(0, 0, true));
         }},
        {"another z-index at the same cell",
         [](FQVVTEmulatorPayload& P)
         {
             Scatter(P, 5);
             QVRecordWholeCell(P, FQVCoord(5, 2), MakeCell('Z', 1));
             Scatter(P, 5);
             QVRecordWholeCell(P, FQVCoord(5, 2), MakeCell('Y', 1));
             QVRecordWholeCell(P, FQVCoord(5, 2), MakeCell('X', 0));
         }},
        {"cells off the terminal between the draws",
         [](FQVVTEmulatorPayload& P)
         {
             Scatter(P, 6);
             P.RecordSetCell(FQVCoord(-1, 2), 'L', Red, Blue);
             P.RecordSetCell(FQVCoord(3, Height), 'U', Red, Blue);
             Scatter(P, 6);
             P.RecordSetCell(FQVCoord(-1, 2), 'M', Blue, Red);
         }},
        {"runs drawn over in part by lone cells and lone cells by runs",
         [](FQVVTEmulatorPayload& P)
         {
             const uint8 Run[] = {'r', 'u', 'n', 's', '!'};
             const int32 Style = P.DrawStyle(Red, Blue);
             P.RecordSetCellRun(FQVCoord(1, 3), Run, 5, Style);
             Scatter(P, 7);
             P.RecordSetCellRun(FQVCoord(0, 0), Run, 5, Style);
             P.RecordSetCell(FQVCoord(3, 3), 'X', Blue, Red);
             P.RecordSetCell(FQVCoord(1, 0), 'Y', Blue, Red);
             Scatter(P, 8);
         }},
        {"a cell off the terminal while the off-screen positions are at their bound",
         [](FQVVTEmulatorPayload& P)
         {
             // More positions off the terminal than the layer keeps, farther than the probe's.
             for (int32 Index = 0; Index < 70000; ++Index)
             {
                 P.RecordSetCell(FQVCoord(Index % Width, -10000 - Index), 'o', Red, Blue);
             }
             // The cell on the terminal makes room off it, which the cell off it then takes.
             P.RecordSetCell(FQVCoord(2, 1), 'A', Red, Blue);
             P.RecordSetCell(FQVCoord(5, -7000), 'Q', Red, Blue);
             P.RecordSetCell(FQVCoord(2, 1), 'B', Red, Blue);
             P.RecordSetCell(FQVCoord(6, 3), 'C', Red, Blue);
         }},
        {"an erase clipped to the emulator's rect",
         [](FQVVTEmulatorPayload& P)
         {
             FQVDrawOverflowData Level;
             Level.Rect = FQVIntRect(0, 0, Width - 2, Height);
             P.OverflowData.Add(Level);
             Scatter(P, 9);
             P.RecordEraseInLine(FQVCoord(1, 1), FQVCoord(Width - 1, 2), Blue);
             Scatter(P, 9);
         }},
        // Edit counts around the words the replay reads its marks in, the last kept edit at, before
        // and after a word's end, and edits after it that are never marked.
        {"63 lone cells", [](FQVVTEmulatorPayload& P) { ScatterMany(P, 63, 0); }},
        {"64 lone cells", [](FQVVTEmulatorPayload& P) { ScatterMany(P, 64, 1); }},
        {"65 lone cells", [](FQVVTEmulatorPayload& P) { ScatterMany(P, 65, 2); }},
        {"128 lone cells", [](FQVVTEmulatorPayload& P) { ScatterMany(P, 128, 3); }},
        {"129 lone cells", [](FQVVTEmulatorPayload& P) { ScatterMany(P, 129, 4); }},
        {"a whole word drawn over, then a scroll and an erase",
         [](FQVVTEmulatorPayload& P)
         {
             ScatterMany(P, 64, 5);
             ScatterMany(P, 64, 5);
             P.RecordScroll(FQVCoord(0, -1));
             P.RecordEraseInLine(FQVCoord(1, 1), FQVCoord(3, 1), Blue);
         }},
        {"the cells of the last word drawn over within it",
         [](FQVVTEmulatorPayload& P)
         {
             ScatterMany(P, 96, 6);
             P.RecordSetCell(FQVCoord(0, 0), 'Q', Red, Blue);
             P.RecordSetCell(FQVCoord(0, 0), 'R', Red, Blue);
         }},
        {"the same cell drawn again through a filter",
         [](FQVVTEmulatorPayload& P)
         {
             P.RecordSetCell(FQVCoord(2, 1), 'A', Red, Black);
             Scatter(P, 0);
             P.RecordSetCell(FQVCoord(2, 1), 'B', Blue, Red);
         },
         true},
    };
    for (const FRedrawCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FTarget Fast;
        FTarget Plain;
        const TSharedRef<FRecordingFilter> FastFilter = MakeShared<FRecordingFilter>();
        const TSharedRef<FRecordingFilter> PlainFilter = MakeShared<FRecordingFilter>();
        // Two frames: the second draws over what the first left.
        for (int32 Frame = 0; Frame < 2; ++Frame)
        {
            TSharedRef<FQVVTEmulatorPayload> Recorded = MakePayload();
            Case.Record(*Recorded);
            ASSERT_GT(2 * Recorded->NumCellJumps, Recorded->NumSetCells) << "the cells must be mostly placed by cursor moves";
            const TSharedRef<FQVCellByCellEmulatorPayload> PlainPayload = MakeShared<FQVCellByCellEmulatorPayload>(*Recorded);
            if (Case.bFiltered)
            {
                PlainPayload->AddFilterPayload(PlainFilter);
                Recorded->AddFilterPayload(FastFilter);
            }
            Plain.Deploy(PlainPayload);
            Fast.Deploy(Recorded);
        }
        EXPECT_EQ(FastFilter->Seen.size(), PlainFilter->Seen.size());
        EXPECT_TRUE(FastFilter->Seen == PlainFilter->Seen);
        EXPECT_EQ(Case.bFiltered, !PlainFilter->Seen.empty());
        FQVCellBufMultiLayer* FastLayer = Fast.Layer();
        FQVCellBufMultiLayer* PlainLayer = Plain.Layer();
        ASSERT_TRUE(FastLayer != nullptr && PlainLayer != nullptr);
        ASSERT_EQ(FastLayer->GetOffset(), PlainLayer->GetOffset());
        ASSERT_EQ(FastLayer->GetNumCells(), PlainLayer->GetNumCells());
        const TSet<FIntPoint> Positions = PlainLayer->GetOccupiedPositions();
        ASSERT_EQ(FastLayer->GetOccupiedPositions().Num(), Positions.Num());
        for (const FIntPoint& P : Positions)
        {
            const FIntPoint Shown = P + PlainLayer->GetOffset();
            const FQuorvinCell* A = FastLayer->GetCell(Shown, false);
            const FQuorvinCell* B = PlainLayer->GetCell(Shown, false);
            ASSERT_TRUE(A != nullptr && B != nullptr) << "at " << Shown.X << "," << Shown.Y;
            EXPECT_TRUE(SameCell(*A, *B)) << "at " << Shown.X << "," << Shown.Y << ": glyph " << A->Glyph << " against "
                                          << B->Glyph;
        }
    }
}
