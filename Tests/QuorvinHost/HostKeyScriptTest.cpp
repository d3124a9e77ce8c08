/*
 * Checks the key script parser through its results. Each valid script becomes a list of steps,
 * each step a list of host events. DescribeStep flattens one step into short text so a whole parse
 * compares against one expected string per case. A key-down is written "v" plus the key name and a
 * key-up "^" plus the key name. A typed character is written quoted or as a number, and any of
 * these is followed by the modifier letters. Refused scripts must fail with the exact error text.
 */
#include "HostKeyScript.h"

#include <gtest/gtest.h>

namespace
{
FString DescribeStep(const TArray<FHostEvent>& Step)
{
    TArray<FString> Parts;
    for (const FHostEvent& Event : Step)
    {
        // Char and key events share the FInputEvent base, so the modifier state is read from
        // whichever member the event's type says it carries.
        const FInputEvent& Input = Event.Type == EHostEventType::Char ? static_cast<const FInputEvent&>(Event.Char)
                                                                        : static_cast<const FInputEvent&>(Event.Key);
        // The letters always come in the order C, A, S, whatever order the script names them in:
        // "{Ctrl+Alt+F12}" gives "vF12CA".
        FString Mods = FString(Input.IsControlDown() ? TEXT("C") : TEXT("")) + (Input.IsAltDown() ? TEXT("A") : TEXT("")) +
                       (Input.IsShiftDown() ? TEXT("S") : TEXT(""));
        switch (Event.Type)
        {
        case EHostEventType::KeyDown: Parts.Add(TEXT("v") + Event.Key.GetKey().ToString() + Mods); break;
        case EHostEventType::KeyUp: Parts.Add(TEXT("^") + Event.Key.GetKey().ToString() + Mods); break;
        case EHostEventType::Char:
        {
            // Control characters by number, characters past ASCII by code point.
            const int32 Code = Event.Char.GetCharacter();
            // For example, Enter's 13 shows as "#13", the surrogate half 0xD83D as "U+D83D", and
            // 'a' as "'a'".
            const FString Shown = Code < 32    ? FString::Printf(TEXT("#%d"), Code)
                                  : Code > 126 ? FString::Printf(TEXT("U+%04X"), Code)
                                               : FString::Printf(TEXT("'%c'"), static_cast<char>(Code));
            Parts.Add(Shown + Mods);
            break;
        }
        // An unexpected event type shows as "?" rather than being dropped, so it still makes the
        // comparison fail.
        default: Parts.Add(TEXT("?")); break;
        }
    }
    return FString::Join(Parts, TEXT(" "));
}
} // namespace

TEST(HostKeyScriptTest, ScriptsBecomeOneStepPerCharacterOrKey)
{
    struct FCase
    {
        const TCHAR* Script;
        TArray<FString> Steps;
    };
    // The empty script gives no steps. A letter or digit is typed as key-down, character, key-up,
    // while ';' is only a character.
    const FCase Cases[] = {
        {TEXT(""), {}},
        {TEXT("a1 "), {TEXT("vA 'a' ^A"), TEXT("vOne '1' ^One"), TEXT("vSpaceBar ' ' ^SpaceBar")}},
        {TEXT("Z;"), {TEXT("vZ 'Z' ^Z"), TEXT("';'")}},
        {TEXT("{Enter}{tab}{Backspace}{Escape}"), {TEXT("vEnter #13 ^Enter"), TEXT("vTab #9 ^Tab"), TEXT("vBackSpace #8 ^BackSpace"), TEXT("vEscape #27 ^Escape")}},
        {TEXT("{Ctrl+Enter}{Alt+Tab}"), {TEXT("vEnterC ^EnterC"), TEXT("vTabA ^TabA")}}, // no control character with Ctrl or Alt
        {TEXT("{Ctrl+Alt+F12}{Shift+Up}"), {TEXT("vF12CA ^F12CA"), TEXT("vUpS ^UpS")}},
        // A named key types its character as the desktop does: none with Ctrl, the letter with Alt.
        {TEXT("{Ctrl+Alt+v}{Ctrl+b}"), {TEXT("vVCA ^VCA"), TEXT("vBC ^BC")}},
        {TEXT("{b}{Shift+B}{Alt+B}{Alt+Shift+b}"), {TEXT("vB 'b' ^B"), TEXT("vBS 'B'S ^BS"), TEXT("vBA 'b'A ^BA"), TEXT("vBAS 'B'AS ^BAS")}},
        {TEXT("{Alt+1}{SpaceBar}"), {TEXT("vOneA '1'A ^OneA"), TEXT("vSpaceBar ' ' ^SpaceBar")}},
        // A character no key stands for is typed alone, with the modifiers asked for.
        {TEXT("{Alt+.}{;}"), {TEXT("'.'A"), TEXT("';'")}},
        {TEXT("{{x"), {TEXT("'{'"), TEXT("vX 'x' ^X")}},
        // A character beyond 16 bits: both halves in one step, as the desktop sends them.
        {TEXT("\U0001F600a\U00010437"), {TEXT("U+D83D U+DE00"), TEXT("vA 'a' ^A"), TEXT("U+D801 U+DC37")}},
    };
    for (const FCase& Case : Cases)
    {
        FHostKeyScript Script;
        FString Error;
        // ASSERT stops at the first refused script and prints the parser's reason.
        ASSERT_TRUE(ParseHostKeyScript(Case.Script, Script, Error)) << Error.ToUTF8();
        TArray<FString> Steps;
        for (const TArray<FHostEvent>& Step : Script.Steps)
        {
            Steps.Add(DescribeStep(Step));
        }
        // Joining with " / " compares the whole parse at once, so a missing or extra step shows in
        // the message beside the script.
        EXPECT_EQ(FString::Join(Steps, TEXT(" / ")), FString::Join(Case.Steps, TEXT(" / "))) << FString(Case.Script).ToUTF8();
    }
}

TEST(HostKeyScriptTest, BadScriptsAreRefusedWithTheReason)
{
    struct FCase
    {
        const TCHAR* Script;
        const TCHAR* Error;
    };
    // Positions count from zero: in "ab{Enter" the '{' is at index 2. A bad name is quoted whole,
    // modifiers included, as in 'Ctrl+'.
    const FCase Cases[] = {
        {TEXT("ab{Enter"), TEXT("unclosed '{' at position 2")},
        {TEXT("{Bogus}"), TEXT("unknown key 'Bogus'")},
        {TEXT("{}"), TEXT("unknown key ''")},
        {TEXT("{Ctrl+}"), TEXT("unknown key 'Ctrl+'")},
        {TEXT("{Alt+..}"), TEXT("unknown key 'Alt+..'")},
    };
    for (const FCase& Case : Cases)
    {
        FHostKeyScript Script;
        FString Error;
        EXPECT_FALSE(ParseHostKeyScript(Case.Script, Script, Error));
        EXPECT_EQ(Error, FString(Case.Error));
    }
}
