#include "HostKeyScript.h"

#include "HostOutput.h"

#include "Containers/StringConv.h"

namespace
{
FKey KeyForCharacter(TCHAR Char)
{
    if (Char >= TEXT('a') && Char <= TEXT('z'))
    {
        Char = static_cast<TCHAR>(Char - TEXT('a') + TEXT('A'));
    }
    if ((Char >= TEXT('A') && Char <= TEXT('Z')) || (Char >= TEXT('0') && Char <= TEXT('9')))
    {
        static const TCHAR* const DigitNames[] = {TEXT("Zero"), TEXT("One"), TEXT("Two"), TEXT("Three"), TEXT("Four"),
                                                  TEXT("Five"), TEXT("Six"), TEXT("Seven"), TEXT("Eight"), TEXT("Nine")};
        if (Char >= TEXT('0') && Char <= TEXT('9'))
        {
            return FKey(DigitNames[Char - TEXT('0')]);
        }
        const TCHAR Name[2] = {Char, 0};
        return FKey(Name);
    }
    if (Char == TEXT(' '))
    {
        return EKeys::SpaceBar;
    }
    return EKeys::Invalid;
}

/**
 * The character a key types on the desktop: its letter (a capital with Shift), digit or blank, and
 * the control character of Enter, Tab, Backspace and Escape; 0 for a key that types none.
 */
uint32 KeyCharacterOf(const FKey& Key, bool bShift)
{
    if (Key == EKeys::Enter) { return 13; }
    if (Key == EKeys::Tab) { return 9; }
    if (Key == EKeys::BackSpace) { return 8; }
    if (Key == EKeys::Escape) { return 27; }
    for (const TCHAR* Typed = TEXT("abcdefghijklmnopqrstuvwxyz0123456789 "); *Typed != 0; ++Typed)
    {
        if (Key == KeyForCharacter(*Typed))
        {
            return bShift && *Typed >= TEXT('a') ? static_cast<uint32>(*Typed - TEXT('a') + TEXT('A')) : static_cast<uint32>(*Typed);
        }
    }
    return 0;
}

FHostEvent CharRecord(TCHAR Char, const FModifierKeysState& Modifiers)
{
    return FHostEvent{EHostEventType::Char, FKeyEvent(), FCharacterEvent(Char, Modifiers, 0, false)};
}

void AddKeyPress(TArray<FHostEvent>& Step, const FKey& Key, const FModifierKeysState& Modifiers, uint32 Character)
{
    FHostEvent Down;
    Down.Type = EHostEventType::KeyDown;
    Down.Key = FKeyEvent(Key, Modifiers, 0, false, Character, 0);
    Step.Add(Down);
    // The key's character is typed too, as the desktop types it: never with Ctrl held, and the
    // control characters of Enter, Tab, Backspace and Escape not with Alt held either (Alt with a
    // letter types the letter, which a program run in the terminal gets after an ESC).
    if (Character != 0 && !Modifiers.IsControlDown() && (Character >= 32 || !Modifiers.IsAltDown()))
    {
        FHostEvent Char;
        Char.Type = EHostEventType::Char;
        Char.Char = FCharacterEvent(static_cast<TCHAR>(Character), Modifiers, 0, false);
        Step.Add(Char);
    }
    FHostEvent Up = Down;
    Up.Type = EHostEventType::KeyUp;
    Step.Add(Up);
}

/**
 * "Ctrl+Alt+Shift+Name" to its modifiers and key; a single character that no key stands for ("."
 * in "{Alt+.}") gives no key and that character. False for an unknown key name.
 */
bool ParseBraced(const FString& Text, FKey& OutKey, FModifierKeysState& OutModifiers, TCHAR& OutKeylessChar)
{
    bool bCtrl = false, bAlt = false, bShift = false;
    FString Rest = Text;
    for (;;)
    {
        if (Rest.StartsWith(TEXT("Ctrl+")))
        {
            bCtrl = true;
            Rest = Rest.Mid(5);
        }
        else if (Rest.StartsWith(TEXT("Alt+")))
        {
            bAlt = true;
            Rest = Rest.Mid(4);
        }
        else if (Rest.StartsWith(TEXT("Shift+")))
        {
            bShift = true;
            Rest = Rest.Mid(6);
        }
        else
        {
            break;
        }
    }
    if (Rest.IsEmpty())
    {
        return false;
    }
    FKey Key(*Rest);
    if (!Key.IsValid() && Rest.Len() == 1)
    {
        Key = KeyForCharacter(Rest[0]);
    }
    OutKeylessChar = !Key.IsValid() && Rest.Len() == 1 ? Rest[0] : 0;
    if (!Key.IsValid() && OutKeylessChar == 0)
    {
        return false;
    }
    OutKey = Key;
    OutModifiers = FModifierKeysState(bShift, false, bCtrl, false, bAlt, false, false, false, false);
    return true;
}
} // namespace

bool ParseHostKeyScript(const FString& Script, FHostKeyScript& OutScript, FString& OutError)
{
    OutScript.Steps.Empty();
    for (int32 Index = 0; Index < Script.Len(); ++Index)
    {
        const TCHAR Char = Script[Index];
        TArray<FHostEvent> Step;
        if (Char == TEXT('{') && Index + 1 < Script.Len() && Script[Index + 1] == TEXT('{'))
        {
            Step.Add(CharRecord(TEXT('{'), FModifierKeysState()));
            ++Index;
        }
        else if (Char == TEXT('{'))
        {
            const int32 Close = Script.Find(TEXT("}"), ESearchCase::CaseSensitive, ESearchDir::FromStart, Index + 1);
            if (Close == INDEX_NONE)
            {
                OutError = FString::Printf(TEXT("unclosed '{' at position %d"), Index);
                return false;
            }
            const FString Name = Script.Mid(Index + 1, Close - Index - 1);
            FKey Key;
            FModifierKeysState Modifiers;
            TCHAR KeylessChar = 0;
            if (!ParseBraced(Name, Key, Modifiers, KeylessChar))
            {
                OutError = FString::Printf(TEXT("unknown key '%s'"), *Name);
                return false;
            }
            if (KeylessChar != 0)
            {
                Step.Add(CharRecord(KeylessChar, Modifiers));
            }
            else
            {
                AddKeyPress(Step, Key, Modifiers, KeyCharacterOf(Key, Modifiers.IsShiftDown()));
            }
            Index = Close;
        }
        else
        {
            const FKey Key = KeyForCharacter(Char);
            if (Key.IsValid())
            {
                AddKeyPress(Step, Key, FModifierKeysState(), static_cast<uint32>(Char));
            }
            else
            {
                Step.Add(CharRecord(Char, FModifierKeysState()));
                // A character beyond 16 bits is one step: its two halves go in the same frame, as
                // the desktop sends them.
                if (StringConv::IsHighSurrogate(Char) && Index + 1 < Script.Len() && StringConv::IsLowSurrogate(Script[Index + 1]))
                {
                    ++Index;
                    Step.Add(CharRecord(Script[Index], FModifierKeysState()));
                }
            }
        }
        OutScript.Steps.Add(MoveTemp(Step));
    }
    return true;
}

bool ParseHostKeysOption(const FString& Keys, FHostKeyScript& OutScript)
{
    FString Error;
    if (!ParseHostKeyScript(Keys, OutScript, Error))
    {
        HostSayError(FString::Printf(TEXT("Quorvin host: --keys: %s"), *Error));
        return false;
    }
    return true;
}
