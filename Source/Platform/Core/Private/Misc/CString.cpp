/*
 * Implements the TCHAR string helpers: comparison, search, copy, and number and bool parsing.
 * Number parsing copies the text into one byte per unit, hands the copy to strtoll, strtoull or
 * std::from_chars, and maps the end position back onto the TCHAR text. Comparison and search share
 * templates that take a per-unit fold, either the unit itself or FChar::ToLower. The strict
 * LexTryParseString overloads build on Strtoi64 and ParseDouble, and accept a value only when the
 * parse consumed the whole buffer.
 */
#include "Misc/CString.h"

#include "Containers/UnrealString.h"

#include "Containers/StringConv.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace
{
    // The C library's number parsers read bytes. Every non-ASCII unit becomes a byte no parser
    // accepts, so positions in the narrow copy are positions in the TCHAR text.
    std::string NarrowForParsing(const TCHAR* String)
    {
        std::string Out;
        // A null string gives an empty copy, so the parsers see "" and consume nothing.
        if (!String) { return Out; }
        for (; *String; ++String)
        {
            Out += *String < 0x80 ? static_cast<char>(*String) : '\x01';
        }
        return Out;
    }

    // Space, tab, newline, vertical tab, form feed and carriage return: the set isspace accepts in
    // the "C" locale.
    bool IsCSpace(TCHAR C) { return C == ' ' || (C >= 0x09 && C <= 0x0D); }

    template <typename IntType, typename ParseFn>
    IntType ParseWithEnd(const TCHAR* Start, TCHAR** End, ParseFn Parse)
    {
        const std::string Narrow = NarrowForParsing(Start);
        char* NarrowEnd = nullptr;
        const IntType Value = Parse(Narrow.c_str(), &NarrowEnd);
        if (End)
        {
            *End = const_cast<TCHAR*>(Start) + (Start ? (NarrowEnd - Narrow.c_str()) : 0);
        }
        return Value;
    }

    // Parses a decimal floating-point number like strtod in the "C" locale: leading whitespace,
    // a sign, digits, '.', an exponent, "inf"/"infinity"/"nan". Reports the text used.
    double ParseDouble(const TCHAR* String, int32* OutUsed)
    {
        const std::string Narrow = NarrowForParsing(String);
        const char* First = Narrow.c_str();
        const char* Last = First + Narrow.size();
        const char* It = First;
        while (It < Last && IsCSpace(static_cast<TCHAR>(*It))) { ++It; }
        bool bNegative = false;
        // The sign is taken here because from_chars rejects a leading '+', and it is applied only
        // at the end.
        if (It < Last && (*It == '+' || *It == '-')) { bNegative = *It == '-'; ++It; }
        double Value = 0.0;
        // The general format reads fixed and scientific forms and inf/nan; for "0x1p3" it stops
        // after the "0".
        std::from_chars_result Result = std::from_chars(It, Last, Value, std::chars_format::general);
        // Example: for "0x1p3" the hex parse of "1p3" gives 8 and replaces the decimal result. For
        // "0xg" it fails, so one character is used. For "0x" alone the test is false and "0" is
        // read.
        if (Last - It > 2 && It[0] == '0' && (It[1] == 'x' || It[1] == 'X'))
        {
            // Hexadecimal form; without hex digits after "0x" only the "0" counts, as in strtod.
            double HexValue = 0.0;
            const std::from_chars_result Hex = std::from_chars(It + 2, Last, HexValue, std::chars_format::hex);
            if (Hex.ec != std::errc::invalid_argument) { Result = Hex; Value = HexValue; }
        }
        // No number at all: nothing counts as used, not even the skipped whitespace or sign.
        if (Result.ec == std::errc::invalid_argument)
        {
            if (OutUsed) { *OutUsed = 0; }
            return 0.0;
        }
        if (Result.ec == std::errc::result_out_of_range)
        {
            // Like strtod: overflow gives infinity, underflow gives zero.
            const char* Exponent = It;
            // Finds the first exponent letter and treats a '-' right after it as underflow.
            // Example: "1e-400" gives 0 and "1e400" gives infinity; a long digit string with no
            // exponent gives infinity.
            while (Exponent < Result.ptr && *Exponent != 'e' && *Exponent != 'E' && *Exponent != 'p' && *Exponent != 'P') { ++Exponent; }
            const bool bTiny = Exponent < Result.ptr && Exponent[1] == '-';
            Value = bTiny ? 0.0 : std::numeric_limits<double>::infinity();
        }
        // The count runs from the start of the text, so leading whitespace and the sign are
        // included.
        if (OutUsed) { *OutUsed = static_cast<int32>(Result.ptr - First); }
        return bNegative ? -Value : Value;
    }

    bool EqualsNoCase(const TCHAR* A, const TCHAR* B) { return FCString::Stricmp(A, B) == 0; }
}

int32 FCString::Strlen(const TCHAR* String) { return StringConv::Strlen16(String); }

namespace
{
    TCHAR SameUnit(TCHAR C) { return C; }

    // Compares at most Count units after mapping each through Fold.
    template <TCHAR (*Fold)(TCHAR)>
    int32 CompareUnits(const TCHAR* A, const TCHAR* B, SIZE_T Count)
    {
        // Stops at the first difference, at a terminator both strings share, or after Count units.
        // Unlimited stands for no limit.
        for (; Count > 0; --Count, ++A, ++B)
        {
            const TCHAR FoldedA = Fold(*A);
            const TCHAR FoldedB = Fold(*B);
            // The result is -1 or 1, not the difference of the units.
            if (FoldedA != FoldedB) { return FoldedA < FoldedB ? -1 : 1; }
            if (FoldedA == 0) { return 0; }
        }
        return 0;
    }

    template <TCHAR (*Fold)(TCHAR)>
    const TCHAR* FindUnits(const TCHAR* String, const TCHAR* Find)
    {
        if (!String || !Find) { return nullptr; }
        const SIZE_T FindLen = static_cast<SIZE_T>(FCString::Strlen(Find));
        // Every start position is tried, the terminator included. An empty Find matches at once,
        // so Strstr("abc", "") returns the start of "abc".
        for (; ; ++String)
        {
            if (CompareUnits<Fold>(String, Find, FindLen) == 0) { return String; }
            // The terminator's position has been tried, so there is nothing left to search.
            if (*String == 0) { return nullptr; }
        }
    }

    constexpr SIZE_T Unlimited = ~SIZE_T(0);
}

int32 FCString::Strcmp(const TCHAR* A, const TCHAR* B) { return CompareUnits<SameUnit>(A, B, Unlimited); }
int32 FCString::Stricmp(const TCHAR* A, const TCHAR* B) { return CompareUnits<FChar::ToLower>(A, B, Unlimited); }
int32 FCString::Strncmp(const TCHAR* A, const TCHAR* B, SIZE_T Count) { return CompareUnits<SameUnit>(A, B, Count); }
int32 FCString::Strnicmp(const TCHAR* A, const TCHAR* B, SIZE_T Count) { return CompareUnits<FChar::ToLower>(A, B, Count); }

const TCHAR* FCString::Strstr(const TCHAR* String, const TCHAR* Find) { return FindUnits<SameUnit>(String, Find); }
const TCHAR* FCString::Stristr(const TCHAR* String, const TCHAR* Find) { return FindUnits<FChar::ToLower>(String, Find); }

TCHAR* FCString::Strstr(TCHAR* String, const TCHAR* Find)
{
    return const_cast<TCHAR*>(Strstr(static_cast<const TCHAR*>(String), Find));
}

TCHAR* FCString::Stristr(TCHAR* String, const TCHAR* Find)
{
    return const_cast<TCHAR*>(Stristr(static_cast<const TCHAR*>(String), Find));
}

const TCHAR* FCString::Strchr(const TCHAR* String, TCHAR C)
{
    for (; ; ++String)
    {
        // Checked before the terminator test, so searching for 0 returns the terminator's address.
        if (*String == C) { return String; }
        if (*String == 0) { return nullptr; }
    }
}

const TCHAR* FCString::Strrchr(const TCHAR* String, TCHAR C)
{
    const TCHAR* Found = nullptr;
    for (; ; ++String)
    {
        // The last match wins. For C == 0 the result is the terminator.
        if (*String == C) { Found = String; }
        if (*String == 0) { return Found; }
    }
}

TCHAR* FCString::Strcpy(TCHAR* Dest, const TCHAR* Src)
{
    TCHAR* Out = Dest;
    // The terminator is copied as well, so Dest needs Strlen(Src) + 1 units.
    while ((*Out++ = *Src++) != 0) {}
    return Dest;
}

TCHAR* FCString::Strncpy(TCHAR* Dest, const TCHAR* Src, int32 MaxLen)
{
    if (MaxLen <= 0) { return Dest; }
    int32 I = 0;
    // MaxLen counts the terminator. Example: MaxLen 4 with "hello" gives "hel". Unlike C strncpy,
    // the rest of Dest is not padded.
    for (; I < MaxLen - 1 && Src[I]; ++I) { Dest[I] = Src[I]; }
    Dest[I] = 0;
    return Dest;
}

int32 FCString::Atoi(const TCHAR* String)
{
    // Clamped to the int32 range, where the C library's atoi would be undefined.
    const int64 Value = Atoi64(String);
    // Example: "3000000000" gives INT32_MAX.
    return static_cast<int32>(std::clamp<int64>(Value, INT32_MIN, INT32_MAX));
}

int64 FCString::Atoi64(const TCHAR* String) { return Strtoi64(String, nullptr, 10); }

float FCString::Atof(const TCHAR* String) { return static_cast<float>(Atod(String)); }

double FCString::Atod(const TCHAR* String) { return ParseDouble(String, nullptr); }

int32 FCString::Strtoi(const TCHAR* Start, TCHAR** End, int32 Base)
{
    const int64 Value = Strtoi64(Start, End, Base);
    // End still marks the full parse even when the value is clamped.
    return static_cast<int32>(std::clamp<int64>(Value, INT32_MIN, INT32_MAX));
}

int64 FCString::Strtoi64(const TCHAR* Start, TCHAR** End, int32 Base)
{
    return ParseWithEnd<int64>(Start, End, [Base](const char* S, char** E) { return static_cast<int64>(std::strtoll(S, E, Base)); });
}

uint64 FCString::Strtoui64(const TCHAR* Start, TCHAR** End, int32 Base)
{
    return ParseWithEnd<uint64>(Start, End, [Base](const char* S, char** E) { return static_cast<uint64>(std::strtoull(S, E, Base)); });
}

bool FCString::ToBool(const TCHAR* String)
{
    if (!String) { return false; }
    // Words are matched case-insensitively against the whole string.
    if (EqualsNoCase(String, TEXT("true")) || EqualsNoCase(String, TEXT("yes")) || EqualsNoCase(String, TEXT("on")))
    {
        return true;
    }
    if (EqualsNoCase(String, TEXT("false")) || EqualsNoCase(String, TEXT("no")) || EqualsNoCase(String, TEXT("off")))
    {
        return false;
    }
    // Any other text counts as its leading integer: "2" is true, "abc" is false.
    return Atoi(String) != 0;
}

bool FCString::IsNumeric(const TCHAR* String)
{
    if (!String) { return false; }
    // Accepts an optional sign, digits and at most one dot, with at least one digit. "-.5" passes;
    // ".", "1e3" and " 1" do not.
    if (*String == TEXT('+') || *String == TEXT('-')) { ++String; }
    bool bHasDot = false;
    bool bHasDigit = false;
    for (; *String; ++String)
    {
        if (*String == TEXT('.'))
        {
            if (bHasDot) { return false; }
            bHasDot = true;
        }
        else if (FChar::IsDigit(*String)) { bHasDigit = true; }
        else { return false; }
    }
    return bHasDigit;
}

// --- strict parsing for LexTryParseString ---

namespace
{
    template <typename IntType>
    bool TryParseWholeInteger(IntType& OutValue, const TCHAR* Buffer)
    {
        if (!Buffer) { return false; }
        TCHAR* End = nullptr;
        // Cleared so that an overflow in strtoll shows up as ERANGE.
        errno = 0;
        const int64 Value = FCString::Strtoi64(Buffer, &End, 10);
        // Leading whitespace passes because strtoll skips it, but any trailing text, a non-ASCII
        // unit included, fails. The range test narrows the result for the int32 form.
        const bool bOk = errno == 0 && End != Buffer && *End == 0 && FChar::IsDigit(End[-1]) &&
                         Value >= std::numeric_limits<IntType>::min() && Value <= std::numeric_limits<IntType>::max();
        if (bOk) { OutValue = static_cast<IntType>(Value); }
        return bOk;
    }

    bool TryParseWholeDouble(double& OutValue, const TCHAR* Buffer)
    {
        int32 Used = 0;
        const double Value = ParseDouble(Buffer, &Used);
        // Buffer[Used] == 0 means the parse reached the end of the text. Leading whitespace is
        // allowed, and "nan" and "1e999" (infinity) are accepted.
        const bool bOk = Buffer && Used > 0 && Buffer[Used] == 0;
        if (bOk) { OutValue = Value; }
        return bOk;
    }
}

bool LexTryParseString(int32& OutValue, const TCHAR* Buffer) { return TryParseWholeInteger(OutValue, Buffer); }
bool LexTryParseString(int64& OutValue, const TCHAR* Buffer) { return TryParseWholeInteger(OutValue, Buffer); }
bool LexTryParseString(double& OutValue, const TCHAR* Buffer) { return TryParseWholeDouble(OutValue, Buffer); }

bool LexTryParseString(float& OutValue, const TCHAR* Buffer)
{
    double Value = 0.0;
    if (!TryParseWholeDouble(Value, Buffer)) { return false; }
    // The value is parsed as a double and then narrowed to float.
    OutValue = static_cast<float>(Value);
    return true;
}

bool LexTryParseString(bool& OutValue, const TCHAR* Buffer)
{
    static const TCHAR* const Words[] = { TEXT("true"), TEXT("yes"), TEXT("on"), TEXT("false"), TEXT("no"), TEXT("off") };
    for (int32 I = 0; I < 6; ++I)
    {
        // The first three words give true and the last three false.
        if (Buffer && EqualsNoCase(Buffer, Words[I])) { OutValue = I < 3; return true; }
    }
    int64 Number = 0;
    // Otherwise the text must be a whole integer: "0" gives false, "7" gives true, "1.0" is
    // rejected. OutValue is left unchanged on failure.
    if (!TryParseWholeInteger(Number, Buffer)) { return false; }
    OutValue = Number != 0;
    return true;
}
