// FString::Printf: a printf formatter over UTF-16 formats.
// Numbers are rendered by the C library's snprintf with the same flags, width and precision (so
// they match printf exactly); strings and characters are padded here, counted in UTF-16 units.
// A conversion this formatter does not know is copied to the output as written.

#include "Containers/UnrealString.h"

#include <cstdio>
#include <string>

namespace
{
    // Length modifiers read from the format: hh, h, l, ll, z, j and t, or none.
    enum class ELength { None, Char, Short, Long, LongLong, Size, IntMax, PtrDiff };

    // Flags holds only '+', ' ', '#' and '0' as written. '-' is kept apart in bLeftAlign so a
    // negative '*' width can also set it. A Width or Precision of -1 means none was given.
    struct FConversion
    {
        std::string Flags;
        int32 Width = -1;
        int32 Precision = -1;
        ELength Length = ELength::None;
        bool bLeftAlign = false;
    };

    // Each byte becomes one UTF-16 unit of the same value. This fits snprintf's number output,
    // which is taken byte by byte.
    void AppendAscii(FString& Out, const char* Text, int32 Count)
    {
        for (int32 I = 0; I < Count; ++I) { Out.AppendChar(static_cast<TCHAR>(static_cast<uint8>(Text[I]))); }
    }

    // Formats one number with snprintf, ConversionSuffix being the length modifier and conversion.
    template <typename ValueType>
    void AppendNumber(FString& Out, const FConversion& Conv, const char* ConversionSuffix, ValueType Value)
    {
        // Example: Flags "0", Width 5, no precision and suffix "lld" give "%05lld". '-' goes after
        // the other flags; printf accepts flags in any order.
        std::string Format = "%" + Conv.Flags;
        if (Conv.bLeftAlign) { Format += '-'; }
        if (Conv.Width >= 0) { Format += std::to_string(Conv.Width); }
        if (Conv.Precision >= 0) { Format += '.' + std::to_string(Conv.Precision); }
        Format += ConversionSuffix;
        char Small[128];
        // The first attempt uses a 128-byte stack buffer. snprintf returns the full length
        // required, not counting the NUL, even when the buffer is too small.
        const int Needed = std::snprintf(Small, sizeof Small, Format.c_str(), Value);
        // A negative result is an error from snprintf, and nothing is appended.
        if (Needed < 0) { return; }
        if (Needed < static_cast<int>(sizeof Small))
        {
            AppendAscii(Out, Small, Needed);
            return;
        }
        // Longer output, such as "%.200f", is formatted a second time into a heap buffer sized
        // Needed + 1 so the terminator fits.
        std::string Large(static_cast<SIZE_T>(Needed) + 1, '\0');
        std::snprintf(Large.data(), Large.size(), Format.c_str(), Value);
        AppendAscii(Out, Large.data(), Needed);
    }

    void AppendPadded(FString& Out, const FConversion& Conv, const TCHAR* Text, int32 Count)
    {
        const int32 Padding = Conv.Width > Count ? Conv.Width - Count : 0;
        if (!Conv.bLeftAlign) { for (int32 I = 0; I < Padding; ++I) { Out.AppendChar(TEXT(' ')); } }
        Out.Append(Text, Count);
        if (Conv.bLeftAlign) { for (int32 I = 0; I < Padding; ++I) { Out.AppendChar(TEXT(' ')); } }
    }

    // Widens every signed argument to long long so one "lld" conversion serves all lengths. hh and
    // h arguments arrive promoted to int and are narrowed here: %hhd with 300 prints 44.
    long long ReadSigned(va_list& Args, ELength Length)
    {
        switch (Length)
        {
        case ELength::Char: return static_cast<signed char>(va_arg(Args, int));
        case ELength::Short: return static_cast<short>(va_arg(Args, int));
        case ELength::Long: return va_arg(Args, long);
        case ELength::LongLong: return va_arg(Args, long long);
        case ELength::Size: return va_arg(Args, SSIZE_T);
        case ELength::IntMax: return static_cast<long long>(va_arg(Args, intmax_t));
        case ELength::PtrDiff: return va_arg(Args, std::ptrdiff_t);
        case ELength::None: break;
        }
        return va_arg(Args, int);
    }

    // Widens unsigned arguments to unsigned long long for "llu", "llx", "llX" and "llo". %hu with
    // 70000 prints 4464 after the cast to unsigned short.
    unsigned long long ReadUnsigned(va_list& Args, ELength Length)
    {
        switch (Length)
        {
        case ELength::Char: return static_cast<unsigned char>(va_arg(Args, unsigned int));
        case ELength::Short: return static_cast<unsigned short>(va_arg(Args, unsigned int));
        case ELength::Long: return va_arg(Args, unsigned long);
        case ELength::LongLong: return va_arg(Args, unsigned long long);
        case ELength::Size: return va_arg(Args, SIZE_T);
        case ELength::IntMax: return static_cast<unsigned long long>(va_arg(Args, uintmax_t));
        case ELength::PtrDiff: return static_cast<unsigned long long>(va_arg(Args, std::ptrdiff_t));
        case ELength::None: break;
        }
        return va_arg(Args, unsigned int);
    }

    // Reads digits, moves It past all of them, and saturates at 0x7fffffff, so "99999999999" gives
    // 2147483647 instead of overflowing.
    int32 ReadNumberField(const TCHAR*& It)
    {
        int64 Value = 0;
        while (FChar::IsDigit(*It))
        {
            Value = Value * 10 + (*It++ - TEXT('0'));
            if (Value > 0x7fffffff) { Value = 0x7fffffff; }
        }
        return static_cast<int32>(Value);
    }

    void FormatInto(FString& Out, const TCHAR* Fmt, va_list& Args)
    {
        // A null format appends nothing.
        if (!Fmt) { return; }
        for (const TCHAR* It = Fmt; *It;)
        {
            if (*It != TEXT('%'))
            {
                // Literal text up to the next '%' is appended in one call.
                const TCHAR* Run = It;
                while (*It && *It != TEXT('%')) { ++It; }
                Out.Append(Run, static_cast<int32>(It - Run));
                continue;
            }
            // SpecStart is kept so an unknown conversion can be copied out exactly as written.
            const TCHAR* SpecStart = It++;
            if (*It == TEXT('%')) { Out.AppendChar(TEXT('%')); ++It; continue; }

            FConversion Conv;
            // Flags may come in any order and may repeat.
            for (;; ++It)
            {
                if (*It == TEXT('-')) { Conv.bLeftAlign = true; }
                else if (*It == TEXT('+') || *It == TEXT(' ') || *It == TEXT('#') || *It == TEXT('0'))
                {
                    Conv.Flags += static_cast<char>(*It);
                }
                else { break; }
            }
            if (*It == TEXT('*'))
            {
                ++It;
                // A '*' width reads its own int argument before the value. A negative width means
                // left-align: -8 gives bLeftAlign with width 8.
                Conv.Width = va_arg(Args, int);
                if (Conv.Width < 0) { Conv.bLeftAlign = true; Conv.Width = -Conv.Width; }
            }
            else if (FChar::IsDigit(*It)) { Conv.Width = ReadNumberField(It); }
            // A '.' with no digits after it yields precision 0, as in printf.
            if (*It == TEXT('.'))
            {
                ++It;
                if (*It == TEXT('*'))
                {
                    ++It;
                    Conv.Precision = va_arg(Args, int);
                    if (Conv.Precision < 0) { Conv.Precision = -1; } // a negative precision is none
                }
                else { Conv.Precision = ReadNumberField(It); }
            }
            // The second letter is checked after the first, so "hh" gives Char and "ll" gives
            // LongLong. Length matters for integers and for %s; the floating conversions always
            // read a double.
            if (*It == TEXT('h')) { ++It; Conv.Length = ELength::Short; if (*It == TEXT('h')) { ++It; Conv.Length = ELength::Char; } }
            else if (*It == TEXT('l')) { ++It; Conv.Length = ELength::Long; if (*It == TEXT('l')) { ++It; Conv.Length = ELength::LongLong; } }
            else if (*It == TEXT('z')) { ++It; Conv.Length = ELength::Size; }
            else if (*It == TEXT('j')) { ++It; Conv.Length = ELength::IntMax; }
            else if (*It == TEXT('t')) { ++It; Conv.Length = ELength::PtrDiff; }

            const TCHAR Conversion = *It;
            // If the format ends inside a spec, Conversion is NUL and It stays on the terminator,
            // which ends the outer loop. "50%" appends "50%" and reads no argument.
            if (Conversion) { ++It; }
            switch (Conversion)
            {
            case TEXT('d'):
            case TEXT('i'):
                AppendNumber(Out, Conv, "lld", ReadSigned(Args, Conv.Length));
                break;
            case TEXT('u'): AppendNumber(Out, Conv, "llu", ReadUnsigned(Args, Conv.Length)); break;
            case TEXT('x'): AppendNumber(Out, Conv, "llx", ReadUnsigned(Args, Conv.Length)); break;
            case TEXT('X'): AppendNumber(Out, Conv, "llX", ReadUnsigned(Args, Conv.Length)); break;
            case TEXT('o'): AppendNumber(Out, Conv, "llo", ReadUnsigned(Args, Conv.Length)); break;
            // A float argument arrives promoted to double, so every floating conversion reads a
            // double.
            case TEXT('f'): AppendNumber(Out, Conv, "f", va_arg(Args, double)); break;
            case TEXT('F'): AppendNumber(Out, Conv, "F", va_arg(Args, double)); break;
            case TEXT('e'): AppendNumber(Out, Conv, "e", va_arg(Args, double)); break;
            case TEXT('E'): AppendNumber(Out, Conv, "E", va_arg(Args, double)); break;
            case TEXT('g'): AppendNumber(Out, Conv, "g", va_arg(Args, double)); break;
            case TEXT('G'): AppendNumber(Out, Conv, "G", va_arg(Args, double)); break;
            case TEXT('a'): AppendNumber(Out, Conv, "a", va_arg(Args, double)); break;
            case TEXT('A'): AppendNumber(Out, Conv, "A", va_arg(Args, double)); break;
            case TEXT('p'):
            {
                FConversion PointerSpec = Conv;
                // Flags are dropped for %p; only width, precision and left-alignment reach
                // snprintf.
                PointerSpec.Flags.clear();
                AppendNumber(Out, PointerSpec, "p", va_arg(Args, void*));
                break;
            }
            case TEXT('c'):
            {
                // A TCHAR, or any code point (written as a surrogate pair when needed).
                TCHAR Units[2];
                // EncodeUtf16 writes one or two units, and the width counts units, so a surrogate
                // pair uses 2 of it.
                const int32 Count = StringConv::EncodeUtf16(va_arg(Args, unsigned int), Units);
                AppendPadded(Out, Conv, Units, Count);
                break;
            }
            case TEXT('s'):
            {
                FString Converted;
                const TCHAR* Text = nullptr;
                // With h or hh the argument is a narrow UTF-8 string. Converted owns the decoded
                // text and stays alive until AppendPadded has copied it.
                if (Conv.Length == ELength::Short || Conv.Length == ELength::Char)
                {
                    const char* Narrow = va_arg(Args, const char*);
                    Converted = Narrow ? FString::FromUTF8(Narrow) : FString(TEXT("(null)"));
                    Text = *Converted;
                }
                else
                {
                    Text = va_arg(Args, const TCHAR*);
                    if (!Text) { Text = TEXT("(null)"); }
                }
                int32 Count = 0;
                // Stops at the NUL or at the precision, counted in UTF-16 units: "%.3s" of "hello"
                // counts 3 and appends "hel".
                while (Text[Count] && (Conv.Precision < 0 || Count < Conv.Precision)) { ++Count; }
                AppendPadded(Out, Conv, Text, Count);
                break;
            }
            default:
                // Copies the spec from '%' through the unknown character and does not read the
                // value argument. A '*' width or precision has already read its own. "%5q" appends
                // "%5q".
                Out.Append(SpecStart, static_cast<int32>(It - SpecStart));
                break;
            }
        }
    }
}

FString FString::PrintfV(const TCHAR* Fmt, va_list Args)
{
    FString Result;
    va_list Copy;
    va_copy(Copy, Args);
    FormatInto(Result, Fmt, Copy);
    va_end(Copy);
    return Result;
}

FString FString::PrintfImpl(const TCHAR* Fmt, ...)
{
    va_list Args;
    va_start(Args, Fmt);
    FString Result = PrintfV(Fmt, Args);
    va_end(Args);
    return Result;
}
