#include "CellBuffer/QVGlyphBitmap.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
TArray<uint8> Convert(const std::vector<uint8>& Bytes, int32 Width, int32 Rows, int32 Pitch, EQVGlyphPixelMode Mode,
                      int32& OutWidth, int32& OutRows, int32 NumGrays = 256)
{
    FQVGlyphBitmapView View;
    View.Buffer = Bytes.data();
    View.Width = Width;
    View.Rows = Rows;
    View.Pitch = Pitch;
    View.PixelMode = Mode;
    View.NumGrays = NumGrays;
    TArray<uint8> Coverage;
    QVGlyphBitmap::ToCoverage(View, Coverage, OutWidth, OutRows);
    return Coverage;
}

void ExpectCoverage(const TArray<uint8>& Coverage, const std::vector<uint8>& Expected)
{
    ASSERT_EQ(Coverage.Num(), (int32)Expected.size());
    for (int32 Index = 0; Index < Coverage.Num(); ++Index)
    {
        EXPECT_EQ(Coverage[Index], Expected[(size_t)Index]) << "pixel " << Index;
    }
}
} // namespace

// Each bitmap has exactly the bytes its pitch and mode need: a reader that assumed Width bytes
// of grey per row would run past the end (and AddressSanitizer would stop it).
TEST(GlyphBitmapTest, RowsAreReadThroughTheirPitchAndMode)
{
    int32 W = 0;
    int32 R = 0;

    // 1-bit, 10 pixels in 2 bytes per row, padded to a pitch of 4.
    std::vector<uint8> Mono = {0b10000000, 0b01000000, 0xEE, 0xEE,
                               0b00000001, 0b10000000, 0xEE, 0xEE};
    ExpectCoverage(Convert(Mono, 10, 2, 4, EQVGlyphPixelMode::Mono, W, R),
                   {255, 0, 0, 0, 0, 0, 0, 0, 0, 255,
                    0, 0, 0, 0, 0, 0, 0, 255, 255, 0});
    EXPECT_EQ(W, 10);
    EXPECT_EQ(R, 2);

    // 8-bit grey with row padding.
    std::vector<uint8> Gray = {1, 2, 3, 99, 4, 5, 6, 99};
    ExpectCoverage(Convert(Gray, 3, 2, 4, EQVGlyphPixelMode::Gray, W, R), {1, 2, 3, 4, 5, 6});

    // Bottom row first in memory.
    std::vector<uint8> Upward = {4, 5, 6, 1, 2, 3};
    ExpectCoverage(Convert(Upward, 3, 2, -3, EQVGlyphPixelMode::Gray, W, R), {1, 2, 3, 4, 5, 6});

    // Colour bitmaps give their alpha.
    std::vector<uint8> Bgra = {10, 20, 30, 40, 50, 60, 70, 80};
    ExpectCoverage(Convert(Bgra, 2, 1, 8, EQVGlyphPixelMode::Bgra, W, R), {40, 80});

    // 2- and 4-bit grey are spread over 0..255.
    std::vector<uint8> Gray2 = {0b11100100};
    ExpectCoverage(Convert(Gray2, 4, 1, 1, EQVGlyphPixelMode::Gray2, W, R), {255, 170, 85, 0});
    std::vector<uint8> Gray4 = {0xF0};
    ExpectCoverage(Convert(Gray4, 2, 1, 1, EQVGlyphPixelMode::Gray4, W, R), {255, 0});

    // Grey with fewer levels than 256.
    std::vector<uint8> FewLevels = {0, 1, 3};
    ExpectCoverage(Convert(FewLevels, 3, 1, 3, EQVGlyphPixelMode::Gray, W, R, 4), {0, 85, 255});
}

TEST(GlyphBitmapTest, BitmapsThatCannotBeReadGiveNothing)
{
    int32 W = -1;
    int32 R = -1;
    std::vector<uint8> Bytes = {1, 2, 3, 4};
    // A pitch shorter than a row, an empty size, an unknown mode.
    EXPECT_EQ(Convert(Bytes, 4, 1, 2, EQVGlyphPixelMode::Gray, W, R).Num(), 0);
    EXPECT_EQ(W, 0);
    EXPECT_EQ(R, 0);
    EXPECT_EQ(Convert(Bytes, 0, 1, 4, EQVGlyphPixelMode::Gray, W, R).Num(), 0);
    EXPECT_EQ(Convert(Bytes, 1, 1, 4, EQVGlyphPixelMode::None, W, R).Num(), 0);
    EXPECT_EQ(Convert(Bytes, 2, 1, 4, EQVGlyphPixelMode::Bgra, W, R).Num(), 0);
}
