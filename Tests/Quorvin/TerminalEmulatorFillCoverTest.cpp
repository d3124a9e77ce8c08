// The fill of a row a scroll brings in (the whole screen's new bottom row, or a region's last row)
// leaves out the cells the text printed right after it covers from the fill's first column on, so
// that a line printed into a coloured row is stored once. What the worker applies must still show
// exactly what the emulator keeps: each case replays its edits into a cell buffer and compares the
// layer with the kept screen cell by cell, and reads where the covered row's fill starts.

#include "CellBuffer/QuorvinCellBuffer.h"
#include "Support/QVTestCellBufferOwner.h"
#include "TerminalEmulatorFixture.h"

#include <memory>
#include <string>

namespace
{
constexpr int32 CoverRootID = 7;
const std::string Esc = "\x1b";
} // namespace

class FQVTerminalEmulatorFillCoverTest : public FQVTerminalEmulatorTest
{
protected:
    FQVTerminalEmulatorFillCoverTest() : Owner(CoverRootID)
    {
        Chain = FQVLayerKeyChain(FQVLayerKeyLink(CoverRootID, CoverRootID, 0));
        Chain.AddKey(FQVLayerKeyLink(CoverRootID, 11, 0));
    }

    /** A fresh screen of Size with nothing kept or recorded, and an empty buffer to replay into. */
    void Start(FIntPoint Size)
    {
        StartScreen(Size);
        Buffer = std::make_unique<FQuorvinCellBuffer>(&Owner, nullptr);
        Buffer->Resize(Size.X, Size.Y);
    }

    /**
     * Where the fill of Row (0-based) starts in the last recorded edit that fills it: a one-row
     * erase, or a region's scroll whose last row it is; -1 when none does.
     */
    int32 FillStartOn(int32 Row) const
    {
        int32 Start = -1;
        const TSharedPtr<FQVVTEmulatorPayload>& Payload = Emulator->GetPendingVTEmuPayload();
        for (const FQVVTEmulatorOperation& Operation : Payload.IsValid() ? Payload->Operations.Expanded() : TArray<FQVVTEmulatorOperation>())
        {
            if (Operation.Type == EQVVTEmulatorOperationType::EraseInLine && Operation.Coord.Y == Row && Operation.ToCoord.Y == Row)
            {
                Start = Operation.Coord.X;
            }
            else if (Operation.Type == EQVVTEmulatorOperationType::ScrollRect && Operation.ToCoord.Y == Row && !Operation.Cell.bEmpty)
            {
                Start = Operation.LastRowFillStart;
            }
        }
        return Start;
    }

    /** Hands the recorded edits to the buffer, as the worker applies them. */
    void Replay()
    {
        const TSharedPtr<FQVVTEmulatorPayload> Payload = Emulator->GetPendingVTEmuPayload();
        Emulator->ResetForTest();
        if (Payload.IsValid())
        {
            Payload->RootID = FQuorvinID(CoverRootID);
            Payload->LayerKeyChain = Chain;
            Payload->Deploy(*Buffer);
        }
    }

    /** The cells where the layer does not show what the kept screen holds ("x,y" each), blank-separated. */
    std::string Mismatches() const
    {
        std::string Text;
        const FQVVTScreenCells& Kept = Emulator->ScreenCells;
        for (int32 Y = 0; Y < Kept.GetRows(); ++Y)
        {
            for (int32 X = 0; X < Kept.GetColumns(); ++X)
            {
                const FQVVTScreenCells::FCell Cell = Kept.Get(X, Y);
                const FQuorvinCell* Shown = Buffer->GetCell(FIntPoint(X, Y), Chain, false);
                const bool bSame = Shown == nullptr ? !Cell.bSet
                                                    : Cell.bSet && Shown->Glyph == Cell.Glyph && Shown->FGColor == Cell.Foreground &&
                                                          Shown->BGColor == Cell.Background;
                if (!bSame)
                {
                    Text += (Text.empty() ? "" : " ") + std::to_string(X) + "," + std::to_string(Y);
                }
            }
        }
        return Text;
    }

    FQVTestCellBufferOwner Owner;
    std::unique_ptr<FQuorvinCellBuffer> Buffer;
    FQVLayerKeyChain Chain;
};

TEST_F(FQVTerminalEmulatorFillCoverTest, TheLayerShowsTheKeptScreenWhereTextCoversAFill)
{
    const std::string Blue = Esc + "[44m";
    const std::string Region = Esc + "[2;4r";
    const struct
    {
        const char* Name;
        /** Replayed as a payload of its own before Bytes. */
        std::string Before;
        std::string Bytes;
        /** The row whose fill is read, 0-based, and where it starts once Bytes are recorded. */
        int32 Row;
        int32 FillStart;
    } Cases[] = {
        // The whole screen (10 x 5): the row brought in is erased, from past the text printed over it.
        {"a line shorter than the row", "", Blue + Esc + "[5;1H\nabc", 4, 3},
        {"text in two colours, one run after the other", "", Blue + Esc + "[5;1H\nab" + Esc + "[31mcd", 4, 4},
        {"a line as long as the row", "", Blue + Esc + "[5;1H\n0123456789", 4, 10},
        {"text that starts past the first column", "", Blue + Esc + "[5;1H\n" + Esc + "[3Gab", 4, 0},
        // Text elsewhere, from the first column, covers nothing of the fill.
        {"text on another row", "", Blue + Esc + "[5;1H\n" + Esc + "[1;1Hab", 4, 0},
        // Another edit between the fill and the text: the fill stands whole. Here a scroll without
        // a fill moves the filled row up, and the text goes into the empty row it brings in.
        {"a scroll between", "", Blue + Esc + "[5;1H\n" + Esc + "[m\nab", 4, 0},
        // The fill was handed to the worker before the text was printed: the next payload's edits
        // are its own, however many come before the text.
        {"text in the next payload", Blue + Esc + "[5;1H\n", Esc + "[1;1Hxy" + Esc + "[5;1Habc", 4, -1},
        // A region (rows 2 to 4): the fill of the last row it brings in.
        {"a region's line shorter than its row", "", Region + Blue + Esc + "[4;1H\nabc", 3, 3},
        {"a region within left and right margins", "", Esc + "[?69h" + Esc + "[3;8s" + Region + Blue + Esc + "[4;3H\nab", 3, 4},
        {"text below the region", "", Region + Blue + Esc + "[4;1H\n" + Esc + "[5;1Hab", 3, 0},
        {"a region's scroll between", "", Region + Blue + Esc + "[4;1H\n" + Esc + "[m\nab", 3, 0},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Start(FIntPoint(10, 5));
        Feed(Case.Before);
        Replay();
        Feed(Case.Bytes);
        EXPECT_EQ(FillStartOn(Case.Row), Case.FillStart);
        Replay();
        EXPECT_EQ(Mismatches(), "");
    }
}
