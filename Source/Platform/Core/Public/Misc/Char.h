#pragma once

// Character classification and case mapping for one code unit.
// Letters and case cover ASCII and Latin-1 (U+0000..U+00FF); every other unit is left as it is.
// Whitespace follows the C library's iswspace: ASCII blanks plus the Unicode space separators,
// without the no-break spaces.

#include "HAL/Platform.h"

#include <type_traits>

template <typename CharType>
struct TChar
{
    static constexpr uint32 Code(CharType C) { return static_cast<uint32>(static_cast<std::make_unsigned_t<CharType>>(C)); }

    static constexpr bool IsUpper(CharType C)
    {
        const uint32 U = Code(C);
        return (U >= 'A' && U <= 'Z') || (U >= 0xC0 && U <= 0xDE && U != 0xD7);
    }
    static constexpr bool IsLower(CharType C)
    {
        const uint32 U = Code(C);
        return (U >= 'a' && U <= 'z') || (U >= 0xDF && U <= 0xFF && U != 0xF7);
    }
    static constexpr CharType ToUpper(CharType C)
    {
        const uint32 U = Code(C);
        // U+00DF and U+00FF have no upper-case form inside Latin-1.
        if ((U >= 'a' && U <= 'z') || (U >= 0xE0 && U <= 0xFE && U != 0xF7))
        {
            return static_cast<CharType>(U - 0x20);
        }
        return C;
    }
    static constexpr CharType ToLower(CharType C)
    {
        return IsUpper(C) ? static_cast<CharType>(Code(C) + 0x20) : C;
    }
    static constexpr bool IsAlpha(CharType C)
    {
        const uint32 U = Code(C);
        return IsUpper(C) || IsLower(C) || U == 0xAA || U == 0xB5 || U == 0xBA;
    }
    static constexpr bool IsDigit(CharType C) { return Code(C) >= '0' && Code(C) <= '9'; }
    static constexpr bool IsOctDigit(CharType C) { return Code(C) >= '0' && Code(C) <= '7'; }
    static constexpr bool IsHexDigit(CharType C)
    {
        const uint32 U = Code(C);
        return IsDigit(C) || (U >= 'a' && U <= 'f') || (U >= 'A' && U <= 'F');
    }
    static constexpr bool IsAlnum(CharType C) { return IsAlpha(C) || IsDigit(C); }
    static constexpr bool IsPunct(CharType C)
    {
        const uint32 U = Code(C);
        return (U >= 0x21 && U <= 0x2F) || (U >= 0x3A && U <= 0x40) || (U >= 0x5B && U <= 0x60) ||
               (U >= 0x7B && U <= 0x7E);
    }
    static constexpr bool IsLinebreak(CharType C)
    {
        const uint32 U = Code(C);
        return (U >= 0x0A && U <= 0x0D) || U == 0x85 || U == 0x2028 || U == 0x2029;
    }
    static constexpr bool IsWhitespace(CharType C)
    {
        const uint32 U = Code(C);
        return U == ' ' || (U >= 0x09 && U <= 0x0D) || U == 0x85 || U == 0x1680 ||
               (U >= 0x2000 && U <= 0x200A && U != 0x2007) || U == 0x2028 || U == 0x2029 ||
               U == 0x205F || U == 0x3000;
    }
    // '0'..'9' to 0..9; any other unit gives 0.
    static constexpr int32 ConvertCharDigitToInt(CharType C) { return IsDigit(C) ? static_cast<int32>(Code(C) - '0') : 0; }
};

using FChar = TChar<TCHAR>;
using FCharAnsi = TChar<ANSICHAR>;
