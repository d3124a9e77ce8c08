/*
 * Holds a malloc-backed two-dimensional pixel array in one of two formats, 4-byte B, G, R, A
 * colour or 16-byte four-float, with its size clamped to the device's maximum texture dimension.
 * Writers either touch single pixels or take a 64-bit mask covering up to 64 pixels from X0 on one
 * row. A mask takes a bulk path when the whole span is inside and the format matches, and a
 * per-pixel fallback otherwise. Erasing and clearing write the clear colour; the scalar subclass
 * uses only its red channel, as one float. After ReleaseData the caller holds the array and the
 * buffer no longer frees it.
 */
#include "CellBuffer/QVPixelBuffer.h"

#include "CellBuffer/QVAtlasGlyph.h"
#include "CellBuffer/QVTextureUtils.h"
#include "Debug/QVLogUtils.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// Any other format gives 0 bytes per pixel, so DataSize becomes 0 and the buffer never allocates.
int32 BytesPerPixelOf(EPixelFormat Format)
{
    switch (Format)
    {
    case PF_A32B32G32R32F:
        return 16;
    case PF_B8G8R8A8:
        return 4;
    default:
        return 0;
    }
}
} // namespace

FQVPixelBuffer::FQVPixelBuffer(int32 InWidth, int32 InHeight, bool bInSRGB, EPixelFormat InPixelFormat,
                               const FLinearColor& InClearColor)
    : Width(InWidth), Height(InHeight), bSRGB(bInSRGB), PixelFormat(InPixelFormat), ClearColor(InClearColor)
{
    ClampAndSize();
    // Sizes that are too large, and unsupported formats, leave the buffer without data.
    if (DataSize < 1)
    {
        return;
    }
    // Allocated with std::malloc and freed with std::free in the destructor, so memory handed out
    // by ReleaseData belongs with std::free.
    Data = static_cast<uint8*>(std::malloc((size_t)DataSize));
    if (Data == nullptr || NumPixels < 1)
    {
        return;
    }
    FillWithClearColor();
}

FQVPixelBuffer::FQVPixelBuffer(const FQVPixelBuffer& Other)
    : bOwnsData(true), Width(Other.Width), Height(Other.Height), bSRGB(Other.bSRGB),
      PixelFormat(Other.PixelFormat), ClearColor(Other.ClearColor)
{
    bIsClear.store(Other.IsClear(), std::memory_order_relaxed);
    // The size is recomputed under the current maximum texture dimension. If that gives a
    // different byte count from the source's, no pixels are copied.
    ClampAndSize();
    // The source may have handed its pixels to an upload; then the copy has none either.
    if (DataSize < 1 || Other.Data == nullptr || Other.DataSize != DataSize)
    {
        return;
    }
    Data = static_cast<uint8*>(std::malloc((size_t)DataSize));
    if (Data != nullptr)
    {
        std::memcpy(Data, Other.Data, (size_t)DataSize);
    }
}

FQVPixelBuffer::~FQVPixelBuffer()
{
    // After ReleaseData this flag is false and Data is null, so the released memory is not freed
    // here.
    if (bOwnsData)
    {
        std::free(Data);
    }
    Data = nullptr;
}

void FQVPixelBuffer::ClampAndSize()
{
    const int32 MaxDimension = TextureUtils::GetMaxTextureDimension();
    // Width and Height are clamped in place, keeping their aspect ratio, before any size is
    // derived from them.
    TextureUtils::ClampTextureSize(Width, Height, MaxDimension, MaxDimension, true);
    BytesPerPixel = BytesPerPixelOf(PixelFormat);
    // Sizes are taken in 64 bits: a large maximum texture dimension lets the pixel count or the
    // byte count pass the 32-bit range of the buffer's sizes and indices.
    const int64 Pixels = int64(Width) * int64(Height);
    const int64 Bytes = Pixels * BytesPerPixel;
    // Example: 16384 by 16384 float pixels need 4,294,967,296 bytes and get no data, while 4096 by
    // 4096 float pixels need 268,435,456 bytes and fit.
    if (Bytes > int64(MAX_int32))
    {
        QVLogUtils::Error(FString::Printf(
            TEXT("ERROR :: FQVPixelBuffer::FQVPixelBuffer() :: %d x %d pixels of %d bytes (%lld bytes) are more than a pixel buffer can hold; the buffer has no data."),
            Width, Height, BytesPerPixel, static_cast<long long>(Bytes)));
        NumPixels = 0;
        DataSize = 0;
        return;
    }
    NumPixels = int32(Pixels);
    DataSize = int32(Bytes);
}

uint8* FQVPixelBuffer::ReleaseData()
{
    // From here on the caller owns this memory.
    uint8* Released = Data;
    bOwnsData = false;
    Data = nullptr;
    return Released;
}



bool FQVPixelBuffer::WriteVector4(int32 Index, const FVector4d& Value)
{
    if (!IsWritable(Index))
    {
        return false;
    }
    if (IsFloat())
    {
        StoreFloat4(Index, (float)Value.X, (float)Value.Y, (float)Value.Z, (float)Value.W);
    }
    MarkWritten();
    return true;
}



namespace
{
/** Calls Run(First, Count) for every run of neighbouring set bits of Mask, lowest first. */
template <typename FRun>
FORCEINLINE void ForEachRun(uint64 Mask, FRun&& Run)
{
    while (Mask != 0)
    {
        // Example: for Mask 0x76 (bits 1, 2, 4, 5, 6), First is 1 and the inverted, shifted mask
        // has two trailing zeros, giving Run(1, 2). The mask is then cut below bit 3, which gives
        // Run(4, 3). A full mask shifted by 0 inverts to 0 and gives one run of 64.
        const int32 First = static_cast<int32>(FMath::CountTrailingZeros64(Mask));
        const uint64 Rest = ~(Mask >> First);
        const int32 Count = Rest == 0 ? 64 : static_cast<int32>(FMath::CountTrailingZeros64(Rest));
        Run(First, Count);
        // Shifting by 64 is undefined, so a run that reaches bit 63 ends the loop directly.
        Mask = First + Count >= 64 ? 0 : Mask & (~0ull << (First + Count));
    }
}

/** Calls Visit(I) for every set bit I of Mask. */
template <typename FVisit>
FORCEINLINE void ForEachBit(uint64 Mask, FVisit&& Visit)
{
    // Mask & (Mask - 1) clears the lowest set bit, so each bit is visited exactly once, lowest
    // first.
    for (; Mask != 0; Mask &= Mask - 1)
    {
        Visit(static_cast<int32>(FMath::CountTrailingZeros64(Mask)));
    }
}
} // namespace

void FQVPixelBuffer::WriteColorSpan(int32 X0, int32 Y, const FColor* Colors, uint64 Mask)
{
    if (!IsSpanInside(X0, Y, Mask) || !IsColor8())
    {
        ForEachBit(Mask, [&](int32 I) { WriteColorAt(FIntPoint(X0 + I, Y), Colors[I]); });
        return;
    }
    // FColor's bytes are B, G, R, A, the pixel's own order.
    static_assert(sizeof(FColor) == 4);
    uint8* Row = Data + (SIZE_T)ToIndex(FIntPoint(X0, Y)) * 4;
    // Each run of neighbouring set bits is copied as one block rather than one pixel at a time.
    ForEachRun(Mask, [&](int32 First, int32 Count) { std::memcpy(Row + (SIZE_T)First * 4, Colors + First, (SIZE_T)Count * 4); });
    MarkWritten();
}

void FQVPixelBuffer::WriteFloatSpan(int32 X0, int32 Y, const float* Values, uint64 Mask)
{
    if (!IsSpanInside(X0, Y, Mask) || !IsFloat())
    {
        ForEachBit(Mask, [&](int32 I) { WriteFloatAt(FIntPoint(X0 + I, Y), Values[I]); });
        return;
    }
    const int32 Start = ToIndex(FIntPoint(X0, Y));
    ForEachBit(Mask, [&](int32 I) { FloatPixel(Start + I)[0] = Values[I]; });
    MarkWritten();
}

void FQVPixelBuffer::WriteGlyphHeaderSpan(int32 X0, int32 Y, const FQVAtlasGlyph* const* Glyphs, uint64 Mask)
{
    if (!IsSpanInside(X0, Y, Mask) || !IsColor8())
    {
        ForEachBit(Mask, [&](int32 I) { WriteGlyphHeaderAt(FIntPoint(X0 + I, Y), *Glyphs[I]); });
        return;
    }
    uint8* Row = Data + (SIZE_T)ToIndex(FIntPoint(X0, Y)) * 4;
    ForEachBit(Mask,
               [&](int32 I)
               {
                   // In B, G, R, A order, the header pixel's bytes are 0, the actual-colour flag
                   // as 0 or 1, the atlas page index, and 1.
                   const uint8 Pixel[4] = {0, static_cast<uint8>(Glyphs[I]->bUseActualColor != 0 ? 1 : 0),
                                           Glyphs[I]->PageIndex, 1};
                   std::memcpy(Row + (SIZE_T)I * 4, Pixel, 4);
               });
    MarkWritten();
}

void FQVPixelBuffer::WriteGlyphCoordsSpan(int32 X0, int32 Y, const FQVAtlasGlyph* const* Glyphs, uint64 Mask)
{
    if (!IsSpanInside(X0, Y, Mask) || !IsFloat())
    {
        ForEachBit(Mask, [&](int32 I) { WriteGlyphCoordsAt(FIntPoint(X0 + I, Y), *Glyphs[I]); });
        return;
    }
    const int32 Start = ToIndex(FIntPoint(X0, Y));
#if defined(__SSE2__)
    // X, Y, Width and Height lie side by side as 16-bit numbers: widened and converted together.
    static_assert(offsetof(FQVAtlasGlyph, Y) == offsetof(FQVAtlasGlyph, X) + 2 &&
                  offsetof(FQVAtlasGlyph, Width) == offsetof(FQVAtlasGlyph, X) + 4 &&
                  offsetof(FQVAtlasGlyph, Height) == offsetof(FQVAtlasGlyph, X) + 6);
    const __m128i Zero = _mm_setzero_si128();
    ForEachBit(Mask,
               [&](int32 I)
               {
                   // Loads the four 16-bit fields at once, zero-extends them to 32 bits and
                   // converts them to four floats, which are stored as the pixel's X, Y, Width and
                   // Height.
                   const __m128i Sides = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&Glyphs[I]->X));
                   _mm_storeu_ps(FloatPixel(Start + I), _mm_cvtepi32_ps(_mm_unpacklo_epi16(Sides, Zero)));
               });
#else
    ForEachBit(Mask,
               [&](int32 I)
               {
                   const FQVAtlasGlyph& Glyph = *Glyphs[I];
                   StoreFloat4(Start + I, (float)Glyph.X, (float)Glyph.Y, (float)Glyph.Width, (float)Glyph.Height);
               });
#endif
    MarkWritten();
}

void FQVPixelBuffer::EraseSpan(int32 X0, int32 Y, uint64 Mask)
{
    if (!IsSpanInside(X0, Y, Mask) || (!IsColor8() && !IsFloat()))
    {
        ForEachBit(Mask, [&](int32 I) { ErasePixel(X0 + I, Y); });
        return;
    }
    // As ErasePixel: the clear colour's quantised bytes, as floats in a float buffer.
    const FColor Clear = ClearColor.QuantizeRound();
    const int32 Start = ToIndex(FIntPoint(X0, Y));
    if (IsColor8())
    {
        uint8* Row = Data + (SIZE_T)Start * 4;
        ForEachBit(Mask, [&](int32 I) { std::memcpy(Row + (SIZE_T)I * 4, &Clear, 4); });
    }
    else
    {
        // In a float buffer these values run from 0 to 255, not from 0 to 1.
        ForEachBit(Mask, [&](int32 I) { StoreFloat4(Start + I, (float)Clear.R, (float)Clear.G, (float)Clear.B, (float)Clear.A); });
    }
    MarkWritten();
}

bool FQVPixelBuffer::ErasePixel(int32 X, int32 Y)
{
    if (X < 0 || X >= Width || Y < 0 || Y >= Height)
    {
        return false;
    }
    // X and Y are bounds-checked here, while the write itself goes by flat index.
    return WriteColor(ToIndex(FIntPoint(X, Y)), ClearColor.QuantizeRound());
}

bool FQVScalarPixelBuffer::ErasePixel(int32 X, int32 Y)
{
    if (X < 0 || X >= Width || Y < 0 || Y >= Height)
    {
        return false;
    }
    // The scalar buffer's single channel takes the clear colour's red.
    return WriteFloat(ToIndex(FIntPoint(X, Y)), ClearColor.R);
}

void FQVScalarPixelBuffer::EraseSpan(int32 X0, int32 Y, uint64 Mask)
{
    if (!IsSpanInside(X0, Y, Mask) || !IsFloat())
    {
        ForEachBit(Mask, [&](int32 I) { ErasePixel(X0 + I, Y); });
        return;
    }
    const int32 Start = ToIndex(FIntPoint(X0, Y));
    // Only the first float of each pixel is written.
    ForEachBit(Mask, [&](int32 I) { FloatPixel(Start + I)[0] = ClearColor.R; });
    MarkWritten();
}

void FQVPixelBuffer::ZeroPixels(int32 StartIndex, int32 Count)
{
    if (Data == nullptr || StartIndex < 0 || Count < 1 || StartIndex >= NumPixels)
    {
        return;
    }
    // Count is cut at the buffer's end: with 100 pixels, a start of 90 and a count of 20 zero only
    // 10 pixels.
    const int32 NumToZero = FMath::Min(Count, NumPixels - StartIndex);
    std::memset(Data + (SIZE_T)StartIndex * BytesPerPixel, 0, (size_t)NumToZero * BytesPerPixel);
}

void FQVPixelBuffer::Clear()
{
    // The fill is skipped when the buffer is already marked clear.
    if (IsClear() || Data == nullptr || NumPixels < 1)
    {
        return;
    }
    FillWithClearColor();
}

void FQVPixelBuffer::FillWithClearColor()
{
    // All-zero bytes also read as 0.0 floats, so a single memset clears either format.
    if (ClearColor == FLinearColor::Transparent)
    {
        std::memset(Data, 0, (size_t)DataSize);
    }
    else if (IsFloat())
    {
        // The float format stores the clear colour as unquantised linear floats, unlike EraseSpan.
        const float Pixel[4] = {ClearColor.R, ClearColor.G, ClearColor.B, ClearColor.A};
        for (int32 Index = 0; Index < NumPixels; ++Index)
        {
            std::memcpy(FloatPixel(Index), Pixel, sizeof(Pixel));
        }
    }
    else if (IsColor8())
    {
        const FColor Color = ClearColor.QuantizeRound();
        // The colour is quantised to bytes and laid out in B, G, R, A order.
        const uint8 Pixel[4] = {Color.B, Color.G, Color.R, Color.A};
        for (int32 Index = 0; Index < NumPixels; ++Index)
        {
            std::memcpy(Data + (SIZE_T)Index * 4, Pixel, sizeof(Pixel));
        }
    }
    bIsClear.store(true, std::memory_order_relaxed);
}

TSharedPtr<FQVPixelBuffer> MakeSharedColorPixelBuffer(int32 Width, int32 Height, const FLinearColor& ClearColor)
{
    return MakeShared<FQVPixelBuffer>(Width, Height, false, PF_B8G8R8A8, ClearColor);
}

TSharedPtr<FQVPixelBuffer> MakeSharedFloatPixelBuffer(int32 Width, int32 Height, const FLinearColor& ClearColor)
{
    return MakeShared<FQVPixelBuffer>(Width, Height, false, PF_A32B32G32R32F, ClearColor);
}

TSharedPtr<FQVPixelBuffer> MakeSharedScalarPixelBuffer(int32 Width, int32 Height, const FLinearColor& ClearColor)
{
    // The scalar buffer uses the float format, but its subclass erases with one float per pixel.
    return MakeShared<FQVScalarPixelBuffer>(Width, Height, false, PF_A32B32G32R32F, ClearColor);
}
