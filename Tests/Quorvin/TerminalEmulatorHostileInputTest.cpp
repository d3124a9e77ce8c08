// Hostile output fed to the emulator: numbers far beyond 32 bits, thousands of parameters, strings
// that never end, colour sequences cut short, and more distinct colours in one frame than a 16-bit
// index could name. The cursor must stay on the screen, every recorded edit must lie on it, and
// every cell must carry the colour it was printed with.

#include "TerminalEmulatorFixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
std::string Repeat(const std::string& Piece, int32 Count)
{
    std::string Text;
    for (int32 Index = 0; Index < Count; ++Index)
    {
        Text += Piece;
    }
    return Text;
}
} // namespace

TEST_F(FQVTerminalEmulatorTest, HostileSequencesKeepTheCursorAndEditsOnTheScreen)
{
    const std::string Huge = "99999999999999999999";
    const std::string Cases[] = {
        "\x1b[" + Huge + "A\x1b[" + Huge + "B\x1b[" + Huge + "C\x1b[" + Huge + "Dx",
        "\x1b[" + Huge + ";" + Huge + "Hx\x1b[2147483647;2147483647Hy\x1b[2147483648;1Hz",
        "\x1b[2147483647C\x1b[2147483647Bx\x1b[2147483647Ex\x1b[2147483647Fx",
        "\x1b[2147483647S\x1b[2147483647T\x1b[2147483647L\x1b[2147483647M\x1b[2147483647P\x1b[2147483647X",
        "\x1b[2147483647;2147483647r\x1b[5;3r\x1b[2147483647bq\x1b[2147483647J\x1b[2147483647K",
        "\x1b[" + Repeat("1;", 20000) + "m\x1b[" + Repeat(";", 20000) + "Hx\x1b[" + Repeat("38;2;", 5000) + "mz",
        "\x1b]0;" + Repeat("title without end ", 20000) + "still inside",
        "\x1b[38;2mA\x1b[38;2;255mB\x1b[48;2;1;2mC\x1b[38;2;" + Huge + ";0;0mD\x1b[38;2;-5;300;7mE",
        "\x1b[" + Repeat("9", 5000) + "Ax\x1b[" + Repeat("0", 5000) + "1;" + Repeat("0", 5000) + "80Hy",
    };
    for (const std::string& Case : Cases)
    {
        SCOPED_TRACE(Case.substr(0, 60));
        Forget();
        Emulator->ParseUTF8(reinterpret_cast<const uint8*>(Case.data()), static_cast<int32>(Case.size()));
        // Then ordinary text, which must print wherever the hostile part left the cursor.
        Emulator->Parse(TEXT("\x1b\\\x18ok"));
        const FQVCoord Cursor = Emulator->GetCursorPos();
        EXPECT_GE(Cursor.X, 1);
        EXPECT_LE(Cursor.X, Columns);
        EXPECT_GE(Cursor.Y, 1);
        EXPECT_LE(Cursor.Y, Rows);
        const TSharedPtr<FQVVTEmulatorPayload> Payload = Emulator->GetPendingVTEmuPayload();
        ASSERT_TRUE(Payload.IsValid());
        int32 NumSet = 0;
        for (const FQVVTEmulatorOperation Operation : Payload->Operations)
        {
            if (Operation.Type == EQVVTEmulatorOperationType::SetCell)
            {
                ++NumSet;
                EXPECT_TRUE(Operation.Coord.X >= 0 && Operation.Coord.X < Columns && Operation.Coord.Y >= 0 &&
                            Operation.Coord.Y < Rows)
                    << Operation.Coord.X << "," << Operation.Coord.Y;
            }
        }
        EXPECT_GE(NumSet, 2) << "the closing text was not printed";
    }
}

TEST_F(FQVTerminalEmulatorTest, EveryCellOfAFrameWithManyThousandColoursKeepsItsOwnColour)
{
    // 70000 distinct foreground colours and a few hundred backgrounds in one frame: far more
    // styles than 16 bits can index, and many colour changes that miss the recent-colour cache.
    constexpr int32 NumGlyphs = 70000;
    std::string Output;
    for (int32 Index = 0; Index < NumGlyphs; ++Index)
    {
        const int32 R = Index & 0xFF;
        const int32 G = (Index >> 8) & 0xFF;
        const int32 B = (Index * 7) & 0xFF;
        Output += "\x1b[38;2;" + std::to_string(R) + ";" + std::to_string(G) + ";" + std::to_string(B) + "m";
        if (Index % 200 == 0)
        {
            Output += "\x1b[48;2;" + std::to_string(Index / 200 % 256) + ";1;2m";
        }
        Output += static_cast<char>('a' + Index % 26);
    }
    Forget();
    Emulator->ParseUTF8(reinterpret_cast<const uint8*>(Output.data()), static_cast<int32>(Output.size()));
    const TSharedPtr<FQVVTEmulatorPayload> Payload = Emulator->GetPendingVTEmuPayload();
    ASSERT_TRUE(Payload.IsValid());
    int32 Glyph = 0;
    for (const FQuorvinCell& Cell : QVTerminalEmulatorTest::SetCells(Payload.Get()))
    {
        ASSERT_LT(Glyph, NumGlyphs);
        // The bytes are sRGB; the cells hold them decoded.
        const FLinearColor Expected = FLinearColor::FromSRGBColor(FColor(Glyph & 0xFF, (Glyph >> 8) & 0xFF, (Glyph * 7) & 0xFF));
        ASSERT_EQ(Cell.Glyph, 'a' + Glyph % 26) << Glyph;
        ASSERT_NEAR(Cell.FGColor.R, Expected.R, 1e-6f) << Glyph;
        ASSERT_NEAR(Cell.FGColor.G, Expected.G, 1e-6f) << Glyph;
        ASSERT_NEAR(Cell.FGColor.B, Expected.B, 1e-6f) << Glyph;
        ASSERT_NEAR(Cell.BGColor.R, FLinearColor::FromSRGBColor(FColor(Glyph / 200 % 256, 1, 2)).R, 1e-6f) << Glyph;
        ++Glyph;
    }
    EXPECT_EQ(Glyph, NumGlyphs);
}

TEST_F(FQVTerminalEmulatorTest, BytesFedAtOnceRecordWhatTheyRecordFedOneByOne)
{
    // The bulk reader prints plain text without the state machine: it must agree with the
    // per-character path on text interleaved with sequences, broken UTF-8, controls and wraps.
    const std::string Output = "plain \x1b[31mred\x1b[0m \xc3\xa9\xe2\x94\x80 broken \xe2\x94x \xc3 tail\r\n" +
                               Repeat("wrap-me-around-the-right-margin ", 6) + "\x1b[3;70H\x1b[7mINV\x1b[27m" +
                               "\x1b]2;a title\x07" "after osc\x1b[2Kline\x1b" "Dnext\x1b[5;10rin region\n\n\n\n\nend\x1b[r";
    Forget();
    for (const char Byte : Output)
    {
        const uint8 Single = static_cast<uint8>(Byte);
        Emulator->ParseUTF8(&Single, 1);
    }
    const std::string OneByOne = Operations();
    const FQVCoord CursorOneByOne = Emulator->GetCursorPos();
    // Back to the same start: margins reset, cursor home, default colours.
    Emulator->Parse(TEXT("\x1b[r\x1b[H\x1b[0m"));
    Forget();
    Emulator->ParseUTF8(reinterpret_cast<const uint8*>(Output.data()), static_cast<int32>(Output.size()));
    EXPECT_EQ(Operations(), OneByOne);
    EXPECT_EQ(Emulator->GetCursorPos().X, CursorOneByOne.X);
    EXPECT_EQ(Emulator->GetCursorPos().Y, CursorOneByOne.Y);
}

TEST(VTEmulatorPayload, ColourPairsSharingAForegroundKeepTheirOwnBackground)
{
    // One foreground over hundreds of backgrounds, each used twice: pairs that meet in the
    // recent-colour cache must still be told apart by their background.
    FQVVTEmulatorPayload Payload;
    const FLinearColor Foreground(0.25f, 0.5f, 0.75f, 1.0f);
    constexpr int32 NumBackgrounds = 300;
    const auto Background = [](int32 Index) { return FLinearColor(Index / 512.0f, 0.0f, 1.0f - Index / 512.0f, 1.0f); };
    for (int32 Pass = 0; Pass < 2; ++Pass)
    {
        for (int32 Index = 0; Index < NumBackgrounds; ++Index)
        {
            Payload.RecordSetCell(FQVCoord(Index % 80, Index / 80), 'x', Foreground, Background(Index));
        }
    }
    ASSERT_EQ(Payload.Operations.Num(), 2 * NumBackgrounds);
    for (int32 Index = 0; Index < 2 * NumBackgrounds; ++Index)
    {
        const FQVVTEmulatorOperation Operation = Payload.Operations[Index];
        ASSERT_EQ(Operation.Cell.FGColor, Foreground) << Index;
        ASSERT_EQ(Operation.Cell.BGColor, Background(Index % NumBackgrounds)) << Index;
    }
}

TEST_F(FQVTerminalEmulatorTest, AFloodOfUnhandledControlsIsReportedAFewTimesThenCounted)
{
    // 60,000 unhandled C1 controls in one frame, as from a binary file printed through the terminal.
    Feed(std::string(60000, '\x85'));
    EXPECT_EQ(Log.Count(TEXT("UNHANDLED EXECUTE")), FQVReportFlood::MaxReportsShown);

    // A frame without reports ends the flood: its count is logged once, and the next report is
    // shown whole again.
    GFrameCounter.fetch_add(2);
    Emulator->Tick(1.0f / 60.0f);
    EXPECT_EQ(Log.Count(TEXT("UNHANDLED: 59992 more reports coalesced")), 1);
    Feed("\x85");
    EXPECT_EQ(Log.Count(TEXT("UNHANDLED EXECUTE")), FQVReportFlood::MaxReportsShown + 1);
}
