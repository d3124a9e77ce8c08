// The span writes a flatten uses: each must leave a pixel buffer exactly as the per-pixel calls
// at the mask's bits do, whatever the format, the clear colour or where the span lies.

#include "CellBuffer/QVAtlasGlyph.h"
#include "CellBuffer/QVPixelBuffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace
{
// The width of 70 lets a 64-bit mask that starts at column 64 run past the row's end, since 64 +
// 16 = 80.
constexpr int32 BufferWidth = 70;
constexpr int32 BufferHeight = 3;
constexpr int32 NumValues = 64;

struct FSpanValues
{
    FSpanValues()
    {
        for (int32 I = 0; I < NumValues; ++I)
        {
            Colors[I] = FColor(uint8(I), uint8(2 * I), uint8(3 * I), uint8(255 - I));
            Floats[I] = 0.5f * I + 0.25f;
            Entries[I].X = uint16(I);
            Entries[I].Y = uint16(100 + I);
            Entries[I].Width = uint16(8 + I % 3);
            Entries[I].Height = 16;
            Entries[I].PageIndex = uint8(I % 12);
            Entries[I].bUseActualColor = uint8(I % 2);
            Glyphs[I] = &Entries[I];
        }
    }
    FColor Colors[NumValues];
    float Floats[NumValues];
    FQVAtlasGlyph Entries[NumValues];
    const FQVAtlasGlyph* Glyphs[NumValues];
};

using FMakeBuffer = std::function<TSharedPtr<FQVPixelBuffer>()>;
using FSpanCall = std::function<void(FQVPixelBuffer&, int32, int32, uint64, const FSpanValues&)>;
using FPixelCall = std::function<void(FQVPixelBuffer&, int32, int32, int32, const FSpanValues&)>;

struct FBufferKind
{
    const char* Name;
    FMakeBuffer Make;
};

struct FSpanOperation
{
    const char* Name;
    FSpanCall Span;
    /** The per-pixel call for value I at (X, Y). */
    FPixelCall Pixel;
};

struct FSpanPlace
{
    const char* Name;
    int32 X0;
    int32 Y;
    uint64 Mask;
};

/** Every pixel differs from the clear colour, so that erases and writes both show. */
void Scribble(FQVPixelBuffer& Buffer)
{
    // The pattern fills every byte, including any padding, so both buffers start byte-identical
    // and every erase or write shows up in the memcmp.
    for (int32 Byte = 0; Byte < Buffer.DataSize; ++Byte)
    {
        Buffer.Data[Byte] = uint8(Byte * 7 + 3);
    }
    // The flag is forced to true over the scribbled data so that the final IsClear comparison
    // shows whether span and per-pixel calls change the flag the same way.
    Buffer.bIsClear.store(true);
}

TEST(CellBufferPixelSpan, SpanWritesMatchThePerPixelWritesAtTheMasksBits)
{
    const FLinearColor Clear(0.25f, 0.5f, 0.75f, 1.0f);
    // The four kinds cover the colour, float and scalar buffers, plus a scalar buffer over 8-bit
    // BGRA pixels, so each format's packing is checked.
    const FBufferKind Kinds[] = {
        {"color", [&] { return MakeSharedColorPixelBuffer(BufferWidth, BufferHeight, Clear); }},
        {"float", [&] { return MakeSharedFloatPixelBuffer(BufferWidth, BufferHeight, Clear); }},
        {"scalar", [&] { return MakeSharedScalarPixelBuffer(BufferWidth, BufferHeight, Clear); }},
        {"scalar over 8-bit pixels", [&]
         { return MakeShared<FQVScalarPixelBuffer>(BufferWidth, BufferHeight, false, PF_B8G8R8A8, Clear); }},
    };
    const FSpanOperation Operations[] = {
        {"WriteColor", [](FQVPixelBuffer& B, int32 X0, int32 Y, uint64 M, const FSpanValues& V) { B.WriteColorSpan(X0, Y, V.Colors, M); },
         [](FQVPixelBuffer& B, int32 I, int32 X, int32 Y, const FSpanValues& V) { B.WriteColorAt(FIntPoint(X, Y), V.Colors[I]); }},
        {"WriteFloat", [](FQVPixelBuffer& B, int32 X0, int32 Y, uint64 M, const FSpanValues& V) { B.WriteFloatSpan(X0, Y, V.Floats, M); },
         [](FQVPixelBuffer& B, int32 I, int32 X, int32 Y, const FSpanValues& V) { B.WriteFloatAt(FIntPoint(X, Y), V.Floats[I]); }},
        {"WriteGlyphHeader",
         [](FQVPixelBuffer& B, int32 X0, int32 Y, uint64 M, const FSpanValues& V) { B.WriteGlyphHeaderSpan(X0, Y, V.Glyphs, M); },
         [](FQVPixelBuffer& B, int32 I, int32 X, int32 Y, const FSpanValues& V) { B.WriteGlyphHeaderAt(FIntPoint(X, Y), V.Entries[I]); }},
        {"WriteGlyphCoords",
         [](FQVPixelBuffer& B, int32 X0, int32 Y, uint64 M, const FSpanValues& V) { B.WriteGlyphCoordsSpan(X0, Y, V.Glyphs, M); },
         [](FQVPixelBuffer& B, int32 I, int32 X, int32 Y, const FSpanValues& V) { B.WriteGlyphCoordsAt(FIntPoint(X, Y), V.Entries[I]); }},
        {"Erase", [](FQVPixelBuffer& B, int32 X0, int32 Y, uint64 M, const FSpanValues&) { B.EraseSpan(X0, Y, M); },
         [](FQVPixelBuffer& B, int32, int32 X, int32 Y, const FSpanValues&) { B.ErasePixel(X, Y); }},
    };
    // The places cover a full mask, scattered runs including bits 0 and 63, a single bit, an empty
    // mask, and spans that cross the right edge or start below or left of the buffer.
    const FSpanPlace Places[] = {
        {"all 64 from the row start", 0, 1, ~0ull},
        {"runs and gaps", 0, 0, 0xF0F0'0000'0000'F00Full | 1ull | (1ull << 63)},
        {"one pixel", 3, 2, 1ull << 5},
        {"nothing", 0, 1, 0},
        // Past the row's end: per-pixel writes by index run on into the next row, erases stop.
        {"across the right edge", 64, 0, 0xFFFF},
        {"into the last row's end", 64, 2, 0xFF},
        {"below the buffer", 0, BufferHeight, ~0ull},
        {"left of the buffer", -2, 1, 0xF},
    };
    const FSpanValues Values;
    for (const FBufferKind& Kind : Kinds)
    {
        for (const FSpanOperation& Operation : Operations)
        {
            for (const FSpanPlace& Place : Places)
            {
                SCOPED_TRACE(std::string(Kind.Name) + " / " + Operation.Name + " / " + Place.Name);
                TSharedPtr<FQVPixelBuffer> BySpan = Kind.Make();
                TSharedPtr<FQVPixelBuffer> ByPixel = Kind.Make();
                Scribble(*BySpan);
                Scribble(*ByPixel);
                Operation.Span(*BySpan, Place.X0, Place.Y, Place.Mask, Values);
                // This replays the mask one bit at a time, calling the per-pixel write for each
                // set bit at the same column the span would use.
                for (int32 I = 0; I < NumValues; ++I)
                {
                    if ((Place.Mask >> I) & 1)
                    {
                        Operation.Pixel(*ByPixel, I, Place.X0 + I, Place.Y, Values);
                    }
                }
                // Both buffers come from the same maker, so equal sizes are a precondition for
                // comparing the whole data block.
                ASSERT_EQ(BySpan->DataSize, ByPixel->DataSize);
                EXPECT_EQ(std::memcmp(BySpan->GetData(), ByPixel->GetData(), BySpan->DataSize), 0);
                EXPECT_EQ(BySpan->IsClear(), ByPixel->IsClear());
            }
        }
    }
}

// ReleaseData hands over the allocation, which is freed with std::free. Later span writes and
// erases must then neither write nor change the clear flag.
TEST(CellBufferPixelSpan, SpanWritesOfABufferWithoutDataDoNothing)
{
    TSharedPtr<FQVPixelBuffer> Buffer = MakeSharedColorPixelBuffer(BufferWidth, BufferHeight, FLinearColor::Black);
    std::free(Buffer->ReleaseData());
    const FSpanValues Values;
    Buffer->WriteColorSpan(0, 0, Values.Colors, ~0ull);
    Buffer->EraseSpan(0, 0, ~0ull);
    EXPECT_FALSE(Buffer->HasData());
    EXPECT_TRUE(Buffer->IsClear());
}
} // namespace
