// Fuzz target for the UTF-8 edge of FString: any bytes decode without a crash, and decoding is
// stable: text decoded once, encoded and decoded again gives the same UTF-16 units.

#include "Containers/UnrealString.h"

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
    return 0;
}
