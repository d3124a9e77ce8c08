// Fuzz target for the UTF-8 edge of FString: any bytes decode without a crash, and decoding is
// stable: text decoded once, encoded and decoded again gives the same UTF-16 units. The decoder's
// two readings agree: where the byte-at-a-time reading finds a character, the whole-character
// reading of the buffer from there finds the same one, and where it finds a broken piece, none.

#include "Containers/UnrealString.h"
#include "Containers/Utf8Decoder.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
    const FString Decoded = FString::FromUTF8(Bytes);
    const std::string Encoded = Decoded.ToUTF8();
    const FString Again = FString::FromUTF8(Encoded);
    if (!Again.Equals(Decoded, ESearchCase::CaseSensitive))
    {
        std::abort();
    }
    // Every code point walked from the string encodes back to the same units.
    const FString FromPoints = [&Decoded]
    {
        FString Result;
        for (uint32 CodePoint : Decoded.ToCodePoints())
        {
            Result += FString::FromCodePoint(CodePoint);
        }
        return Result;
    }();
    if (!FromPoints.Equals(Decoded, ESearchCase::CaseSensitive))
    {
        std::abort();
    }

    FUtf8Decoder Decoder;
    size_t Start = 0;
    for (size_t Index = 0; Index < Size;)
    {
        uint32 CodePoint = 0;
        const FUtf8Decoder::EStep Step = Decoder.Take(Data[Index], CodePoint);
        if (Step != FUtf8Decoder::EStep::BrokenBefore)
        {
            ++Index;
        }
        if (Step == FUtf8Decoder::EStep::Waiting)
        {
            continue;
        }
        uint32 WholeCodePoint = 0;
        const int32 Length = FUtf8Decoder::DecodeWhole(Data + Start, static_cast<int32>(Size - Start), WholeCodePoint);
        const bool bCharacter = Step == FUtf8Decoder::EStep::Character;
        if (bCharacter ? (Length != static_cast<int32>(Index - Start) || WholeCodePoint != CodePoint) : Length != 0)
        {
            std::abort();
        }
        Start = Index;
    }
    // A sequence the input ended inside of is no whole character either.
    uint32 Unused = 0;
    if (Decoder.End() != (Start < Size) || (Start < Size && FUtf8Decoder::DecodeWhole(Data + Start, static_cast<int32>(Size - Start), Unused) != 0))
    {
        std::abort();
    }
    return 0;
}
