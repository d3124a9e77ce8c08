// Terminal resizes while a program's output flows, with the real screen worker keeping up or held
// a frame or two behind: whatever the order in which the worker meets the frames, the terminal
// shows the emulator's kept screen at the new size, and the mouse wheel scrolls back over its
// kept history. Output reaches the emulator in the tick walk, after the resize walk of the same
// frame, as the run applet hands it over.

#include "RootScreenTestFixture.h"

#include "CellBuffer/Payloads/QVCellSnapshotPayload.h"
#include "CellBuffer/QVCellSnapshot.h"
#include "Support/QVRecordingScreenObject.h"
#include "Support/QVTestTerminalEmulator.h"

#include <iterator>
#include <random>
#include <sstream>

namespace
{
/** Cells of 10 x 20 pixels: the host size of a terminal of Cells. */
FIntPoint PixelsOf(FIntPoint Cells)
{
    return FIntPoint(Cells.X * 10, Cells.Y * 20);
}

/** A child of the screen that hands the emulator what was written for it at the next tick. */
class FOutputFeeder
{
public:
    void Attach(UQuorvinScreenObject& Screen, UQVVideoTerminalEmulator& Emulator)
    {
        Object = NewObject<UQVRecordingScreenObject>();
        Object->Log = &Log;
        Object->bRecordFrames = true;
        Object->OnEvent = [this, &Emulator](const FString& Event)
        {
            Log.Clear();
            if (Event.EndsWith(TEXT(".OnTickStart")) && !Pending.IsEmpty())
            {
                Emulator.Parse(Pending);
                Pending.Reset();
            }
        };
        EXPECT_TRUE(Screen.AddScreenObject(Object));
    }

    void Detach()
    {
        if (Object != nullptr)
        {
            Object->Kill();
            Object = nullptr;
        }
    }

    FString Pending;

private:
    FQVScreenObjectLog Log;
    UQVRecordingScreenObject* Object = nullptr;
};

/** A background as the snapshot shows it over the fixture's transparent theme: sRGB, black where none. */
FColor ShownBackground(const FQVVTScreenCells::FCell& Cell)
{
    if (!Cell.bSet)
    {
        return FColor(0, 0, 0, 255);
    }
    const FColor Linear = Cell.Background.QuantizeRound();
    return FLinearColor(Linear.R / 255.0f, Linear.G / 255.0f, Linear.B / 255.0f, 1.0f).ToFColor(true);
}

class FQVEmulatorResizeTest : public FQVRootScreenTest
{
protected:
    void TearDown() override
    {
        Feeder.Detach();
        FQVRootScreenTest::TearDown();
    }

    UQVTestTerminalEmulator* AddEmulator(FIntPoint Cells)
    {
        UQVTestTerminalEmulator* Emulator = NewObject<UQVTestTerminalEmulator>();
        EXPECT_TRUE(Screen->AddScreenObject(Emulator));
        Feeder.Attach(*Screen, *Emulator);
        Frames(3, PixelsOf(Cells));
        EXPECT_EQ(Emulator->GetTermSize(), Cells);
        return Emulator;
    }

    /**
     * The cells the terminal shows once what was drawn last (a manual scroll) reached the worker:
     * read by the worker before the following frame, which draws nothing new.
     */
    TSharedPtr<FQVCellSnapshot> Shown(FIntPoint Cells)
    {
        Frame(PixelsOf(Cells));
        TSharedPtr<FQVCellSnapshot> Snapshot = MakeShared<FQVCellSnapshot>();
        Worker->EnqueuePayload(MakeShared<FQVCellSnapshotPayload>(Snapshot, FLinearColor::Transparent));
        Frame(PixelsOf(Cells));
        EXPECT_TRUE(Snapshot->bReady.load());
        return Snapshot;
    }

    /**
     * Where the shown cells differ from the emulator's kept screen seen through its manual scroll
     * (history rows above the live ones), as "(x,y) shown 'a' #RRGGBB, kept 'b' #RRGGBB" lines.
     */
    static std::string Differences(const FQVCellSnapshot& Snapshot, const UQVTestTerminalEmulator& Emulator)
    {
        std::ostringstream Text;
        const FQVVTScreenCells& Kept = Emulator.ScreenCells;
        if (Snapshot.Columns != Kept.GetColumns() || Snapshot.Rows != Kept.GetRows())
        {
            Text << "shown " << Snapshot.Columns << "x" << Snapshot.Rows << ", kept " << Kept.GetColumns() << "x"
                 << Kept.GetRows() << "\n";
            return Text.str();
        }
        const auto Describe = [](int32 Glyph, const FColor& Color)
        {
            return std::string("'") + static_cast<char>(Glyph >= 32 && Glyph < 127 ? Glyph : '?') + "' #" +
                   TCHAR_TO_UTF8(*FString::Printf(TEXT("%02X%02X%02X"), Color.R, Color.G, Color.B));
        };
        for (int32 Y = 0; Y < Snapshot.Rows; ++Y)
        {
            for (int32 X = 0; X < Snapshot.Columns; ++X)
            {
                const FQVVTScreenCells::FCell Cell = Kept.Get(X, Y - Emulator.ManualScroll.Y);
                const int32 Glyph = Cell.bSet ? Cell.Glyph : 32;
                const FColor Background = ShownBackground(Cell);
                const int32 Index = Y * Snapshot.Columns + X;
                if (Snapshot.Glyphs[Index] != Glyph || Snapshot.Background[Index] != Background)
                {
                    Text << "(" << X << "," << Y << ") shown "
                         << Describe(Snapshot.Glyphs[Index], Snapshot.Background[Index]) << ", kept "
                         << Describe(Glyph, Background) << "\n";
                }
            }
        }
        return Text.str();
    }

    FOutputFeeder Feeder;
};

/**
 * Output of a program that writes words in colours, moves the cursor, prints on the last column,
 * erases and scrolls.
 */
FString RandomOutput(std::mt19937& Random)
{
    const auto Pick = [&Random](int32 Count) { return static_cast<int32>(Random() % static_cast<uint32>(Count)); };
    FString Output;
    const int32 Pieces = 1 + Pick(12);
    for (int32 Piece = 0; Piece < Pieces; ++Piece)
    {
        switch (Pick(11))
        {
        case 0:
        case 1:
        case 2:
            for (int32 Letter = Pick(7); Letter >= 0; --Letter)
            {
                Output.AppendChar(static_cast<TCHAR>('a' + Pick(26)));
            }
            break;
        case 3:
        case 4:
            Output += FString::ChrN(1 + Pick(4), TEXT('\n'));
            Output += TEXT("\r");
            break;
        case 5: Output += FString::Printf(TEXT("\x1b[%dm"), Pick(3) == 0 ? 0 : 40 + Pick(8)); break;
        case 6: Output += FString::Printf(TEXT("\x1b[%d;%dH"), 1 + Pick(12), 1 + Pick(22)); break;
        case 7: Output += Pick(2) == 0 ? TEXT("\x1b[K") : TEXT("\x1b[1K"); break;
        case 8: Output += Pick(3) == 0 ? TEXT("\x1b[2J") : TEXT("\x1b[J"); break;
        case 9:
            // A glyph on the last column, which leaves a wrap pending (through a resize, perhaps).
            Output += FString::Printf(TEXT("\x1b[%d;999H"), 1 + Pick(12));
            Output.AppendChar(static_cast<TCHAR>('A' + Pick(26)));
            break;
        default: Output += TEXT(" "); break;
        }
    }
    return Output;
}
} // namespace

// Output the emulator takes in the frame of a resize, before it draws again, or before the resize
// walk of that frame: it shows where the cursor was, and no copy of it lands anywhere else in the
// layer, on the screen or in the history.
TEST_F(FQVEmulatorResizeTest, OutputAroundAResizeShowsAtTheCursorAndNowhereElse)
{
    for (const bool bInTheTick : {true, false})
    {
        UQVTestTerminalEmulator* Emulator = AddEmulator(FIntPoint(20, 5));
        Feeder.Pending = TEXT("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n");
        Frames(2, PixelsOf(FIntPoint(20, 5)));
        ASSERT_EQ(Emulator->NaturalScroll.Y, -2);
        // One row shorter; a red Z on row 4, column 11.
        const FString Z = TEXT("\x1b[4;11H\x1b[41mZ");
        if (bInTheTick)
        {
            Feeder.Pending = Z;
        }
        else
        {
            Emulator->Parse(Z);
        }
        Frames(3, PixelsOf(FIntPoint(20, 4)));
        EXPECT_EQ(Differences(*Shown(FIntPoint(20, 4)), *Emulator), "") << bInTheTick;
        Emulator->ManuallyScrollScreenVertically(3);
        EXPECT_EQ(Differences(*Shown(FIntPoint(20, 4)), *Emulator), "") << bInTheTick << ", scrolled back";
        Feeder.Detach();
        Emulator->Kill();
    }
}

// A full line on 20 columns leaves a wrap pending; the terminal widens to 40, and the program, told
// so, prints on: the glyph shows right of the line, on the screen as in the kept copy, whether it
// comes in the frame of the resize or in the next, with the worker in step or a frame behind. A
// line whose last glyph was printed with auto-wrap off kept the cursor on that glyph, auto-wrap
// switched on since or not: the next glyph overwrites it.
TEST_F(FQVEmulatorResizeTest, AGlyphAfterAWideningResizeGoesOnTheSameRow)
{
    const FIntPoint Narrow(20, 5);
    const FIntPoint Wide(40, 5);
    const struct
    {
        const char* Name;
        const TCHAR* Line;
        /** The top row and the cursor's column once "b" is printed after the resize. */
        std::string Top;
        int32 Column;
    } Lines[] = {
        {"auto-wrap on", TEXT("aaaaaaaaaaaaaaaaaaaa"), std::string(20, 'a') + "b", 22},
        {"auto-wrap off, then on", TEXT("\x1b[?7l\x1b[17`6dfh\x1b[?7h"), std::string(16, ' ') + "6dfb", 21},
    };
    for (const auto& Line : Lines)
    {
        for (const bool bWorkerBehind : {false, true})
        {
            for (const bool bInTheResizeFrame : {true, false})
            {
                SCOPED_TRACE(Line.Name);
                SCOPED_TRACE(bWorkerBehind ? "worker behind" : "worker in step");
                SCOPED_TRACE(bInTheResizeFrame ? "in the frame of the resize" : "in the next frame");
                UQVTestTerminalEmulator* Emulator = AddEmulator(Narrow);
                Feeder.Pending = Line.Line;
                Frames(2, PixelsOf(Narrow));
                ASSERT_TRUE(Emulator->bPendingWrap);
                const auto Step = [this, bWorkerBehind](FIntPoint Cells)
                {
                    if (bWorkerBehind)
                    {
                        TickOnly(PixelsOf(Cells));
                    }
                    else
                    {
                        Frame(PixelsOf(Cells));
                    }
                };
                if (bInTheResizeFrame)
                {
                    Feeder.Pending = TEXT("b");
                }
                Step(Wide);
                if (!bInTheResizeFrame)
                {
                    Feeder.Pending = TEXT("b");
                    Step(Wide);
                }
                Frames(2, PixelsOf(Wide));
                ASSERT_EQ(Emulator->GetTermSize(), Wide);
                EXPECT_EQ(Emulator->CursorPos, FQVCoord(Line.Column, 1));
                const TSharedPtr<FQVCellSnapshot> Snapshot = Shown(Wide);
                EXPECT_EQ(Differences(*Snapshot, *Emulator), "");
                std::string Top;
                for (int32 X = 0; X < Snapshot->Columns; ++X)
                {
                    Top += static_cast<char>(Snapshot->Glyphs[X]);
                }
                EXPECT_EQ(Top, Line.Top + std::string(40 - Line.Top.size(), ' '));
                Feeder.Detach();
                Emulator->Kill();
            }
        }
    }
}

// More output than the history keeps: before a resize the wheel scrolls back to the first line
// drawn, which the layer still holds; after it, which drew the layer again from the kept history,
// it stops at the oldest row kept rather than scrolling on over blank rows.
TEST_F(FQVEmulatorResizeTest, AfterAResizeTheWheelStopsAtTheOldestRowKept)
{
    UQVTestTerminalEmulator* Emulator = AddEmulator(FIntPoint(20, 5));
    for (int32 Line = 1; Line <= 5000; ++Line)
    {
        Feeder.Pending += FString::Printf(TEXT("%d\r\n"), Line);
    }
    Frames(2, PixelsOf(FIntPoint(20, 5)));
    ASSERT_LT(Emulator->ScreenCells.GetHistoryRows(), -Emulator->NaturalScroll.Y);
    const auto TopRow = [](const FQVCellSnapshot& Snapshot)
    {
        std::string Row;
        for (int32 X = 0; X < Snapshot.Columns; ++X)
        {
            Row += static_cast<char>(Snapshot.Glyphs[X]);
        }
        return Row.substr(0, Row.find_last_not_of(' ') + 1);
    };
    Emulator->ManuallyScrollScreenVertically(100000);
    EXPECT_EQ(Emulator->ManualScroll.Y, -Emulator->NaturalScroll.Y);
    EXPECT_EQ(TopRow(*Shown(FIntPoint(20, 5))), "1");
    Emulator->ResetManualScreenScroll();

    Frames(2, PixelsOf(FIntPoint(20, 4)));
    Emulator->ManuallyScrollScreenVertically(100000);
    const int32 Kept = Emulator->ScreenCells.GetHistoryRows();
    EXPECT_EQ(Emulator->ManualScroll.Y, Kept);
    const TSharedPtr<FQVCellSnapshot> Snapshot = Shown(FIntPoint(20, 4));
    EXPECT_EQ(Differences(*Snapshot, *Emulator), "");
    // Row 1 of the 4 kept was line 4998 before the shrink pushed it off.
    EXPECT_EQ(TopRow(*Snapshot), std::to_string(4998 - Kept));
}

// The emulator's own rect shrinks in a terminal that keeps its size, so nothing empties the
// layer: the rows below the new bottom must still go, or line feeds scroll them into view.
TEST_F(FQVEmulatorResizeTest, RowsBelowAShorterEmulatorInAnUnchangedTerminalDoNotComeBack)
{
    const FIntPoint Terminal(20, 10);
    UQVRecordingScreenObject* Holder = NewObject<UQVRecordingScreenObject>();
    ASSERT_TRUE(Screen->AddScreenObject(Holder));
    Holder->SetHorizontalSizingMode(EQuorvinSizingMode::Fixed);
    Holder->SetVerticalSizingMode(EQuorvinSizingMode::Fixed);
    Holder->SetHorizontalAlign(EQuorvinHorizontalAlign::Left);
    Holder->SetVerticalAlign(EQuorvinVerticalAlign::Top);
    Holder->SetFixedSize(Terminal);
    UQVTestTerminalEmulator* Emulator = NewObject<UQVTestTerminalEmulator>();
    ASSERT_TRUE(Holder->AddScreenObject(Emulator));
    Feeder.Attach(*Screen, *Emulator);
    Frames(3, PixelsOf(Terminal));
    ASSERT_EQ(Emulator->GetTermSize(), Terminal);

    // A red word on row 8, the cursor home; then the emulator is given 5 rows.
    Feeder.Pending = TEXT("\x1b[8;1H\x1b[41mWORD\x1b[0m\x1b[H");
    Frames(2, PixelsOf(Terminal));
    Holder->SetFixedSize(FIntPoint(20, 5));
    Frames(2, PixelsOf(Terminal));
    ASSERT_EQ(Emulator->GetTermSize(), FIntPoint(20, 5));
    Feeder.Pending = TEXT("\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    Frames(2, PixelsOf(Terminal));

    const TSharedPtr<FQVCellSnapshot> Snapshot = Shown(Terminal);
    for (int32 Y = 0; Y < Snapshot->Rows; ++Y)
    {
        std::string Row;
        for (int32 X = 0; X < Snapshot->Columns; ++X)
        {
            Row += static_cast<char>(Snapshot->Glyphs[Y * Snapshot->Columns + X]);
        }
        EXPECT_EQ(Row, std::string(20, ' ')) << "row " << Y;
    }
    Feeder.Detach();
    Holder->Kill();
}

class FQVEmulatorResizeRunTest : public FQVEmulatorResizeTest, public ::testing::WithParamInterface<int32>
{
};

// A run of frames with output, resizes and the worker behind by up to two frames at random; at the
// end, and scrolled back by the wheel, the terminal shows exactly what the emulator keeps.
TEST_P(FQVEmulatorResizeRunTest, TheTerminalShowsTheKeptScreenAfterResizesWhateverTheWorkersLag)
{
    std::mt19937 Random(static_cast<uint32>(GetParam()));
    const auto Pick = [&Random](int32 Count) { return static_cast<int32>(Random() % static_cast<uint32>(Count)); };
    const FIntPoint Sizes[] = {{20, 10}, {20, 5}, {14, 8}, {9, 6}, {20, 3}, {16, 12}};
    FIntPoint Size = Sizes[0];
    UQVTestTerminalEmulator* Emulator = AddEmulator(Size);
    std::string Steps;
    int32 Behind = 0;
    for (int32 Step = 0; Step < 40; ++Step)
    {
        if (Pick(3) != 0)
        {
            Feeder.Pending += RandomOutput(Random);
        }
        if (Pick(4) == 0)
        {
            Size = Sizes[Pick(static_cast<int32>(std::size(Sizes)))];
            Steps.append(" ").append(std::to_string(Size.X)).append("x").append(std::to_string(Size.Y));
        }
        if (Behind < 2 && Pick(3) == 0)
        {
            TickOnly(PixelsOf(Size));
            ++Behind;
            Steps += " lag";
        }
        else
        {
            Frame(PixelsOf(Size));
            Behind = 0;
        }
        if (Step % 10 == 9)
        {
            EXPECT_EQ(Differences(*Shown(Size), *Emulator), "") << "step " << Step << ", steps:" << Steps;
        }
    }
    Frames(2, PixelsOf(Size));
    ASSERT_EQ(Emulator->GetTermSize(), Size);
    EXPECT_EQ(Differences(*Shown(Size), *Emulator), "") << "steps:" << Steps;

    const int32 Back = FMath::Min(1 + Pick(Size.Y + 6), Emulator->ScreenCells.GetHistoryRows());
    Emulator->ManuallyScrollScreenVertically(Back);
    EXPECT_EQ(Differences(*Shown(Size), *Emulator), "") << "scrolled back " << Back << ", steps:" << Steps;
}

INSTANTIATE_TEST_SUITE_P(Seeds, FQVEmulatorResizeRunTest, ::testing::Range(1, 61));
