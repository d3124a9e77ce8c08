#include "Utils/QVUTF8TextDecoder.h"

#include "Containers/StringConv.h"

#include <cstring>

void FQVUTF8TextDecoder::Decode(const uint8* Bytes, int32 Count, FString& OutText)
{
    if (Bytes == nullptr || Count <= 0)
    {
        return;
    }
    // A byte makes at most one 16-bit unit (a character beyond 16 bits takes four bytes for its two
    // halves, and a broken piece at least one byte), but for a sequence an earlier piece began,
    // whose units come with this piece: one unit more at most, and the terminator.
    TArray<TCHAR>& Units = OutText.GetCharArray();
    const int32 Start = OutText.Len();
    Units.SetNumUninitialized(Start + Count + 2, false);
    TCHAR* Out = Units.GetData() + Start;
    const uint8* In = Bytes;
    const uint8* End = Bytes + Count;
    while (In < End)
    {
        // Eight bytes at once while all of them are ASCII and no sequence waits.
        for (uint64 Word; !Decoder.IsWaiting() && End - In >= 8; In += 8, Out += 8)
        {
            std::memcpy(&Word, In, sizeof(Word));
            if ((Word & 0x8080808080808080ull) != 0)
            {
                break;
            }
            for (int32 Offset = 0; Offset < 8; ++Offset)
            {
                Out[Offset] = static_cast<TCHAR>(In[Offset]);
            }
        }
        if (In >= End)
        {
            break;
        }
        uint32 CodePoint = 0;
        switch (Decoder.Take(*In, CodePoint))
        {
        case FUtf8Decoder::EStep::Waiting:
            ++In;
            break;
        case FUtf8Decoder::EStep::Character:
            ++In;
            Out += StringConv::EncodeUtf16(CodePoint, Out);
            break;
        case FUtf8Decoder::EStep::Broken:
            ++In;
            *Out++ = static_cast<TCHAR>(StringConv::ReplacementChar);
            break;
        case FUtf8Decoder::EStep::BrokenBefore:
            // The byte is read again as the start of what follows.
            *Out++ = static_cast<TCHAR>(StringConv::ReplacementChar);
            break;
        }
    }
    const int32 Length = static_cast<int32>(Out - Units.GetData());
    if (Length == 0)
    {
        // Only the start of a character: the text stays empty.
        Units.Reset();
        return;
    }
    *Out = 0;
    Units.SetNumUninitialized(Length + 1, false);
}

bool FQVUTF8TextDecoder::Finish(FString& OutText)
{
    if (!Decoder.End())
    {
        return false;
    }
    OutText.AppendChar(static_cast<TCHAR>(StringConv::ReplacementChar));
    return true;
}
