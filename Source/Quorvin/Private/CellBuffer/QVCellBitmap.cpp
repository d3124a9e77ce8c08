/*
 * Keeps a bitmap of cell positions, one bit per cell, packed 64 columns to a uint64 word with
 * WordsPerRow words per row. A running Count of set bits is kept exact by every add and clear. The
 * clear stamp lets users tell whether bits were cleared: GetClearStamp takes a new value from a
 * process-wide counter when none has been taken, and the methods that clear bits call Restamp. The
 * masked and copying operations read another bitmap, or other rows, through the same word layout.
 */
#include "CellBuffer/QVCellBitmap.h"

#include <atomic>
#include <bit>
#include <cstring>

namespace
{
/** The last clear stamp taken: stamps are never reused, so equal stamps mean the same bits were kept. */
std::atomic<uint64> LastClearStamp{0};

/** The bits X0 .. X1 - 1 of the word that holds columns Word * 64 .. Word * 64 + 63. */
uint64 RangeMask(int32 Word, int32 X0, int32 X1)
{
    // With Word 1, X0 70 and X1 100, Lo is 6 and Hi is 36, so bits 6..35 are set. Word 0 with the
    // same range gives Lo 70 and Hi 64, which returns 0.
    const int32 Lo = FMath::Max(X0 - Word * 64, 0);
    const int32 Hi = FMath::Min(X1 - Word * 64, 64);
    if (Lo >= Hi)
    {
        return 0;
    }
    // A Hi of 64 is handled apart because shifting a 64-bit value by 64 is undefined.
    const uint64 Upper = Hi == 64 ? ~0ull : (1ull << Hi) - 1;
    return Upper & ~((1ull << Lo) - 1);
}
} // namespace

uint64 FQVCellBitmap::GetClearStamp() const
{
    if (!bStampTaken)
    {
        // fetch_add returns the previous value, so the first stamp is 1; relaxed ordering is
        // enough because only uniqueness matters.
        ClearStamp = LastClearStamp.fetch_add(1, std::memory_order_relaxed) + 1;
        bStampTaken = true;
    }
    return ClearStamp;
}

void FQVCellBitmap::Init(int32 InWidth, int32 InHeight)
{
    Restamp();
    Width = FMath::Max(InWidth, 0);
    Height = FMath::Max(InHeight, 0);
    WordsPerRow = (Width + 63) / 64;
    // SetNumZeroed zeroes only the elements it adds, so the memset clears the words kept from an
    // earlier size.
    Words.SetNumZeroed(WordsPerRow * Height);
    if (Words.Num() > 0)
    {
        std::memset(Words.GetData(), 0, sizeof(uint64) * Words.Num());
    }
    Count = 0;
}

void FQVCellBitmap::Free()
{
    Restamp();
    Words = TArray<uint64>();
    Width = 0;
    Height = 0;
    WordsPerRow = 0;
    Count = 0;
}

bool FQVCellBitmap::Remove(const FIntPoint& P)
{
    if (!IsInside(P))
    {
        return false;
    }
    // P.X >> 6 picks the word and P.X & 63 picks the bit: (70, 2) with WordsPerRow 2 is word 5,
    // bit 6.
    uint64& Word = Words[P.Y * WordsPerRow + (P.X >> 6)];
    const uint64 Bit = 1ull << (P.X & 63);
    if (!(Word & Bit))
    {
        return false;
    }
    Word &= ~Bit;
    --Count;
    Restamp();
    return true;
}

void FQVCellBitmap::Empty()
{
    // Emptying an already empty bitmap keeps the current stamp.
    if (Count == 0)
    {
        return;
    }
    std::memset(Words.GetData(), 0, sizeof(uint64) * Words.Num());
    Count = 0;
    Restamp();
}

void FQVCellBitmap::AddAll()
{
    for (int32 Y = 0; Y < Height; ++Y)
    {
        for (int32 W = 0; W < WordsPerRow; ++W)
        {
            // The padding bits past Width in the last word stay clear: a Width of 70 sets bits
            // 0..5 of word 1. No bit is cleared here, so there is no restamp.
            Words[Y * WordsPerRow + W] = RangeMask(W, 0, Width);
        }
    }
    Count = Width * Height;
}

void FQVCellBitmap::Union(const FQVCellBitmap& Other)
{
    // Only the word counts are compared, and Count is rebuilt from every word.
    if (Other.Count == 0 || Other.Words.Num() != Words.Num())
    {
        return;
    }
    int32 NewCount = 0;
    for (int32 Index = 0; Index < Words.Num(); ++Index)
    {
        Words[Index] |= Other.Words[Index];
        NewCount += std::popcount(Words[Index]);
    }
    Count = NewCount;
}

void FQVCellBitmap::AddRange(int32 Y, int32 X0, int32 X1)
{
    X0 = FMath::Max(X0, 0);
    X1 = FMath::Min(X1, Width);
    if (Y < 0 || Y >= Height || X0 >= X1)
    {
        return;
    }
    // The loop visits only the words the range touches: X0 60 and X1 70 visit words 0 and 1.
    for (int32 W = X0 >> 6; W <= (X1 - 1) >> 6; ++W)
    {
        uint64& Word = Words[Y * WordsPerRow + W];
        // Only newly set bits are counted, so adding a range again leaves Count exact.
        const uint64 Added = RangeMask(W, X0, X1) & ~Word;
        Word |= Added;
        Count += std::popcount(Added);
    }
}

void FQVCellBitmap::AddRect(int32 X0, int32 Y0, int32 X1, int32 Y1)
{
    X0 = FMath::Max(X0, 0);
    X1 = FMath::Min(X1, Width);
    Y0 = FMath::Max(Y0, 0);
    Y1 = FMath::Min(Y1, Height);
    if (X0 >= X1 || Y0 >= Y1)
    {
        return;
    }
    const int32 W0 = X0 >> 6;
    const int32 W1 = (X1 - 1) >> 6;
    for (int32 W = W0; W <= W1; ++W)
    {
        const uint64 Mask = RangeMask(W, X0, X1);
        for (int32 Y = Y0; Y < Y1; ++Y)
        {
            uint64& Word = Words[Y * WordsPerRow + W];
            const uint64 Added = Mask & ~Word;
            if (Added != 0)
            {
                Word |= Added;
                Count += std::popcount(Added);
            }
        }
    }
}

void FQVCellBitmap::AddMaskedRange(int32 Y, int32 X0, int32 X1, const FQVCellBitmap& Mask, int32 MaskY)
{
    X0 = FMath::Max(X0, 0);
    X1 = FMath::Min(X1, Width);
    // The mask row is read with this bitmap's WordsPerRow, which is why equal word counts are
    // required.
    if (Y < 0 || Y >= Height || MaskY < 0 || MaskY >= Mask.Height || X0 >= X1 || Mask.Words.Num() != Words.Num())
    {
        return;
    }
    for (int32 W = X0 >> 6; W <= (X1 - 1) >> 6; ++W)
    {
        uint64& Word = Words[Y * WordsPerRow + W];
        const uint64 Added = Mask.Words[MaskY * WordsPerRow + W] & RangeMask(W, X0, X1) & ~Word;
        // A layer marked again (every scroll marks it twice) mostly adds nothing: no count then.
        if (Added != 0)
        {
            Word |= Added;
            Count += std::popcount(Added);
        }
    }
}

void FQVCellBitmap::AddMaskedRows(int32 Y0, int32 Y1, int32 X0, int32 X1, const FQVCellBitmap& Mask, int32 MaskY0)
{
    // Rows outside either grid are left out, as AddMaskedRange leaves them.
    const int32 Shift = MaskY0 - Y0;
    // Shift maps a row here to a mask row: Y0 2 with MaskY0 5 gives Shift 3, and rows are cut so
    // that Y + Shift stays inside the mask.
    Y0 = FMath::Max3(Y0, 0, -Shift);
    Y1 = FMath::Min3(Y1, Height, Mask.Height - Shift);
    X0 = FMath::Max(X0, 0);
    X1 = FMath::Min(X1, Width);
    if (Y0 >= Y1 || X0 >= X1 || Mask.Words.Num() != Words.Num())
    {
        return;
    }
    const uint64* From = Mask.Words.GetData();
    uint64* To = Words.GetData();
    for (int32 W = X0 >> 6; W <= (X1 - 1) >> 6; ++W)
    {
        const uint64 Range = RangeMask(W, X0, X1);
        for (int32 Y = Y0; Y < Y1; ++Y)
        {
            uint64& Word = To[Y * WordsPerRow + W];
            const uint64 Added = From[(Y + Shift) * WordsPerRow + W] & Range & ~Word;
            if (Added != 0)
            {
                Word |= Added;
                Count += std::popcount(Added);
            }
        }
    }
}

void FQVCellBitmap::SetRangeFrom(int32 ToY, int32 FromY, int32 X0, int32 X1, bool bCopy)
{
    // Nothing is clipped here: ToY, FromY and the column range must already lie inside the grid.
    if (X0 >= X1)
    {
        return;
    }
    // Called for every row a region's scroll moves: the masks of the first and last words are made
    // once, and the words between take every bit.
    uint64* To = Words.GetData() + ToY * WordsPerRow;
    const uint64* From = Words.GetData() + FromY * WordsPerRow;
    const int32 FirstWord = X0 >> 6;
    const int32 LastWord = (X1 - 1) >> 6;
    // With X0 3 and X1 70, FirstMask keeps bits 3..63 of word 0 and LastMask keeps bits 0..5 of
    // word 1.
    const uint64 FirstMask = ~0ull << (X0 & 63);
    const uint64 LastMask = ~0ull >> (63 - ((X1 - 1) & 63));
    bool bCleared = false;
    for (int32 W = FirstWord; W <= LastWord; ++W)
    {
        const uint64 Mask = (W == FirstWord ? FirstMask : ~0ull) & (W == LastWord ? LastMask : ~0ull);
        // With bCopy false, the range is cleared instead of copied.
        const uint64 Wanted = bCopy ? From[W] & Mask : 0;
        const uint64 Before = To[W] & Mask;
        if (Wanted == Before)
        {
            // Rows of text mostly hold the same bits (every position used): nothing to count.
            continue;
        }
        Count += std::popcount(Wanted) - std::popcount(Before);
        // Setting bits alone keeps the stamp; a restamp follows only when a set bit was cleared.
        bCleared |= (Before & ~Wanted) != 0;
        To[W] = (To[W] & ~Mask) | Wanted;
    }
    if (bCleared)
    {
        Restamp();
    }
}

// Y is not checked and must be a valid row; the return value is the number of bits cleared.
int32 FQVCellBitmap::EmptyRow(int32 Y)
{
    int32 Cleared = 0;
    for (uint64* Word = Words.GetData() + Y * WordsPerRow, *End = Word + WordsPerRow; Word != End; ++Word)
    {
        Cleared += std::popcount(*Word);
        *Word = 0;
    }
    Count -= Cleared;
    if (Cleared > 0)
    {
        Restamp();
    }
    return Cleared;
}

int32 FQVCellBitmap::CountRows(int32 Y0, int32 Y1) const
{
    int32 Result = 0;
    // Rows are half-open, from Y0 up to but not including Y1.
    for (int32 Index = Y0 * WordsPerRow; Index < Y1 * WordsPerRow; ++Index)
    {
        Result += std::popcount(Words[Index]);
    }
    return Result;
}
