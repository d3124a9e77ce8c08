// The emulator's screen model beyond single sequences: bounds on outside input, scrolling by hand,
// pacing, reset, palette, size changes and UTF-8 input.

#include "TerminalEmulatorFixture.h"

#include "Colors/QuorvinColorPalettes.h"

namespace
{
const std::string Esc = "\x1b";
}

TEST_F(FQVTerminalEmulatorTest, OutsideInputCannotGrowTheCollectionsOrCountsBeyondTheTerminal)
{
    // A parameter string longer than the bound: the sequence is dropped whole, nothing beyond
    // the bound is kept, and the text after it prints normally.
    Feed(Esc + "[" + std::string(100000, '1'));
    EXPECT_LE(Emulator->Params.Len(), UQVVideoTerminalEmulator::MaxParamsLength);
    Feed("mA");
    EXPECT_EQ(Operations(), "S(0,0)'A'");
    EXPECT_EQ(Emulator->FGIndex, 7);

    Forget();
    Feed(Esc + "]0;" + std::string(100000, 'x'));
    EXPECT_LE(Emulator->OSCString.Len(), UQVVideoTerminalEmulator::MaxOSCLength);
    Feed("\x07");
    EXPECT_EQ(Emulator->GetWindowTitle().Len(), UQVVideoTerminalEmulator::MaxOSCLength - 2);

    // Erase characters stops at the last column; a count beyond 32 bits is refused.
    Forget();
    Feed(Esc + "[1;71H" + Esc + "[2147483647X");
    EXPECT_EQ(Emulator->GetPendingVTEmuPayload()->GetCost(), 10);
    Forget();
    Feed(Esc + "[99999999999X" + Esc + "[99999999999A" + Esc + "[1;4294967297H");
    EXPECT_EQ(Operations(), "");
    EXPECT_EQ(Emulator->CursorPos, FQVCoord(71, 1));
    EXPECT_EQ(Log.Count(TEXT("UNHANDLED CSI DISPATCH")), 3);

    // Huge counts move to the margins without wrapping around.
    Feed(Esc + "[2147483647C" + Esc + "[2147483647B");
    EXPECT_EQ(Emulator->CursorPos, FQVCoord(80, 24));
    Feed(Esc + "[2147483647D" + Esc + "[2147483647A");
    EXPECT_EQ(Emulator->CursorPos, FQVCoord(1, 1));

    // Margins far outside the terminal are kept on it, and so are the erases that read them.
    Forget();
    Feed(Esc + "[0;2000000000r" + Esc + "[2J");
    EXPECT_EQ(Emulator->TopMargin, 1);
    EXPECT_EQ(Emulator->BottomMargin, Rows);
    EXPECT_EQ(Operations(), "E(0,0-79,23)");
}

TEST_F(FQVTerminalEmulatorTest, ReverseWrapWithoutColumnsBetweenTheMarginsDoesNotDivideByZero)
{
    Emulator->ColumnMode = EQuorvinColumnMode::Custom;
    Emulator->CustomColumnWidth = 0;
    Emulator->ResetEmulator();
    ASSERT_EQ(Emulator->RightMargin - Emulator->LeftMargin + 1, 0);
    Feed(Esc + "[?45h" + Esc + "[3;1H\b" + Esc + "[5D");
    EXPECT_EQ(Emulator->CursorPos, FQVCoord(1, 3));
}

TEST_F(FQVTerminalEmulatorTest, ScrollingByHandStaysWithinWhatWasDrawnAndOutputSnapsBack)
{
    // Nothing has scrolled: the view cannot move up, nor down below the live screen.
    Emulator->ManuallyScrollScreenVertically(3);
    Emulator->ManuallyScrollScreenVertically(-3);
    EXPECT_EQ(Operations(), "");

    Feed(Esc + "[24;1H\n\n\n\n\n");
    EXPECT_EQ(Emulator->NaturalScroll, FIntPoint(0, -5));
    Forget();
    Emulator->ManuallyScrollScreenVertically(3);
    Emulator->ManuallyScrollScreenVertically(10);
    EXPECT_EQ(Emulator->ManualScroll, FIntPoint(0, 5));
    EXPECT_EQ(Operations(), "Sc(0,3) Sc(0,2)");
    EXPECT_EQ(Emulator->CursorPos.Y, 29);
    Emulator->ManuallyScrollScreenVertically(-2);
    EXPECT_EQ(Emulator->ManualScroll, FIntPoint(0, 3));

    // Any output returns to the live screen first.
    Forget();
    Feed("A");
    EXPECT_EQ(Emulator->ManualScroll, FIntPoint(0, 0));
    EXPECT_EQ(Operations(), "SS(0,-5) S(0,23)'A'");
    EXPECT_EQ(Emulator->CursorPos, FQVCoord(2, 24));
}

TEST_F(FQVTerminalEmulatorTest, WithoutScrollingOutputContinuesBelowTheScreen)
{
    Emulator->bCanScroll = false;
    Feed(Esc + "[24;1H\nA");
    EXPECT_EQ(Operations(), "S(0,24)'A'");
    EXPECT_EQ(Emulator->CursorPos, FQVCoord(2, 25));
    Emulator->ManuallyScrollScreenVertically(1);
    EXPECT_EQ(Emulator->ManualScroll, FIntPoint(0, 0));
}

TEST_F(FQVTerminalEmulatorTest, PacingParsesEightBitsPerCharacterAndReportsCompletionOnce)
{
    Emulator->LimitBaudRate(80);
    EXPECT_TRUE(Emulator->bLimitBaudRate);
    Emulator->Parse(FString(TEXT("0123456789ABCDE")));
    EXPECT_EQ(Operations(), "");

    // 0.05 s earns half a character: nothing yet, and the time is kept for the next tick.
    Emulator->Tick(0.05f);
    EXPECT_EQ(Operations(), "");
    Emulator->Tick(0.06f);
    EXPECT_EQ(Operations(), "S(0,0)'0'");
    Emulator->Tick(0.9f);
    EXPECT_EQ(Operations(), "S(0,0)'0123456789'");
    EXPECT_EQ(Emulator->NumDrawCompletes, 0);

    // Two seconds would pay for twenty characters; five remain, and completion is told once.
    Emulator->Tick(2.0f);
    EXPECT_EQ(Operations(), "S(0,0)'0123456789ABCDE'");
    EXPECT_EQ(Emulator->NumDrawCompletes, 1);
    EXPECT_TRUE(Emulator->BaudParseCache.IsEmpty());
    Emulator->Tick(2.0f);
    EXPECT_EQ(Emulator->NumDrawCompletes, 1);

    // Below 8 bits per second the first paced tick raises the rate to 8.
    Emulator->LimitBaudRate(4);
    Emulator->Parse(FString(TEXT("x")));
    Emulator->Tick(1.0f);
    EXPECT_EQ(Emulator->BaudRateLimit, 8);
    EXPECT_EQ(Emulator->NumDrawCompletes, 2);

    Emulator->LimitBaudRate(0);
    EXPECT_FALSE(Emulator->bLimitBaudRate);
    EXPECT_EQ(Emulator->BaudRateLimit, 0);
}

TEST_F(FQVTerminalEmulatorTest, ResetKeepsTheScreenButDropsUnrenderedEdits)
{
    Feed(Esc + "[?8l" + Esc + "[?7l" + Esc + "[5;20r" + Esc + "[1;31mAB" + Esc + "[");
    Emulator->ResetEmulator();
    EXPECT_EQ(Emulator->GetPendingVTEmuPayload(), nullptr);
    EXPECT_EQ(Emulator->CursorPos, FQVCoord(1, 1));
    EXPECT_EQ(Emulator->TopMargin, 1);
    EXPECT_EQ(Emulator->BottomMargin, Rows);
    EXPECT_TRUE(Emulator->bAutoWrap);
    EXPECT_FALSE(Emulator->bAutoRepeat);
    EXPECT_FALSE(Emulator->bBold);
    EXPECT_EQ(Emulator->FGIndex, 7);
    EXPECT_EQ(Emulator->GetParserState(), EQuorvinVTState::Ground);
    Feed("A");
    EXPECT_EQ(Operations(), "S(0,0)'A'");
}

TEST_F(FQVTerminalEmulatorTest, PaletteTakesNamedColoursAndFallsBackToCGA)
{
    const TMap<FName, FLinearColor> CGA = UQuorvinColorPalettes::GetColorPalette(EQuorvinColorPalette::CGA);
    TMap<FName, FLinearColor> Custom;
    Custom.Add(FName(TEXT("Red")), FLinearColor(0.5f, 0.25f, 0.125f, 1.0f));
    Emulator->SetColorPalette(Custom);
    ASSERT_EQ(Emulator->ColorPalette.Num(), 16);
    EXPECT_EQ(Emulator->ColorPalette[1], FLinearColor(0.5f, 0.25f, 0.125f, 1.0f));
    EXPECT_EQ(Emulator->ColorPalette[0], CGA[FName(TEXT("Black"))]);
    EXPECT_EQ(Emulator->ColorPalette[15], CGA[FName(TEXT("BrightWhite"))]);
    // Bold brightens only the eight low colours; indices beyond the palette are transparent.
    EXPECT_EQ(Emulator->GetColor(3, true), Emulator->ColorPalette[11]);
    EXPECT_EQ(Emulator->GetColor(12, true), Emulator->ColorPalette[12]);
    EXPECT_EQ(Emulator->GetColor(200, false), FLinearColor::Transparent);
}

// A program under a pseudo terminal is only told a new size and repaints nothing: the text stays,
// and the cursor, its colours and a pending wrap stay on it.
TEST_F(FQVTerminalEmulatorTest, SizeChangeKeepsTheTextAndTheCursorOnIt)
{
    // The first size (given when the emulator joined the tree) set the screen up.
    EXPECT_EQ(Emulator->FGIndex, 7);
    FIntPoint Told(0, 0);
    Emulator->TermSizeChangedDelegate.BindLambda([&Told](int32 Columns, int32 Rows) { Told = FIntPoint(Columns, Rows); });
    Feed("line1\r\nline2\r\n" + Esc + "[31m" + Esc + "[3;9r" + Esc + "[3;1H" + "line3");
    Forget();
    Root->UpdateScreenRect(FQVIntRect(0, 0, 40, 12), true);
    EXPECT_EQ(Told, FIntPoint(40, 12));
    EXPECT_EQ(Emulator->GetTermSize(), FIntPoint(40, 12));
    EXPECT_EQ(Emulator->GetMargins(), FQVIntMargin(1, 1, 40, 12));
    EXPECT_EQ(Emulator->CursorPos, FQVCoord(6, 3));
    EXPECT_EQ(Emulator->FGIndex, 1);
    EXPECT_EQ(Operations(), "") << "nothing is erased, moved or redrawn";
    Feed("\r\nline4");
    EXPECT_EQ(Operations(), "S(0,3)'line4'");

    // Too short for the cursor's row: the text above it scrolls off the top, the cursor's line
    // becomes the last, and the view can be scrolled back to what left.
    Feed(Esc + "[11;38Hx");
    Forget();
    Root->UpdateScreenRect(FQVIntRect(0, 0, 30, 5), true);
    EXPECT_EQ(Operations(), "Sc(0,-6)");
    EXPECT_EQ(Emulator->CursorPos, FQVCoord(30, 5)) << "row 11 is now row 5, column 39 clamped to 30";
    Emulator->ManuallyScrollScreenVertically(100);
    EXPECT_EQ(Emulator->ManualScroll, FIntPoint(0, 6));

    // Output goes back to the live screen, then on from the cursor.
    Forget();
    Feed("\ry");
    EXPECT_EQ(Operations(), "SS(0,-6) S(0,4)'y'");
}

// A terminal resize empties the whole cell buffer, and a program under a pseudo terminal repaints
// nothing: the emulator draws its live screen again, under the layer offset it goes on from.
TEST_F(FQVTerminalEmulatorTest, AfterATerminalResizeTheScreenIsDrawnAgain)
{
    // Bytes fed at once print runs of plain text in one step; one by one, glyph by glyph.
    const std::string Runs = Esc + "[24;1Hone\r\n" + Esc + "[44mtwo";
    Emulator->ParseUTF8(reinterpret_cast<const uint8*>(Runs.data()), static_cast<int32>(Runs.size()));
    Feed(Esc + "[0m\r\nthree" + Esc + "[23;3H" + Esc + "[K");
    const FLinearColor Blue = QVTerminalEmulatorTest::SetCells(Emulator->GetPendingVTEmuPayload().Get())[3].BGColor;
    Emulator->Render();

    // Shorter: the screen scrolls three rows up to keep the cursor's line (row 23) the last; the
    // line under it leaves at the bottom.
    Emulator->OnTermResize(FQVIntRect(0, 0, 40, 20));
    Emulator->Render();
    EXPECT_EQ(Emulator->CursorPos, FQVCoord(3, 20));
    ASSERT_TRUE(Emulator->LastDispatched.IsValid());
    EXPECT_EQ(QVTerminalEmulatorTest::Describe(Emulator->LastDispatched.Get()),
              "SS(0,-5) S(0,18)'one' S(0,19)'tw" + std::string(38, ' ') + "'");
    const TArray<FQuorvinCell> Cells = QVTerminalEmulatorTest::SetCells(Emulator->LastDispatched.Get());
    ASSERT_EQ(Cells.Num(), 3 + 40);
    EXPECT_EQ(Cells[3].BGColor, Blue) << "'t' keeps its colours";
    EXPECT_EQ(Cells[5].FGColor, FLinearColor::Transparent) << "an erased cell is a blank";

    // Output then goes on from the cursor; a cleared layer is not drawn again.
    Emulator->LastDispatched.Reset();
    Feed("!");
    EXPECT_EQ(Operations(), "S(2,19)'!'");
    Emulator->Render();
    Emulator->ClearLayer_();
    Emulator->OnTermResize(FQVIntRect(0, 0, 40, 21));
    Emulator->Render();
    EXPECT_EQ(QVTerminalEmulatorTest::Describe(Emulator->LastDispatched.Get()), "SS(0,-5)");
}

TEST_F(FQVTerminalEmulatorTest, SizeChangeKeepsAPendingWrapOnTheRightMargin)
{
    // A full line leaves the cursor on the last column with a pending wrap; a change of height
    // keeps it, so the next glyph still starts the next line instead of overwriting the last one.
    Feed(std::string(Columns, 'a'));
    ASSERT_TRUE(Emulator->bPendingWrap);
    Root->UpdateScreenRect(FQVIntRect(0, 0, Columns, 30), true);
    EXPECT_TRUE(Emulator->bPendingWrap);
    Forget();
    Feed("b");
    EXPECT_EQ(Operations(), "S(0,1)'b'");

    // A narrower screen moves the cursor: the wrap it waited for is gone.
    Feed(std::string(Columns - 1, 'c'));
    ASSERT_TRUE(Emulator->bPendingWrap);
    Root->UpdateScreenRect(FQVIntRect(0, 0, 50, 30), true);
    EXPECT_FALSE(Emulator->bPendingWrap);
    EXPECT_EQ(Emulator->CursorPos, FQVCoord(50, 2));

    // Without scrolling the cursor keeps a row below a shorter screen.
    Emulator->bCanScroll = false;
    Feed(Esc + "[28;1H");
    Forget();
    Root->UpdateScreenRect(FQVIntRect(0, 0, 50, 10), true);
    EXPECT_EQ(Operations(), "");
    EXPECT_EQ(Emulator->CursorPos, FQVCoord(1, 28));
}

TEST_F(FQVTerminalEmulatorTest, UTF8InputDecodesAcrossCallsAndShowsBrokenSequencesAsReplacements)
{
    // "─┐" split inside the second character, then a CSI given as the character U+009B.
    const uint8 First[] = {0xE2, 0x94, 0x80, 0xE2, 0x94};
    const uint8 Second[] = {0x90, 'x', 0xC2, 0x9B, '2', ';', '5', 'H'};
    Emulator->ParseUTF8(First, sizeof(First));
    Emulator->ParseUTF8(Second, sizeof(Second));
    const TArray<FQVVTEmulatorOperation>& Operations = Emulator->GetPendingVTEmuPayload()->Operations.Expanded();
    ASSERT_EQ(Operations.Num(), 3);
    EXPECT_EQ(Operations[0].Cell.Glyph, 0x2500);
    EXPECT_EQ(Operations[1].Cell.Glyph, 0x2510);
    EXPECT_EQ(Operations[2].Cell.Glyph, 'x');
    EXPECT_EQ(Emulator->CursorPos, FQVCoord(5, 2));

    // A broken sequence shows as U+FFFD; so does a code point beyond 16 bits.
    Forget();
    const uint8 Broken[] = {0xE2, 'A', 0xF0, 0x9F, 0x98, 0x80};
    Emulator->ParseUTF8(Broken, sizeof(Broken));
    const TArray<FQVVTEmulatorOperation>& More = Emulator->GetPendingVTEmuPayload()->Operations.Expanded();
    ASSERT_EQ(More.Num(), 3);
    EXPECT_EQ(More[0].Cell.Glyph, 0xFFFD);
    EXPECT_EQ(More[1].Cell.Glyph, 'A');
    EXPECT_EQ(More[2].Cell.Glyph, 0xFFFD);
}

// Text given as UTF-16 (a program's output as the run applet hands it over) carries a character
// beyond 16 bits as two halves: they fill one cell, and a half without its partner fills one too.
TEST_F(FQVTerminalEmulatorTest, ACharacterBeyondSixteenBitsFillsOneCell)
{
    constexpr TCHAR High = 0xD83D, Low = 0xDE00, Replacement = 0xFFFD;
    struct FCase
    {
        const char* Name;
        TArray<FString> Texts;
        TArray<int32> Glyphs;
    };
    const auto Text = [](std::initializer_list<TCHAR> Units)
    {
        FString Made;
        for (const TCHAR Unit : Units)
        {
            Made.AppendChar(Unit);
        }
        return Made;
    };
    const FCase Cases[] = {
        {"a pair", {Text({High, Low, 'x'})}, {Replacement, 'x'}},
        {"a pair split between texts", {Text({'a', High}), Text({Low, 'b'})}, {'a', Replacement, 'b'}},
        {"a first half alone", {Text({High, 'a'})}, {Replacement, 'a'}},
        {"a second half alone", {Text({Low, 'a'})}, {Replacement, 'a'}},
        {"a first half, then a pair", {Text({High, High, Low})}, {Replacement, Replacement}},
        {"a first half before a control", {Text({High, '\r', 'z'})}, {Replacement, 'z'}},
    };
    for (const FCase& Case : Cases)
    {
        Emulator->ResetEmulator();
        Forget();
        for (const FString& Part : Case.Texts)
        {
            Emulator->Parse(Part);
        }
        TArray<int32> Glyphs;
        for (const FQuorvinCell& Cell : QVTerminalEmulatorTest::SetCells(Emulator->GetPendingVTEmuPayload().Get()))
        {
            Glyphs.Add(Cell.Glyph);
        }
        EXPECT_EQ(Glyphs, Case.Glyphs) << Case.Name;
    }

    // Paced output joins the halves as it parses them.
    Emulator->ResetEmulator();
    Forget();
    Emulator->LimitBaudRate(9600);
    Emulator->Parse(Text({High, Low, 'x'}));
    Emulator->Tick(1.0f);
    EXPECT_EQ(Operations(), "S(0,0)'?x'");
    EXPECT_EQ(Emulator->CursorPos, FQVCoord(3, 1));
}

// A program gives 24-bit colours as sRGB bytes, as the screen shows them; cells hold linear colour.
TEST_F(FQVTerminalEmulatorTest, TwentyFourBitColoursShowAsTheBytesTheProgramGave)
{
    struct FCase
    {
        std::string Sequence;
        FColor Foreground;
        FColor Background;
    };
    // The default background has no colour (the terminal's own shows); inverse makes its palette
    // entry, black, the glyph's colour.
    const FColor Grey(0xAA, 0xAA, 0xAA), Black(0, 0, 0), None(0, 0, 0, 0);
    const FCase Cases[] = {
        {"38;2;255;128;0", FColor(0xFF, 0x80, 0x00), None},
        {"48;2;18;52;86", Grey, FColor(0x12, 0x34, 0x56)},
        {"38;2;1;2;3;48;2;254;253;252", FColor(1, 2, 3), FColor(254, 253, 252)},
        {"38;2;128;128;128;7", Black, FColor(0x80, 0x80, 0x80)},
        {"38;2;300;0;255", FColor(0xFF, 0x00, 0xFF), None},
    };
    for (const FCase& Case : Cases)
    {
        Forget();
        Feed(Esc + "[0m" + Esc + "[" + Case.Sequence + "mX");
        const TArray<FQuorvinCell> Cells = QVTerminalEmulatorTest::SetCells(Emulator->GetPendingVTEmuPayload().Get());
        ASSERT_EQ(Cells.Num(), 1) << Case.Sequence;
        EXPECT_EQ(Cells[0].FGColor.ToFColorSRGB(), Case.Foreground) << Case.Sequence;
        EXPECT_EQ(Cells[0].BGColor.ToFColorSRGB(), Case.Background) << Case.Sequence;
    }

    // Every byte comes back as itself.
    for (int32 Byte = 0; Byte < 256; ++Byte)
    {
        Forget();
        Feed(Esc + "[38;2;" + std::to_string(Byte) + ";0;0mX");
        const TArray<FQuorvinCell> Cells = QVTerminalEmulatorTest::SetCells(Emulator->GetPendingVTEmuPayload().Get());
        ASSERT_EQ(Cells.Num(), 1);
        ASSERT_EQ(Cells[0].FGColor.ToFColorSRGB().R, Byte);
    }
}
