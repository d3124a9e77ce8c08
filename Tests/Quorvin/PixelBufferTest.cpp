/*
 * Checks the pixel buffers that carry colours, floats and glyph data for a texture. The tests
 * cover sizes clamped to device limits, buffers refused for being too large or for an unsupported
 * format, the byte layout of each kind of write, bounds checks, clear and erase colours, zeroing,
 * deep copies, and data handed out by ReleaseData. FScopedMaxTextureDimension pins the device's
 * texture limit, so clamped sizes do not depend on the machine running the tests. Each test builds
 * its own buffers through the MakeShared factories and reads raw pixels through PixelBytes and
 * PixelFloats, which step by BytesPerPixel.
 */
#include "CellBuffer/QVAtlasGlyph.h"
#include "CellBuffer/QVPixelBuffer.h"
#include "CellBuffer/QVTextureUtils.h"

#include "Logging/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Sets the device's largest texture side for one test and restores it afterwards.
class FScopedMaxTextureDimension
{
public:
    // Saved is read before the new limit is set, so the destructor puts back the value that held
    // before the test, even when an ASSERT ends the test early.
    explicit FScopedMaxTextureDimension(int32 Dimension) : Saved(TextureUtils::GetMaxTextureDimension())
    {
        TextureUtils::SetMaxTextureDimension(Dimension);
    }
    ~FScopedMaxTextureDimension() { TextureUtils::SetMaxTextureDimension(Saved); }

private:
    int32 Saved;
};

// The offset is Index * BytesPerPixel with no bounds check, so pixel 9 of a 4-byte buffer starts
// at byte 36; callers must pass an index inside the buffer.
const uint8* PixelBytes(const FQVPixelBuffer& Buffer, int32 Index)
{
    return Buffer.GetData() + Index * Buffer.BytesPerPixel;
}

const float* PixelFloats(const FQVPixelBuffer& Buffer, int32 Index)
{
    // Float and scalar buffers use 16 bytes per pixel, read here as four floats.
    return reinterpret_cast<const float*>(PixelBytes(Buffer, Index));
}

// The fields have distinct values so each can be traced into the output: X, Y, Width and Height
// come back as the coords floats 16, 32, 8 and 16, and PageIndex 3 and bUseActualColor 1 show up
// in the header bytes.
FQVAtlasGlyph MakeGlyph()
{
    FQVAtlasGlyph Glyph;
    Glyph.GlyphCode = 65;
    Glyph.X = 16;
    Glyph.Y = 32;
    Glyph.Width = 8;
    Glyph.Height = 16;
    Glyph.PageIndex = 3;
    Glyph.bUseActualColor = 1;
    return Glyph;
}
} // namespace

TEST(TextureUtilsTest, ClampsSizesToLimitsTable)
{
    // The limit is pinned at 8192, so the 20000 x 20000 case clamps to 8192 even though the given
    // limit is larger.
    FScopedMaxTextureDimension Device(8192);
    struct FCase
    {
        int32 X, Y, MaxX, MaxY;
        bool bKeepAspect;
        int32 ExpectX, ExpectY;
    };
    // Worked example: 10000 x 100 in 8192 keeps the aspect ratio, so Y = 100 * 8192 / 10000 =
    // 81.92, truncated to 81. For 4000 x 3000 in 4096 x 100, Y is the side held by its limit of
    // 100, and X = 4000 * 100 / 3000 = 133.3, truncated to 133.
    const FCase Cases[] = {
        {10000, 100, 8192, 8192, true, 8192, 81},   // longer side clamped, the other scaled and truncated
        {100, 10000, 8192, 8192, true, 81, 8192},
        {0, 5, 8192, 8192, true, 1, 5},             // sides raised to 1
        {-3, -3, 8192, 8192, true, 1, 1},
        {500, 300, 400, 200, false, 400, 200},      // each side on its own
        {500, 300, 0, 200, true, 500, 300},         // a limit below 1 changes nothing
        {5000, 5000, 20000, 20000, true, 5000, 5000},
        {20000, 20000, 20000, 20000, true, 8192, 8192}, // the device limit wins over a larger given one
        {4000, 3000, 4096, 100, true, 133, 100},    // the shorter side over its own, smaller limit
        {3000, 4000, 100, 4096, true, 100, 133},
        {100000, 1, 8192, 8192, true, 8192, 1},     // a scaled side never drops to 0
    };
    for (const FCase& Case : Cases)
    {
        int32 X = Case.X;
        int32 Y = Case.Y;
        TextureUtils::ClampTextureSize(X, Y, Case.MaxX, Case.MaxY, Case.bKeepAspect);
        EXPECT_EQ(X, Case.ExpectX) << Case.X << "x" << Case.Y << " in " << Case.MaxX << "x" << Case.MaxY;
        EXPECT_EQ(Y, Case.ExpectY) << Case.X << "x" << Case.Y << " in " << Case.MaxX << "x" << Case.MaxY;
        // The bound check is skipped when a limit is below 1, because such a limit is ignored (500
        // x 300 with MaxX 0 stays 500 wide).
        if (Case.MaxX >= 1 && Case.MaxY >= 1)
        {
            EXPECT_LE(X, Case.MaxX);
            EXPECT_LE(Y, Case.MaxY);
        }
    }
}

TEST(PixelBufferTest, ConstructionSizesAndClearsBuffer)
{
    FScopedMaxTextureDimension Device(8192);
    // A width of 0 is raised to 1, so DataSize is 1 * 5 * 4 = 20 bytes of 8-bit BGRA, stored as
    // linear (bSRGB false).
    TSharedPtr<FQVPixelBuffer> Color = MakeSharedColorPixelBuffer(0, 5, FLinearColor::Transparent);
    EXPECT_EQ(Color->Width, 1);
    EXPECT_EQ(Color->Height, 5);
    EXPECT_EQ(Color->NumPixels, 5);
    EXPECT_EQ(Color->BytesPerPixel, 4);
    EXPECT_EQ(Color->DataSize, 20);
    EXPECT_TRUE(Color->HasData());
    EXPECT_TRUE(Color->IsClear());
    EXPECT_TRUE(Color->bOwnsData);
    EXPECT_FALSE(Color->bSRGB);
    EXPECT_EQ(Color->PixelFormat, PF_B8G8R8A8);

    TSharedPtr<FQVPixelBuffer> Wide = MakeSharedFloatPixelBuffer(10000, 100, FLinearColor::Transparent);
    EXPECT_EQ(Wide->Width, 8192);
    EXPECT_EQ(Wide->Height, 81);
    EXPECT_EQ(Wide->BytesPerPixel, 16);
    // The float buffer is clamped to 8192 x 81 like the table case, at 16 bytes per pixel:
    // 10,616,832 bytes.
    EXPECT_EQ(Wide->DataSize, 8192 * 81 * 16);
}

TEST(PixelBufferTest, SizesPastTheThirtyTwoBitRangeAreRefused)
{
    // A limit of 65536 lets these sizes through the clamp, so it is the byte or pixel count that
    // refuses them: 50000 * 50000 = 2.5e9 and 65536 * 65536 = 4294967296 both exceed the int32
    // maximum of 2147483647.
    FScopedMaxTextureDimension Device(65536);
    FLogCapture Capture;
    // 40000 x 40000 float pixels are 25.6 GB; 50000 x 50000 pixels pass the pixel count's range.
    const TSharedPtr<FQVPixelBuffer> Refused[] = {
        MakeSharedFloatPixelBuffer(40000, 40000, FLinearColor::Transparent),
        MakeSharedColorPixelBuffer(50000, 50000, FLinearColor::Transparent),
        MakeSharedScalarPixelBuffer(65536, 65536, FLinearColor(-1.0f, -1.0f, -1.0f, -1.0f)),
    };
    for (const TSharedPtr<FQVPixelBuffer>& Buffer : Refused)
    {
        // Width and Height are still printed on a refused buffer; only its count, size and data
        // are zero.
        SCOPED_TRACE(testing::Message() << Buffer->Width << " x " << Buffer->Height);
        EXPECT_FALSE(Buffer->HasData());
        EXPECT_EQ(Buffer->NumPixels, 0);
        EXPECT_EQ(Buffer->DataSize, 0);
        EXPECT_FALSE(Buffer->WriteColor(0, FColor::White));
        EXPECT_FALSE(Buffer->ErasePixel(0, 0));
        // Clear on a buffer with no data is called only to show that it returns; nothing is
        // checked afterwards.
        Buffer->Clear();
        // A copy of a refused buffer has no data either.
        EXPECT_FALSE(FQVPixelBuffer(*Buffer).HasData());
    }
    // Six errors are expected: one for each of the three refused constructions and one for each of
    // the three copies made in the loop.
    EXPECT_EQ(Capture.Count(TEXT("ERROR :: FQVPixelBuffer::FQVPixelBuffer() :: ")), 6);
    EXPECT_TRUE(Capture.Contains(TEXT("40000 x 40000 pixels of 16 bytes (25600000000 bytes) are more than a pixel buffer can hold; the buffer has no data.")));
}

TEST(PixelBufferTest, UnsupportedFormatHasNoDataAndRefusesWrites)
{
    // PF_G8 gives zero bytes per pixel, so the buffer has no data; Clear and ZeroPixels below must
    // simply return.
    FQVPixelBuffer Buffer(4, 4, false, PF_G8, FLinearColor::Transparent);
    EXPECT_EQ(Buffer.BytesPerPixel, 0);
    EXPECT_FALSE(Buffer.HasData());
    EXPECT_FALSE(Buffer.WriteColor(0, FColor(1, 2, 3, 4)));
    EXPECT_FALSE(Buffer.WriteFloat(0, 1.0f));
    EXPECT_FALSE(Buffer.ErasePixel(0, 0));
    Buffer.Clear();
    Buffer.ZeroPixels(0, 4);
}

TEST(PixelBufferTest, ColorWritesKeepByteOrderAndFloatValues)
{
    TSharedPtr<FQVPixelBuffer> Color = MakeSharedColorPixelBuffer(2, 2, FLinearColor::Transparent);
    // FColor takes R, G, B, A, but the 8-bit buffer stores B, G, R, A, so the bytes read back as
    // 0, 128, 255, 64.
    ASSERT_TRUE(Color->WriteColor(1, FColor(255, 128, 0, 64)));
    const uint8* Bytes = PixelBytes(*Color, 1);
    EXPECT_EQ(Bytes[0], 0);   // B
    EXPECT_EQ(Bytes[1], 128); // G
    EXPECT_EQ(Bytes[2], 255); // R
    EXPECT_EQ(Bytes[3], 64);  // A
    EXPECT_FALSE(Color->IsClear());

    TSharedPtr<FQVPixelBuffer> Float = MakeSharedFloatPixelBuffer(2, 2, FLinearColor::Transparent);
    // A float buffer keeps the 0..255 channel values without scaling, in R, G, B, A order.
    ASSERT_TRUE(Float->WriteColor(2, FColor(255, 128, 0, 64)));
    const float* Floats = PixelFloats(*Float, 2);
    EXPECT_EQ(Floats[0], 255.0f);
    EXPECT_EQ(Floats[1], 128.0f);
    EXPECT_EQ(Floats[2], 0.0f);
    EXPECT_EQ(Floats[3], 64.0f);

    // The doubles of the vector are narrowed to floats; these values are exact in float.
    ASSERT_TRUE(Float->WriteVector4(3, FVector4d(0.5, -1.0, 2.0, 3.0)));
    const float* Vector = PixelFloats(*Float, 3);
    EXPECT_EQ(Vector[0], 0.5f);
    EXPECT_EQ(Vector[1], -1.0f);
    EXPECT_EQ(Vector[2], 2.0f);
    EXPECT_EQ(Vector[3], 3.0f);

    // WriteFloat sets only the first float of pixel 3. Vector still points at that pixel, so it
    // shows 7 there while channel 1 keeps -1.
    ASSERT_TRUE(Float->WriteFloat(3, 7.0f));
    EXPECT_EQ(Vector[0], 7.0f);
    EXPECT_EQ(Vector[1], -1.0f);
}

// A write meant for the other format returns true and leaves the bytes untouched. It still clears
// the IsClear flag, so that flag follows calls, not content.
TEST(PixelBufferTest, WritesOfTheOtherFormatWriteNothingButReportSuccess)
{
    TSharedPtr<FQVPixelBuffer> Color = MakeSharedColorPixelBuffer(2, 1, FLinearColor::Transparent);
    EXPECT_TRUE(Color->WriteFloat(0, 5.0f));
    EXPECT_TRUE(Color->WriteGlyphCoords(1, MakeGlyph()));
    EXPECT_TRUE(Color->WriteVector4(1, FVector4d(1, 2, 3, 4)));
    // The 2 x 1 colour buffer has 8 bytes, and every one must still be 0.
    for (int32 Byte = 0; Byte < Color->DataSize; ++Byte)
    {
        EXPECT_EQ(Color->GetData()[Byte], 0) << Byte;
    }
    EXPECT_FALSE(Color->IsClear());

    TSharedPtr<FQVPixelBuffer> Float = MakeSharedFloatPixelBuffer(1, 1, FLinearColor::Transparent);
    EXPECT_TRUE(Float->WriteGlyphHeader(0, MakeGlyph()));
    EXPECT_EQ(PixelFloats(*Float, 0)[0], 0.0f);
    EXPECT_FALSE(Float->IsClear());
}

TEST(PixelBufferTest, GlyphHeaderAndCoordsLayout)
{
    TSharedPtr<FQVPixelBuffer> Headers = MakeSharedColorPixelBuffer(4, 4, FLinearColor::Transparent);
    TSharedPtr<FQVPixelBuffer> Coords = MakeSharedFloatPixelBuffer(4, 4, FLinearColor::Transparent);
    FQVAtlasGlyph Glyph = MakeGlyph();
    // (1, 2) in a 4-wide buffer is pixel 2 * 4 + 1 = 9, which is the index read back below.
    ASSERT_TRUE(Headers->WriteGlyphHeaderAt(FIntPoint(1, 2), Glyph));
    ASSERT_TRUE(Coords->WriteGlyphCoordsAt(FIntPoint(1, 2), Glyph));
    const uint8* Header = PixelBytes(*Headers, 9);
    EXPECT_EQ(Header[0], 0);
    EXPECT_EQ(Header[1], 1);
    EXPECT_EQ(Header[2], 3);
    EXPECT_EQ(Header[3], 1);
    const float* Coord = PixelFloats(*Coords, 9);
    EXPECT_EQ(Coord[0], 16.0f);
    EXPECT_EQ(Coord[1], 32.0f);
    EXPECT_EQ(Coord[2], 8.0f);
    EXPECT_EQ(Coord[3], 16.0f);

    Glyph.bUseActualColor = 0;
    ASSERT_TRUE(Headers->WriteGlyphHeader(0, Glyph));
    // With bUseActualColor cleared, header byte 1 becomes 0, which ties that byte to the flag.
    EXPECT_EQ(PixelBytes(*Headers, 0)[1], 0);
}

TEST(PixelBufferTest, BoundsAndRowWrapping)
{
    TSharedPtr<FQVPixelBuffer> Buffer = MakeSharedColorPixelBuffer(3, 2, FLinearColor::Transparent);
    // ErasePixel checks x and y on their own, so x = 3 in a 3-wide buffer is refused. Index writes
    // accept only 0..5 (NumPixels 6).
    EXPECT_FALSE(Buffer->ErasePixel(-1, 0));
    EXPECT_FALSE(Buffer->ErasePixel(3, 0));
    EXPECT_FALSE(Buffer->ErasePixel(0, 2));
    EXPECT_FALSE(Buffer->WriteColor(-1, FColor::White));
    EXPECT_FALSE(Buffer->WriteColor(6, FColor::White));
    EXPECT_TRUE(Buffer->IsClear()) << "a refused write leaves the buffer clear";

    // x past a row's end lands in the next row.
    ASSERT_TRUE(Buffer->WriteColorAt(FIntPoint(3, 0), FColor(9, 9, 9, 9)));
    // (3, 0) maps to index 0 * 3 + 3 = 3, which is the first pixel of row 1; byte 2 is its red
    // channel.
    EXPECT_EQ(PixelBytes(*Buffer, 3)[2], 9);
}

TEST(PixelBufferTest, ClearAndEraseUseTheClearColor)
{
    const FLinearColor MinusOne(-1.0f, -1.0f, -1.0f, -1.0f);
    TSharedPtr<FQVPixelBuffer> Float = MakeSharedFloatPixelBuffer(3, 3, MinusOne);
    // The float buffer starts filled with the clear colour: all 3 * 3 * 4 = 36 floats are -1.
    for (int32 Index = 0; Index < Float->NumPixels * 4; ++Index)
    {
        EXPECT_EQ(reinterpret_cast<const float*>(Float->GetData())[Index], -1.0f);
    }

    // The scalar buffer erases its red channel to the clear colour's red value.
    TSharedPtr<FQVPixelBuffer> Scalar = MakeSharedScalarPixelBuffer(2, 2, MinusOne);
    ASSERT_TRUE(Scalar->WriteFloat(3, 42.0f));
    // Pixel (1, 1) of the 2-wide buffer is index 3, the pixel written just above.
    ASSERT_TRUE(Scalar->ErasePixelAt(FIntPoint(1, 1)));
    EXPECT_EQ(PixelFloats(*Scalar, 3)[0], -1.0f);

    // The base class erases with the quantised bytes, as floats 0..255.
    TSharedPtr<FQVPixelBuffer> Plain = MakeSharedFloatPixelBuffer(1, 1, FLinearColor(1.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_TRUE(Plain->ErasePixel(0, 0));
    // Red 1.0 quantises to byte 255 and is stored as the float 255.0; alpha does the same.
    EXPECT_EQ(PixelFloats(*Plain, 0)[0], 255.0f);
    EXPECT_EQ(PixelFloats(*Plain, 0)[3], 255.0f);

    // An 8-bit buffer clears to the quantised colour; Clear refills only a written buffer.
    TSharedPtr<FQVPixelBuffer> Color = MakeSharedColorPixelBuffer(2, 1, FLinearColor(0.0f, 0.0f, 1.0f, 1.0f));
    // The clear colour is blue (0, 0, 1, 1), so in BGRA byte 0 is 255, byte 2 (red) is 0 and byte
    // 3 (alpha) is 255.
    EXPECT_EQ(PixelBytes(*Color, 1)[0], 255);
    ASSERT_TRUE(Color->WriteColor(1, FColor(1, 2, 3, 4)));
    EXPECT_FALSE(Color->IsClear());
    Color->Clear();
    EXPECT_TRUE(Color->IsClear());
    EXPECT_EQ(PixelBytes(*Color, 1)[0], 255);
    EXPECT_EQ(PixelBytes(*Color, 1)[2], 0);
    EXPECT_EQ(PixelBytes(*Color, 1)[3], 255);
}

TEST(PixelBufferTest, ZeroPixelsIsCutAtTheEnd)
{
    TSharedPtr<FQVPixelBuffer> Buffer = MakeSharedColorPixelBuffer(2, 2, FLinearColor::White);
    // The range runs from pixel 2 over 10 pixels and is cut at NumPixels 4, so only pixels 2 and 3
    // are zeroed and pixel 1 keeps its 255.
    Buffer->ZeroPixels(2, 10);
    EXPECT_EQ(PixelBytes(*Buffer, 1)[0], 255);
    EXPECT_EQ(PixelBytes(*Buffer, 2)[0], 0);
    EXPECT_EQ(PixelBytes(*Buffer, 3)[3], 0);
    EXPECT_TRUE(Buffer->IsClear()) << "zeroing leaves the flag as it was";
    // A negative start and a start equal to NumPixels both zero nothing, as the check on pixel 0
    // shows.
    Buffer->ZeroPixels(-1, 2);
    Buffer->ZeroPixels(4, 1);
    EXPECT_EQ(PixelBytes(*Buffer, 0)[0], 255);
}

TEST(PixelBufferTest, CopyIsDeepAndIndependent)
{
    TSharedPtr<FQVPixelBuffer> Source = MakeSharedScalarPixelBuffer(3, 2, FLinearColor(-1.0f, -1.0f, -1.0f, -1.0f));
    ASSERT_TRUE(Source->WriteFloat(1, 5.0f));
    // The copy is built from a base-class reference, so the base copy constructor must bring over
    // the data, size and ClearColor.
    FQVScalarPixelBuffer Copy(static_cast<const FQVPixelBuffer&>(*Source));
    ASSERT_TRUE(Copy.HasData());
    // Different addresses with equal bytes show that the copy owns separate memory.
    EXPECT_NE(Copy.GetData(), Source->GetData());
    EXPECT_EQ(0, std::memcmp(Copy.GetData(), Source->GetData(), Source->DataSize));
    EXPECT_EQ(Copy.Width, 3);
    EXPECT_EQ(Copy.Height, 2);
    EXPECT_EQ(Copy.ClearColor, Source->ClearColor);

    ASSERT_TRUE(Copy.WriteFloat(1, 9.0f));
    ASSERT_TRUE(Source->WriteFloat(0, 3.0f));
    EXPECT_EQ(PixelFloats(*Source, 1)[0], 5.0f);
    // After the copy, each buffer's write stays in that buffer: Source pixel 1 keeps 5, and Copy
    // pixel 0 keeps the clear value -1.
    EXPECT_EQ(PixelFloats(Copy, 0)[0], -1.0f);
}

TEST(PixelBufferTest, ReleasedDataBelongsToTheCaller)
{
    TSharedPtr<FQVPixelBuffer> Buffer = MakeSharedColorPixelBuffer(2, 2, FLinearColor::Transparent);
    // ReleaseData hands the pixel memory and its ownership to the caller. The buffer then reports
    // no data, refuses writes, and a copy of it has no data either.
    uint8* Pixels = Buffer->ReleaseData();
    ASSERT_NE(Pixels, nullptr);
    EXPECT_FALSE(Buffer->bOwnsData);
    EXPECT_FALSE(Buffer->HasData());
    EXPECT_FALSE(Buffer->WriteColor(0, FColor::White));
    FQVPixelBuffer Copy(*Buffer);
    EXPECT_FALSE(Copy.HasData());
    // As the new owner, the test frees the memory with std::free.
    std::free(Pixels);
}
