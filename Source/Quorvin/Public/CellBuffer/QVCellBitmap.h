#pragma once

#include "CoreMinimal.h"

/**
 * One bit per position of a Width x Height grid, row-major, each row padded to whole 64-bit words
 * so that rows can be combined word by word. Keeps the number of set bits, and a clear stamp that
 * changes whenever a bit may have been cleared, so that a caller can tell that bits it set are
 * all still set.
 */
class QUORVIN_API FQVCellBitmap
{
public:
    /** Takes a new size with every bit clear. */
    void Init(int32 InWidth, int32 InHeight);
    /** Frees the bits; the size becomes 0 x 0. */
    void Free();

    int32 GetWidth() const { return Width; }
    int32 GetHeight() const { return Height; }
    int32 GetWordsPerRow() const { return WordsPerRow; }
    bool IsInside(const FIntPoint& P) const { return P.X >= 0 && P.Y >= 0 && P.X < Width && P.Y < Height; }

    /** Sets the bit of P; false outside the grid or when it was set already. Inline: every stored cell marks one. */
    bool Add(const FIntPoint& P)
    {
        if (!IsInside(P))
        {
            return false;
        }
        uint64& Word = Words.GetData()[P.Y * WordsPerRow + (P.X >> 6)];
        const uint64 Bit = 1ull << (P.X & 63);
        if (Word & Bit)
        {
            return false;
        }
        Word |= Bit;
        ++Count;
        return true;
    }
    /** Clears the bit of P; false outside the grid or when it was clear. */
    bool Remove(const FIntPoint& P);
    bool Contains(const FIntPoint& P) const { return IsInside(P) && Test(P.X, P.Y); }
    /** The bit of (X, Y), which must lie inside. */
    bool Test(int32 X, int32 Y) const { return (Words[Y * WordsPerRow + (X >> 6)] >> (X & 63)) & 1; }

    int32 Num() const { return Count; }
    bool IsEmpty() const { return Count == 0; }
    /** Clears every bit; costs nothing when none is set. */
    void Empty();
    void AddAll();
    /** Sets every bit that is set in Other, which has the same size. */
    void Union(const FQVCellBitmap& Other);
    /** Sets the bits of row Y from X0 to X1 (exclusive), as far as they lie inside the grid. */
    void AddRange(int32 Y, int32 X0, int32 X1);
    /** Sets the bits of rows Y0 .. Y1 - 1, columns X0 .. X1 - 1 (exclusive), as far as they lie inside. */
    void AddRect(int32 X0, int32 Y0, int32 X1, int32 Y1);
    /** Sets the bits of row Y from X0 to X1 (exclusive) that are set in Mask, which has the same size. */
    void AddMaskedRange(int32 Y, int32 X0, int32 X1, const FQVCellBitmap& Mask) { AddMaskedRange(Y, X0, X1, Mask, Y); }
    /** The same with the bits of the mask's row MaskY. */
    void AddMaskedRange(int32 Y, int32 X0, int32 X1, const FQVCellBitmap& Mask, int32 MaskY);
    /** AddMaskedRange for rows Y0 .. Y1 - 1, row Y with the mask's row MaskY0 + Y - Y0. */
    void AddMaskedRows(int32 Y0, int32 Y1, int32 X0, int32 X1, const FQVCellBitmap& Mask, int32 MaskY0);

    uint64 GetWord(int32 Y, int32 WordIndex) const { return Words[Y * WordsPerRow + WordIndex]; }
    /** Clears the bits of row Y, which must lie inside; returns how many were set. */
    int32 EmptyRow(int32 Y);
    /**
     * Gives row ToY, from column X0 to X1 (exclusive), the bits row FromY has there; with bCopy
     * false, row ToY's bits there are cleared instead (FromY is not read). Both rows must lie
     * inside, and so must the columns.
     */
    void SetRangeFrom(int32 ToY, int32 FromY, int32 X0, int32 X1, bool bCopy);
    /** Set bits in rows Y0 .. Y1 - 1. */
    int32 CountRows(int32 Y0, int32 Y1) const;
    /**
     * A stamp taken anew (from one sequence shared by every bitmap) whenever bits may have been
     * cleared or the size changed: while it stays the same, every bit set since it was read is set.
     * A copy carries its bits and their stamp together.
     */
    uint64 GetClearStamp() const;

private:
    /** Bits may have been cleared: the next stamp asked for is a new one. */
    void Restamp() { bStampTaken = false; }

    /** The stamp, taken when first asked for after a clear (most bitmaps are never asked). */
    mutable uint64 ClearStamp = 0;
    mutable bool bStampTaken = false;
    TArray<uint64> Words;
    int32 Width = 0;
    int32 Height = 0;
    int32 WordsPerRow = 0;
    int32 Count = 0;
};
