// The emulator's cursor element: shown from the start for programs that never ask for it, hidden
// when a program hides it, and back at home after a full reset.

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
