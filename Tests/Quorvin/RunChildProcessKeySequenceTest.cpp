// What the run applet sends its program for a key or a typed character, with the modifiers held:
// Alt puts ESC first, as terminals do, so that a program reads Alt+B as ESC b and Alt+Backspace as
// ESC and Backspace's byte; the arrows, Home and End with Shift, Alt or Ctrl send xterm's modified
// forms, while Insert, Delete, Page Up and Page Down keep their one form; Ctrl with Alt leaves a
// character as it is.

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
        {"Alt with a function key", FQVKeyEvent(EKeys::F5, 0, 0, false, Mods(false, true)), "^[^[[15~"},
        {"Ctrl leaves a function key alone", FQVKeyEvent(EKeys::F1, 0, 0, false, Mods(true, false)), "^[OP"},
        // Backspace, Enter, Tab and Escape type their control character, so without Alt the key
        // itself sends nothing; with Alt no character comes and the key sends ESC and it.
        {"Backspace", FQVKeyEvent(EKeys::BackSpace, 8, 0, false, Mods(false, false)), ""},
        {"Alt with Backspace", FQVKeyEvent(EKeys::BackSpace, 8, 0, false, Mods(false, true)), "^[^H"},
        {"right Alt with Enter", FQVKeyEvent(EKeys::Enter, 13, 0, false, Mods(false, true, false, true)), "^[^M"},
        {"Alt with Shift and Tab", FQVKeyEvent(EKeys::Tab, 9, 0, false, Mods(false, true, true)), "^[^I"},
        {"Alt with Escape", FQVKeyEvent(EKeys::Escape, 27, 0, false, Mods(false, true)), "^[^["},
        {"Ctrl with Backspace", FQVKeyEvent(EKeys::BackSpace, 8, 0, false, Mods(true, false)), ""},
        {"Ctrl and Alt with Enter", FQVKeyEvent(EKeys::Enter, 13, 0, false, Mods(true, true)), ""},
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

// The arrows, Home and End end in a letter, which is how programs read them: with modifiers they
// send xterm's modified forms. Insert, Delete, Page Up and Page Down have no modified form in the
// terminal description: with any modifiers they send their plain form, which vim and bash read as
// the key, where ESC [3;5~ was Escape and four more keys to them (vim switched the case of five
// characters).
TEST(RunChildProcessKeySequenceTest, ModifiersChangeTheCursorKeysButNotTheEditingKeys)
{
    struct FCase
    {
        const FKey* Key;
        FQVModifierKeys Modifiers;
        const char* Sent;
    };
    const FQVModifierKeys None = Mods(false, false), Shift = Mods(false, false, true), Alt = Mods(false, true),
                          Ctrl = Mods(true, false), CtrlShift = Mods(true, false, true), RightCtrlAlt = Mods(true, true, false, true),
                          AltShift = Mods(false, true, true), All = Mods(true, true, true);
    const FCase Cases[] = {
        {&EKeys::Left, None, "^[[D"},           {&EKeys::Left, Ctrl, "^[[1;5D"},      {&EKeys::Right, Ctrl, "^[[1;5C"},
        {&EKeys::Up, Shift, "^[[1;2A"},         {&EKeys::Down, Alt, "^[[1;3B"},       {&EKeys::Right, CtrlShift, "^[[1;6C"},
        {&EKeys::Left, RightCtrlAlt, "^[[1;7D"}, {&EKeys::Up, All, "^[[1;8A"},
        {&EKeys::Home, None, "^[[H"},           {&EKeys::Home, Shift, "^[[1;2H"},     {&EKeys::End, Ctrl, "^[[1;5F"},
        {&EKeys::Insert, None, "^[[2~"},        {&EKeys::Insert, Shift, "^[[2~"},     {&EKeys::Insert, Alt, "^[[2~"},
        {&EKeys::Delete, None, "^[[3~"},        {&EKeys::Delete, Ctrl, "^[[3~"},      {&EKeys::Delete, Alt, "^[[3~"},
        {&EKeys::Delete, AltShift, "^[[3~"},    {&EKeys::PageUp, CtrlShift, "^[[5~"}, {&EKeys::PageUp, Shift, "^[[5~"},
        {&EKeys::PageDown, None, "^[[6~"},      {&EKeys::PageDown, Alt, "^[[6~"},     {&EKeys::PageDown, RightCtrlAlt, "^[[6~"},
    };
    for (const FCase& Case : Cases)
    {
        const FQVKeyEvent Event(*Case.Key, 0, 0, false, Case.Modifiers);
        EXPECT_EQ(Shown(UQVRunChildProcessApp::GetKeySequence(Event)), Case.Sent) << Case.Key->ToString().ToUTF8() << " " << Case.Sent;
    }
}
