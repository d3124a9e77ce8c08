// Plain ASCII printed in runs (ParseUTF8 hands the glyphs after the first of a line to the
// emulator in one step) and other characters printed without the state machine, against the same
// text fed one character at a time through the state machine and PrintGlyph: the
// recorded edits with their colours, the cursor, the pending wrap and the print extent agree,
// at the right margin, with auto-wrap off, in origin mode, from a cursor restored right of the
// margin, while scrolling, through inverse colours, and with characters beyond ASCII.

#include "TerminalEmulatorFixture.h"

#include <cstring>
#include <vector>

namespace
{
struct FPrintCase
{
    const char* Name;
    std::string Bytes;
};

std::string Letters(int32 Count)
{
    std::string Text;
    for (int32 Index = 0; Index < Count; ++Index)
    {
        Text += static_cast<char>('!' + (Index * 7) % 94);
    }
    return Text;
}
/**
 * Runs of every length up to forty letters, each ended by a byte just outside printable ASCII
 * (a C0 control, DEL, a byte past ASCII, a character's lead byte) and followed by more letters,
 * so that the end of a run falls on every place of the stretches the runs are scanned in.
 */
std::string RunsEndedEverywhere()
{
    std::string Bytes;
    for (const char* Breaker : {"\x1f", "\x7f", "\x80", "\xc3\xa9"})
    {
        for (int32 Length = 0; Length <= 40; ++Length)
        {
            Bytes += "\r" + Letters(Length) + Breaker + Letters(20);
        }
    }
    return Bytes;
}
} // namespace

class FQVTerminalEmulatorPrintRunTest : public FQVTerminalEmulatorTest
{
protected:
    virtual void SetUp() override
    {
        FQVTerminalEmulatorTest::SetUp();
        Twin = AddTwin(false);
        ASSERT_NE(Twin, nullptr);
    }

    /** The emulator and its twin recorded the same edits and stand in the same state. */
    void ExpectSameRecording()
    {
        const TSharedPtr<FQVVTEmulatorPayload>& Runs = Emulator->GetPendingVTEmuPayload();
        const TSharedPtr<FQVVTEmulatorPayload>& Glyphs = Twin->GetPendingVTEmuPayload();
        ASSERT_TRUE(Runs.IsValid() && Glyphs.IsValid());
        EXPECT_EQ(QVTerminalEmulatorTest::Describe(Runs.Get()), QVTerminalEmulatorTest::Describe(Glyphs.Get()));
        ASSERT_EQ(Runs->Operations.Num(), Glyphs->Operations.Num());
        EXPECT_EQ(Runs->NumSetCells, Glyphs->NumSetCells);
        for (int32 Index = 0; Index < Runs->Operations.Num(); ++Index)
        {
            const FQVVTEmulatorOperation A = Runs->Operations[Index];
            const FQVVTEmulatorOperation B = Glyphs->Operations[Index];
            EXPECT_EQ(A.Cell.Glyph, B.Cell.Glyph) << "edit " << Index;
            EXPECT_EQ(A.Cell.FGColor, B.Cell.FGColor) << "edit " << Index;
            EXPECT_EQ(A.Cell.BGColor, B.Cell.BGColor) << "edit " << Index;
        }
        EXPECT_EQ(Emulator->CursorPos, Twin->CursorPos);
        EXPECT_EQ(Emulator->bPendingWrap, Twin->bPendingWrap);
        EXPECT_EQ(Emulator->NaturalScroll, Twin->NaturalScroll);
        EXPECT_EQ(Emulator->GetCursorPrintMagnitude(), Twin->GetCursorPrintMagnitude());
        EXPECT_EQ(Emulator->Cursor->GetCursorPosition(), Twin->Cursor->GetCursorPosition());
    }

    /** Both emulators back to their first state, with nothing recorded. */
    void ResetBoth()
    {
        Emulator->ResetEmulator();
        Twin->ResetEmulator();
        Emulator->ResetForTest();
        Twin->ResetForTest();
        // The print extent only grows: without this, every case after a full line compares 80.
        Emulator->ResetCursorPrintMagnitude();
        Twin->ResetCursorPrintMagnitude();
    }

    void FeedWhole(UQVTestTerminalEmulator* Target, const std::string& Bytes)
    {
        Target->ParseUTF8(reinterpret_cast<const uint8*>(Bytes.data()), static_cast<int32>(Bytes.size()));
    }

    UQVTestTerminalEmulator* Twin = nullptr;
};

TEST_F(FQVTerminalEmulatorPrintRunTest, RunsRecordWhatGlyphByGlyphPrintingRecords)
{
    const FPrintCase Cases[] = {
        {"a line that wraps and scrolls", Letters(200) + "\r\n" + Letters(79) + "\r\n" + Letters(81)},
        {"left and right margins", "\x1b[?69h\x1b[5;20s" + Letters(40) + "\r\n" + Letters(3)},
        {"auto-wrap off", "\x1b[?7l" + Letters(100) + "\r" + Letters(5)},
        {"tabs after colour changes and between runs",
         "A\tB\r\n\x1b[31mA\x1b[0m\tB\r\n\x1b[1;31mAB\x1b[0m\tC\t" + Letters(90) + "\t\x1b[1;75H\tx\t\ty\x1b[3\t1mz"},
        {"a tab after a full line", Letters(80) + "\t" + Letters(5) + "\r\n" + Letters(80) + "\t\t\x1b[31m" + Letters(3)},
        {"origin mode in a band of rows", "\x1b[3;6r\x1b[?6h" + Letters(30) + "\n" + Letters(300)},
        {"cursor saved right of the margin", "\x1b[1;30H\x1b" "7\x1b[?69h\x1b[5;20s\x1b" "8" + Letters(12)},
        {"on the last column", "\x1b[24;79H" + Letters(6)},
        {"a short line ending the print extent", "\x1b[3;7H" + Letters(9)},
        {"colours and inverse", "\x1b[7;31;44m" + Letters(10) + "\x1b[0;1;32m" + Letters(90)},
        {"controls between glyphs", "ab\bcd\x1b[2Cef\x1b[3Dgh\x1b[Kij" + Letters(70) + "\x1b[1;5Hxyz"},
        {"letters beyond ASCII inside a title", "\x1b]0;t\xc3\xa9\xe2\x94\x80\x07" + Letters(3) + "\x1b[3\xc3\xa9" + Letters(2)},
        {"a deleted byte inside a run", Letters(5) + "\x7f" + Letters(5) + "\x7f\x7f" + Letters(2)},
        // Box drawing and Latin-1 letters are printed at once; a C1 control (CSI as U+009B) is not.
        {"characters beyond ASCII", "\xe2\x94\x8c\xe2\x94\x80x\xc3\xa9" + Letters(78) + "\xc2\x9b" "5Cz\xc2\xa0"},
        // Last: the column mode outlives a full reset. Its margin stops at the screen's last column.
        {"a program's 132-column mode", "\x1b[?3h\x1b[?69l" + Letters(200) + "\x1b[3;70H" + Letters(30)},
    };
    for (const FPrintCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        ResetBoth();
        FeedWhole(Emulator, Case.Bytes);
        // Decoded first, then one character at a time through the state machine.
        for (const TCHAR Character : FString(UTF8_TO_TCHAR(Case.Bytes.c_str())))
        {
            Twin->ParseChar(Character);
        }
        ExpectSameRecording();
        if (HasFailure())
        {
            return;
        }
    }
}

// The same bytes fed at once and one byte per feed (no run can form, and every multi-byte
// character is split across feeds) record the same, broken and hostile input included.
TEST_F(FQVTerminalEmulatorPrintRunTest, OneFeedRecordsWhatAByteAtATimeRecords)
{
    const FPrintCase Cases[] = {
        {"runs longer than the terminal", Letters(2000)},
        {"auto-wrap off, a run past the margin", "\x1b[?7l" + Letters(300) + "\r\n" + Letters(81)},
        {"a pending wrap before a run", "\x1b[1;79H" "ab" + Letters(5) + "\x1b[2;80H" "c\x1b[?7l" + Letters(4)},
        {"margins in origin mode", "\x1b[?69h\x1b[10;30s\x1b[5;10r\x1b[?6h" + Letters(500)},
        {"runs crossing C0 controls", Letters(10) + "\t" + Letters(10) + "\r" + Letters(5) + "\n\b" + Letters(90)},
        {"deleted bytes", Letters(5) + "\x7f" + Letters(5) + "\x7f"},
        {"a raw C1 control byte", Letters(4) + "\x9b" "3C" + Letters(4) + "\x9d" "0;t\x9c" + Letters(3)},
        {"a C1 control as UTF-8", Letters(3) + "\xc2\x9b" "2D" + Letters(3)},
        {"wide and astral characters", Letters(3) + "\xf0\x9f\x98\x80\xe4\xb8\xad" + Letters(78)},
        {"a combining mark", "e\xcc\x81" + Letters(3)},
        {"broken and overlong sequences", "\xe2\x94" + Letters(4) + "\xc3\x7f\xc0\xaf\xed\xa0\x80" + Letters(2)},
        {"a sequence split between runs", Letters(3) + "\x1b[3" "1m" + Letters(3) + "\x1b]0;x\x07" + Letters(3)},
        {"runs ended at each place of a long line by each byte next to printable ASCII", RunsEndedEverywhere()},
    };
    for (const FPrintCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        ResetBoth();
        FeedWhole(Emulator, Case.Bytes);
        for (const char Byte : Case.Bytes)
        {
            FeedWhole(Twin, std::string(1, Byte));
        }
        ExpectSameRecording();
        if (HasFailure())
        {
            return;
        }
    }
}

// A view scrolled by hand returns to the live screen before any character is printed or any
// control sequence acts, whether the output comes as ASCII, as a longer UTF-8 sequence or as a
// cursor move, in bytes or as text.
TEST_F(FQVTerminalEmulatorPrintRunTest, PrintingLeavesAManuallyScrolledView)
{
    for (const bool bAsText : {false, true})
    {
        for (const std::string& Text : {std::string("ab"), std::string("\xc3\xa9\xe2\x94\x80"), std::string("\x1b[3;4Hx")})
        {
            SCOPED_TRACE(Text);
            SCOPED_TRACE(bAsText ? "as text" : "as bytes");
            ResetBoth();
            for (UQVTestTerminalEmulator* Target : {Emulator, Twin})
            {
                FeedWhole(Target, "\x1b[24;1H\n\n\n\n");
                Target->ManuallyScrollScreenVertically(2);
                ASSERT_EQ(Target->ManualScroll, FIntPoint(0, 2));
                Target->ResetForTest();
            }
            if (bAsText)
            {
                Emulator->Parse(FString(UTF8_TO_TCHAR(Text.c_str())));
            }
            else
            {
                FeedWhole(Emulator, Text);
            }
            for (const TCHAR Character : FString(UTF8_TO_TCHAR(Text.c_str())))
            {
                Twin->ParseChar(Character);
            }
            EXPECT_EQ(Emulator->ManualScroll, FIntPoint(0, 0));
            ExpectSameRecording();
        }
    }
}

// At the bounds of UTF-8: a sequence that would decode to a surrogate half, to a code point past
// U+10FFFF or to one a shorter form could hold is no character: its lead is broken at the second
// byte, and each byte shows as U+FFFD; the characters just inside the bounds print (those past 16
// bits as U+FFFD), and a C1 control sent as UTF-8 acts as that control. The same whether the
// sequence comes whole in one feed or split across feeds.
TEST_F(FQVTerminalEmulatorPrintRunTest, UTF8AtItsBoundsBecomesTheseCodes)
{
    const struct
    {
        const char* Name;
        std::string Bytes;
        std::vector<uint32> Codes;
    } Cases[] = {
        {"the first and last surrogate halves", "\xed\xa0\x80\xed\xbf\xbf", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
        {"the characters either side of the surrogates", "\xed\x9f\xbf\xee\x80\x80", {0xD7FF, 0xE000}},
        {"past U+10FFFF", "\xf4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
        {"U+10FFFF and U+10000", "\xf4\x8f\xbf\xbf\xf0\x90\x80\x80", {0xFFFD, 0xFFFD}},
        {"U+07FF in three bytes", "\xe0\x9f\xbf", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"U+FFFF in four bytes", "\xf0\x8f\xbf\xbf", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
        {"U+0800 and U+FFFF", "\xe0\xa0\x80\xef\xbf\xbf", {0x0800, 0xFFFF}},
        {"a C1 control and U+00A0", "\xc2\x85\xc2\xa0x", {0x85, 0xA0, 'x'}},
    };
    for (const auto& Case : Cases)
    {
        for (const bool bSplit : {false, true})
        {
            SCOPED_TRACE(Case.Name);
            SCOPED_TRACE(bSplit ? "a byte per feed" : "in one feed");
            ResetBoth();
            // In one feed, the sequence follows a run of ASCII, which it may join.
            if (bSplit)
            {
                for (const char Byte : "ab" + Case.Bytes)
                {
                    FeedWhole(Emulator, std::string(1, Byte));
                }
            }
            else
            {
                FeedWhole(Emulator, "ab" + Case.Bytes);
            }
            FeedWhole(Twin, "ab");
            for (const uint32 Code : Case.Codes)
            {
                Twin->ParseChar(static_cast<TCHAR>(Code));
            }
            ExpectSameRecording();
        }
    }
}

// With the baud rate limited, nothing is printed at once: ASCII and longer UTF-8 characters alike
// wait in the queue that the ticks print from.
TEST_F(FQVTerminalEmulatorPrintRunTest, ALimitedBaudRateQueuesEveryCharacter)
{
    Emulator->LimitBaudRate(300);
    Forget();
    FeedWhole(Emulator, "ab\xc3\xa9\xe2\x94\x80" "cd");
    EXPECT_EQ(Operations(), "");
    EXPECT_EQ(FString(Emulator->BaudParseCache.Num(), Emulator->BaudParseCache.GetData()), FString(TEXT("ab\u00e9\u2500cd")));
}

// Colour pairs that share their foreground and differ in background, far more than the
// recent-colour cache holds: every glyph keeps its own background.
TEST_F(FQVTerminalEmulatorPrintRunTest, PairsSharingAForegroundKeepTheirOwnBackgrounds)
{
    constexpr int32 NumGlyphs = 3000;
    std::string Output = "\x1b[31m";
    for (int32 Index = 0; Index < NumGlyphs; ++Index)
    {
        // Every background twice, far apart, so that the second use can meet a cached pair.
        const int32 Background = Index % (NumGlyphs / 2);
        Output += "\x1b[48;2;" + std::to_string(Background % 256) + ";" + std::to_string(Background / 256) + ";7mx";
    }
    Forget();
    FeedWhole(Emulator, Output);
    const TSharedPtr<FQVVTEmulatorPayload> Payload = Emulator->GetPendingVTEmuPayload();
    ASSERT_TRUE(Payload.IsValid());
    int32 Glyph = 0;
    for (const FQuorvinCell& Cell : QVTerminalEmulatorTest::SetCells(Payload.Get()))
    {
        const int32 Background = Glyph % (NumGlyphs / 2);
        // The bytes are sRGB; the cells hold them decoded.
        const FLinearColor Expected = FLinearColor::FromSRGBColor(FColor(Background % 256, Background / 256, 7));
        ASSERT_NEAR(Cell.BGColor.R, Expected.R, 1e-6f) << Glyph;
        ASSERT_NEAR(Cell.BGColor.G, Expected.G, 1e-6f) << Glyph;
        ++Glyph;
    }
    EXPECT_EQ(Glyph, NumGlyphs);
}
