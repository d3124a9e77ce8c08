// What the run applet sends its program for a key or a typed character, with the modifiers held:
// Alt puts ESC first, as terminals do, so that a program reads Alt+B as ESC b; Ctrl and Shift do
// not change a key's sequence, and Ctrl with Alt leaves a character as it is.

#include "ScreenObjects/Apps/QVRunChildProcessApp.h"
#include "Structs/QVKeyEvent.h"

#include <gtest/gtest.h>

namespace
{
FQVModifierKeys Mods(bool bCtrl, bool bAlt, bool bShift = false, bool bRight = false)
{
    FQVModifierKeys Modifiers;
    (bRight ? Modifiers.bRightCtrl : Modifiers.bLeftCtrl) = bCtrl;
    (bRight ? Modifiers.bRightAlt : Modifiers.bLeftAlt) = bAlt;
    Modifiers.bLeftShift = bShift;
    return Modifiers;
}

/** Control characters as ^X, ESC as ^[, the rest as they are. */
std::string Shown(const FString& Text)
{
    std::string Out;
    for (const TCHAR Unit : Text)
    {
        if (Unit < 32)
        {
            Out += '^';
            Out += static_cast<char>(Unit + 64);
        }
        else if (Unit < 127)
        {
            Out += static_cast<char>(Unit);
        }
        else
        {
            char Code[12];
            std::snprintf(Code, sizeof(Code), "<%04X>", static_cast<unsigned>(Unit));
            Out += Code;
        }
    }
    return Out;
}
} // namespace

TEST(RunChildProcessKeySequenceTest, AltPutsEscapeBeforeWhatAKeyOrCharacterSends)
{
    struct FCase
    {
        const char* Label;
        FQVKeyEvent Event;
        const char* Sent;
    };
    const FCase Cases[] = {
        {"a character", FQVKeyEvent(TEXT('b'), false, Mods(false, false)), "b"},
        {"Alt with a character", FQVKeyEvent(TEXT('b'), false, Mods(false, true)), "^[b"},
        {"right Alt with Shift's capital", FQVKeyEvent(TEXT('B'), false, Mods(false, true, true, true)), "^[B"},
        {"Alt with a full stop", FQVKeyEvent(TEXT('.'), false, Mods(false, true)), "^[."},
        {"Alt with a carriage return", FQVKeyEvent(TCHAR(13), false, Mods(false, true)), "^[^M"},
        {"Ctrl with Alt leaves a character alone", FQVKeyEvent(TEXT('@'), false, Mods(true, true, false, true)), "@"},
        {"Alt with a character's first half", FQVKeyEvent(TCHAR(0xD83D), false, Mods(false, true)), "^[<D83D>"},
        {"its second half follows without another ESC", FQVKeyEvent(TCHAR(0xDE00), false, Mods(false, true)), "<DE00>"},
        {"a key of the table", FQVKeyEvent(EKeys::Left, 0, 0, false, Mods(false, false)), "^[[D"},
        {"Alt with a key of the table", FQVKeyEvent(EKeys::Left, 0, 0, false, Mods(false, true)), "^[^[[D"},
        {"Alt with a function key", FQVKeyEvent(EKeys::F5, 0, 0, false, Mods(false, true)), "^[^[[15~"},
        {"Ctrl leaves a key of the table alone", FQVKeyEvent(EKeys::Left, 0, 0, false, Mods(true, false)), "^[[D"},
        {"Shift leaves a key of the table alone", FQVKeyEvent(EKeys::Home, 0, 0, false, Mods(false, false, true)), "^[[H"},
        {"Ctrl with a letter key", FQVKeyEvent(EKeys::B, 'B', 0, false, Mods(true, false)), "^B"},
        // The character event that comes with it brings the letter: the key itself sends nothing.
        {"Alt with a letter key", FQVKeyEvent(EKeys::B, 'B', 0, false, Mods(false, true)), ""},
        {"Ctrl and Alt with a letter key", FQVKeyEvent(EKeys::B, 'B', 0, false, Mods(true, true)), ""},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(Shown(UQVRunChildProcessApp::GetKeySequence(Case.Event)), Case.Sent) << Case.Label;
    }
}
