// The emulator's recorded edits replayed into a cell buffer, frame by frame, and the picture the
// layer then shows compared cell by cell with a plain model that applies the same edits one by
// one: every cell set or erased where it was written, under the layer's offset, through output
// that scrolls hundreds of rows, cursor addressing, erases, colours and manual scrolling.

#include "CellBuffer/QuorvinCellBuffer.h"
#include "Support/QVRecordWholeCell.h"
#include "Support/QVTestCellBufferOwner.h"
#include "TerminalEmulatorFixture.h"

#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <utility>

namespace
{
constexpr int32 ReplayRootID = 7;

/** A layer as the emulator relies on it: cells kept where they were stored, shown displaced by the offset. */
class FReferenceLayer
{
public:
    explicit FReferenceLayer(int32 InBufferWidth) : BufferWidth(InBufferWidth) {}

    void Apply(const FQVVTEmulatorPayload& Payload)
    {
        const FIntPoint Origin = Payload.bAbsoluteLocation ? FIntPoint(0, 0) : FIntPoint(Payload.DrawRect.X0, Payload.DrawRect.Y0);
        const TArray<FQVVTEmulatorOperation>& Operations = Payload.Operations.Expanded();
        for (const FQVVTEmulatorOperation& Operation : Operations)
        {
            const FIntPoint From = Operation.Coord.ToIntPoint() + Origin;
            const FIntPoint To = Operation.ToCoord.ToIntPoint() + Origin;
            switch (Operation.Type)
            {
            case EQVVTEmulatorOperationType::SetCell:
                Put(From, Operation.Cell);
                break;
            case EQVVTEmulatorOperationType::EraseInLine:
                // Reading order: the rest of the first row, whole rows between, the last row's start.
                for (int32 Y = From.Y; Y <= To.Y; ++Y)
                {
                    const int32 X0 = Y == From.Y ? From.X : 0;
                    const int32 X1 = Y == To.Y ? To.X : BufferWidth - 1;
                    for (int32 X = X0; X <= X1; ++X)
                    {
                        Put(FIntPoint(X, Y), Operation.Cell);
                    }
                }
                break;
            case EQVVTEmulatorOperationType::Scroll:
                Offset += Operation.Coord.ToIntPoint();
                break;
            case EQVVTEmulatorOperationType::SetScroll:
                Offset = Operation.Coord.ToIntPoint();
                break;
            case EQVVTEmulatorOperationType::ScrollRect:
                // Each row of the rectangle takes the row Lines below it, or the fill past its bottom.
                for (int32 Y = From.Y; Y <= To.Y; ++Y)
                {
                    for (int32 X = From.X; X <= To.X; ++X)
                    {
                        const FIntPoint Target(X - Offset.X, Y - Offset.Y);
                        Cells.erase({Target.X, Target.Y});
                        if (static_cast<int64>(Y) + Operation.Lines <= To.Y)
                        {
                            const auto Source = Cells.find({Target.X, Target.Y + Operation.Lines});
                            if (Source != Cells.end())
                            {
                                Cells[{Target.X, Target.Y}] = Source->second;
                            }
                        }
                        else if (!Operation.Cell.bEmpty)
                        {
                            Put(FIntPoint(X, Y), Operation.Cell);
                        }
                    }
                }
                break;
            }
        }
    }

    const FQuorvinCell* Shown(const FIntPoint& Terminal) const
    {
        const auto Found = Cells.find({Terminal.X - Offset.X, Terminal.Y - Offset.Y});
        return Found == Cells.end() ? nullptr : &Found->second;
    }

private:
    void Put(const FIntPoint& Terminal, const FQuorvinCell& Cell)
    {
        ASSERT_EQ(Cell.ZIndex, 0);
        Cells[{Terminal.X - Offset.X, Terminal.Y - Offset.Y}] = Cell;
    }

    int32 BufferWidth;
    FIntPoint Offset = FIntPoint(0, 0);
    std::map<std::pair<int32, int32>, FQuorvinCell> Cells;
};

/**
 * Output with every kind of edit: coloured text that wraps and scrolls, addressing, erases, box
 * drawing; with bRegions also scrolling regions, with left and right margins too, that come and go.
 */
std::string MakeOutput(int32 Lines, bool bRegions)
{
    std::string Out;
    uint32 State = 99;
    const auto Next = [&State]() { return (State = State * 1664525u + 1013904223u) >> 8; };
    for (int32 Line = 0; Line < Lines; ++Line)
    {
        Out += "\x1b[" + std::to_string(30 + Next() % 8) + ";" + std::to_string(40 + Next() % 8) + "m";
        const int32 Length = static_cast<int32>(Next() % 120);
        for (int32 Column = 0; Column < Length; ++Column)
        {
            Out += static_cast<char>('!' + Next() % 90);
            if (Next() % 29 == 0)
            {
                Out += "\x1b[38;2;" + std::to_string(Next() % 256) + ";10;" + std::to_string(Next() % 256) + "m";
            }
        }
        switch (Next() % (bRegions ? 12 : 9))
        {
        case 9: Out += "\x1b[" + std::to_string(1 + Next() % 12) + ";" + std::to_string(13 + Next() % 12) + "r"; break;
        case 10: Out += "\x1b[?69h\x1b[" + std::to_string(1 + Next() % 30) + ";" + std::to_string(31 + Next() % 50) + "s"; break;
        case 11: Out += "\x1b[r\x1b[?69l"; break;
        case 0: Out += "\x1b[" + std::to_string(1 + Next() % 24) + ";" + std::to_string(1 + Next() % 80) + "HX"; break;
        case 1: Out += "\x1b[1K"; break;
        case 2: Out += "\x1b[0J"; break;
        case 3: Out += "\x1b[7m\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90\x1b[27m"; break;
        case 4: Out += "\x1b[5X"; break;
        // Printed on the next row and back on this one, each a column further: consecutive columns
        // of different rows, which the replay must not join into one row.
        case 5: Out += "\x1b[Bd\x1b[Au"; break;
        default: break;
        }
        Out += "\x1b[0m\r\n";
    }
    return Out;
}

void ExpectSameCell(const FQuorvinCell* Expected, const FQuorvinCell* Shown, const FIntPoint& At)
{
    ASSERT_EQ(Expected == nullptr, Shown == nullptr) << "at " << At.X << "," << At.Y;
    if (Expected == nullptr)
    {
        return;
    }
    EXPECT_EQ(Shown->Glyph, Expected->Glyph) << "at " << At.X << "," << At.Y;
    EXPECT_EQ(Shown->FGColor, Expected->FGColor) << "at " << At.X << "," << At.Y;
    EXPECT_EQ(Shown->BGColor, Expected->BGColor) << "at " << At.X << "," << At.Y;
    EXPECT_EQ(Shown->FontName, Expected->FontName);
    EXPECT_EQ(Shown->CellStyle, Expected->CellStyle);
    EXPECT_EQ(Shown->Brightness, Expected->Brightness);
    EXPECT_EQ(Shown->bEmpty, Expected->bEmpty);
}
} // namespace

class FQVTerminalEmulatorReplayTest : public FQVTerminalEmulatorTest
{
protected:
    FQVTerminalEmulatorReplayTest() : Owner(ReplayRootID), Buffer(&Owner, nullptr), Reference(Columns)
    {
        Chain = FQVLayerKeyChain(FQVLayerKeyLink(ReplayRootID, ReplayRootID, 0));
        Chain.AddKey(FQVLayerKeyLink(ReplayRootID, 11, 0));
    }

    virtual void SetUp() override
    {
        FQVTerminalEmulatorTest::SetUp();
        Buffer.Resize(Columns, Rows);
    }

    /** Hands the recorded frame to the buffer and the model, then compares every terminal cell. */
    void ReplayFrameAndCompare()
    {
        const TSharedPtr<FQVVTEmulatorPayload> Payload = Emulator->GetPendingVTEmuPayload();
        Emulator->ResetForTest();
        if (!Payload.IsValid())
        {
            return;
        }
        Reference.Apply(*Payload);
        Payload->RootID = FQuorvinID(ReplayRootID);
        Payload->LayerKeyChain = Chain;
        Payload->Deploy(Buffer);
        for (int32 Y = 0; Y < Rows; ++Y)
        {
            for (int32 X = 0; X < Columns; ++X)
            {
                const FIntPoint At(X, Y);
                ExpectSameCell(Reference.Shown(At), Buffer.GetCell(At, Chain, false), At);
                if (HasFailure())
                {
                    return;
                }
            }
        }
    }

    /**
     * Feeds Output in frames of 1 to MaxFrame bytes (uneven, from Seed, so that scrolls and erases
     * fall at every point of a frame), replaying and comparing each, then calling AfterFrame with
     * the frame's number (from 1).
     */
    void ReplayInUnevenFrames(const std::string& Output, uint32 Seed, size_t MaxFrame, TFunctionRef<void(int32)> AfterFrame)
    {
        int32 Frame = 0;
        for (size_t Start = 0; Start < Output.size();)
        {
            Seed = Seed * 1664525u + 1013904223u;
            const size_t Size = FMath::Min<size_t>(1 + (Seed >> 8) % MaxFrame, Output.size() - Start);
            Emulator->ParseUTF8(reinterpret_cast<const uint8*>(Output.data() + Start), static_cast<int32>(Size));
            Start += Size;
            ReplayFrameAndCompare();
            ASSERT_FALSE(HasFailure()) << "frame " << Frame;
            AfterFrame(++Frame);
            ASSERT_FALSE(HasFailure());
        }
    }

    FQVTestCellBufferOwner Owner;
    FQuorvinCellBuffer Buffer;
    FReferenceLayer Reference;
    FQVLayerKeyChain Chain;
};

TEST_F(FQVTerminalEmulatorReplayTest, ReplayedPictureMatchesTheEditsCellByCell)
{
    ReplayInUnevenFrames(MakeOutput(400, false), 5, 3000,
                         [this](int32 Frame)
                         {
                             if (Frame % 7 == 0)
                             {
                                 // Back into the history by hand, then output snaps the view back.
                                 Emulator->ManuallyScrollScreenVertically(1 + Frame % 20);
                                 ReplayFrameAndCompare();
                                 ASSERT_FALSE(HasFailure()) << "scrolled back at frame " << Frame;
                             }
                         });
    EXPECT_LT(Emulator->NaturalScroll.Y, -150) << "the output is meant to scroll far";
}

// Scrolling regions move a rectangle of the layer: nothing outside it changes, and the rows it
// brings in hold the recorded fill.
TEST_F(FQVTerminalEmulatorReplayTest, RegionScrollsReplayAsTheirEditsCellByCell)
{
    ReplayInUnevenFrames(MakeOutput(600, true), 11, 2000, [](int32) {});
}

TEST(VTEmulatorPayload, CompactEditsGiveBackEveryFieldOfTheirCells)
{
    // Cells that differ in one field each share nothing but what they have in common; colours that
    // are not numbers, or differ only in their sign, keep their exact bits.
    const float NotANumber = std::numeric_limits<float>::quiet_NaN();
    TArray<FQuorvinCell> Cells;
    const auto Add = [&Cells](auto&& Change)
    {
        FQuorvinCell Cell;
        Cell.bEmpty = false;
        Cell.Glyph = 'a' + Cells.Num();
        Cell.FGColor = FLinearColor(0.25f, 0.5f, 0.75f, 1.0f);
        Change(Cell);
        Cells.Add(Cell);
    };
    Add([](FQuorvinCell&) {});
    Add([](FQuorvinCell& Cell) { Cell.FontName = FName(TEXT("Terminus")); });
    Add([](FQuorvinCell& Cell) { Cell.CellStyle = EQuorvinCellStyle::Invert; });
    Add([](FQuorvinCell& Cell) { Cell.Brightness = 0.5f; });
    Add([](FQuorvinCell& Cell) { Cell.ZIndex = -3; });
    Add([](FQuorvinCell& Cell) { Cell.ScreenObjectID = FQuorvinID(42); });
    Add([](FQuorvinCell& Cell) { Cell.bEmpty = true; });
    Add([&](FQuorvinCell& Cell) { Cell.BGColor = FLinearColor(NotANumber, 0.0f, 0.0f, 1.0f); });
    Add([](FQuorvinCell& Cell) { Cell.BGColor = FLinearColor(-0.0f, 0.0f, 0.0f, 1.0f); });
    Add([](FQuorvinCell& Cell) { Cell.BGColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f); });
    Add([](FQuorvinCell&) {});

    FQVVTEmulatorPayload Payload;
    for (int32 Index = 0; Index < Cells.Num(); ++Index)
    {
        QVRecordWholeCell(Payload, FQVCoord(Index, -Index), Cells[Index]);
        // Drawn cells between them: their colour pairs come and go.
        Payload.RecordSetCell(FQVCoord(Index, 1), 'x', Index % 2 == 0 ? FLinearColor::Red : FLinearColor::Blue, FLinearColor::Black);
    }
    Payload.RecordScroll(FQVCoord(0, -2));
    const TSharedPtr<FQVCellBufferPayload> Copy = Payload.Clone();
    const FQVVTEmulatorPayload* const Reads[] = {&Payload, static_cast<const FQVVTEmulatorPayload*>(Copy.Get())};
    for (const FQVVTEmulatorPayload* Read : Reads)
    {
        ASSERT_EQ(Read->Operations.Num(), 2 * Cells.Num() + 1);
        EXPECT_EQ(Read->NumSetCells, 2 * Cells.Num());
        for (int32 Index = 0; Index < Cells.Num(); ++Index)
        {
            SCOPED_TRACE(Index);
            const FQVVTEmulatorOperation Operation = Read->Operations[2 * Index];
            const FQuorvinCell& Expected = Cells[Index];
            EXPECT_EQ(Operation.Type, EQVVTEmulatorOperationType::SetCell);
            EXPECT_EQ(Operation.Coord, FQVCoord(Index, -Index));
            EXPECT_EQ(Operation.Cell.bEmpty, Expected.bEmpty);
            EXPECT_EQ(Operation.Cell.Glyph, Expected.Glyph);
            EXPECT_EQ(Operation.Cell.FontName, Expected.FontName);
            EXPECT_EQ(Operation.Cell.CellStyle, Expected.CellStyle);
            EXPECT_EQ(Operation.Cell.Brightness, Expected.Brightness);
            EXPECT_EQ(Operation.Cell.ZIndex, Expected.ZIndex);
            EXPECT_EQ(Operation.Cell.ScreenObjectID, Expected.ScreenObjectID);
            EXPECT_EQ(std::memcmp(&Operation.Cell.BGColor, &Expected.BGColor, sizeof(FLinearColor)), 0);
            EXPECT_EQ(Operation.Cell.FGColor, Expected.FGColor);
            const FQVVTEmulatorOperation Drawn = Read->Operations[2 * Index + 1];
            EXPECT_EQ(Drawn.Cell.Glyph, 'x');
            EXPECT_EQ(Drawn.Cell.FGColor, Index % 2 == 0 ? FLinearColor::Red : FLinearColor::Blue);
            EXPECT_EQ(Drawn.Cell.ZIndex, 0);
            EXPECT_EQ(Drawn.Cell.FontName, FName(TEXT("DEFAULT")));
        }
        EXPECT_EQ(Read->Operations[2 * Cells.Num()].Type, EQVVTEmulatorOperationType::Scroll);
        EXPECT_EQ(Read->Operations[2 * Cells.Num()].Coord, FQVCoord(0, -2));
    }
}

TEST_F(FQVTerminalEmulatorTest, CursorElementFollowsABurstOfOutputToItsLastPlace)
{
    // One burst moves the element once, to where the burst leaves the cursor; a placement outside
    // any burst moves it at once.
    ASSERT_NE(Emulator->Cursor, nullptr);
    Emulator->Cursor->bBlinkedOut = true;
    const std::string Burst = "hello\r\nworld\x1b[5;7Hxy\x1b[2A";
    Emulator->ParseUTF8(reinterpret_cast<const uint8*>(Burst.data()), static_cast<int32>(Burst.size()));
    EXPECT_EQ(Emulator->CursorPos, FQVCoord(9, 3));
    EXPECT_EQ(Emulator->Cursor->GetCursorPosition(), FQVCoord(8, 2));
    EXPECT_FALSE(Emulator->Cursor->bBlinkedOut) << "the blink restarts with the move";
    Emulator->Parse(FString(TEXT("\x1b[10;20H")));
    EXPECT_EQ(Emulator->Cursor->GetCursorPosition(), FQVCoord(19, 9));
    Emulator->ParseChar(TEXT('\r'));
    EXPECT_EQ(Emulator->Cursor->GetCursorPosition(), FQVCoord(0, 9));
}
