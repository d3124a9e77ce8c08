#pragma once

// FString: a growable string of UTF-16 TCHAR units, stored in a TArray<TCHAR> that ends with a
// NUL whenever the string is not empty. A character outside the Basic Multilingual Plane takes two
// units (a surrogate pair); Len() counts units.
// As in the engine, ==, != and < ignore case, and so does GetTypeHash; Equals and Compare take
// the case mode explicitly.

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/StringConv.h"
#include "Misc/CString.h"
#include "Misc/Char.h"
#include "Templates/TypeHash.h"

#include <cstdarg>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>

namespace ESearchCase { enum Type { CaseSensitive, IgnoreCase }; }
namespace ESearchDir { enum Type { FromStart, FromEnd }; }

class FString;

namespace StringPrivate
{
    // What may travel through Printf's C variadic call: numbers, characters, enums and pointers.
    template <typename T>
    inline constexpr bool IsPrintfArg =
        std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T> || std::is_null_pointer_v<T>;
}

class CORE_API FString
{
public:
    using ElementType = TCHAR;

    FString() = default;
    FString(const FString&) = default;
    FString(FString&&) noexcept = default;
    FString& operator=(const FString&) = default;
    FString& operator=(FString&&) noexcept = default;

    FString(const TCHAR* Str);
    // The bytes are read as UTF-8.
    FString(const ANSICHAR* Str);
    FString(const UTF8CHAR* Str);
    // The first Count units of Str (Str need not be terminated there).
    FString(int32 Count, const TCHAR* Str);
    FString(int32 Count, const ANSICHAR* Str);
    explicit FString(std::u16string_view View);

    FString& operator=(const TCHAR* Str);

    // --- size and access ---
    int32 Len() const { return Data.Num() ? Data.Num() - 1 : 0; }
    bool IsEmpty() const { return Data.Num() <= 1; }
    bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < Len(); }
    // Never null: an empty string gives "".
    const TCHAR* operator*() const { return Data.Num() ? Data.GetData() : TEXT(""); }
    TArray<TCHAR>& GetCharArray() { return Data; }
    const TArray<TCHAR>& GetCharArray() const { return Data; }
    TCHAR& operator[](int32 Index);
    const TCHAR& operator[](int32 Index) const;
    SIZE_T GetAllocatedSize() const { return Data.GetAllocatedSize(); }

    void Empty(int32 Slack = 0);
    void Reset(int32 NewReservedSize = 0);
    void Reserve(int32 CharacterCount);
    void Shrink() { Data.Shrink(); }

    TCHAR* begin() { return Data.GetData(); }
    TCHAR* end() { return Data.GetData() + Len(); }
    const TCHAR* begin() const { return Data.GetData(); }
    const TCHAR* end() const { return Data.GetData() + Len(); }

    // --- appending ---
    FString& Append(const TCHAR* Str, int32 Count);
    FString& Append(const TCHAR* Str);
    FString& Append(const FString& Str) { return Append(Str.Data.GetData(), Str.Len()); }
    FString& AppendChars(const TCHAR* Str, int32 Count) { return Append(Str, Count); }
    FString& AppendChar(TCHAR Char);
    FString& AppendInt(int32 Value);
    FString& operator+=(const FString& Str) { return Append(Str); }
    FString& operator+=(const TCHAR* Str) { return Append(Str); }
    FString& operator+=(TCHAR Char) { return AppendChar(Char); }
    // Appends a path part with one '/' between them.
    FString& operator/=(const TCHAR* Str);
    FString& operator/=(const FString& Str) { return *this /= *Str; }

    template <typename... Types>
    FString& Appendf(const TCHAR* Fmt, Types... Args)
    {
        CheckPrintfArgs<Types...>();
        return Append(PrintfImpl(Fmt, Args...));
    }

    // --- pieces ---
    FString Left(int32 Count) const;
    FString LeftChop(int32 Count) const;
    FString Right(int32 Count) const;
    FString RightChop(int32 Count) const;
    FString Mid(int32 Start, int32 Count = 0x7fffffff) const;
    void LeftInline(int32 Count, bool bAllowShrinking = true);
    void LeftChopInline(int32 Count, bool bAllowShrinking = true);
    void RightInline(int32 Count, bool bAllowShrinking = true);
    void RightChopInline(int32 Count, bool bAllowShrinking = true);
    void MidInline(int32 Start, int32 Count = 0x7fffffff, bool bAllowShrinking = true);

    void InsertAt(int32 Index, TCHAR Char);
    void InsertAt(int32 Index, const FString& Str);
    void RemoveAt(int32 Index, int32 Count = 1, bool bAllowShrinking = true);

    // --- searching ---
    // Index of the first (or last) occurrence of SubStr, or INDEX_NONE; an empty SubStr is never
    // found. From the start the search begins at StartPosition; from the end the match must end
    // at or before StartPosition.
    int32 Find(const TCHAR* SubStr, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase,
               ESearchDir::Type SearchDir = ESearchDir::FromStart, int32 StartPosition = INDEX_NONE) const;
    int32 Find(const FString& SubStr, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase,
               ESearchDir::Type SearchDir = ESearchDir::FromStart, int32 StartPosition = INDEX_NONE) const
    {
        return Find(*SubStr, SearchCase, SearchDir, StartPosition);
    }
    bool Contains(const TCHAR* SubStr, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase,
                  ESearchDir::Type SearchDir = ESearchDir::FromStart) const
    {
        return Find(SubStr, SearchCase, SearchDir) != INDEX_NONE;
    }
    bool Contains(const FString& SubStr, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase,
                  ESearchDir::Type SearchDir = ESearchDir::FromStart) const
    {
        return Find(*SubStr, SearchCase, SearchDir) != INDEX_NONE;
    }
    bool FindChar(TCHAR Char, int32& OutIndex) const;
    bool FindLastChar(TCHAR Char, int32& OutIndex) const;
    bool StartsWith(const TCHAR* Prefix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;
    bool StartsWith(const FString& Prefix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;
    bool EndsWith(const TCHAR* Suffix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;
    bool EndsWith(const FString& Suffix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;

    // --- comparing ---
    bool Equals(const FString& Other, ESearchCase::Type SearchCase = ESearchCase::CaseSensitive) const;
    int32 Compare(const FString& Other, ESearchCase::Type SearchCase = ESearchCase::CaseSensitive) const;
    bool operator==(const FString& Other) const { return Equals(Other, ESearchCase::IgnoreCase); }
    bool operator==(const TCHAR* Other) const { return FCString::Stricmp(**this, Other ? Other : TEXT("")) == 0; }
    bool operator<(const FString& Other) const { return Compare(Other, ESearchCase::IgnoreCase) < 0; }
    bool operator>(const FString& Other) const { return Compare(Other, ESearchCase::IgnoreCase) > 0; }
    bool operator<=(const FString& Other) const { return Compare(Other, ESearchCase::IgnoreCase) <= 0; }
    bool operator>=(const FString& Other) const { return Compare(Other, ESearchCase::IgnoreCase) >= 0; }

    // --- transforming ---
    FString Replace(const TCHAR* From, const TCHAR* To, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;
    // Replaces every occurrence, left to right without overlaps; returns how many were replaced.
    int32 ReplaceInline(const TCHAR* From, const TCHAR* To, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase);
    void ReplaceCharInline(TCHAR From, TCHAR To, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase);
    FString ToUpper() const;
    FString ToLower() const;
    void ToUpperInline();
    void ToLowerInline();
    FString TrimStart() const;
    FString TrimEnd() const;
    FString TrimStartAndEnd() const;
    void TrimStartInline();
    void TrimEndInline();
    void TrimStartAndEndInline();
    // Reverses the characters; a surrogate pair stays in order.
    FString Reverse() const;
    void ReverseString();
    // Adds spaces on the left (right) until the string is ChCount units long.
    FString LeftPad(int32 ChCount) const;
    FString RightPad(int32 ChCount) const;

    // Splits around the first (or last) InS; false and outputs untouched when it is not found.
    bool Split(const FString& InS, FString* LeftS, FString* RightS,
               ESearchCase::Type SearchCase = ESearchCase::IgnoreCase,
               ESearchDir::Type SearchDir = ESearchDir::FromStart) const;
    // Replaces OutArray with the pieces between delimiters; returns their number.
    int32 ParseIntoArray(TArray<FString>& OutArray, const TCHAR* Delim, bool bCullEmpty = true) const;
    // Several delimiters: at each position the first one in DelimArray that matches wins.
    int32 ParseIntoArray(TArray<FString>& OutArray, const TCHAR* const* DelimArray, int32 NumDelims,
                         bool bCullEmpty = true) const;
    // Splits at "\r\n", "\r" and "\n".
    int32 ParseIntoArrayLines(TArray<FString>& OutArray, bool bCullEmpty = true) const;
    // Splits at spaces, tabs and line breaks, and at ExtraDelim when given.
    int32 ParseIntoArrayWS(TArray<FString>& OutArray, const TCHAR* ExtraDelim = nullptr, bool bCullEmpty = true) const;

    bool IsNumeric() const;

    // --- making ---
    static FString Chr(TCHAR Char);
    static FString ChrN(int32 Count, TCHAR Char);
    static FString FromInt(int32 Value);
    // Shortest decimal text that reads back as Value, with at least MinFractionalDigits digits after
    // the point ("1.0", "0.5", "100.0"); infinities are "inf"/"-inf" and NaN is "nan".
    static FString SanitizeFloat(double Value, int32 MinFractionalDigits = 1);
    // One code point as one or two units; an invalid value (surrogate, above U+10FFFF) gives U+FFFD.
    static FString FromCodePoint(uint32 CodePoint);
    static FString FromCodePoints(const UTF32CHAR* CodePoints, int32 Count);
    // The code points of the string; an unpaired surrogate reads as U+FFFD.
    TArray<UTF32CHAR> ToCodePoints() const;

    template <typename RangeType>
    static FString Join(const RangeType& Range, const TCHAR* Separator)
    {
        FString Result;
        bool bFirst = true;
        for (const auto& Element : Range)
        {
            if (!bFirst) { Result += Separator; }
            Result += Element;
            bFirst = false;
        }
        return Result;
    }

    // printf over TCHAR: %d %i %u %x %X %o %c %s (const TCHAR*) %hs (UTF-8 const char*) %f %e %g
    // %p %%, with flags, width, precision, '*' and the length modifiers hh h l ll z j t.
    template <typename... Types>
    static FString Printf(const TCHAR* Fmt, Types... Args)
    {
        CheckPrintfArgs<Types...>();
        return PrintfImpl(Fmt, Args...);
    }
    static FString PrintfV(const TCHAR* Fmt, va_list Args);

    // --- UTF-8 edges ---
    std::string ToUTF8() const;
    static FString FromUTF8(std::string_view Utf8);

private:
    template <typename... Types>
    static constexpr void CheckPrintfArgs()
    {
        static_assert(!(std::is_same_v<std::decay_t<Types>, FString> || ...),
                      "Printf takes a const TCHAR* for %s: pass *Str, not an FString");
        static_assert((StringPrivate::IsPrintfArg<std::decay_t<Types>> && ...),
                      "Printf arguments must be numbers, characters, enums or pointers");
    }
    static FString PrintfImpl(const TCHAR* Fmt, ...);
    // Sets the length to NewLen units (keeping the terminator rule) without touching the text.
    void SetLenUnchecked(int32 NewLen);

    TArray<TCHAR> Data;
};

FString operator+(const FString& Lhs, const FString& Rhs);
FString operator+(FString&& Lhs, const FString& Rhs);
FString operator+(const FString& Lhs, const TCHAR* Rhs);
FString operator+(FString&& Lhs, const TCHAR* Rhs);
FString operator+(const TCHAR* Lhs, const FString& Rhs);
FString operator+(const FString& Lhs, TCHAR Rhs);
FString operator+(FString&& Lhs, TCHAR Rhs);
FString operator/(const FString& Lhs, const TCHAR* Rhs);
FString operator/(const FString& Lhs, const FString& Rhs);

// Case-insensitive, like FString's ==.
CORE_API uint32 GetTypeHash(const FString& Str);
// Lets test failures show the text.
CORE_API void PrintTo(const FString& Str, std::ostream* Os);

// --- LexToString / LexFromString ---
inline FString LexToString(const FString& Value) { return Value; }
inline FString LexToString(const TCHAR* Value) { return FString(Value); }
inline FString LexToString(bool Value) { return Value ? FString(TEXT("true")) : FString(TEXT("false")); }
inline FString LexToString(int32 Value) { return FString::Printf(TEXT("%d"), Value); }
inline FString LexToString(uint32 Value) { return FString::Printf(TEXT("%u"), Value); }
inline FString LexToString(int64 Value) { return FString::Printf(TEXT("%lld"), static_cast<long long>(Value)); }
inline FString LexToString(uint64 Value) { return FString::Printf(TEXT("%llu"), static_cast<unsigned long long>(Value)); }
inline FString LexToString(int8 Value) { return LexToString(static_cast<int32>(Value)); }
inline FString LexToString(uint8 Value) { return LexToString(static_cast<uint32>(Value)); }
inline FString LexToString(int16 Value) { return LexToString(static_cast<int32>(Value)); }
inline FString LexToString(uint16 Value) { return LexToString(static_cast<uint32>(Value)); }
inline FString LexToString(float Value) { return FString::Printf(TEXT("%f"), Value); }
inline FString LexToString(double Value) { return FString::Printf(TEXT("%f"), Value); }
inline FString LexToSanitizedString(float Value) { return FString::SanitizeFloat(Value); }
inline FString LexToSanitizedString(double Value) { return FString::SanitizeFloat(Value); }

inline void LexFromString(FString& OutValue, const TCHAR* Buffer) { OutValue = Buffer; }
inline void LexFromString(bool& OutValue, const TCHAR* Buffer) { OutValue = FCString::ToBool(Buffer); }
inline void LexFromString(int8& OutValue, const TCHAR* Buffer) { OutValue = static_cast<int8>(FCString::Atoi(Buffer)); }
inline void LexFromString(uint8& OutValue, const TCHAR* Buffer) { OutValue = static_cast<uint8>(FCString::Atoi(Buffer)); }
inline void LexFromString(int16& OutValue, const TCHAR* Buffer) { OutValue = static_cast<int16>(FCString::Atoi(Buffer)); }
inline void LexFromString(uint16& OutValue, const TCHAR* Buffer) { OutValue = static_cast<uint16>(FCString::Atoi(Buffer)); }
inline void LexFromString(int32& OutValue, const TCHAR* Buffer) { OutValue = FCString::Atoi(Buffer); }
inline void LexFromString(uint32& OutValue, const TCHAR* Buffer) { OutValue = static_cast<uint32>(FCString::Strtoui64(Buffer, nullptr, 10)); }
inline void LexFromString(int64& OutValue, const TCHAR* Buffer) { OutValue = FCString::Atoi64(Buffer); }
inline void LexFromString(uint64& OutValue, const TCHAR* Buffer) { OutValue = FCString::Strtoui64(Buffer, nullptr, 10); }
inline void LexFromString(float& OutValue, const TCHAR* Buffer) { OutValue = FCString::Atof(Buffer); }
inline void LexFromString(double& OutValue, const TCHAR* Buffer) { OutValue = FCString::Atod(Buffer); }

// Strict forms: true only when the whole text (after leading whitespace) is a number that fits.
CORE_API bool LexTryParseString(int32& OutValue, const TCHAR* Buffer);
CORE_API bool LexTryParseString(int64& OutValue, const TCHAR* Buffer);
CORE_API bool LexTryParseString(float& OutValue, const TCHAR* Buffer);
CORE_API bool LexTryParseString(double& OutValue, const TCHAR* Buffer);
CORE_API bool LexTryParseString(bool& OutValue, const TCHAR* Buffer);
