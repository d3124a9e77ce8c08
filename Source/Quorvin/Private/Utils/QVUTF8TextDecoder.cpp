#include "Utils/QVUTF8TextDecoder.h"

#include "Containers/StringConv.h"

#include <cstring>

namespace
{
// Appends the text of Bytes, which end on a whole character (or on bytes that are not UTF-8).
void AppendDecoded(const uint8* Bytes, int32 Count, FString& OutText)
{
    if (Count <= 0)
    {
        return;
    }
    // A byte makes at most one 16-bit unit: a character beyond 16 bits takes four bytes for its
    // two halves, and each byte that is not UTF-8 becomes one U+FFFD at most.
    TArray<TCHAR>& Units = OutText.GetCharArray();
    const int32 Start = OutText.Len();
    Units.SetNumUninitialized(Start + Count + 1, false);
    TCHAR* Out = Units.GetData() + Start;
    const char* In = reinterpret_cast<const char*>(Bytes);
    const char* End = In + Count;
    while (In < End)
    {
        // Eight bytes at once while all of them are ASCII.
        for (uint64 Word; End - In >= 8; In += 8, Out += 8)
        {
            std::memcpy(&Word, In, sizeof(Word));
            if ((Word & 0x8080808080808080ull) != 0)
            {
                break;
            }
            for (int32 Offset = 0; Offset < 8; ++Offset)
            {
                Out[Offset] = static_cast<TCHAR>(static_cast<uint8>(In[Offset]));
            }
        }
        if (In >= End)
        {
            break;
        }
        Out += StringConv::EncodeUtf16(StringConv::DecodeUtf8(In, End), Out);
    }
    *Out = 0;
    Units.SetNumUninitialized(static_cast<int32>(Out - Units.GetData()) + 1, false);
}
} // namespace

int32 FQVUTF8TextDecoder::CompleteLength(const uint8* Bytes, int32 Count)
{
    // The last lead byte within the longest sequence's reach decides.
    for (int32 Back = 1; Back <= 4 && Back <= Count; ++Back)
    {
        const uint8 Byte = Bytes[Count - Back];
        if ((Byte & 0xC0) == 0x80)
        {
            continue;
        }
        const int32 Needed = (Byte & 0xE0) == 0xC0 ? 2 : (Byte & 0xF0) == 0xE0 ? 3 : (Byte & 0xF8) == 0xF0 ? 4 : 1;
        return Needed > Back ? Count - Back : Count;
    }
    return Count;
}

void FQVUTF8TextDecoder::Decode(const uint8* Bytes, int32 Count, FString& OutText)
{
    if (Bytes == nullptr || Count <= 0)
    {
        return;
    }
    if (Carry.Num() > 0)
    {
        // The kept bytes go first: the piece may complete their character.
        Carry.Append(Bytes, Count);
        const int32 Whole = CompleteLength(Carry.GetData(), Carry.Num());
        AppendDecoded(Carry.GetData(), Whole, OutText);
        Carry.RemoveAt(0, Whole);
        return;
    }
    const int32 Whole = CompleteLength(Bytes, Count);
    AppendDecoded(Bytes, Whole, OutText);
    Carry.Append(Bytes + Whole, Count - Whole);
}

bool FQVUTF8TextDecoder::Finish(FString& OutText)
{
    if (Carry.Num() == 0)
    {
        return false;
    }
    AppendDecoded(Carry.GetData(), Carry.Num(), OutText);
    Carry.Reset();
    return true;
}
