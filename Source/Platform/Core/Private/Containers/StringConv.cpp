/*
 * Converts between UTF-16 TCHAR text, UTF-8 and 7-bit ASCII, one code point at a time. The
 * decoders turn malformed input, such as a lone surrogate or a broken UTF-8 sequence, into
 * ReplacementChar. The encoders do the same with surrogate values and values above 0x10FFFF. In
 * the ASCII conversions, each character above 0x7F becomes '?'.
 */
#include "Containers/StringConv.h"

#include "Containers/Utf8Decoder.h"

namespace StringConv
{
    uint32 DecodeUtf16(const TCHAR*& It, const TCHAR* End)
    {
        const uint32 First = *It++;
        if (IsHighSurrogate(First))
        {
            if (It < End && IsLowSurrogate(*It))
            {
                const uint32 Second = *It++;
                // Worked example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                return 0x10000 + ((First - 0xD800) << 10) + (Second - 0xDC00);
            }
            // The unit after an unpaired high surrogate is not consumed, so it is decoded on its
            // own by the next call.
            return ReplacementChar;
        }
        return IsLowSurrogate(First) ? ReplacementChar : First;
    }

    uint32 DecodeUtf8(const char*& It, const char* End)
    {
        FUtf8Decoder Decoder;
        uint32 CodePoint = ReplacementChar;
        while (It < End)
        {
            // It is advanced past each byte the decoder takes, so the caller's pointer ends just
            // after the character read.
            switch (Decoder.Take(static_cast<uint8>(*It), CodePoint))
            {
            case FUtf8Decoder::EStep::Waiting:
                ++It;
                continue;
            case FUtf8Decoder::EStep::Character:
                ++It;
                return CodePoint;
            case FUtf8Decoder::EStep::Broken:
                ++It;
                return ReplacementChar;
            case FUtf8Decoder::EStep::BrokenBefore:
                // The byte that broke the sequence starts the next character.
                return ReplacementChar;
            }
        }
        // The input ended inside a sequence.
        return ReplacementChar;
    }

    int32 Utf16Length(uint32 CodePoint)
    {
        // Agrees with EncodeUtf16: values it replaces also count as one unit.
        return (CodePoint >= 0x10000 && CodePoint <= 0x10FFFF) ? 2 : 1;
    }

    int32 EncodeUtf16(uint32 CodePoint, TCHAR Out[2])
    {
        if (CodePoint >= 0x10000 && CodePoint <= 0x10FFFF)
        {
            const uint32 Offset = CodePoint - 0x10000;
            // Worked example: 0x1F600 gives offset 0xF600, so 0xD800 + 0x3D = 0xD83D and 0xDC00 +
            // 0x200 = 0xDE00.
            Out[0] = static_cast<TCHAR>(0xD800 + (Offset >> 10));
            Out[1] = static_cast<TCHAR>(0xDC00 + (Offset & 0x3FF));
            return 2;
        }
        const bool bInvalid = CodePoint > 0x10FFFF || IsHighSurrogate(CodePoint) || IsLowSurrogate(CodePoint);
        Out[0] = static_cast<TCHAR>(bInvalid ? ReplacementChar : CodePoint);
        return 1;
    }

    void AppendUtf8(uint32 CodePoint, std::string& Out)
    {
        if (CodePoint > 0x10FFFF || IsHighSurrogate(CodePoint) || IsLowSurrogate(CodePoint))
        {
            CodePoint = ReplacementChar;
        }
        if (CodePoint < 0x80)
        {
            Out += static_cast<char>(CodePoint);
        }
        else if (CodePoint < 0x800)
        {
            // Worked example: 0xE9 gives 0xC0 | 0x3 = 0xC3 and 0x80 | 0x29 = 0xA9.
            Out += static_cast<char>(0xC0 | (CodePoint >> 6));
            Out += static_cast<char>(0x80 | (CodePoint & 0x3F));
        }
        else if (CodePoint < 0x10000)
        {
            Out += static_cast<char>(0xE0 | (CodePoint >> 12));
            Out += static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F));
            Out += static_cast<char>(0x80 | (CodePoint & 0x3F));
        }
        else
        {
            Out += static_cast<char>(0xF0 | (CodePoint >> 18));
            Out += static_cast<char>(0x80 | ((CodePoint >> 12) & 0x3F));
            Out += static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F));
            Out += static_cast<char>(0x80 | (CodePoint & 0x3F));
        }
    }

    std::string Utf16ToUtf8(const TCHAR* Src, int32 Len)
    {
        std::string Out;
        if (!Src || Len <= 0) { return Out; }
        // One byte per unit is only a starting size; characters above 0x7F need two to four bytes
        // and grow the string.
        Out.reserve(static_cast<SIZE_T>(Len));
        const TCHAR* End = Src + Len;
        for (const TCHAR* It = Src; It < End;)
        {
            AppendUtf8(DecodeUtf16(It, End), Out);
        }
        return Out;
    }

    std::u16string Utf8ToUtf16(const char* Src, int32 Len)
    {
        std::u16string Out;
        if (!Src || Len <= 0) { return Out; }
        Out.reserve(static_cast<SIZE_T>(Len));
        const char* End = Src + Len;
        for (const char* It = Src; It < End;)
        {
            TCHAR Units[2];
            // DecodeUtf8 moves It forward, so the loop ends when the input runs out, and
            // EncodeUtf16 supplies one or two units each pass.
            Out.append(Units, static_cast<SIZE_T>(EncodeUtf16(DecodeUtf8(It, End), Units)));
        }
        return Out;
    }

    std::string Utf16ToAnsi(const TCHAR* Src, int32 Len)
    {
        std::string Out;
        if (!Src || Len <= 0) { return Out; }
        Out.reserve(static_cast<SIZE_T>(Len));
        const TCHAR* End = Src + Len;
        for (const TCHAR* It = Src; It < End;)
        {
            // A surrogate pair is one character, so it becomes one '?'.
            const uint32 CodePoint = DecodeUtf16(It, End);
            Out += CodePoint <= 0x7F ? static_cast<char>(CodePoint) : '?';
        }
        return Out;
    }

    std::u16string AnsiToUtf16(const char* Src, int32 Len)
    {
        std::u16string Out;
        if (!Src || Len <= 0) { return Out; }
        Out.reserve(static_cast<SIZE_T>(Len));
        for (int32 Index = 0; Index < Len; ++Index)
        {
            const uint8 Byte = static_cast<uint8>(Src[Index]);
            // Each byte is taken as one character, so a multi-byte UTF-8 sequence becomes as many
            // '?' as it has bytes.
            Out += Byte <= 0x7F ? static_cast<TCHAR>(Byte) : TCHAR(u'?');
        }
        return Out;
    }
}
