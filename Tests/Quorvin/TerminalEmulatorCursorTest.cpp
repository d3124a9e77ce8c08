// The emulator's cursor element: shown from the start for programs that never ask for it, hidden
// when a program hides it, back at home after a full reset, and moved with its row (out of sight
// below the view) while the view is scrolled back by hand.

#include "TerminalEmulatorFixture.h"

#include "ScreenObjects/Elements/QVCursor.h"

namespace
{
const std::string Esc = "\x1b";

/** "hidden", or the 0-based cell the cursor element shows at. */
std::string CursorElement(const UQVVideoTerminalEmulator* Emulator)
{
    if (Emulator->Cursor == nullptr)
    {
        return "none";
    }
    if (Emulator->Cursor->IsHidden())
    {
        return "hidden";
    }
    const FQVCoord At = Emulator->Cursor->GetCursorPosition();
    return std::to_string(At.X) + "," + std::to_string(At.Y);
}
} // namespace

// With the cursor shown at start (the run applet's and the replay's emulators), a program that never
// asks for a cursor has one from the first cell it draws until it hides it, and a full reset shows
// it again at home. Without the setting (the ANSI renderer's), a cursor shows only when the stream
// asks for one, and a reset hides it.
TEST_F(FQVTerminalEmulatorTest, ACursorShownAtStartShowsUntilTheProgramHidesItAndAfterAReset)
{
    struct FCase
    {
        const char* Name;
        bool bShowCursorAtStart;
        std::string Bytes;
        const char* AfterBytes;
        const char* AfterReset;
    };
    const FCase Cases[] = {
        {"shown at start, nothing drawn yet", true, "", "hidden", "0,0"},
        {"shown at start, after text", true, "abc", "3,0", "0,0"},
        {"shown at start, after text and a line", true, "abc\r\n$ ", "2,1", "0,0"},
        {"shown at start, hidden by the program", true, "abc" + Esc + "[?25l", "hidden", "0,0"},
        {"shown at start, hidden before anything is drawn", true, Esc + "[?25l" + "abc", "hidden", "0,0"},
        {"shown at start, hidden and shown again", true, Esc + "[?25lab" + Esc + "[?25h", "2,0", "0,0"},
        {"not shown at start", false, "abc", "hidden", "hidden"},
        {"not shown at start, asked for", false, Esc + "[?25h" + "abc", "3,0", "hidden"},
    };
    for (const FCase& Case : Cases)
    {
        UQVTestTerminalEmulator* Tested = NewObject<UQVTestTerminalEmulator>();
        Tested->bShowCursorAtStart = Case.bShowCursorAtStart;
        ASSERT_TRUE(Root->AddScreenObject(Tested)) << Case.Name;
        Tested->ParseUTF8(reinterpret_cast<const uint8*>(Case.Bytes.data()), static_cast<int32>(Case.Bytes.size()));
        EXPECT_EQ(CursorElement(Tested), Case.AfterBytes) << Case.Name;
        Tested->ResetEmulator();
        EXPECT_EQ(CursorElement(Tested), Case.AfterReset) << Case.Name;
        Root->RemoveScreenObject(Tested);
    }
}

// Scrolled back with the wheel, the cursor goes down with its row and out of sight once the row is
// below the view, so it is never drawn over the history; back at the live screen, by the wheel or
// by output, it shows where the program left it. A cursor the program hid stays hidden throughout.
TEST_F(FQVTerminalEmulatorTest, ScrolledBackTheCursorMovesWithItsRowAndLeavesTheViewWithIt)
{
    // Five rows scrolled off; a prompt on the last row.
    Feed(Esc + "[?25h" + Esc + "[24;1H\n\n\n\n\n$ ");
    EXPECT_EQ(CursorElement(Emulator), "2,23");
    Emulator->ManuallyScrollScreenVertically(1);
    EXPECT_EQ(CursorElement(Emulator), "hidden") << "the prompt's row is below the view";
    Emulator->ManuallyScrollScreenVertically(4);
    EXPECT_EQ(CursorElement(Emulator), "hidden");
    Emulator->ManuallyScrollScreenVertically(-5);
    EXPECT_EQ(CursorElement(Emulator), "2,23") << "back at the bottom";

    // Near the top, the cursor's row stays in view a while: the cursor goes down with it.
    Feed(Esc + "[2;5H");
    Emulator->ManuallyScrollScreenVertically(3);
    EXPECT_EQ(CursorElement(Emulator), "4,4");
    Emulator->ManuallyScrollScreenVertically(2);
    EXPECT_EQ(CursorElement(Emulator), "4,6");
    // Output returns the view to the live screen, and the cursor with it.
    Feed("x");
    EXPECT_EQ(CursorElement(Emulator), "5,1");

    // A cursor the program hid neither shows while scrolled back nor when back at the bottom.
    Feed(Esc + "[?25l" + Esc + "[24;1H");
    Emulator->ManuallyScrollScreenVertically(5);
    EXPECT_EQ(CursorElement(Emulator), "hidden");
    Emulator->ManuallyScrollScreenVertically(-5);
    EXPECT_EQ(CursorElement(Emulator), "hidden");
}

// A Blueprint that puts the view back where nothing had scrolled takes the text and the cursor
// with it, not the saved place: that is a place on the screen, and a restore finds it there.
TEST_F(FQVTerminalEmulatorTest, ResettingTheScrollLeavesTheSavedPlaceOnTheScreen)
{
    Root->UpdateScreenRect(FQVIntRect(0, 0, 20, 3), true);
    Emulator->ResetEmulator();
    // Two rows scrolled off; the place saved on the first row.
    Feed("1\r\n2\r\n3\r\n4\r\n5" + Esc + "[1;2H" + Esc + "7");
    Emulator->ResetScreenScroll();
    Feed(Esc + "8X");
    EXPECT_EQ(Emulator->CursorPos, FQVCoord(3, 1));
    EXPECT_EQ(QVTerminalEmulatorTest::ScreenText(*Emulator), "3X|4|5");
}
