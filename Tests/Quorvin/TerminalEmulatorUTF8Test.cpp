// Bytes read as UTF-8 (ParseUTF8): what is not well-formed shows as U+FFFD, one for each longest
// piece that could have begun a character, and never acts as a control, however the bytes are
// split across calls, paced or not; the C1 controls still act when they come as characters.

#include "Common/QvUtf8Cases.h"
#include "TerminalEmulatorFixture.h"

#include <string>
#include <vector>

namespace
{
/** U+FFFD as the rows below write it. */
const std::string R = "<FFFD>";

struct FCase
{
    const char* Name;
    std::string Bytes;
    /** The rows from the top, blanks at their ends left out. */
    std::vector<std::string> Rows;
};

/** How the bytes reach the emulator. */
enum class EFeed
{
    Whole,
    /** Two calls, cut before byte Cut. */
    Cut,
    OneByOne,
    /** In one call, paced, and parsed over ticks. */
    Paced,
};
} // namespace

class FQVTerminalEmulatorUTF8Test : public FQVTerminalEmulatorTest
{
protected:
    /** A fresh emulator on the root (so each feed starts from a blank screen), fed Bytes, then their end. */
    UQVTestTerminalEmulator* FeedFresh(const std::string& Bytes, EFeed Feed, size_t Cut = 0)
    {
        UQVTestTerminalEmulator* Target = NewObject<UQVTestTerminalEmulator>();
        if (!Root->AddScreenObject(Target))
        {
            return nullptr;
        }
        const uint8* Data = reinterpret_cast<const uint8*>(Bytes.data());
        const int32 Count = static_cast<int32>(Bytes.size());
        switch (Feed)
        {
        case EFeed::Whole:
            Target->ParseUTF8(Data, Count);
            break;
        case EFeed::Cut:
            Target->ParseUTF8(Data, static_cast<int32>(Cut));
            Target->ParseUTF8(Data + Cut, Count - static_cast<int32>(Cut));
            break;
        case EFeed::OneByOne:
            for (int32 Index = 0; Index < Count; ++Index)
            {
                Target->ParseUTF8(Data + Index, 1);
            }
            break;
        case EFeed::Paced:
            Target->LimitBaudRate(9600);
            Target->ParseUTF8(Data, Count);
            Target->EndUTF8Input();
            for (int32 Tick = 0; Target->HasPendingPacedOutput() && Tick <= Count; ++Tick)
            {
                Target->Tick(1.0f);
            }
            break;
        }
        // The input ends here (the paced feed ended it before its ticks).
        Target->EndUTF8Input();
        return Target;
    }

    /** The rows the emulator keeps, with characters past ASCII as <XXXX>, blanks at row ends left out. */
    static std::vector<std::string> Shown(const UQVTestTerminalEmulator& Target)
    {
        std::vector<std::string> Rows;
        for (int32 Y = 0; Y < Target.ScreenCells.GetRows(); ++Y)
        {
            std::string Row;
            for (int32 X = 0; X < Target.ScreenCells.GetColumns(); ++X)
            {
                const FQVVTScreenCells::FCell Cell = Target.ScreenCells.Get(X, Y);
                const int32 Glyph = Cell.bSet && Cell.Glyph != 0 ? Cell.Glyph : ' ';
                if (Glyph >= 0x20 && Glyph < 0x7F)
                {
                    Row += static_cast<char>(Glyph);
                }
                else
                {
                    Row += TCHAR_TO_UTF8(*FString::Printf(TEXT("<%04X>"), Glyph));
                }
            }
            Row.erase(Row.find_last_not_of(' ') + 1);
            Rows.push_back(Row);
        }
        while (!Rows.empty() && Rows.back().empty())
        {
            Rows.pop_back();
        }
        return Rows;
    }

    /** Every way of feeding Case shows its rows, on the ground state, the cursor where the whole feed left it. */
    void ExpectShownEveryWay(const FCase& Case)
    {
        const UQVTestTerminalEmulator* Whole = FeedFresh(Case.Bytes, EFeed::Whole);
        ASSERT_NE(Whole, nullptr);
        EXPECT_EQ(Shown(*Whole), Case.Rows) << Case.Name;
        EXPECT_EQ(Whole->GetParserState(), EQuorvinVTState::Ground) << Case.Name;
        const auto ExpectSame = [&](const UQVTestTerminalEmulator* Other, const std::string& How)
        {
            ASSERT_NE(Other, nullptr);
            EXPECT_EQ(Shown(*Other), Case.Rows) << Case.Name << ", " << How;
            EXPECT_EQ(Other->CursorPos, Whole->CursorPos) << Case.Name << ", " << How;
            EXPECT_EQ(Other->GetParserState(), EQuorvinVTState::Ground) << Case.Name << ", " << How;
        };
        for (size_t Cut = 1; Cut < Case.Bytes.size(); ++Cut)
        {
            ExpectSame(FeedFresh(Case.Bytes, EFeed::Cut, Cut), "cut before byte " + std::to_string(Cut));
        }
        ExpectSame(FeedFresh(Case.Bytes, EFeed::OneByOne), "one byte per call");
        ExpectSame(FeedFresh(Case.Bytes, EFeed::Paced), "paced");
    }
};

// The faults as they were met: a stray byte, an emoji cut by a byte count, and an unfinished
// sequence before text that would otherwise complete a control sequence.
TEST_F(FQVTerminalEmulatorUTF8Test, AStrayByteNeverHidesWhatFollows)
{
    const FCase Cases[] = {
        {"0x98 (would open a string)", "abc\x98" "def\r\nghi\r\n", {"abc" + R + "def", "ghi"}},
        {"cut emoji", "B3 \xF0\x9F\x98 B4\r\nsecond\r\n", {"B3 " + R + " B4", "second"}},
        {"E2 9B before 2J (would clear)", "top\r\n\xE2\x9B" "2J", {"top", R + "2J"}},
        {"0x9B (would start a sequence)", "top\r\n\x9B" "2J", {"top", R + "2J"}},
        {"0x90, 0x9D, 0x9E, 0x9F", "a\x90" "b\x9D" "c\x9E" "d\x9F" "e", {"a" + R + "b" + R + "c" + R + "d" + R + "e"}},
        {"0x9C, 0x85, 0x8D", "a\x9C" "b\x85" "c\r\n\x8D" "d", {"a" + R + "b" + R + "c", R + "d"}},
        {"Windows-1252 quotes", "\x93quoted\x94 \x96 dash", {R + "quoted" + R + " " + R + " dash"}},
    };
    for (const FCase& Case : Cases)
    {
        ExpectShownEveryWay(Case);
    }
}

// One U+FFFD for each longest piece that could have begun a character: a sequence cut short is
// one, and a byte that no character's sequence can have where it stands is one of its own. A cell
// holds a character of 16 bits: one beyond shows as U+FFFD.
TEST_F(FQVTerminalEmulatorUTF8Test, EachBrokenPieceIsOneReplacementCharacter)
{
    for (const QvTest::FUtf8Case& Text : QvTest::Utf8Cases())
    {
        std::string Row;
        for (const char32_t Character : Text.Characters)
        {
            const uint32 Glyph = Character > 0xFFFF ? 0xFFFD : static_cast<uint32>(Character);
            Row += Glyph >= 0x20 && Glyph < 0x7F ? std::string(1, static_cast<char>(Glyph))
                                                 : std::string(TCHAR_TO_UTF8(*FString::Printf(TEXT("<%04X>"), Glyph)));
        }
        ExpectShownEveryWay({Text.Name, Text.Bytes, {Row}});
    }
    // A control breaks a sequence too, and then acts.
    const FCase Cases[] = {
        {"C3 cut by CR", "<\xC3\rX", {"X" + R}},
        {"F0 9F 98 cut by ESC [ C", "<\xF0\x9F\x98\x1b[Cx", {"<" + R + " x"}},
    };
    for (const FCase& Case : Cases)
    {
        ExpectShownEveryWay(Case);
    }
}

// The C1 controls act when they come as characters (C2 80 to C2 9F) and when a byte is fed as its
// own code; only a byte read as UTF-8 never acts.
TEST_F(FQVTerminalEmulatorUTF8Test, ControlsStillActAsCharacters)
{
    ExpectShownEveryWay({"C2 9B is CSI", "top\r\nmid\xC2\x9B" "2Jx", {"", "   x"}});
    ExpectShownEveryWay({"C2 9D opens an OSC that C2 9C ends", "a\xC2\x9D" "0;title\xC2\x9C" "b", {"ab"}});
    ExpectShownEveryWay({"C2 98 opens a string that ESC \\ ends", "a\xC2\x98" "hidden\x1b\\b", {"ab"}});

    const std::string Bytes = "top\x9B" "2Jx";
    for (const char Byte : Bytes)
    {
        Emulator->ParseByte(static_cast<uint8>(Byte));
    }
    EXPECT_EQ(Shown(*Emulator), std::vector<std::string>({"   x"}));
}

// Where the input ends, a character it ended inside of is one broken piece; with nothing waiting
// the end shows nothing.
TEST_F(FQVTerminalEmulatorUTF8Test, TheEndOfTheInputBreaksAWaitingCharacter)
{
    const uint8 Cut[] = {'a', 0xF0, 0x9F, 0x98};
    Emulator->ParseUTF8(Cut, sizeof(Cut));
    EXPECT_EQ(Shown(*Emulator), std::vector<std::string>({"a"}));
    Emulator->EndUTF8Input();
    EXPECT_EQ(Shown(*Emulator), std::vector<std::string>({"a" + R}));
    Emulator->EndUTF8Input();
    const uint8 After[] = {0x80, 'b'};
    Emulator->ParseUTF8(After, sizeof(After));
    EXPECT_EQ(Shown(*Emulator), std::vector<std::string>({"a" + R + R + "b"}));
}

// A full reset forgets a character waiting for its last bytes: the bytes after the reset are read
// afresh, so a continuation byte stands alone instead of completing what came before.
TEST_F(FQVTerminalEmulatorUTF8Test, AResetForgetsAWaitingCharacter)
{
    const uint8 Start[] = {0xE2, 0x82};
    Emulator->ParseUTF8(Start, sizeof(Start));
    Emulator->ResetEmulator();
    const uint8 After[] = {0xAC, 'x'};
    Emulator->ParseUTF8(After, sizeof(After));
    Emulator->EndUTF8Input();
    EXPECT_EQ(Shown(*Emulator), std::vector<std::string>({R + "x"}));
}
