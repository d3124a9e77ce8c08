// Whole control sequences found in one buffer are dispatched without the state machine, and runs of
// glyphs are printed in one step, both from bytes (ParseUTF8) and from text (Parse). Against the
// same input fed one byte or one character at a time, where neither can happen: the recorded edits,
// the replies, the parser's collections and state, the cursor, the rendition, the margins and the
// modes all agree, for odd, overlong, overflowing, cut and hostile sequences as for plain ones.

#include "Support/QVSameBits.h"
#include "TerminalEmulatorFixture.h"

#include <iterator>

namespace
{
/** Deterministic pseudo-random numbers. */
struct FRandom
{
    uint32 State;
    uint32 Next(uint32 Range)
    {
        State = State * 1664525u + 1013904223u;
        return (State >> 8) % Range;
    }
};

/** Pieces hostile output is made of: control sequences whole and in parts, controls, UTF-8 whole and broken. */
const char* const BytePieces[] = {
    "\x1b[", "\x1b", "[", "1", "2", "5", "0", ";", ";;", "?", ">", " ", "m", "H", "r", "s", "J", "K", "X",
    "n", "c", "h", "l", "A", "B", "C", "D", "E", "F", "d", "e", "`", "a", "@", "u", "q", "\x7f", "\n", "\r", "\t",
    "\b", "\x18", "\x1a", "\x9b", "\x9c", "\x90", "\x1b]0;title", "\x07", "\x1bP", "\x1b" "7", "\x1b" "8",
    "38;2;", "48;2;", "99999999999", "2147483647", "2147483648", "0000000000012", "?69h", "?6h", "?7l", "?25h",
    "xyz", "Hello", "\xc3\xa9", "\xe2\x94\x80", "\xe2\x94", "\xf0\x9f\x98\x80", "\xc2\x9b", "\xc0\xaf", ":",
    "\xf0\x9f\x98", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe0\x80", "\xe0\xa0\x80", "\x80", "\xbf", "\xff",
    "\xf5", "\xc2\x9c", "\xc2\x9d",
};

std::string RandomBytes(FRandom& Random, int32 NumPieces)
{
    std::string Bytes;
    for (int32 Index = 0; Index < NumPieces; ++Index)
    {
        Bytes += BytePieces[Random.Next(static_cast<uint32>(std::size(BytePieces)))];
    }
    return Bytes;
}
} // namespace

class FQVTerminalEmulatorWholeSequenceTest : public FQVTerminalEmulatorTest
{
protected:
    virtual void SetUp() override
    {
        FQVTerminalEmulatorTest::SetUp();
        Twin = AddTwin(false);
        ASSERT_NE(Twin, nullptr);
        Twin->StandardInputDelegate.BindLambda([this](const FString& Text) { TwinReplies += TCHAR_TO_UTF8(*Text); });
    }

    void ResetBoth()
    {
        for (UQVTestTerminalEmulator* Target : {Emulator, Twin})
        {
            Target->ResetEmulator();
            Target->ResetForTest();
            Target->ResetCursorPrintMagnitude();
        }
        Replies.clear();
        TwinReplies.clear();
    }

    /** Bytes to the emulator in buffers of at most MaxChunk, to the twin one byte per buffer. */
    void FeedBytes(const std::string& Bytes, int32 MaxChunk, FRandom& Random)
    {
        for (size_t Start = 0; Start < Bytes.size();)
        {
            const size_t Length = FMath::Min<size_t>(1 + Random.Next(MaxChunk), Bytes.size() - Start);
            Emulator->ParseUTF8(reinterpret_cast<const uint8*>(Bytes.data() + Start), static_cast<int32>(Length));
            Start += Length;
        }
        for (const char Byte : Bytes)
        {
            const uint8 One = static_cast<uint8>(Byte);
            Twin->ParseUTF8(&One, 1);
        }
    }

    /** Text to the emulator in strings of at most MaxChunk characters, to the twin one character at a time. */
    void FeedText(const TArray<TCHAR>& Text, int32 MaxChunk, FRandom& Random)
    {
        for (int32 Start = 0; Start < Text.Num();)
        {
            const int32 Length = FMath::Min<int32>(1 + static_cast<int32>(Random.Next(MaxChunk)), Text.Num() - Start);
            Emulator->Parse(FString(Length, Text.GetData() + Start));
            Start += Length;
        }
        for (const TCHAR Character : Text)
        {
            Twin->ParseChar(Character);
        }
    }

    void ExpectSameState()
    {
        const TSharedPtr<FQVVTEmulatorPayload>& A = Emulator->GetPendingVTEmuPayload();
        const TSharedPtr<FQVVTEmulatorPayload>& B = Twin->GetPendingVTEmuPayload();
        ASSERT_EQ(A.IsValid(), B.IsValid());
        if (A.IsValid())
        {
            EXPECT_EQ(QVTerminalEmulatorTest::Describe(A.Get()), QVTerminalEmulatorTest::Describe(B.Get()));
            ASSERT_EQ(A->Operations.Num(), B->Operations.Num());
            EXPECT_EQ(A->NumSetCells, B->NumSetCells);
            for (int32 Index = 0; Index < A->Operations.Num(); ++Index)
            {
                const FQVVTEmulatorOperation OA = A->Operations[Index];
                const FQVVTEmulatorOperation OB = B->Operations[Index];
                ASSERT_EQ(OA.Type, OB.Type) << "edit " << Index;
                ASSERT_EQ(OA.Coord, OB.Coord) << "edit " << Index;
                ASSERT_EQ(OA.ToCoord, OB.ToCoord) << "edit " << Index;
                ASSERT_EQ(OA.Cell.Glyph, OB.Cell.Glyph) << "edit " << Index;
                ASSERT_EQ(OA.Cell.bEmpty, OB.Cell.bEmpty) << "edit " << Index;
                ASSERT_TRUE(SameBits(OA.Cell.FGColor, OB.Cell.FGColor)) << "edit " << Index;
                ASSERT_TRUE(SameBits(OA.Cell.BGColor, OB.Cell.BGColor)) << "edit " << Index;
            }
        }
        EXPECT_EQ(Replies, TwinReplies);
        EXPECT_EQ(Emulator->GetParserState(), Twin->GetParserState());
        EXPECT_EQ(Emulator->GetCollectedParams(), Twin->GetCollectedParams());
        EXPECT_EQ(Emulator->GetCollectedIntermediates(), Twin->GetCollectedIntermediates());
        EXPECT_EQ(Emulator->GetCollectedOSCString(), Twin->GetCollectedOSCString());
        EXPECT_EQ(Emulator->CursorPos, Twin->CursorPos);
        EXPECT_EQ(Emulator->SavedCursorPos, Twin->SavedCursorPos);
        EXPECT_EQ(Emulator->Cursor->GetCursorPosition(), Twin->Cursor->GetCursorPosition());
        EXPECT_EQ(Emulator->bPendingWrap, Twin->bPendingWrap);
        EXPECT_EQ(Emulator->NaturalScroll, Twin->NaturalScroll);
        EXPECT_EQ(Emulator->GetCursorPrintMagnitude(), Twin->GetCursorPrintMagnitude());
        EXPECT_EQ(Emulator->GetMargins(), Twin->GetMargins());
        EXPECT_EQ(Emulator->FGIndex, Twin->FGIndex);
        EXPECT_EQ(Emulator->BGIndex, Twin->BGIndex);
        EXPECT_EQ(Emulator->bBold, Twin->bBold);
        EXPECT_EQ(Emulator->bInverse, Twin->bInverse);
        EXPECT_TRUE(SameBits(Emulator->CustomFGColor, Twin->CustomFGColor));
        EXPECT_TRUE(SameBits(Emulator->CustomBGColor, Twin->CustomBGColor));
        EXPECT_EQ(Emulator->bAutoWrap, Twin->bAutoWrap);
        EXPECT_EQ(Emulator->bOriginMode, Twin->bOriginMode);
        EXPECT_EQ(Emulator->bLeftRightMarginMode, Twin->bLeftRightMarginMode);
        EXPECT_EQ(Emulator->bReverseWrap, Twin->bReverseWrap);
        EXPECT_EQ(Emulator->LineFeedMode, Twin->LineFeedMode);
        EXPECT_EQ(Emulator->ColumnMode, Twin->ColumnMode);
        EXPECT_EQ(Emulator->GetWindowTitle(), Twin->GetWindowTitle());
        ExpectSameScreenCopies();
    }

    /** The kept screen copies (which a resize redraws from) hold the same cells. */
    void ExpectSameScreenCopies()
    {
        const FQVVTScreenCells& A = Emulator->ScreenCells;
        const FQVVTScreenCells& B = Twin->ScreenCells;
        ASSERT_EQ(A.GetColumns(), B.GetColumns());
        ASSERT_EQ(A.GetRows(), B.GetRows());
        for (int32 Y = 0; Y < A.GetRows(); ++Y)
        {
            for (int32 X = 0; X < A.GetColumns(); ++X)
            {
                const FQVVTScreenCells::FCell CA = A.Get(X, Y);
                const FQVVTScreenCells::FCell CB = B.Get(X, Y);
                ASSERT_TRUE(CA.bSet == CB.bSet && CA.Glyph == CB.Glyph && SameBits(CA.Foreground, CB.Foreground) &&
                            SameBits(CA.Background, CB.Background))
                    << "kept cell " << X << "," << Y << ": glyph " << CA.Glyph << " against " << CB.Glyph;
            }
        }
    }

    UQVTestTerminalEmulator* Twin = nullptr;
    std::string TwinReplies;
};

TEST_F(FQVTerminalEmulatorWholeSequenceTest, SequencesInOneBufferActAsFedByteByByte)
{
    const std::string Overlong(256, '1');
    const std::string Semicolons(256, ';');
    // Right margin at column 132 (the owner's 132-column mode, margins set to its width) on the 80
    // columns of the screen: runs of 1 to 8 glyphs from two columns before its last on, one a row,
    // so that every row of the kept screen copy has one.
    std::string PastTheEdge = "\x1b[?69h\x1b[s";
    for (int32 Count = 1, Row = 1; Count <= 8; ++Count)
    {
        for (int32 Start = Columns - 2; Start <= Columns; ++Start, ++Row)
        {
            PastTheEdge += "\x1b[" + std::to_string(Row) + ";" + std::to_string(Start) + "H" + std::string(Count, 'a' + Count);
        }
    }
    const struct
    {
        const char* Name;
        std::string Bytes;
        EQuorvinColumnMode ColumnMode = EQuorvinColumnMode::TermWidth;
    } Cases[] = {
        {"cursor addressing", "\x1b[5;9Hx\x1b[Hy\x1b[;7Hz\x1b[3;Hw\x1b[0;0Hv\x1b[24;80Hu\x1b[99;999Ht"},
        {"odd parameters", "\x1b[;;5H\x1b[1;m*\x1b[;31m*\x1b[0000000031m*\x1b[;;;;;;;;;;;;;;;;;;;;;;;;;;;H\x1b[31;44;m*"
                           "\x1b[38;5;m*\x1b[38;2;9;9;m*"},
        {"numbers beyond 32 bits", "\x1b[2147483647C\x1b[2147483648Cx\x1b[99999999999;1H\x1b[1;00000000002147483648H"},
        {"parameters at and past their bound", "\x1b[" + Overlong + "Ca\x1b[" + Overlong + "1Cb\x1b[" + Semicolons + "mc" +
                                                   "\x1b[" + Semicolons + ";md"},
        {"colours", "\x1b[38;2;10;200;30;48;2;1;2;3mx\x1b[1;7;35;46my\x1b[39;49;22;27mz\x1b[38;5;9m\x1b[48;2;1mw\x1b[mv"},
        {"private markers and intermediates", "\x1b[?25h\x1b[?7l" "abc\x1b[>c\x1b[>0c\x1b[>1c\x1b[ q\x1b[1 q\x1b[?1;2h\x1b[=5m"},
        {"controls and deletes inside", "\x1b[3\n;4Hx\x1b[1\x7f;2Hy\x1b[\r5Cz\x1b[2\x18" "4Hw\x1b[\x1b[3Dv"},
        {"replies", "\x1b[6n\x1b[c\x1b[0c\x1b[1c\x1b[5;5H\x1b[n\x1b[5n\x1b[x\x1b[1x\x1b[2x\x1b[3;9r\x1b[?6h\x1b[2;2H\x1b[6n"},
        {"margins", "\x1b[5;10r\x1b[?6h\x1b[Hx\x1b[?69h\x1b[3;40s\x1b[Hy\x1b[s\x1b[u\x1b[r\x1b[?69l\x1b[?6l"},
        {"erases", "hello\x1b[2J\x1b[1J\x1b[J\x1b[0K\x1b[1K\x1b[2K\x1b[3K\x1b[5X\x1b[X\x1b[;X\x1b[10;10H\x1b[0J"},
        {"moves and modes", "\x1b[5A\x1b[3B\x1b[2E\x1b[F\x1b[7`\x1b[4a\x1b[2d\x1b[3e\x1b[20h\n\x1b[20l\x1b[4h\x1b[4l"},
        {"unknown finals", "\x1b[5y\x1b[1;2;3~\x1b[@\x1b[I\x1b[L\x1b[t\x1b[g"},
        {"cut at the end of the buffer", "ab\x1b[12;3"},
        {"an escape at the end", "ab\x1b"},
        {"inside other strings", "\x1b]0;x\x1b[5Cy\x07z\x1bP1;2\x1b[3Cq\x1b\\r\x9b" "4Cs"},
        {"glyphs beyond ASCII in runs", "\x1b[3;3H\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x80 x \xc3\xa9\xe2\x94\x90\x1b[31m\xe2\x96\x91\xe2\x96\x91"
                                        "\xf0\x9f\x98\x80z\xe2\x94\x80\xc2\x9b" "2D\xe2\x94\x80"},
        {"runs from a cursor saved outside the margins",
         "\x1b[1;3H\x1b" "7\x1b[?69h\x1b[10;30s\x1b[?6h\x1b" "8abc\x1b[20;5H\x1b" "7\x1b[3;10r\x1b" "8def\x1b[2;5H\x1b" "7\x1b[5;9r"
         "\x1b" "8ghi\xe2\x94\x80jk"},
        {"runs past the screen's last column", PastTheEdge, EQuorvinColumnMode::Mode132},
        {"runs to the margin", "\x1b[1;70H\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80"
                               "\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80xyz"},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Emulator->ColumnMode = Case.ColumnMode;
        Twin->ColumnMode = Case.ColumnMode;
        ResetBoth();
        FRandom Random{7};
        FeedBytes(Case.Bytes, 1 << 20, Random);
        ExpectSameState();
        if (HasFailure())
        {
            return;
        }
    }
}

// Bytes read eight at a time after ESC [ when the buffer holds them: parameters of every length
// around that width, with the sequence ending at and near the buffer's end, each sequence's
// collections and effects compared on their own.
TEST_F(FQVTerminalEmulatorWholeSequenceTest, ShortParametersActAsFedByteByByte)
{
    const char* const Parameters[] = {"", "7", ";", "12;3", "1;2;3", "123;456", "1234567", ";;;;;;;", "12345678",
                                      "1;2;3;4;", "0000009", "9999999", "123456789", "5;;", "1;", "7;1;"};
    const char* const Finals[] = {"H", "m", "C", "J", "K", "q", "~"};
    const char* const Tails[] = {"", "x", "xy", "[", "abcdefghij"};
    FRandom Random{11};
    for (const char* const Parameter : Parameters)
    {
        for (const char* const Final : Finals)
        {
            for (const char* const Tail : Tails)
            {
                const std::string Bytes = std::string("[") + Parameter + Final + Tail;
                SCOPED_TRACE(Bytes.substr(1));
                ResetBoth();
                FeedBytes(Bytes, 1 << 20, Random);
                ExpectSameState();
                if (HasFailure())
                {
                    return;
                }
            }
        }
    }
}

// Random pieces of control sequences, controls and UTF-8, in random buffers, with scrolling on and
// off.
TEST_F(FQVTerminalEmulatorWholeSequenceTest, HostileBytesActAsFedByteByByte)
{
    FRandom Random{2024};
    for (int32 Round = 0; Round < 200; ++Round)
    {
        SCOPED_TRACE(Round);
        Emulator->bCanScroll = Round % 2 == 0;
        Twin->bCanScroll = Emulator->bCanScroll;
        ResetBoth();
        const std::string Bytes = RandomBytes(Random, 300);
        FeedBytes(Bytes, 64, Random);
        ExpectSameState();
        if (HasFailure())
        {
            return;
        }
    }
}

// The same through text: runs of 16-bit units, halves of pairs whole, split and alone, C1 controls.
TEST_F(FQVTerminalEmulatorWholeSequenceTest, HostileTextActsAsFedCharacterByCharacter)
{
    const TCHAR Units[] = {0xD83D, 0xDE00, 0xDC00, 0x9B, 0x9C, 0x9D, 0x7F, 0xA0, 0xE9, 0x2500, 0xFFFD, 0x1B, 0x07};
    FRandom Random{99};
    for (int32 Round = 0; Round < 200; ++Round)
    {
        SCOPED_TRACE(Round);
        ResetBoth();
        const FString Pieces(UTF8_TO_TCHAR(RandomBytes(Random, 200).c_str()));
        TArray<TCHAR> Text;
        for (const TCHAR Character : Pieces)
        {
            Text.Add(Character);
            if (Random.Next(8) == 0)
            {
                Text.Add(Units[Random.Next(static_cast<uint32>(std::size(Units)))]);
            }
        }
        FeedText(Text, 48, Random);
        ExpectSameState();
        if (HasFailure())
        {
            return;
        }
    }
}

// The colours a glyph is drawn in are looked up once per colour pair and remembered: what is
// remembered must follow a new payload (whose style table starts empty) and the kept screen's
// colour table being rebuilt, which a program drawing in ever new colours brings about.
TEST_F(FQVTerminalEmulatorWholeSequenceTest, ColoursStayRightAcrossPayloadsAndTheScreenCopysRebuilds)
{
    const FLinearColor Red = Emulator->GetColor(1, false);
    const FLinearColor Green = Emulator->GetColor(2, false);
    // The default background: no colour, the terminal's own shows.
    const FLinearColor None = FLinearColor::Transparent;
    ResetBoth();
    FRandom Random{5};
    FeedBytes("\x1b[31mA", 64, Random);
    Emulator->ResetForTest();
    FeedBytes("\x1b[32mB\x1b[31mC", 64, Random);
    const TArray<FQuorvinCell> Cells = QVTerminalEmulatorTest::SetCells(Emulator->GetPendingVTEmuPayload().Get());
    ASSERT_EQ(Cells.Num(), 2);
    EXPECT_TRUE(SameBits(Cells[0].FGColor, Green) && SameBits(Cells[0].BGColor, None));
    EXPECT_TRUE(SameBits(Cells[1].FGColor, Red) && SameBits(Cells[1].BGColor, None));

    // Thousands of true colours, far more than the kept screen's table holds before it is rebuilt,
    // between returns to a palette pair.
    std::string Output;
    for (int32 Index = 0; Index < 12000; ++Index)
    {
        Output += "\x1b[" + std::to_string(1 + Random.Next(Rows)) + ";" + std::to_string(1 + Random.Next(Columns)) + "H";
        if (Index % 7 == 6)
        {
            Output += "\x1b[33;44my";
        }
        else
        {
            Output += "\x1b[38;2;" + std::to_string(Index % 256) + ";" + std::to_string(Index / 256) + ";9mx";
        }
    }
    Emulator->ResetForTest();
    FeedBytes(Output, 4096, Random);
    // The kept screen shows, cell by cell, what was recorded last at each place.
    TMap<FIntPoint, FQuorvinCell> Last;
    for (const FQVVTEmulatorOperation Operation : Emulator->GetPendingVTEmuPayload()->Operations)
    {
        ASSERT_EQ(Operation.Type, EQVVTEmulatorOperationType::SetCell);
        Last.Add(FIntPoint(Operation.Coord.X, Operation.Coord.Y), Operation.Cell);
    }
    ASSERT_GT(Last.Num(), Columns * Rows / 2);
    for (const TPair<FIntPoint, FQuorvinCell>& Entry : Last)
    {
        const FQVVTScreenCells::FCell Kept = Emulator->ScreenCells.Get(Entry.Key.X, Entry.Key.Y);
        ASSERT_TRUE(Kept.bSet);
        ASSERT_EQ(Kept.Glyph, Entry.Value.Glyph);
        ASSERT_TRUE(SameBits(Kept.Foreground, Entry.Value.FGColor)) << Entry.Key.X << "," << Entry.Key.Y;
        ASSERT_TRUE(SameBits(Kept.Background, Entry.Value.BGColor)) << Entry.Key.X << "," << Entry.Key.Y;
        const bool bPalette = Entry.Value.Glyph == 'y';
        ASSERT_EQ(bPalette, SameBits(Entry.Value.FGColor, Emulator->GetColor(3, false))) << Entry.Key.X << "," << Entry.Key.Y;
    }
}

// Row ; column addressing read at once, and the glyphs printed right after a sequence: empty and
// zero pieces, origin mode inside margins, the biggest numbers that fit the short read, a second
// semicolon, the sequence ending exactly at the buffer's end, a pending wrap at the right margin.
TEST_F(FQVTerminalEmulatorWholeSequenceTest, AddressingShortcutActsAsFedByteByByte)
{
    const struct
    {
        const char* Name;
        std::string Bytes;
    } Cases[] = {
        {"empty pieces", "\x1b[;5Hab\x1b[5;Hcd\x1b[;Hef\x1b[;0Hgh\x1b[0;Hij"},
        {"zeros", "\x1b[0;0Hab\x1b[00;000Hcd\x1b[000000;7He"},
        {"biggest short numbers", "\x1b[999999;1Ha\x1b[1;999999Hb\x1b[12345;6Hc\x1b[6;12345Hd"},
        {"two semicolons", "\x1b[1;2;3Ha\x1b[;;Hb\x1b[4;;Hc\x1b[;;5Hd"},
        {"origin mode in margins", "\x1b[5;10r\x1b[?6h\x1b[;Ha\x1b[3;4Hb\x1b[99;99Hc\x1b[0;0Hd\x1b[?69h\x1b[20;30s\x1b[2;3He"
                                   "\x1b[;99Hfg\x1b[99;Hhi"},
        {"pending wrap after addressing", "\x1b[1;79Hab\x1b[2;80Hcd\x1b[3;80Hx\x1b[3;80Hyz\x1b[?7l\x1b[4;80Hpq"},
        {"at the right margin", "\x1b[?69h\x1b[10;20s\x1b[1;20Habc\x1b[2;19Habc\x1b[3;25Habc"},
        {"ends at the buffer's end", "\x1b[12;34H"},
        {"glyphs at the buffer's end", "\x1b[1;2Hx"},
        {"then a sequence", "\x1b[3;4H\x1b[5;6Ha\x1b[7;8H\xc3\xa9"},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        ResetBoth();
        FRandom Random{11};
        FeedBytes(Case.Bytes, 1 << 20, Random);
        ExpectSameState();
        if (HasFailure())
        {
            return;
        }
    }
    // The same pieces shuffled, cut into buffers of every size.
    const char* const Pieces[] = {"\x1b[;5H", "\x1b[5;H", "\x1b[0;0H", "\x1b[24;80H", "\x1b[1;79H", "\x1b[3;4H",
                                  "\x1b[5;10r", "\x1b[r", "\x1b[?6h", "\x1b[?6l", "\x1b[?69h", "\x1b[?69l",
                                  "\x1b[10;30s", "\x1b[?7l", "\x1b[?7h", "ab", "xyz", "\xe2\x94\x80", "\n", "\x1b[;H"};
    FRandom Random{5};
    for (int32 Round = 0; Round < 200; ++Round)
    {
        ResetBoth();
        std::string Bytes;
        for (int32 Index = 0; Index < 40; ++Index)
        {
            Bytes += Pieces[Random.Next(static_cast<uint32>(std::size(Pieces)))];
        }
        FeedBytes(Bytes, 1 + Round % 24, Random);
        ExpectSameState();
        if (HasFailure())
        {
            return;
        }
    }
}

// A reply's handler may pace the output or scroll the view by hand: the glyphs after the sequence
// that replied then go the way the state machine takes them (cached, or with the view put back),
// not straight to the screen; and addressing inside other strings acts as fed byte by byte.
TEST_F(FQVTerminalEmulatorWholeSequenceTest, GlyphsAfterASequenceHeedWhatItsReplyChanged)
{
    const struct
    {
        const char* Name;
        std::string Bytes;
        bool bPace;
    } Cases[] = {
        {"paced by the reply", "\x1b[3;4H\x1b[6nabc\x1b[5;6Hde", true},
        {"scrolled by hand by the reply", std::string(30, '\n') + "\x1b[3;4H\x1b[6nabc\x1b[5;6Hde", false},
        {"inside other strings", "\x1bPq\x1b[5;5Hab\x1b\\\x1b]0;t\x1b[2;3Hxy\x07z\x1b]0;u\x1b[;Hw", false},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        ResetBoth();
        for (UQVTestTerminalEmulator* Target : {Emulator, Twin})
        {
            Target->LimitBaudRate(0);
            Target->ResetBaudRateToParseCache();
        }
        const bool bPace = Case.bPace;
        Emulator->StandardInputDelegate.BindLambda(
            [this, bPace](const FString& Text)
            {
                Replies += TCHAR_TO_UTF8(*Text);
                bPace ? Emulator->LimitBaudRate(300) : Emulator->ManuallyScrollScreenVertically(3);
            });
        Twin->StandardInputDelegate.BindLambda(
            [this, bPace](const FString& Text)
            {
                TwinReplies += TCHAR_TO_UTF8(*Text);
                bPace ? Twin->LimitBaudRate(300) : Twin->ManuallyScrollScreenVertically(3);
            });
        FRandom Random{3};
        FeedBytes(Case.Bytes, 1 << 20, Random);
        ExpectSameState();
        EXPECT_EQ(Emulator->ManualScroll, Twin->ManualScroll);
        EXPECT_EQ(Emulator->HasPendingPacedOutput(), Twin->HasPendingPacedOutput());
        for (UQVTestTerminalEmulator* Target : {Emulator, Twin})
        {
            Target->LimitBaudRate(0);
            Target->ResetBaudRateToParseCache();
        }
        if (HasFailure())
        {
            return;
        }
    }
}
