// The emulator's frame payloads replayed by the real screen worker onto the emulator's layer, in
// recording order, through a root screen of 20 x 5 cells.

#include "RootScreenTestFixture.h"

#include "ScreenObjects/Elements/QVCursor.h"
#include "ScreenObjects/QVVideoTerminalEmulator.h"

namespace
{
bool IsReddish(const FColor& Color)
{
    return Color.A == 255 && Color.R > 100 && Color.G < 40 && Color.B < 40;
}

bool IsGreenish(const FColor& Color)
{
    return Color.A == 255 && Color.G > 100 && Color.R < 40 && Color.B < 40;
}

bool IsBluish(const FColor& Color)
{
    return Color.A == 255 && Color.B > 100 && Color.R < 40 && Color.G < 40;
}
} // namespace

TEST_F(FQVRootScreenTest, EmulatorEditsReachItsLayerInOrderAndScrollMovesTheLayer)
{
    UQVVideoTerminalEmulator* Emulator = NewObject<UQVVideoTerminalEmulator>();
    ASSERT_TRUE(Screen->AddScreenObject(Emulator));
    Frames(3);
    ASSERT_EQ(Emulator->GetTermSize(), FIntPoint(20, 5));

    Emulator->Parse(FString(TEXT("\x1b[41mAAAA\r\n\x1b[42mBB")));
    Frames(3);
    ASSERT_NE(Result(), nullptr);
    EXPECT_TRUE(IsReddish(QVRootScreenTest::BackgroundAt(*Result(), 3, 0)));
    EXPECT_TRUE(IsGreenish(QVRootScreenTest::BackgroundAt(*Result(), 1, 1)));
    EXPECT_EQ(QVRootScreenTest::BackgroundAt(*Result(), 4, 0).A, 0);

    // Set, erase and set again in one frame: the order decides what shows.
    Emulator->Parse(FString(TEXT("\x1b[3;1H\x1b[44mCCC\x1b[0m\x1b[2K\x1b[44mD")));
    Frames(3);
    EXPECT_TRUE(IsBluish(QVRootScreenTest::BackgroundAt(*Result(), 3, 2)));
    EXPECT_FALSE(IsBluish(QVRootScreenTest::BackgroundAt(*Result(), 0, 2)));
    EXPECT_FALSE(IsBluish(QVRootScreenTest::BackgroundAt(*Result(), 2, 2)));

    // A line feed on the bottom row moves the whole layer up one row.
    Emulator->Parse(FString(TEXT("\x1b[5;1H\n")));
    Frames(3);
    EXPECT_TRUE(IsGreenish(QVRootScreenTest::BackgroundAt(*Result(), 1, 0)));
    EXPECT_TRUE(IsBluish(QVRootScreenTest::BackgroundAt(*Result(), 3, 1)));
    EXPECT_FALSE(IsReddish(QVRootScreenTest::BackgroundAt(*Result(), 3, 0)));

    // Output after the scroll shows where the cursor is.
    Emulator->Parse(FString(TEXT("\x1b[41mE")));
    Frames(3);
    EXPECT_TRUE(IsReddish(QVRootScreenTest::BackgroundAt(*Result(), 0, 4)));

    // Scrolling back by hand shows the scrolled-off row again; output snaps back.
    Emulator->ManuallyScrollScreenVertically(1);
    Emulator->MarkRenderDirty();
    Frames(3);
    EXPECT_TRUE(IsReddish(QVRootScreenTest::BackgroundAt(*Result(), 3, 0)));
    Emulator->Parse(FString(TEXT("F")));
    Frames(3);
    EXPECT_TRUE(IsGreenish(QVRootScreenTest::BackgroundAt(*Result(), 1, 0)));
    EXPECT_TRUE(IsReddish(QVRootScreenTest::BackgroundAt(*Result(), 1, 4)));
}

// What is printed and erased in the default background (text, ED, EL, the erase of ESC c) shows
// what the terminal shows where nothing was drawn (here no colour: the theme's background goes
// behind), as the rows a scroll brings in do, not the palette's black over it. A colour, or reverse
// video (the foreground), still paints, and so does black a program chose (SGR 40, or the
// 256-colour index 0), as it would over any other default background: text, erases and the rows a
// scroll brings in. '#' marks a cell whose background is a colour.
TEST_F(FQVRootScreenTest, TheDefaultBackgroundShowsWhatNothingDrawnShows)
{
    UQVVideoTerminalEmulator* Emulator = NewObject<UQVVideoTerminalEmulator>();
    ASSERT_TRUE(Screen->AddScreenObject(Emulator));
    Frames(3);
    ASSERT_EQ(Emulator->GetTermSize(), FIntPoint(20, 5));
    const FString Red = TEXT("\x1b[41m\x1b[H") + FString::ChrN(100, TEXT('x'));
    const FString Row = FString::ChrN(20, TEXT('t'));
    const struct
    {
        const char* Name;
        FString Bytes;
        /** Rows 1 to 3 of the result, joined by "|". */
        const char* Rows;
    } Cases[] = {
        {"erase in display", Red + TEXT("\x1b[0m\x1b[2J"), "....................|....................|...................."},
        {"a full reset", Red + TEXT("\x1b" "c"), "....................|....................|...................."},
        {"erase in line, text, and erase in line under reverse video",
         Red + TEXT("\x1b[2;1H\x1b[0m\x1b[K\x1b[3;1H") + Row + TEXT("\x1b[4;1H\x1b[7m\x1b[K"),
         "....................|....................|####################"},
        {"erase in line, text and reverse video in a colour",
         Red + TEXT("\x1b[2;1H\x1b[44m\x1b[K\x1b[3;1H") + Row + TEXT("\x1b[4;1H\x1b[0;7m") + Row,
         "####################|####################|####################"},
        {"text and erase in line in black a program chose, then text in the default background",
         Red + TEXT("\x1b[0m\x1b[2J\x1b[2;1H\x1b[40m") + Row + TEXT("\x1b[3;1H\x1b[48;5;0m\x1b[K\x1b[49m\x1b[4;1H") + Row,
         "####################|####################|...................."},
        {"the rows line feeds bring in under black a program chose", TEXT("\x1b[0m\x1b[2J\x1b[5;1H\x1b[40m\n\n\n"),
         "....................|####################|####################"},
    };
    for (const auto& Case : Cases)
    {
        Emulator->Parse(Case.Bytes + TEXT("\x1b[0m\x1b[5;1H"));
        Frames(3);
        ASSERT_NE(Result(), nullptr);
        const std::string Rows = QVRootScreenTest::Row(*Result(), 1, 20) + "|" + QVRootScreenTest::Row(*Result(), 2, 20) + "|" +
                                 QVRootScreenTest::Row(*Result(), 3, 20);
        EXPECT_EQ(Rows, Case.Rows) << Case.Name;
    }
}

// Edits handed to the worker mid-frame, before the frame's render, reach the layer in the order
// they were recorded with those recorded after them; a payload within the bound stays pending.
TEST_F(FQVRootScreenTest, EditsHandedOverMidFrameReachTheLayerBeforeTheFramesLaterEdits)
{
    UQVVideoTerminalEmulator* Emulator = NewObject<UQVVideoTerminalEmulator>();
    ASSERT_TRUE(Screen->AddScreenObject(Emulator));
    Frames(3);
    ASSERT_EQ(Emulator->GetTermSize(), FIntPoint(20, 5));

    Emulator->Parse(FString(TEXT("\x1b[41mAAAA")));
    EXPECT_FALSE(Emulator->DispatchEditsBeyond(4)) << "four edits are within a bound of four";
    ASSERT_TRUE(Emulator->GetPendingVTEmuPayload().IsValid());
    Emulator->Parse(FString(TEXT("\x1b[42mB")));
    EXPECT_TRUE(Emulator->DispatchEditsBeyond(4));
    EXPECT_FALSE(Emulator->GetPendingVTEmuPayload().IsValid());
    // The same cells again, later in the frame, in another colour.
    Emulator->Parse(FString(TEXT("\x1b[1;1H\x1b[44mCC")));
    Frames(3);
    ASSERT_NE(Result(), nullptr);
    EXPECT_TRUE(IsBluish(QVRootScreenTest::BackgroundAt(*Result(), 1, 0)));
    EXPECT_TRUE(IsReddish(QVRootScreenTest::BackgroundAt(*Result(), 3, 0)));
    EXPECT_TRUE(IsGreenish(QVRootScreenTest::BackgroundAt(*Result(), 4, 0)));
}

// The worker a frame or two behind a terminal resize: the frames drawn for the old size are
// applied to the buffer at that size, so nothing they drew outlives the resize. A word below the
// new bottom must not stay in the emulator's layer, where line feeds would scroll it into view,
// nor come back when the terminal grows again before the worker caught up.
TEST_F(FQVRootScreenTest, EditsDrawnBeforeAResizeTheWorkerIsBehindDoNotComeBack)
{
    const FIntPoint Tall(QVRootScreenTest::Width, 2 * QVRootScreenTest::Height);
    const FIntPoint Short(QVRootScreenTest::Width, QVRootScreenTest::Height);
    struct FCase
    {
        const char* Name;
        TArray<FIntPoint> SizesWhileBehind;
        FIntPoint SizeCaughtUp;
    };
    const FCase Cases[] = {
        {"shrunk", {Tall}, Short},
        {"shrunk and grown back", {Tall, Short}, Tall},
    };
    for (const FCase& Case : Cases)
    {
        UQVVideoTerminalEmulator* Emulator = NewObject<UQVVideoTerminalEmulator>();
        ASSERT_TRUE(Screen->AddScreenObject(Emulator));
        Frames(3, Tall);
        ASSERT_EQ(Emulator->GetTermSize(), FIntPoint(20, 10));

        // A red word on row 8, the cursor home: a shorter screen drops the word's row.
        Emulator->Parse(FString(TEXT("\x1b[8;1H\x1b[41mWORD\x1b[0m\x1b[H")));
        for (const FIntPoint& Size : Case.SizesWhileBehind)
        {
            TickOnly(Size);
        }
        Frame(Case.SizeCaughtUp);
        Emulator->Parse(FString(TEXT("\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n")));
        Frames(3, Case.SizeCaughtUp);
        ASSERT_NE(Result(), nullptr);
        const int32 Rows = Emulator->GetTermSize().Y;
        for (int32 Y = 0; Y < Rows; ++Y)
        {
            EXPECT_EQ(QVRootScreenTest::Row(*Result(), Y, 20), std::string(20, '.')) << Case.Name << ", row " << Y;
        }
        Emulator->Kill();
        Frames(2, Tall);
    }
}

// The history goes through a terminal resize, whether the worker keeps up or not: the mouse wheel
// scrolls back over the rows output scrolled off before it, and over those a shorter screen
// pushed off its top on top of them.
TEST_F(FQVRootScreenTest, ScrollbackOutlivesAResizeWithTheRowsAShrinkPushedOff)
{
    const FIntPoint Five(QVRootScreenTest::Width, QVRootScreenTest::Height);
    const FIntPoint Three(QVRootScreenTest::Width, 3 * QVRootScreenTest::Height / 5);
    // Line N is N red cells: a row of the result tells which line it shows.
    const auto LineRow = [](int32 N) { return std::string(N, '#') + std::string(20 - N, '.'); };
    for (const bool bWorkerBehind : {false, true})
    {
        UQVVideoTerminalEmulator* Emulator = NewObject<UQVVideoTerminalEmulator>();
        ASSERT_TRUE(Screen->AddScreenObject(Emulator));
        Frames(3, Five);
        ASSERT_EQ(Emulator->GetTermSize(), FIntPoint(20, 5));
        // Eight lines on five rows: lines 1 to 4 scroll off, 5 to 8 stay above the cursor.
        FString Output;
        for (int32 N = 1; N <= 8; ++N)
        {
            Output += TEXT("\x1b[41m") + FString::ChrN(N, TEXT('x')) + TEXT("\x1b[0m\r\n");
        }
        Emulator->Parse(Output);
        if (bWorkerBehind)
        {
            TickOnly(Five);
        }
        else
        {
            Frame(Five);
        }
        // Three rows keep the cursor's: lines 5 and 6 leave at the top, on top of the history.
        Frames(3, Three);
        ASSERT_EQ(Emulator->GetTermSize(), FIntPoint(20, 3));
        ASSERT_NE(Result(), nullptr);
        EXPECT_EQ(QVRootScreenTest::Row(*Result(), 0, 20), LineRow(7)) << bWorkerBehind;
        EXPECT_EQ(QVRootScreenTest::Row(*Result(), 1, 20), LineRow(8)) << bWorkerBehind;

        Emulator->ManuallyScrollScreenVertically(6);
        Frames(3, Three);
        for (int32 Y = 0; Y < 3; ++Y)
        {
            EXPECT_EQ(QVRootScreenTest::Row(*Result(), Y, 20), LineRow(Y + 1)) << bWorkerBehind << ", row " << Y;
        }
        Emulator->ManuallyScrollScreenVertically(-3);
        Frames(3, Three);
        for (int32 Y = 0; Y < 3; ++Y)
        {
            EXPECT_EQ(QVRootScreenTest::Row(*Result(), Y, 20), LineRow(Y + 4)) << bWorkerBehind << ", row " << Y;
        }
        Emulator->Kill();
        Frames(2, Five);
    }
}

// Scrolled back by hand, a program's cursor block is drawn nowhere in the view, neither at its cell
// (where a history row now shows) nor below it; back at the bottom it shows at its cell again.
TEST_F(FQVRootScreenTest, ScrolledBackTheCursorBlockIsNotDrawnOverTheHistory)
{
    UQVVideoTerminalEmulator* Emulator = NewObject<UQVVideoTerminalEmulator>();
    Emulator->bShowCursorAtStart = true;
    ASSERT_TRUE(Screen->AddScreenObject(Emulator));
    Frames(3);
    ASSERT_EQ(Emulator->GetTermSize(), FIntPoint(20, 5));
    // A steady block: what the frames show does not depend on when they are taken.
    Emulator->Cursor->SetShouldBlink(false);

    // Seven lines on five rows, the prompt on the last.
    Emulator->Parse(FString(TEXT("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n$ ")));
    Frames(3);
    ASSERT_NE(Result(), nullptr);
    const FColor Block = QVRootScreenTest::BackgroundAt(*Result(), 2, 4);
    ASSERT_NE(Block, QVRootScreenTest::BackgroundAt(*Result(), 3, 4)) << "the cursor block after the prompt";

    const auto BlockCells = [this, &Block]()
    {
        std::string Cells;
        for (int32 Y = 0; Y < 5; ++Y)
        {
            for (int32 X = 0; X < 20; ++X)
            {
                if (QVRootScreenTest::BackgroundAt(*Result(), X, Y) == Block)
                {
                    Cells.append(Cells.empty() ? "" : " ").append(std::to_string(X)).append(",").append(std::to_string(Y));
                }
            }
        }
        return Cells;
    };
    // Two rows scrolled off: the view goes back one row, then the other.
    for (const int32 Rows : {1, 2})
    {
        Emulator->ManuallyScrollScreenVertically(1);
        Frames(3);
        EXPECT_EQ(BlockCells(), "") << "scrolled back " << Rows << " rows";
    }
    Emulator->ManuallyScrollScreenVertically(-2);
    Frames(3);
    EXPECT_EQ(BlockCells(), "2,4");
}
