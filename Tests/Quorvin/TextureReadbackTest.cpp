/*
 * Tests TextureUtils readback: fitting a box to a picture's shape, decoding BC1 and BC3 blocks
 * into packed RGBA words, scaling colour arrays by averaging samples, and reading textures, render
 * targets and media textures into FColor arrays. The helpers build BC1 colour blocks byte by byte,
 * so each decoder result can be checked against hand-worked palette values. The failure tests
 * check two things: the message logged, and whether the output array was emptied or left as it
 * was.
 */
#include "CanvasTypes.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Logging/LogCapture.h"
#include "Materials/Material.h"
#include "MediaTexture.h"
#include "Rendering/QVTextureUtils.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// R goes in the top byte and A in the lowest, the layout the expected decoder pixels are written
// in.
uint32 Packed(uint32 R, uint32 G, uint32 B, uint32 A)
{
    return (R << 24) | (G << 16) | (B << 8) | A;
}

// A BC1 colour block: end points C0, C1 and one 2-bit index per pixel (pixel 0 lowest).
void PutColorBlock(uint8* Block, uint16 C0, uint16 C1, const uint8 Indices[16])
{
    // End points are stored low byte first: Red565 0xF800 becomes the bytes 0x00, 0xF8.
    Block[0] = static_cast<uint8>(C0 & 0xFF);
    Block[1] = static_cast<uint8>(C0 >> 8);
    Block[2] = static_cast<uint8>(C1 & 0xFF);
    Block[3] = static_cast<uint8>(C1 >> 8);
    uint32 Bits = 0;
    for (int32 I = 0; I < 16; ++I)
    {
        Bits |= uint32(Indices[I]) << (2 * I);
    }
    for (int32 I = 0; I < 4; ++I)
    {
        Block[4 + I] = static_cast<uint8>(Bits >> (8 * I));
    }
}

// Each pixel's index equals its column, so column 0 shows c0, column 1 shows c1, and columns 2 and
// 3 show the third and fourth palette entries.
const uint8 IndexByColumn[16] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
// In RGB565, red is the top 5 bits and blue the bottom 5, so these are pure red and pure blue at
// full strength.
const uint16 Red565 = 0xF800;
const uint16 Blue565 = 0x001F;

// Writes the material's "Color" vector to every pixel of the span [X0, X1); OutRow starts at X0,
// hence the X - X0 index.
void FillKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    static const FName NameColor(TEXT("Color"));
    for (int32 X = X0; X < X1; ++X)
    {
        OutRow[X - X0] = Context.GetVector(NameColor);
    }
}
} // namespace

TEST(TextureReadback, AspectFitTable)
{
    struct FCase
    {
        int32 Width, Height, SourceWidth, SourceHeight;
        FIntPoint Cell;
        int32 ExpectedWidth, ExpectedHeight;
    };
    // Width and height count cells of Cell pixels. In the first case, 40 x 40 cells of 8 x 16 is
    // 320 x 640 pixels; a 2:1 picture fits 320 x 160, which is 40 x 10 cells.
    const FCase Cases[] = {
        {40, 40, 200, 100, FIntPoint(8, 16), 40, 10},  // wide picture in tall cells
        {40, 40, 100, 200, FIntPoint(16, 8), 10, 40},  // tall picture in wide cells
        {10, 2, 100, 100, FIntPoint(1, 1), 2, 2},      // the box is too flat: the width shrinks
        {2, 10, 100, 100, FIntPoint(1, 1), 2, 2},
        {40, 40, 1, 1000, FIntPoint(8, 8), 1, 40},     // never below 1
        {40, 40, 200, 100, FIntPoint(0, 16), 40, 40},  // bad cell size: unchanged
        {40, 40, 0, 100, FIntPoint(8, 16), 40, 40},    // bad source: unchanged
    };
    for (const FCase& Case : Cases)
    {
        int32 Width = Case.Width;
        int32 Height = Case.Height;
        TextureUtils::GetAspectFitSize(Width, Height, Case.SourceWidth, Case.SourceHeight, Case.Cell);
        EXPECT_EQ(FIntPoint(Width, Height), FIntPoint(Case.ExpectedWidth, Case.ExpectedHeight))
            << Case.SourceWidth << "x" << Case.SourceHeight << " in " << Case.Width << "x" << Case.Height;
    }
    // The texture overload: a null texture leaves the box as it was, and a media texture with a
    // 200 x 100 frame fits like the raw size above.
    int32 Width = 40;
    int32 Height = 40;
    TextureUtils::GetAspectFitSize(Width, Height, static_cast<UTexture2D*>(nullptr), FIntPoint(8, 16));
    EXPECT_EQ(FIntPoint(Width, Height), FIntPoint(40, 40));
    UMediaTexture* Media = NewObject<UMediaTexture>();
    ASSERT_TRUE(Media->SetFrame(200, 100, TArray<FColor>(std::vector<FColor>(20000, FColor(1, 2, 3, 4)).data(), 20000)));
    TextureUtils::GetAspectFitSize(Width, Height, Media, FIntPoint(8, 16));
    EXPECT_EQ(FIntPoint(Width, Height), FIntPoint(40, 10));
}

TEST(TextureReadback, BC1BlocksInFourAndThreeColourModes)
{
    uint8 Blocks[16];
    // The second block goes at byte 8 and covers pixels 4 to 7 of each row of the 8 x 4 image.
    PutColorBlock(Blocks, Red565, Blue565, IndexByColumn);  // c0 > c1: four colours
    PutColorBlock(Blocks + 8, Blue565, Red565, IndexByColumn); // c0 < c1: three colours and black
    uint32 Pixels[8 * 4] = {};
    TextureUtils::DecompressImageDXT1(8, 4, Blocks, Pixels);
    // Four colours: c2 = (2c0 + c1) / 3 and c3 = (c0 + 2c1) / 3, so red 255 and blue 0 give 170/85
    // and 85/170. Three colours: c2 = (c0 + c1) / 2 gives 127, and c3 is black.
    const uint32 FourColour[4] = {Packed(255, 0, 0, 255), Packed(0, 0, 255, 255), Packed(170, 0, 85, 255), Packed(85, 0, 170, 255)};
    const uint32 ThreeColour[4] = {Packed(0, 0, 255, 255), Packed(255, 0, 0, 255), Packed(127, 0, 127, 255), Packed(0, 0, 0, 255)};
    for (int32 Y = 0; Y < 4; ++Y)
    {
        for (int32 X = 0; X < 4; ++X)
        {
            EXPECT_EQ(Pixels[Y * 8 + X], FourColour[X]) << X << "," << Y;
            EXPECT_EQ(Pixels[Y * 8 + 4 + X], ThreeColour[X]) << X << "," << Y;
        }
    }

    // Equal end points are not c0 > c1: three colours, and index 3 is opaque black.
    PutColorBlock(Blocks, 0xFFFF, 0xFFFF, IndexByColumn);
    // A 4 x 1 image decodes only the first row of one block into the reused Pixels.
    TextureUtils::DecompressImageDXT1(4, 1, Blocks, Pixels);
    EXPECT_EQ(Pixels[2], Packed(255, 255, 255, 255));
    EXPECT_EQ(Pixels[3], Packed(0, 0, 0, 255));
}

TEST(TextureReadback, RGB565EndPointsExpandExactly)
{
    struct FCase
    {
        uint16 Color;
        uint32 Expected;
    };
    // Each channel expands by bit replication: 5-bit 16 becomes 16 << 3 | 16 >> 2 = 132; 6-bit 32
    // becomes 32 << 2 | 32 >> 4 = 130; 5-bit 1 becomes 8.
    const FCase Cases[] = {
        {0xFFFF, Packed(255, 255, 255, 255)},
        {0x0000, Packed(0, 0, 0, 255)},
        {static_cast<uint16>(16 << 11), Packed(132, 0, 0, 255)},
        {static_cast<uint16>(32 << 5), Packed(0, 130, 0, 255)},
        {static_cast<uint16>(1), Packed(0, 0, 8, 255)},
    };
    for (const FCase& Case : Cases)
    {
        uint8 Block[8];
        const uint8 Zero[16] = {};
        // With index 0 everywhere, the pixel is c0 alone, whichever mode c1 selects.
        PutColorBlock(Block, Case.Color, 0, Zero);
        uint32 Pixel = 0;
        TextureUtils::DecompressImageDXT1(1, 1, Block, &Pixel);
        EXPECT_EQ(Pixel, Case.Expected) << Case.Color;
    }
}

TEST(TextureReadback, BC3AlphaInBothModesAndColourAlwaysFourColour)
{
    struct FCase
    {
        uint8 A0, A1;
        uint32 Expected[8];
    };
    // With a0 > a1, the six blends are (7 - k) * a0 + k * a1 over 7, truncated: 255 * 6 / 7 =
    // 218.57 gives 218. With a0 < a1, the four blends are over 5 (51, 102, 153, 204), then 0 and
    // 255.
    const FCase Cases[] = {
        {255, 0, {255, 0, 218, 182, 145, 109, 72, 36}},
        {0, 255, {0, 255, 51, 102, 153, 204, 0, 255}},
        // Equal end points are not a0 > a1: the six-value mode, with 0 and 255 at the top.
        {100, 100, {100, 100, 100, 100, 100, 100, 0, 255}},
    };
    for (const FCase& Case : Cases)
    {
        uint8 Block[16];
        Block[0] = Case.A0;
        Block[1] = Case.A1;
        uint64 AlphaBits = 0;
        for (int32 I = 0; I < 16; ++I)
        {
            AlphaBits |= uint64(I % 8) << (3 * I);
        }
        for (int32 I = 0; I < 6; ++I)
        {
            Block[2 + I] = static_cast<uint8>(AlphaBits >> (8 * I));
        }
        // c0 < c1, which in BC1 would select three colours: BC3 keeps four.
        PutColorBlock(Block + 8, Blue565, Red565, IndexByColumn);
        uint32 Pixels[16] = {};
        TextureUtils::DecompressImageDXT5(4, 4, Block, Pixels);
        for (int32 I = 0; I < 16; ++I)
        {
            // Alpha is the low byte of each packed pixel.
            EXPECT_EQ(Pixels[I] & 0xFF, Case.Expected[I % 8]) << I;
        }
        // Column 3 in four-colour mode is (c0 + 2c1) / 3 with c0 blue and c1 red: red 170, blue
        // 85. The shift drops alpha from the comparison.
        EXPECT_EQ(Pixels[3] >> 8, (Packed(170, 0, 85, 0) >> 8)) << "the fourth colour is a blend, not black";
    }
}

TEST(TextureReadback, PartialEdgeBlocksStayInsideTheImage)
{
    // 30 x 30: 8 x 8 blocks, the last row and column half outside. ASan guards the array's end.
    // Each block has its own solid colour, so every pixel shows which block it was read from.
    std::vector<uint8> Blocks(8 * 8 * 8);
    const uint8 Zero[16] = {};
    for (size_t I = 0; I < Blocks.size(); I += 8)
    {
        // c0 = 0x8000 + 397 per block stays distinct for all 64 blocks (at most 57779, below
        // 65536). With index 0 everywhere, each block is solid c0.
        PutColorBlock(&Blocks[I], static_cast<uint16>(0x8000 + 397 * (I / 8)), 0, Zero);
    }
    std::vector<uint32> Pixels(30 * 30, 0);
    TextureUtils::DecompressImageDXT1(30, 30, Blocks.data(), Pixels.data());
    for (int32 Y = 0; Y < 30; ++Y)
    {
        for (int32 X = 0; X < 30; ++X)
        {
            uint32 Expected = 0;
            // The expected pixel comes from decoding block (X / 4, Y / 4) alone. A row holds 8
            // blocks of 8 bytes, since 30 pixels need 8 blocks of 4.
            TextureUtils::DecompressImageDXT1(1, 1, &Blocks[((Y / 4) * 8 + X / 4) * 8], &Expected);
            ASSERT_EQ(Pixels[Y * 30 + X], Expected) << X << "," << Y;
        }
    }
    std::vector<uint8> Blocks5(8 * 8 * 16);
    std::vector<uint32> Pixels5(30 * 30, 0);
    // All-zero BC3 blocks: only staying within the arrays is checked. A zero height with a null
    // output must write nothing.
    TextureUtils::DecompressImageDXT5(30, 30, Blocks5.data(), Pixels5.data());
    TextureUtils::DecompressImageDXT5(30, 0, Blocks5.data(), nullptr);
}

TEST(TextureReadback, ScalingAveragesAtMostNineSamples)
{
    // 4 x 4 to 1 x 1: radius 2, samples at (0, 0), (2, 0), (0, 2) and (2, 2).
    TArray<FColor> Source;
    Source.Init(FColor(0, 0, 0, 0), 16);
    Source[0] = FColor(100, 0, 0, 40);
    Source[2] = FColor(0, 100, 0, 80);
    Source[8] = FColor(0, 0, 100, 120);
    Source[10] = FColor(200, 200, 200, 160);
    Source[5] = FColor(255, 255, 255, 255); // not sampled
    TArray<FColor> Out;
    // The four sampled pixels average to R (100 + 0 + 0 + 200) / 4 = 75, G and B likewise, and A
    // (40 + 80 + 120 + 160) / 4 = 100. Source[5] lies between samples and does not count.
    TextureUtils::ScaleColorArray(Source, 4, 4, 1, 1, 2, 2, false, Out);
    ASSERT_EQ(Out.Num(), 1);
    EXPECT_EQ(Out[0], FColor(75, 75, 75, 100));
    // With the flag set, the earlier pixel stays and one more is added, its alpha forced to 255.
    TextureUtils::ScaleColorArray(Source, 4, 4, 1, 1, 2, 2, true, Out);
    ASSERT_EQ(Out.Num(), 2);
    EXPECT_EQ(Out[1], FColor(75, 75, 75, 255));

    // A source shorter than its size: samples past its end are skipped; nothing for bad sizes.
    TArray<FColor> Short;
    Short.Init(FColor(10, 20, 30, 40), 3);
    TArray<FColor> ShortOut;
    // Three pixels given as 2 x 2: the last target pixel still comes out as the source colour, not
    // zero.
    TextureUtils::ScaleColorArray(Short, 2, 2, 2, 2, 1, 1, false, ShortOut);
    ASSERT_EQ(ShortOut.Num(), 4);
    EXPECT_EQ(ShortOut[3], FColor(10, 20, 30, 40));
    TArray<FColor> None;
    // An empty source, or a zero in the sampling arguments, yields nothing.
    TextureUtils::ScaleColorArray(TArray<FColor>(), 2, 2, 2, 2, 1, 1, false, None);
    TextureUtils::ScaleColorArray(Short, 2, 2, 2, 2, 0, 1, false, None);
    EXPECT_EQ(None.Num(), 0);
}

TEST(TextureReadback, TextureScalesFromItsMipByFormat)
{
    UTexture2D* Texture = UTexture2D::CreateTransient(4, 4, PF_B8G8R8A8);
    FByteBulkData& Bulk = Texture->GetPlatformData()->Mips[0].BulkData;
    uint8* Bytes = static_cast<uint8*>(Bulk.Lock(LOCK_READ_WRITE));
    for (int32 I = 0; I < 16; ++I)
    {
        // PF_B8G8R8A8 stores B, G, R, A in memory order, so the output reads as FColor(30, 20, 10,
        // 40).
        Bytes[I * 4 + 0] = 10; // B
        Bytes[I * 4 + 1] = 20; // G
        Bytes[I * 4 + 2] = 30; // R
        Bytes[I * 4 + 3] = 40; // A
    }
    Bulk.Unlock();
    int32 Width = 8;
    int32 Height = 8;
    TArray<FColor> Out;
    Out.Init(FColor(9, 9, 9, 9), 3);
    // A box of 8 x 8 cells of 8 x 16 pixels is 64 x 128; a square picture fits 64 x 64, which is 8
    // x 4 cells. The three stale entries are replaced, giving 32.
    TextureUtils::ScaleTextureToColorArray(Texture, Width, Height, Out, true, FIntPoint(8, 16), 0);
    // Aspect fit of a square picture into cells twice as tall as wide: 8 x 4.
    EXPECT_EQ(FIntPoint(Width, Height), FIntPoint(8, 4));
    ASSERT_EQ(Out.Num(), 32);
    for (const FColor& Pixel : Out)
    {
        EXPECT_EQ(Pixel, FColor(30, 20, 10, 40));
    }

    // DXT1: a red block.
    UTexture2D* Compressed = UTexture2D::CreateTransient(4, 4, PF_DXT1);
    FByteBulkData& Blocks = Compressed->GetPlatformData()->Mips[0].BulkData;
    const uint8 Zero[16] = {};
    // Index 0 everywhere makes every pixel c0, red. With no aspect fit, the 2 x 2 box stays.
    PutColorBlock(static_cast<uint8*>(Blocks.Lock(LOCK_READ_WRITE)), Red565, Blue565, Zero);
    Blocks.Unlock();
    Width = 2;
    Height = 2;
    TextureUtils::ScaleTextureToColorArray(Compressed, Width, Height, Out, false, FIntPoint(8, 8), 0);
    ASSERT_EQ(Out.Num(), 4);
    EXPECT_EQ(Out[3], FColor(255, 0, 0, 255));
}

TEST(TextureReadback, FailuresLeaveTheOutputAsTheyShould)
{
    UTexture2D* Grey = UTexture2D::CreateTransient(4, 4, PF_G8);
    TArray<FColor> Out;
    Out.Init(FColor(1, 1, 1, 1), 5);
    int32 Width = 2;
    int32 Height = 2;
    for (int32 Attempt = 0; Attempt < 2; ++Attempt)
    {
        // The mip is unlocked after the refusal, so the second call reads it again.
        FLogCapture Capture;
        TextureUtils::ScaleTextureToColorArray(Grey, Width, Height, Out, false, FIntPoint(8, 8), 0);
        EXPECT_EQ(Out.Num(), 0);
        EXPECT_EQ(Capture.Count(TEXT("TextureUtils ScaleMipToColorArray_Bilinear(): PixelFormat 'PF_G8' is not PF_DXT1, PF_DXT5 or PF_B8G8R8A8. Image not rendered. Set Texture compression setting to TC_VectorDisplacementmap.")),
                  1);
    }

    // Stopping before the output is touched leaves it as it was.
    Out.Init(FColor(1, 1, 1, 1), 5);
    FLogCapture Capture;
    // The last argument picks mip 3, which GetMip cannot find for this texture, so the call stops
    // before Out is changed. A zero width and a null texture also leave Out at 5 entries.
    TextureUtils::ScaleTextureToColorArray(Grey, Width, Height, Out, false, FIntPoint(8, 8), 3);
    EXPECT_EQ(Capture.Count(TEXT("TextureUtils GetMip(): Failed to retrieve mip from texture. Mip is nullptr.")), 1);
    Width = 0;
    TextureUtils::ScaleTextureToColorArray(Grey, Width, Height, Out, false, FIntPoint(8, 8), 0);
    TextureUtils::ScaleTextureToColorArray(nullptr, Height, Height, Out, false, FIntPoint(8, 8), 0);
    EXPECT_EQ(Out.Num(), 5);
    EXPECT_EQ(TextureUtils::GetMip(nullptr, 0), nullptr);

    // A locked mip is refused.
    FTexture2DMipMap* Mip = TextureUtils::GetMip(Grey, 0);
    // A mip locked by someone else must be refused, not locked again. It is unlocked afterwards so
    // the texture is not left locked.
    Mip->BulkData.Lock(LOCK_READ_ONLY);
    TArray<FColor> Locked;
    TextureUtils::ScaleMipToColorArray_Bilinear(Mip, PF_B8G8R8A8, 4, 4, 2, 2, 1, 1, Locked);
    Mip->BulkData.Unlock();
    EXPECT_EQ(Locked.Num(), 0);
    EXPECT_EQ(Capture.Count(TEXT("TextureUtils ScaleMipToColorArray_Bilinear(): Mip is locked.")), 1);
}

TEST(TextureReadback, HostileSizesAndSourcesAreRefusedWithoutTouchingMemory)
{
    TArray<FColor> Source;
    Source.Init(FColor(10, 20, 30, 40), 4);
    FLogCapture Capture;

    // A box of more pixels than one array can hold is refused, not wrapped around.
    TArray<FColor> Out;
    // 65536 x 65536 is 2^32 pixels, beyond an int32 count.
    TextureUtils::ScaleColorArray(Source, 2, 2, 65536, 65536, 1, 1, false, Out);
    EXPECT_EQ(Out.Num(), 0);
    EXPECT_EQ(Capture.Count(TEXT("TextureUtils ScaleColorArray(): Target size 65536 x 65536 is too large. Image not rendered.")), 1);

    UMediaTexture* Media = NewObject<UMediaTexture>();
    ASSERT_TRUE(Media->SetFrame(2, 2, Source));
    int32 Width = 65536;
    int32 Height = 65536;
    Out.Init(FColor(1, 1, 1, 1), 3);
    // Unlike the early stops above, this path empties the output.
    TextureUtils::ScaleMediaTextureToColorArray(Media, Width, Height, Out, false, FIntPoint(8, 16));
    EXPECT_EQ(Out.Num(), 0) << "the failure happens inside the scaling, which leaves the output empty";

    UTexture2D* Texture = UTexture2D::CreateTransient(4, 4, PF_B8G8R8A8);
    TextureUtils::ScaleMipToColorArray_Bilinear(TextureUtils::GetMip(Texture, 0), PF_B8G8R8A8, 4, 4, MAX_int32, 2, 1, 1, Out);
    EXPECT_EQ(Out.Num(), 0);
    // Three "too large" messages so far: the direct scale, the media texture and this mip read.
    EXPECT_EQ(Capture.Count(TEXT("too large. Image not rendered.")), 3);

    // A BC1 mip too short for the size it is read at is not decoded.
    UTexture2D* Short = UTexture2D::CreateTransient(4, 4, PF_DXT1);
    TArray<FColor> FromShort;
    // A 4 x 4 BC1 mip is one 8-byte block; 8 x 8 needs four blocks, 32 bytes.
    TextureUtils::ScaleMipToColorArray_Bilinear(TextureUtils::GetMip(Short, 0), PF_DXT1, 8, 8, 2, 2, 1, 1, FromShort);
    EXPECT_EQ(FromShort.Num(), 0);
    EXPECT_EQ(Capture.Count(TEXT("Mip holds 8 bytes, too few for 8 x 8 PF_DXT1.")), 1);

    // A released render target has nothing to read back: the output is left as it was.
    UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>();
    Target->InitAutoFormat(8, 8);
    Target->ReleaseResource();
    TArray<FColor> Kept;
    Kept.Init(FColor(1, 2, 3, 4), 2);
    Width = 4;
    Height = 4;
    TextureUtils::ScaleRenderTargetToColorArray(Target, Width, Height, Kept, false, FIntPoint(8, 8));
    EXPECT_EQ(Kept.Num(), 2);
    EXPECT_EQ(FIntPoint(Width, Height), FIntPoint(4, 4));
}

TEST(TextureReadback, RenderTargetAndMediaTextureReadBack)
{
    UMaterial* Material = NewObject<UMaterial>();
    // The kernel paints the whole tile in the default colour: red with alpha 0.25, which the
    // readback turns opaque.
    Material->Kernel = &FillKernel;
    Material->SetDefaultVector(TEXT("Color"), FLinearColor(1.0f, 0.0f, 0.0f, 0.25f));
    UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>();
    Target->InitAutoFormat(16, 16);
    {
        FCanvas Canvas(Target->GameThread_GetRenderTargetResource(), nullptr);
        ASSERT_TRUE(Canvas.DrawItem(FCanvasTileItem(FVector2D(0.0, 0.0), Material, FVector2D(16.0, 16.0))));
    }
    int32 Width = 4;
    int32 Height = 4;
    TArray<FColor> Out;
    // Without aspect fit, 16 x 16 is read back into the 4 x 4 box: 16 pixels.
    TextureUtils::ScaleRenderTargetToColorArray(Target, Width, Height, Out, false, FIntPoint(8, 8));
    ASSERT_EQ(Out.Num(), 16);
    for (const FColor& Pixel : Out)
    {
        EXPECT_EQ(Pixel, FColor(255, 0, 0, 255)) << "render targets come back opaque";
    }

    UMediaTexture* Media = NewObject<UMediaTexture>();
    TArray<FColor> Frame;
    Frame.Init(FColor(0, 0, 200, 100), 8 * 2);
    ASSERT_TRUE(Media->SetFrame(8, 2, Frame));
    Width = 4;
    Height = 4;
    // An 8 x 2 frame in a 4 x 4 box of 1 x 1 cells fits to 4 x 1.
    TextureUtils::ScaleMediaTextureToColorArray(Media, Width, Height, Out, true, FIntPoint(1, 1));
    EXPECT_EQ(FIntPoint(Width, Height), FIntPoint(4, 1));
    ASSERT_EQ(Out.Num(), 4);
    EXPECT_EQ(Out[0], FColor(0, 0, 200, 100)) << "media frames keep their alpha";

    FLogCapture Capture;
    // 3 x 3 does not match the 16 pixels given, so the frame is refused and the 8 x 2 frame stays.
    EXPECT_FALSE(Media->SetFrame(3, 3, Frame));
    EXPECT_EQ(Media->GetWidth(), 8);
    UMediaTexture* NoFrame = NewObject<UMediaTexture>();
    Out.Init(FColor(1, 1, 1, 1), 2);
    // A media texture that never got a frame leaves the output as it was.
    TextureUtils::ScaleMediaTextureToColorArray(NoFrame, Width, Height, Out, true, FIntPoint(1, 1));
    EXPECT_EQ(Out.Num(), 2);
}
