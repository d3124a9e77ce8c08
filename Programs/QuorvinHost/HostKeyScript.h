#pragma once

// Scripted typing for the offscreen mode: "abc{Enter}{Ctrl+Alt+F12}". Plain characters are typed
// (a key press, the character, the release; characters without a key only send the character, a
// character beyond 16 bits its two UTF-16 halves);
// a name in braces presses and releases that key, after optional Ctrl+, Alt+ and Shift+ prefixes,
// and types its character as the desktop does (none with Ctrl; "{Alt+B}" types "b" with Alt held);
// a single character in braces that no key stands for is typed alone with the prefixes' modifiers
// ("{Alt+.}"); "{{" types a "{". Each step is what one frame sends.

#include "HostEvents.h"

struct FHostKeyScript
{
    /** One entry per step, each holding the records that step sends. */
    TArray<TArray<FHostEvent>> Steps;
};

/** False with a message in OutError for an unclosed brace or an unknown key name. */
bool ParseHostKeyScript(const FString& Script, FHostKeyScript& OutScript, FString& OutError);
// The --keys option parsed; a fault is said on standard output ("Quorvin host: --keys: ...") and false returned.
bool ParseHostKeysOption(const FString& Keys, FHostKeyScript& OutScript);
