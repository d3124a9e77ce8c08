// Plain ASCII printed in runs (ParseUTF8 hands the glyphs after the first of a line to the
// emulator in one step) and other characters printed without the state machine, against the same
// text fed one character at a time through the state machine and PrintGlyph: the
// recorded edits with their colours, the cursor, the pending wrap and the print extent agree,
// at the right margin, with auto-wrap off, in origin mode, from a cursor restored right of the
// margin, while scrolling, through inverse colours, and with characters beyond ASCII.

#include "TerminalEmulatorFixture.h"

#include <cstring>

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
} // namespace

class FQVTerminalEmulatorPrintRunTest : public FQVTerminalEmulatorTest
{
protected:
    virtual void SetUp() override
    {
        FQVTerminalEmulatorTest::SetUp();
        Twin = NewObject<UQVTestTerminalEmulator>();
        ASSERT_TRUE(Root->AddScreenObject(Twin));
    }

    UQVTestTerminalEmulator* Twin = nullptr;
};

TEST_F(FQVTerminalEmulatorPrintRunTest, RunsRecordWhatGlyphByGlyphPrintingRecords)
{
    const FPrintCase Cases[] = {
        {"a line that wraps and scrolls", Letters(200) + "\r\n" + Letters(79) + "\r\n" + Letters(81)},
        {"left and right margins", "\x1b[?69h\x1b[5;20s" + Letters(40) + "\r\n" + Letters(3)},
        {"auto-wrap off", "\x1b[?7l" + Letters(100) + "\r" + Letters(5)},
        {"origin mode in a band of rows", "\x1b[3;6r\x1b[?6h" + Letters(30) + "\n" + Letters(300)},
        {"cursor restored right of the margin", "\x1b[1;30H\x1b" "7\x1b[?69h\x1b[5;20s\x1b" "8" + Letters(12)},
        {"on the last column", "\x1b[24;79H" + Letters(6)},
        {"colours and inverse", "\x1b[7;31;44m" + Letters(10) + "\x1b[0;1;32m" + Letters(90)},
        {"controls between glyphs", "ab\bcd\x1b[2Cef\x1b[3Dgh\x1b[Kij" + Letters(70) + "\x1b[1;5Hxyz"},
        // Box drawing and Latin-1 letters are printed at once; a C1 control (CSI as U+009B) is not.
        {"characters beyond ASCII", "\xe2\x94\x8c\xe2\x94\x80x\xc3\xa9" + Letters(78) + "\xc2\x9b" "5Cz\xc2\xa0"},
    };
    for (const FPrintCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Emulator->ResetEmulator();
        Twin->ResetEmulator();
        Emulator->ResetForTest();
        Twin->ResetForTest();
        Emulator->ParseUTF8(reinterpret_cast<const uint8*>(Case.Bytes.data()), static_cast<int32>(Case.Bytes.size()));
        // Decoded first, then one character at a time through the state machine.
        for (const TCHAR Character : FString(UTF8_TO_TCHAR(Case.Bytes.c_str())))
        {
            Twin->ParseChar(Character);
        }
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
        if (HasFailure())
        {
            return;
        }
    }
}
