// The emulator's parser and screen model as one table: bytes in, cursor, recorded operations,
// reports and replies out, with a check of further state where a case changes it.

#include "TerminalEmulatorFixture.h"

#include "ScreenObjects/Elements/QVCursor.h"

#include <functional>

namespace
{
using FCheck = std::function<void(UQVTestTerminalEmulator*)>;

struct FParserCase
{
    const char* Name;
    std::string Input;
    /** "column,row", 1-based. */
    const char* Cursor;
    std::string Operations;
    /** A text every report line must hold together (joined by "|"); empty: no report at all. */
    const char* Report = "";
    std::string Reply = std::string();
    FCheck Check = nullptr;
};

std::string CursorText(const UQVTestTerminalEmulator* Emulator)
{
    return std::to_string(Emulator->CursorPos.X) + "," + std::to_string(Emulator->CursorPos.Y);
}

const FLinearColor& Palette(const UQVTestTerminalEmulator* Emulator, int32 Index)
{
    return Emulator->ColorPalette[Index];
}

const std::string Esc = "\x1b";
const std::string At5x10 = "\x1b[5;10H";
/** Clears the screen (ESC [ 2 J, the cursor home), and the operation it records. */
const std::string Clear = "\x1b[2J\x1b[H";
const std::string Cleared = "E(0,0-79,23)";
} // namespace

TEST_F(FQVTerminalEmulatorTest, BytesMoveTheCursorRecordEditsAndReport)
{
    const std::vector<FParserCase> Cases = {
        // Printing, C0 controls.
        {"print", "AB", "3,1", "S(0,0)'AB'"},
        {"backspace", "AB\b", "2,1", "S(0,0)'AB'"},
        {"line feed keeps the column", "A\n", "2,2", "S(0,0)'A'"},
        {"vertical tab and form feed index", "\x0b\x0c", "1,3", ""},
        {"carriage return", "AB\r", "1,1", "S(0,0)'AB'"},
        // Horizontal tab: stops every 8 columns; escape sequences take no columns.
        {"tab to column 9", "A\tB", "10,1", "S(0,0)'A' S(8,0)'B'"},
        {"tab after a colour change", Esc + "[31mA" + Esc + "[0m\tB", "10,1", "S(0,0)'A' S(8,0)'B'"},
        {"tab after bold colour", Esc + "[1;31mAB" + Esc + "[0m\tC", "10,1", "S(0,0)'AB' S(8,0)'C'"},
        {"tab from a stop goes to the next", "\t\tA", "18,1", "S(16,0)'A'"},
        {"tab inside a sequence", Esc + "[3\t1mA", "10,1", "S(8,0)'A'", "", "",
         [](UQVTestTerminalEmulator* E) { EXPECT_EQ(E->FGIndex, 1); }},
        {"tab stops at the last column", Esc + "[1;75H\tA", "80,1", "S(79,0)'A'"},
        {"tab at the right margin stays", Esc + "[?69h" + Esc + "[1;20s" + Esc + "[1;19H\t\tA", "20,1", "S(19,0)'A'"},
        // A full line's wrap stays due through a tab: what follows starts the next line and the
        // last glyph of the full one stays.
        {"tab after a full line keeps its wrap", std::string(80, 'x') + "\tA", "2,2",
         "S(0,0)'" + std::string(80, 'x') + "' S(0,1)'A'", "", "",
         [](UQVTestTerminalEmulator* E) { EXPECT_FALSE(E->bPendingWrap); }},
        {"tab after a full line without auto-wrap", Esc + "[?7l" + std::string(80, 'x') + "\tA", "80,1",
         "S(0,0)'" + std::string(80, 'x') + "' S(79,0)'A'"},
        {"NUL prints glyph 0", std::string(1, '\0'), "2,1", "S(0,0)'?'",
         "", "", [](UQVTestTerminalEmulator* E) { EXPECT_EQ(E->GetPendingVTEmuPayload()->Operations[0].Cell.Glyph, 0); }},
        {"DEL in text is dropped", "A\x7f" "B", "3,1", "S(0,0)'AB'"},
        {"BEL and SOH do nothing", "\x07\x01", "1,1", ""},
        {"unhandled C0", "\x05", "1,1", "", "UNHANDLED EXECUTE: \x05: 5"},
        // Cursor movement sequences.
        {"CUP", At5x10, "10,5", ""},
        {"CUP missing row", Esc + "[;10H", "10,1", ""},
        {"CUP zeros", Esc + "[0;0H", "1,1", ""},
        {"CUP empty", At5x10 + Esc + "[H", "1,1", ""},
        {"CUU default", At5x10 + Esc + "[A", "10,4", ""},
        {"CUU zero moves nothing", At5x10 + Esc + "[0A", "10,5", ""},
        {"CUU stops at top margin", At5x10 + Esc + "[99A", "10,1", ""},
        {"CUD", At5x10 + Esc + "[3B", "10,8", ""},
        {"CUD stops at bottom margin", At5x10 + Esc + "[99B", "10,24", ""},
        {"CUF", At5x10 + Esc + "[2C", "12,5", ""},
        {"CUF stops at right margin", At5x10 + Esc + "[999C", "80,5", ""},
        {"CUB", At5x10 + Esc + "[2D", "8,5", ""},
        {"CUB stops at left margin", At5x10 + Esc + "[99D", "1,5", ""},
        {"CNL zero moves one line", At5x10 + Esc + "[0E", "1,6", ""},
        {"CPL", At5x10 + Esc + "[2F", "1,3", ""},
        {"accepted without effect", At5x10 + Esc + "[I" + Esc + "[t" + Esc + "[g" + Esc + "[@" + Esc + "[L" + Esc + "[M" +
             Esc + "[P",
         "10,5", ""},
        // HVP places as CUP does, CHA as HPA: programs write them whatever the terminal type says.
        {"HVP", At5x10 + Esc + "[2;3f", "3,2", ""},
        {"HVP missing row", At5x10 + Esc + "[;10f", "10,1", ""},
        {"HVP zeros", At5x10 + Esc + "[0;0f", "1,1", ""},
        {"HVP empty", At5x10 + Esc + "[f", "1,1", ""},
        {"HVP clamps to the screen", Esc + "[99;999f", "80,24", ""},
        {"HVP in origin mode addresses inside the margins", Esc + "[5;20r" + Esc + "[?6h" + Esc + "[2;3f", "3,6", ""},
        {"HVP in origin mode stops at the bottom margin", Esc + "[5;20r" + Esc + "[?6h" + Esc + "[99;1f", "1,20", ""},
        {"HVP then a glyph", Esc + "[3;4fX", "5,3", "S(3,2)'X'"},
        {"CHA", At5x10 + Esc + "[7G", "7,5", ""},
        {"CHA empty", At5x10 + Esc + "[G", "1,5", ""},
        {"CHA zero", At5x10 + Esc + "[0G", "1,5", ""},
        {"CHA clamps to the right margin", At5x10 + Esc + "[999G", "80,5", ""},
        {"CHA two values does nothing", At5x10 + Esc + "[1;2G", "10,5", ""},
        {"CHA in origin mode counts from the left margin", Esc + "[?69h" + Esc + "[5;60s" + Esc + "[?6h" + Esc + "[3G",
         "7,1", ""},
        {"CHA ends a pending wrap", Esc + "[1;80HA" + Esc + "[1GB", "2,1", "S(79,0)'A' S(0,0)'B'"},
        // A progress line redrawn in place: column 1, the line erased, the new text over it.
        {"a progress line redrawn with CHA", "progress 0%" + Esc + "[1G" + Esc + "[2Kprogress 10%", "13,1",
         "S(0,0)'progress 0%' E(0,0-79,0) S(0,0)'progress 10%'"},
        {"HPA", At5x10 + Esc + "[7`", "7,5", ""},
        {"HPA empty", At5x10 + Esc + "[`", "1,5", ""},
        {"HPA two values does nothing", At5x10 + Esc + "[1;2`", "10,5", ""},
        {"HPR", At5x10 + Esc + "[3a", "13,5", ""},
        {"HPR empty", At5x10 + Esc + "[a", "11,5", ""},
        {"VPA", At5x10 + Esc + "[7d", "10,7", ""},
        {"VPA empty", At5x10 + Esc + "[d", "10,1", ""},
        {"VPR", At5x10 + Esc + "[3e", "10,8", ""},
        {"VPR empty", At5x10 + Esc + "[e", "10,6", ""},
        {"save and restore (CSI)", At5x10 + Esc + "[s" + Esc + "[H" + Esc + "[u", "10,5", ""},
        {"save and restore (ESC)", At5x10 + Esc + "7" + Esc + "[H" + Esc + "8", "10,5", ""},
        {"unhandled final", Esc + "[z", "1,1", "", "UNHANDLED CSI DISPATCH:  z"},
        {"unhandled escape", Esc + "V", "1,1", "", "UNHANLDED ESC DISPATCH: V"},
        {"ESC c with an intermediate is no reset", At5x10 + Esc + "#c", "10,5", "", "UNHANLDED ESC DISPATCH: c"},
        // Erasing.
        {"ED from cursor", At5x10 + Esc + "[J", "10,5", "E(9,4-79,23)"},
        {"ED to cursor", At5x10 + Esc + "[1J", "10,5", "E(0,0-9,4)"},
        {"ED all", At5x10 + Esc + "[2J", "10,5", "E(0,0-79,23)"},
        {"ED 3 erases nothing", Esc + "[3J", "1,1", ""},
        // Left and right margins leave ED whole rows, to the screen's edges, as they leave EL.
        {"ED all with left and right margins", Esc + "[?69h" + Esc + "[5;20s" + Esc + "[2J", "1,1", "E(0,0-79,23)"},
        {"ED from the top with left and right margins", Esc + "[?69h" + Esc + "[5;20s" + Esc + "[J", "1,1",
         "E(0,0-79,23)"},
        {"ED from the cursor with left and right margins", Esc + "[?69h" + Esc + "[5;20s" + At5x10 + Esc + "[J", "10,5",
         "E(9,4-79,23)"},
        {"EL with left and right margins", Esc + "[?69h" + Esc + "[5;20s" + At5x10 + Esc + "[K", "10,5", "E(9,4-79,4)"},
        {"ED two values erases nothing", Esc + "[0;1J", "1,1", ""},
        {"EL from cursor", At5x10 + Esc + "[K", "10,5", "E(9,4-79,4)"},
        {"EL to cursor", At5x10 + Esc + "[1K", "10,5", "E(0,4-9,4)"},
        {"EL whole line", At5x10 + Esc + "[2K", "10,5", "E(0,4-79,4)"},
        {"EL reads one digit only", At5x10 + Esc + "[10K", "10,5", ""},
        {"ECH", Esc + "[3X", "1,1", "S(0,0)'   '"},
        {"ECH without count is unhandled", Esc + "[X", "1,1", "", "UNHANDLED CSI DISPATCH:  X"},
        // Replies. The device attributes name a VT100 without options: the level whose requests
        // the emulator answers (a higher one makes programs ask for settings it has none of, and
        // wait for the answer), and none of the options, whose underline and blink it does not draw.
        {"DA", Esc + "[c", "1,1", "", "", Esc + "[?1;0c"},
        {"DA 0", Esc + "[0c", "1,1", "", "", Esc + "[?1;0c"},
        {"DA 1 is unhandled", Esc + "[1c", "1,1", "", "UNHANDLED CSI DISPATCH: 1 c"},
        // A VT100's older request for the same answer (DECID), which a program waits for as well.
        {"DECID", Esc + "Z", "1,1", "", "", Esc + "[?1;0c"},
        {"ESC Z with an intermediate is no request", Esc + "#Z", "1,1", "", "UNHANLDED ESC DISPATCH: Z"},
        {"secondary DA", Esc + "[>c", "1,1", "", "", Esc + "[>0;20;0c"},
        {"secondary DA 1 is unhandled", Esc + "[>1c", "1,1", "", "UNHANDLED CSI DISPATCH: >1 c"},
        // The terminal has no unit ID to report: zeros, which a program reads as none, instead of
        // no answer, which it would wait for.
        {"tertiary DA", Esc + "[=c", "1,1", "", "", Esc + "P!|00000000" + Esc + "\\"},
        {"tertiary DA 0", Esc + "[=0c", "1,1", "", "", Esc + "P!|00000000" + Esc + "\\"},
        {"tertiary DA 1 is unhandled", Esc + "[=1c", "1,1", "", "UNHANDLED CSI DISPATCH: =1 c"},
        {"key modifier options", Esc + "[>4;1m", "1,1", ""},
        {"DSR 6 reports the cursor", Esc + "[3;7H" + Esc + "[6n", "7,3", "", "", Esc + "[3;7R"},
        {"DSR 5 reports the terminal well", Esc + "[3;7H" + Esc + "[5n", "7,3", "", "", Esc + "[0n"},
        {"a DSR without a number reports the cursor", Esc + "[3;7H" + Esc + "[n", "7,3", "", "", Esc + "[3;7R"},
        // In origin mode the position counts from the region's top row and left column, where a
        // program placing the cursor from the report counts from.
        {"DSR 6 in origin mode counts from the top margin",
         Esc + "[5;10r" + Esc + "[?6h" + Esc + "[2;1H" + Esc + "[6n", "1,6", "", "", Esc + "[2;1R"},
        {"DSR 6 in origin mode counts from the left margin",
         Esc + "[?69h" + Esc + "[10;40s" + Esc + "[5;10r" + Esc + "[?6h" + Esc + "[2;3H" + Esc + "[6n", "12,6", "", "",
         Esc + "[2;3R"},
        {"DSR 6 outside origin mode counts from the screen", Esc + "[5;10r" + Esc + "[2;1H" + Esc + "[6n", "1,2", "", "",
         Esc + "[2;1R"},
        // DEC's further status reports, each with its answer for what the terminal lacks: no
        // printer, keys a program cannot define, no locator; the keyboard sends ASCII. The extended
        // position adds page 1, counted from the origin as the plain report is.
        {"DSR printer", Esc + "[?15n", "1,1", "", "", Esc + "[?13n"},
        {"DSR user-defined keys", Esc + "[?25n", "1,1", "", "", Esc + "[?21n"},
        {"DSR keyboard", Esc + "[?26n", "1,1", "", "", Esc + "[?27;1n"},
        {"DSR locator", Esc + "[?53n" + Esc + "[?55n", "1,1", "", "", Esc + "[?53n" + Esc + "[?53n"},
        {"DSR extended position in origin mode", Esc + "[5;10r" + Esc + "[?6h" + Esc + "[2;3H" + Esc + "[?6n", "3,6", "", "",
         Esc + "[?2;3;1R"},
        {"DSR macro space, checksum, data integrity, sessions",
         Esc + "[?62n" + Esc + "[?63;7n" + Esc + "[?75n" + Esc + "[?85n", "1,1", "", "",
         Esc + "[0*{" + Esc + "P7!~0000" + Esc + "\\" + Esc + "[?70n" + Esc + "[?83n"},
        {"a DEC DSR not known is unhandled", Esc + "[?5n", "1,1", "", "UNHANDLED CSI DISPATCH: ?5 n"},
        {"a DEC DSR of two values is unhandled", Esc + "[?15;1n", "1,1", "", "UNHANDLED CSI DISPATCH: ?15;1 n"},
        // The page is the screen: its rows and columns, from its first row and column.
        {"DECRQDE", Esc + "[\"v", "1,1", "", "", Esc + "[24;80;1;1;1\"w"},
        // Window reports: the state (never iconified) and the text's size in characters; the
        // place and pixel size it does not have, and the title it never sends back, go unanswered.
        {"window state and size in characters", Esc + "[11t" + Esc + "[18t", "1,1", "", "", Esc + "[1t" + Esc + "[8;24;80t"},
        // The locator's position: there is no locator, and the report says it is unavailable.
        {"DECRQLP", Esc + "['|" + Esc + "[0'|" + Esc + "[1'|", "1,1", "", "", Esc + "[0&w" + Esc + "[0&w" + Esc + "[0&w"},
        {"DECRQLP 2 is unhandled", Esc + "[2'|", "1,1", "", "UNHANDLED CSI DISPATCH: '2 |"},
        {"window place, pixel size and titles are not reported", Esc + "[13t" + Esc + "[14t" + Esc + "[20t" + Esc + "[21t",
         "1,1", "", "", ""},
        // A mode's state where the emulator keeps one (1 set, 2 reset); 0 (not recognized) for a
        // mode it does not carry out, accepted or not.
        {"DECRQM origin mode set", Esc + "[?6h" + Esc + "[?6$p", "1,1", "", "", Esc + "[?6;1$y"},
        {"DECRQM auto-wrap reset", Esc + "[?7l" + Esc + "[?7$p", "1,1", "", "", Esc + "[?7;2$y"},
        {"DECRQM a mode accepted without effect", Esc + "[?1049$p", "1,1", "", "", Esc + "[?1049;0$y"},
        {"DECRQM new-line mode", Esc + "[20h" + Esc + "[20$p" + Esc + "[4$p", "1,1", "", "", Esc + "[20;1$y" + Esc + "[4;0$y"},
        {"DECRQM column mode, auto-repeat, cursor, reverse wrap and margin mode",
         Esc + "[?8l" + Esc + "[?25h" + Esc + "[?45h" + Esc + "[?69h" + Esc + "[?3$p" + Esc + "[?8$p" + Esc + "[?25$p" + Esc +
             "[?45$p" + Esc + "[?69$p",
         "1,1", "", "", Esc + "[?3;2$y" + Esc + "[?8;2$y" + Esc + "[?25;1$y" + Esc + "[?45;1$y" + Esc + "[?69;1$y"},
        {"DECRQM of two modes is unhandled", Esc + "[?6;7$p", "1,1", "", "UNHANDLED CSI DISPATCH: ?$6;7 p"},
        // A setting asked for (DECRQSS) is not reported: every request is answered as not valid,
        // whatever ends the string.
        {"DECRQSS is answered as not valid", Esc + "P$qm\x9c" + Esc + "P$q\"p" + Esc + "\\", "1,1", "", "UNHANLDED ESC DISPATCH: \\",
         Esc + "P0$r" + Esc + "\\" + Esc + "P0$r" + Esc + "\\"},
        {"other device control strings are swallowed", Esc + "P1$qm\x9c" + Esc + "P$pm\x9c", "1,1", ""},
        // The tab stops, every 8 columns from column 9 to the screen's last column.
        {"DECTABSR", Esc + "[2$w", "1,1", "", "", Esc + "P2$u9/17/25/33/41/49/57/65/73" + Esc + "\\"},
        {"DECRQPSR 0 is unhandled", Esc + "[0$w", "1,1", "", "UNHANDLED CSI DISPATCH: $0 w"},
        // The cursor information: place, page 1, rendition (bold 1, reverse 8 over '@'), no
        // protected characters, flags (origin mode 1, a wrap due 8), GL G0 and GR G2, G2 and G3 of
        // 96 characters ('L'), and the sets: ASCII in G0 and G1, Latin-1 in G2 and G3.
        {"DECCIR at home", Esc + "[1$w", "1,1", "", "", Esc + "P1$u1;1;1;@;@;@;0;2;L;BBAA" + Esc + "\\"},
        {"DECCIR bold and reverse", At5x10 + Esc + "[1;7m" + Esc + "[1$w", "10,5", "", "",
         Esc + "P1$u5;10;1;I;@;@;0;2;L;BBAA" + Esc + "\\"},
        {"DECCIR in origin mode counts from the region", Esc + "[5;10r" + Esc + "[?6h" + Esc + "[2;3H" + Esc + "[1$w", "3,6", "", "",
         Esc + "P1$u2;3;1;@;@;A;0;2;L;BBAA" + Esc + "\\"},
        {"DECCIR a wrap due", Esc + "[1;80HX" + Esc + "[1$w", "80,1", "S(79,0)'X'", "", Esc + "P1$u1;80;1;@;@;H;0;2;L;BBAA" + Esc + "\\"},
        // Without auto-wrap the next glyph goes over the last: no wrap is due.
        {"DECCIR no wrap due without auto-wrap", Esc + "[?7l" + Esc + "[1;80HX" + Esc + "[1$w", "80,1", "S(79,0)'X'", "",
         Esc + "P1$u1;80;1;@;@;@;0;2;L;BBAA" + Esc + "\\"},
        // The terminal's state: none to give, since none is restored from one.
        {"DECRQTSR", Esc + "[1$u", "1,1", "", "", Esc + "P1$s" + Esc + "\\"},
        {"DECRQTSR of the colour table is unhandled", Esc + "[2$u", "1,1", "", "UNHANDLED CSI DISPATCH: $2 u"},
        {"DECRQUPSS: Latin-1, 96 characters", Esc + "[&u", "1,1", "", "", Esc + "P1!uA" + Esc + "\\"},
        // The checksum of a rectangle: the negated sum of its cells, 16 bits. A drawn cell counts its
        // character's low 8 bits (a blank written too); a cell not drawn (or erased) counts nothing,
        // but for the rectangle's first cell, which counts as a blank. Each case clears the screen
        // first (a reset keeps it), so that it counts its own cells alone.
        {"DECRQCRA of an empty cell counts one blank", Clear + Esc + "[1;1;1;1;1;1*y", "1,1", Cleared, "", Esc + "P1!~FFE0" + Esc + "\\"},
        {"DECRQCRA leaves out the blanks after a row's last character", Clear + "A" + Esc + "[1;1;1;1;2;80*y", "2,1", Cleared + " S(0,0)'A'", "",
         Esc + "P1!~FFBF" + Esc + "\\"},
        {"DECRQCRA counts an empty first cell as a blank", Clear + Esc + "[1;2HA" + Esc + "[1;1;1;1;1;2*y", "3,1", Cleared + " S(1,0)'A'", "",
         Esc + "P1!~FF9F" + Esc + "\\"},
        // 20 + 58 + 59: the cells not drawn before and between the characters add nothing.
        {"DECRQCRA adds nothing for cells not drawn between characters", Clear + Esc + "[5;4HX" + Esc + "[5;16HY" + Esc + "[1;1;5;1;5;20*y",
         "17,5", Cleared + " S(3,4)'X' S(15,4)'Y'", "", Esc + "P1!~FF2F" + Esc + "\\"},
        // 61 + 62 + 20 + 20 + 63 + 64 + 20 + 20 = 20A.
        {"DECRQCRA counts blanks written", Clear + "ab  cd  " + Esc + "[1;1;1;1;1;10*y", "9,1", Cleared + " S(0,0)'ab  cd  '", "",
         Esc + "P1!~FDF6" + Esc + "\\"},
        // Bold adds 80 (B: 42 + 80), reverse 20 (C: 43 + 20), to the character and to a blank.
        {"DECRQCRA counts bold and reverse",
         Clear + Esc + "[1mB " + Esc + "[0;7mC" + Esc + "[0m" + Esc + "[1;1;1;1;1;1*y" + Esc + "[1;1;1;2;1;2*y" + Esc + "[1;1;1;3;1;3*y",
         "4,1", Cleared + " S(0,0)'B C'", "",
         Esc + "P1!~FF3E" + Esc + "\\" + Esc + "P1!~FF60" + Esc + "\\" + Esc + "P1!~FF9D" + Esc + "\\"},
        // Underline is not drawn, so no cell has it: D counts 44 alone.
        {"DECRQCRA counts no underline", Clear + Esc + "[4mD" + Esc + "[1;1;1;1;1;1*y", "2,1", Cleared + " S(0,0)'D'", "",
         Esc + "P1!~FFBC" + Esc + "\\"},
        {"DECRQCRA takes erased cells as not drawn", Clear + "ABC" + Esc + "[1;2H" + Esc + "[K" + Esc + "[1;1;1;1;1;3*y", "2,1",
         Cleared + " S(0,0)'ABC' E(1,0-79,0)", "", Esc + "P1!~FFBF" + Esc + "\\"},
        // 20 (the first cell) + 58: the rest of the row above, with nothing drawn, adds nothing.
        {"DECRQCRA adds nothing for a row without characters", Clear + Esc + "[8;2HX" + Esc + "[1;1;7;1;8;3*y", "3,8", Cleared + " S(1,7)'X'", "",
         Esc + "P1!~FF88" + Esc + "\\"},
        {"DECRQCRA counts a character's low 8 bits", Clear + "\xe9" + Esc + "[1;1;1;1;1;1*y", "2,1", Cleared + " S(0,0)'?'", "",
         Esc + "P1!~FF17" + Esc + "\\"},
        {"DECRQCRA gives its ID back and takes the whole screen by default", Clear + "A" + Esc + "[7*y", "2,1", Cleared + " S(0,0)'A'", "",
         Esc + "P7!~FFBF" + Esc + "\\"},
        {"DECRQCRA without parameters", Clear + Esc + "[*y", "1,1", Cleared, "", Esc + "P0!~FFE0" + Esc + "\\"},
        // Q (51) on the region's first row; Z below the region is left out.
        {"DECRQCRA in origin mode counts from the region and ends at its margins",
         Clear + Esc + "[5;10r" + Esc + "[5;1HQ" + Esc + "[11;1HZ" + Esc + "[?6h" + Esc + "[1;1;1;1;99;999*y", "1,5",
         Cleared + " S(0,4)'Q' S(0,10)'Z'", "",
         Esc + "P1!~FFAF" + Esc + "\\"},
        {"DECRQCRA of a rectangle upside down", Clear + "A" + Esc + "[1;1;5;5;1;1*y", "2,1", Cleared + " S(0,0)'A'", "", Esc + "P1!~0000" + Esc + "\\"},
        {"DECRQCRA below the screen", Clear + "A" + Esc + "[1;1;30;1;40;100*y", "2,1", Cleared + " S(0,0)'A'", "", Esc + "P1!~0000" + Esc + "\\"},
        // Terminal parameters, as a VT100 reports them: no parity, 8 bits, the fastest line.
        {"DECREQTPARM", Esc + "[x", "1,1", "", "", Esc + "[2;1;1;128;128;1;0x"},
        {"DECREQTPARM 0", Esc + "[0x", "1,1", "", "", Esc + "[2;1;1;128;128;1;0x"},
        {"DECREQTPARM 1", Esc + "[1x", "1,1", "", "", Esc + "[3;1;1;128;128;1;0x"},
        {"DECREQTPARM 2 is unhandled", Esc + "[2x", "1,1", "", "UNHANDLED CSI DISPATCH: 2 x"},
        // Modes.
        {"new-line mode", Esc + "[20h", "1,1", "", "", "",
         [](UQVTestTerminalEmulator* E) { EXPECT_EQ(E->LineFeedMode, EQuorvinLineFeedMode::NewLine); }},
        {"line-feed mode", Esc + "[20h" + Esc + "[20l", "1,1", "", "", "",
         [](UQVTestTerminalEmulator* E) { EXPECT_EQ(E->LineFeedMode, EQuorvinLineFeedMode::LineFeed); }},
        {"accepted modes", Esc + "[4h" + Esc + "[4l" + Esc + "[25l", "1,1", ""},
        {"unhandled mode", Esc + "[3h", "1,1", "", "UNHANDLED CSI DISPATCH: 3 h"},
        {"column mode 132", At5x10 + Esc + "[?3h", "1,1", "", "", "",
         [](UQVTestTerminalEmulator* E) { EXPECT_EQ(E->ColumnMode, EQuorvinColumnMode::Mode132); }},
        {"column mode 80 keeps the cursor", At5x10 + Esc + "[?3l", "10,5", "", "", "",
         [](UQVTestTerminalEmulator* E) { EXPECT_EQ(E->ColumnMode, EQuorvinColumnMode::Mode80); }},
        {"accepted private modes", Esc + "[?4h" + Esc + "[?5h" + Esc + "[?12l" + Esc + "[?42h" + Esc + "[?1004h" + Esc +
             "[?1049h" + Esc + "[?2004l",
         "1,1", ""},
        {"auto-wrap off", Esc + "[?7l", "1,1", "", "", "", [](UQVTestTerminalEmulator* E) { EXPECT_FALSE(E->bAutoWrap); }},
        {"auto-repeat off", Esc + "[?8l", "1,1", "", "", "", [](UQVTestTerminalEmulator* E) { EXPECT_FALSE(E->bAutoRepeat); }},
        {"cursor shown", Esc + "[?25h", "1,1", "", "", "",
         [](UQVTestTerminalEmulator* E) {
             EXPECT_TRUE(E->bCursorVisible);
             EXPECT_FALSE(E->Cursor->IsHidden());
         }},
        {"cursor hidden", Esc + "[?25h" + Esc + "[?25l", "1,1", "", "", "",
         [](UQVTestTerminalEmulator* E) {
             EXPECT_FALSE(E->bCursorVisible);
             EXPECT_TRUE(E->Cursor->IsHidden());
         }},
        // Each value of a set or reset is a mode of its own; one not known is reported, the others
        // still apply.
        {"every value is a mode", Esc + "[?7l" + Esc + "[5;20r" + Esc + "[?6;7h", "1,5", "", "", "",
         [](UQVTestTerminalEmulator* E) {
             EXPECT_TRUE(E->bOriginMode);
             EXPECT_TRUE(E->bAutoWrap);
         }},
        {"every value is reset", Esc + "[5;20r" + Esc + "[?6h" + Esc + "[?6;7l", "1,1", "", "", "",
         [](UQVTestTerminalEmulator* E) {
             EXPECT_FALSE(E->bOriginMode);
             EXPECT_FALSE(E->bAutoWrap);
         }},
        {"a mode not known among known ones", Esc + "[?25h" + Esc + "[?1;25l", "1,1", "", "UNHANDLED CSI DISPATCH: ?1;25 l",
         "", [](UQVTestTerminalEmulator* E) { EXPECT_FALSE(E->bCursorVisible); }},
        {"reverse wrap on", Esc + "[?45h", "1,1", "", "", "", [](UQVTestTerminalEmulator* E) { EXPECT_TRUE(E->bReverseWrap); }},
        {"left-right margins", Esc + "[?69h" + Esc + "[5;60s", "1,1", "", "", "",
         [](UQVTestTerminalEmulator* E) {
             EXPECT_EQ(E->LeftMargin, 5);
             EXPECT_EQ(E->RightMargin, 60);
         }},
        {"left-right margins need right above left", At5x10 + Esc + "[?69h" + Esc + "[60;5s", "10,5", "", "", "",
         [](UQVTestTerminalEmulator* E) { EXPECT_EQ(E->RightMargin, 80); }},
        {"left margin kept on the terminal", Esc + "[?69h" + Esc + "[0;50s", "1,1", "", "", "",
         [](UQVTestTerminalEmulator* E) {
             EXPECT_EQ(E->LeftMargin, 1);
             EXPECT_EQ(E->RightMargin, 50);
         }},
        {"margin mode off resets margins", Esc + "[?69h" + Esc + "[5;60s" + Esc + "[?69l", "1,1", "", "", "",
         [](UQVTestTerminalEmulator* E) {
             EXPECT_EQ(E->LeftMargin, 1);
             EXPECT_EQ(E->RightMargin, 80);
         }},
        {"unhandled private mode", Esc + "[?1h", "1,1", "", "UNHANDLED CSI DISPATCH: ?1 h"},
        {"two intermediates are unhandled", Esc + "[ !p", "1,1", "", "UNHANDLED CSI DISPATCH:  ! p"},
        // Top and bottom margins and origin mode.
        {"top and bottom margins home the cursor", At5x10 + Esc + "[5;20r", "1,1", "", "", "",
         [](UQVTestTerminalEmulator* E) {
             EXPECT_EQ(E->TopMargin, 5);
             EXPECT_EQ(E->BottomMargin, 20);
         }},
        {"origin mode homes to the top margin", Esc + "[5;20r" + Esc + "[?6h", "1,5", "", "", "",
         [](UQVTestTerminalEmulator* E) { EXPECT_TRUE(E->bOriginMode); }},
        {"origin mode addresses inside the margins", Esc + "[5;20r" + Esc + "[?6h" + Esc + "[1;1H\n", "1,6", ""},
        {"origin mode off homes to 1,1", Esc + "[5;20r" + Esc + "[?6h" + Esc + "[?6l", "1,1", ""},
        // Graphic rendition.
        {"SGR reset", Esc + "[1;7;31;42m" + Esc + "[m", "1,1", "", "", "",
         [](UQVTestTerminalEmulator* E) {
             EXPECT_FALSE(E->bBold);
             EXPECT_FALSE(E->bInverse);
             EXPECT_EQ(E->FGIndex, 7);
             EXPECT_EQ(E->BGIndex, 0);
         }},
        {"SGR bold and normal", Esc + "[1m", "1,1", "", "", "", [](UQVTestTerminalEmulator* E) { EXPECT_TRUE(E->bBold); }},
        {"SGR 22", Esc + "[1;22m", "1,1", "", "", "", [](UQVTestTerminalEmulator* E) { EXPECT_FALSE(E->bBold); }},
        {"SGR inverse swaps the drawn colours", Esc + "[31;42;7mA", "2,1", "S(0,0)'A'", "", "",
         [](UQVTestTerminalEmulator* E) {
             const FQuorvinCell& Cell = E->GetPendingVTEmuPayload()->Operations[0].Cell;
             EXPECT_EQ(Cell.FGColor, Palette(E, 2));
             EXPECT_EQ(Cell.BGColor, Palette(E, 1));
         }},
        {"SGR 27", Esc + "[7;27m", "1,1", "", "", "", [](UQVTestTerminalEmulator* E) { EXPECT_FALSE(E->bInverse); }},
        {"SGR 30-37, 40-47", Esc + "[33;44m", "1,1", "", "", "",
         [](UQVTestTerminalEmulator* E) {
             EXPECT_EQ(E->FGIndex, 3);
             EXPECT_EQ(E->BGIndex, 4);
         }},
        {"SGR 39, 49", Esc + "[33;44;39;49m", "1,1", "", "", "",
         [](UQVTestTerminalEmulator* E) {
             EXPECT_EQ(E->FGIndex, 7);
             EXPECT_EQ(E->BGIndex, 0);
         }},
        {"SGR 90-97, 100-107", Esc + "[91;102m", "1,1", "", "", "",
         [](UQVTestTerminalEmulator* E) {
             EXPECT_EQ(E->FGIndex, 9);
             EXPECT_EQ(E->BGIndex, 10);
         }},
        {"SGR bold brightens low colours", Esc + "[1;33mA" + Esc + "[22;92mB", "3,1", "S(0,0)'AB'", "", "",
         [](UQVTestTerminalEmulator* E) {
             EXPECT_EQ(E->GetPendingVTEmuPayload()->Operations[0].Cell.FGColor, Palette(E, 11));
             EXPECT_EQ(E->GetPendingVTEmuPayload()->Operations[1].Cell.FGColor, Palette(E, 10));
         }},
        {"SGR 24-bit foreground", Esc + "[38;2;255;128;0m", "1,1", "", "", "",
         [](UQVTestTerminalEmulator* E) {
             EXPECT_EQ(E->FGIndex, 255);
             EXPECT_FLOAT_EQ(E->CustomFGColor.R, 1.0f);
             // The sRGB byte 128 decoded to linear colour.
             EXPECT_NEAR(E->CustomFGColor.G, 0.2159f, 0.0005f);
             EXPECT_FLOAT_EQ(E->CustomFGColor.B, 0.0f);
         }},
        {"SGR 24-bit background drawn", Esc + "[48;2;0;0;255mA", "2,1", "S(0,0)'A'", "", "",
         [](UQVTestTerminalEmulator* E) {
             EXPECT_EQ(E->BGIndex, 255);
             EXPECT_EQ(E->GetPendingVTEmuPayload()->Operations[0].Cell.BGColor, FLinearColor(0.0f, 0.0f, 1.0f, 1.0f));
         }},
        {"SGR 38;5 takes its index", Esc + "[38;5;1m", "1,1", "", "", "",
         [](UQVTestTerminalEmulator* E) {
             EXPECT_FALSE(E->bBold);
             EXPECT_EQ(E->FGIndex, 1);
         }},
        // An empty last value is a 0, as an empty value anywhere else is: a reset after the codes before it.
        {"SGR empty last value after a foreground resets", Esc + "[31;mX", "2,1", "S(0,0)'X'", "", "",
         [](UQVTestTerminalEmulator* E) {
             EXPECT_EQ(E->FGIndex, 7);
             EXPECT_EQ(E->GetPendingVTEmuPayload()->Operations[0].Cell.FGColor, Palette(E, 7));
         }},
        {"SGR empty last value after a background resets", Esc + "[44;m", "1,1", "", "", "",
         [](UQVTestTerminalEmulator* E) { EXPECT_EQ(E->BGIndex, 0); }},
        {"SGR empty last value after bold and inverse resets", Esc + "[1;7;m", "1,1", "", "", "",
         [](UQVTestTerminalEmulator* E) {
             EXPECT_FALSE(E->bBold);
             EXPECT_FALSE(E->bInverse);
         }},
        // Inside a colour the empty last value is the colour's own: an index left empty changes
        // nothing, a blue channel left empty is 0.
        {"SGR 38;5 with an empty index changes nothing", Esc + "[31m" + Esc + "[38;5;m", "1,1", "", "", "",
         [](UQVTestTerminalEmulator* E) { EXPECT_EQ(E->FGIndex, 1); }},
        {"SGR 38;2 with an empty blue", Esc + "[38;2;255;255;m", "1,1", "", "", "",
         [](UQVTestTerminalEmulator* E) {
             EXPECT_EQ(E->FGIndex, 255);
             EXPECT_EQ(E->CustomFGColor, FLinearColor(1.0f, 1.0f, 0.0f, 1.0f));
         }},
        {"SGR only unknown codes is unhandled", Esc + "[3m", "1,1", "", "UNHANDLED CSI DISPATCH: 3 m"},
        {"SGR unknown among known", Esc + "[3;31m", "1,1", "", "", "",
         [](UQVTestTerminalEmulator* E) { EXPECT_EQ(E->FGIndex, 1); }},
        {"SGR accepted codes", Esc + "[4;5;24m", "1,1", ""},
        {"a colon ignores the sequence", Esc + "[38:2:1:2:3m", "1,1", "", "", "",
         [](UQVTestTerminalEmulator* E) { EXPECT_EQ(E->FGIndex, 7); }},
        // Operating-system commands.
        {"OSC 0 title", Esc + "]0;Title\x07", "1,1", "", "", "",
         [](UQVTestTerminalEmulator* E) { EXPECT_EQ(E->GetWindowTitle(), TEXT("Title")); }},
        {"OSC 2 title cut at ;", Esc + "]2;Ti;tle\x07", "1,1", "", "", "",
         [](UQVTestTerminalEmulator* E) { EXPECT_EQ(E->GetWindowTitle(), TEXT("Ti")); }},
        {"OSC l title", Esc + "]lx;Name\x07", "1,1", "", "", "",
         [](UQVTestTerminalEmulator* E) { EXPECT_EQ(E->GetWindowTitle(), TEXT("Name")); }},
        {"OSC 1 sets nothing but ends", Esc + "]1;Title\x07" "A", "2,1", "S(0,0)'A'", "", "",
         [](UQVTestTerminalEmulator* E) { EXPECT_TRUE(E->GetWindowTitle().IsEmpty()); }},
        {"OSC ended by ESC \\ is abandoned", Esc + "]0;Title" + Esc + "\\", "1,1", "", "UNHANLDED ESC DISPATCH: \\", "",
         [](UQVTestTerminalEmulator* E) { EXPECT_TRUE(E->GetWindowTitle().IsEmpty()); }},
        {"empty OSC does not swallow output", Esc + "]\x07" "AB", "3,1", "S(0,0)'AB'"},
        {"OSC of separators does not swallow output", Esc + "];;\x07" "A", "2,1", "S(0,0)'A'"},
        {"DEL is kept in OSC", Esc + "]0;a\x7f" "b\x07", "1,1", "", "", "",
         [](UQVTestTerminalEmulator* E) { EXPECT_EQ(E->GetWindowTitle(), TEXT("a\x7f" "b")); }},
        // C1 controls, CAN and SUB, strings that are swallowed.
        {"8-bit CSI", "\x9b" "5;10H", "10,5", ""},
        {"8-bit OSC and ST", "\x9d" "0;T\x9c", "1,1", "", "", "",
         [](UQVTestTerminalEmulator* E) { EXPECT_EQ(E->GetWindowTitle(), TEXT("T")); }},
        {"unhandled C1", "\x85", "1,1", "", "UNHANDLED EXECUTE: "},
        {"ignored C1", "\x80\x94", "1,1", ""},
        {"CAN abandons a sequence", Esc + "[5\x18" "A", "2,1", "S(0,0)'A'", "UNHANDLED EXECUTE: \x18: 24"},
        {"SUB abandons a sequence", Esc + "[5\x1a" "A", "2,1", "S(0,0)'A'"},
        {"ESC restarts a sequence", Esc + "[5" + Esc + "[2;3H", "3,2", ""},
        {"DCS is swallowed", Esc + "P1;2|abc\x9c" "A", "2,1", "S(0,0)'A'"},
        {"8-bit DCS is swallowed", "\x90q#0\x9c" "A", "2,1", "S(0,0)'A'"},
        {"SOS/PM/APC are swallowed", Esc + "Xs" + Esc + "\\" + "\x9e" "pm\x9c" "\x9f" "apc\x9c" "A", "2,1", "S(0,0)'A'",
         "UNHANLDED ESC DISPATCH: \\"},
        {"controls execute inside CSI", At5x10 + Esc + "[2\rA", "1,3", ""},
        // Pending wrap, wrapping and scrolling.
        {"pending wrap at the right margin", Esc + "[1;79HAB", "80,1", "S(78,0)'AB'", "", "",
         [](UQVTestTerminalEmulator* E) { EXPECT_TRUE(E->bPendingWrap); }},
        {"next glyph wraps", Esc + "[1;79HABC", "2,2", "S(78,0)'AB' S(0,1)'C'", "", "",
         [](UQVTestTerminalEmulator* E) { EXPECT_FALSE(E->bPendingWrap); }},
        {"without auto-wrap the last cell is overwritten", Esc + "[?7l" + Esc + "[1;79HABC", "80,1",
         "S(78,0)'AB' S(79,0)'C'"},
        {"carriage return clears a pending wrap", Esc + "[1;80HA\rB", "2,1", "S(79,0)'A' S(0,0)'B'"},
        {"cursor movement clears a pending wrap", Esc + "[1;80HA" + Esc + "[DB", "80,1", "S(79,0)'A' S(78,0)'B'"},
        {"wrap at the bottom scrolls", Esc + "[24;80HAB", "2,24", "S(79,23)'A' Sc(0,-1) S(0,23)'B'"},
        {"line feed at the bottom margin scrolls", Esc + "[24;1HA\n", "2,24", "S(0,23)'A' Sc(0,-1)", "", "",
         [](UQVTestTerminalEmulator* E) {
             EXPECT_EQ(E->NaturalScroll, FIntPoint(0, -1));
             // The saved place is a place on the screen: a scroll leaves it.
             EXPECT_EQ(E->SavedCursorPos.Y, 1);
         }},
        // Only the region's rows move; the row that comes in at its bottom is empty.
        {"a line feed at the bottom margin scrolls the region alone",
         Esc + "[2J" + Esc + "[5;20r" + Esc + "[19;1Hx\r\ny\n", "2,20",
         "E(0,0-79,23) S(0,18)'x' S(0,19)'y' SR(0,4-79,19)^1"},
        // Reverse wrap.
        {"reverse wrap back one from column 1", Esc + "[?45h" + Esc + "[2;1H\b", "80,1", ""},
        {"reverse wrap back 81", Esc + "[?45h" + Esc + "[3;1H" + Esc + "[81D", "80,1", ""},
        {"reverse wrap within the line", Esc + "[?45h" + Esc + "[3;10H" + Esc + "[4D", "6,3", ""},
    };

    for (const FParserCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Emulator->ResetEmulator();
        Emulator->bAutoRepeat = true;
        Emulator->ColumnMode = EQuorvinColumnMode::TermWidth;
        Emulator->ResetEmulator();
        Forget();
        Feed(Case.Input);
        EXPECT_EQ(CursorText(Emulator), Case.Cursor);
        EXPECT_EQ(Operations(), Case.Operations);
        if (Case.Report[0] == '\0')
        {
            EXPECT_EQ(Reports(), "");
        }
        else
        {
            EXPECT_NE(Reports().find(Case.Report), std::string::npos) << Reports();
        }
        EXPECT_EQ(Replies, Case.Reply);
        if (Case.Check)
        {
            Case.Check(Emulator);
        }
        Emulator->SetWindowTitleForTest(FString());
    }
}

// A screen that does not scroll bounds no row, so reverse wrap can take the cursor above the
// region in origin mode; its position report still names a row a program can address: the
// region's first.
TEST_F(FQVTerminalEmulatorTest, APositionReportAboveTheRegionInOriginModeNamesItsFirstRow)
{
    Emulator->bCanScroll = false;
    Feed("\x1b[5;10r\x1b[?6h\x1b[?45h\x1b[1;1H\x1b[200D");
    ASSERT_EQ(Emulator->CursorPos, FQVCoord(41, 2));
    Feed("\x1b[6n\x1b[?6n");
    EXPECT_EQ(Replies, "\x1b[1;41R\x1b[?1;41;1R");
}
