#pragma once

// Conversion between UTF-16 TCHAR text and UTF-8 bytes, and code-point helpers.
// Malformed input never stops a conversion: an unpaired surrogate, an invalid or truncated UTF-8
// sequence, an overlong form or a value above U+10FFFF each become U+FFFD.

#include "HAL/Platform.h"

#include <string>
#include <string_view>

namespace StringConv
{
    inline constexpr uint32 ReplacementChar = 0xFFFD;

    constexpr bool IsHighSurrogate(uint32 U) { return U >= 0xD800 && U <= 0xDBFF; }
    constexpr bool IsLowSurrogate(uint32 U) { return U >= 0xDC00 && U <= 0xDFFF; }

    // Reads the code point at It (advancing past one or two units); It must be before End.
    CORE_API uint32 DecodeUtf16(const TCHAR*& It, const TCHAR* End);
    // Reads the code point at It (advancing past the bytes used); It must be before End.
    CORE_API uint32 DecodeUtf8(const char*& It, const char* End);

    // Number of UTF-16 units CodePoint takes (1 or 2); invalid values count as U+FFFD.
    CORE_API int32 Utf16Length(uint32 CodePoint);
    // Writes CodePoint as 1 or 2 units to Out and returns how many.
    CORE_API int32 EncodeUtf16(uint32 CodePoint, TCHAR Out[2]);
    CORE_API void AppendUtf8(uint32 CodePoint, std::string& Out);

    CORE_API std::string Utf16ToUtf8(const TCHAR* Src, int32 Len);
    CORE_API std::u16string Utf8ToUtf16(const char* Src, int32 Len);
    inline int32 Strlen16(const TCHAR* S) { int32 N = 0; if (S) { while (S[N]) { ++N; } } return N; }
}

// Holds the UTF-8 form of a TCHAR string for as long as the converter lives.
class FTCHARToUTF8
{
public:
    explicit FTCHARToUTF8(const TCHAR* Source)
        : Converted(StringConv::Utf16ToUtf8(Source, StringConv::Strlen16(Source))) {}
    FTCHARToUTF8(const TCHAR* Source, int32 SourceLen) : Converted(StringConv::Utf16ToUtf8(Source, SourceLen)) {}
    const ANSICHAR* Get() const { return Converted.c_str(); }
    // Length in bytes, without the terminator.
    int32 Length() const { return static_cast<int32>(Converted.size()); }
private:
    std::string Converted;
};

// Holds the TCHAR form of UTF-8 text for as long as the converter lives.
class FUTF8ToTCHAR
{
public:
    explicit FUTF8ToTCHAR(const ANSICHAR* Source)
        : Converted(Source ? StringConv::Utf8ToUtf16(Source, static_cast<int32>(std::char_traits<char>::length(Source))) : std::u16string()) {}
    explicit FUTF8ToTCHAR(const UTF8CHAR* Source) : FUTF8ToTCHAR(reinterpret_cast<const ANSICHAR*>(Source)) {}
    FUTF8ToTCHAR(const ANSICHAR* Source, int32 SourceLen) : Converted(StringConv::Utf8ToUtf16(Source, SourceLen)) {}
    const TCHAR* Get() const { return Converted.c_str(); }
    // Length in UTF-16 units, without the terminator.
    int32 Length() const { return static_cast<int32>(Converted.size()); }
private:
    std::u16string Converted;
};

// ANSI text here is 7-bit ASCII: a character outside it (a code point above U+007F, or a byte
// above 0x7F) becomes '?' in either direction.
namespace StringConv
{
    CORE_API std::string Utf16ToAnsi(const TCHAR* Src, int32 Len);
    CORE_API std::u16string AnsiToUtf16(const char* Src, int32 Len);
}

// Holds the ANSI form of a TCHAR string for as long as the converter lives.
class FTCHARToANSI
{
public:
    explicit FTCHARToANSI(const TCHAR* Source)
        : Converted(StringConv::Utf16ToAnsi(Source, StringConv::Strlen16(Source))) {}
    const ANSICHAR* Get() const { return Converted.c_str(); }
    int32 Length() const { return static_cast<int32>(Converted.size()); }
private:
    std::string Converted;
};

// Holds the TCHAR form of ANSI text for as long as the converter lives.
class FANSIToTCHAR
{
public:
    explicit FANSIToTCHAR(const ANSICHAR* Source)
        : Converted(Source ? StringConv::AnsiToUtf16(Source, static_cast<int32>(std::char_traits<char>::length(Source))) : std::u16string()) {}
    const TCHAR* Get() const { return Converted.c_str(); }
    int32 Length() const { return static_cast<int32>(Converted.size()); }
private:
    std::u16string Converted;
};

// The converted pointer lives until the end of the full expression that uses the macro.
#define TCHAR_TO_UTF8(Str) (FTCHARToUTF8(static_cast<const TCHAR*>(Str)).Get())
#define UTF8_TO_TCHAR(Str) (FUTF8ToTCHAR(reinterpret_cast<const ANSICHAR*>(Str)).Get())
#define TCHAR_TO_ANSI(Str) (FTCHARToANSI(static_cast<const TCHAR*>(Str)).Get())
#define ANSI_TO_TCHAR(Str) (FANSIToTCHAR(static_cast<const ANSICHAR*>(Str)).Get())
