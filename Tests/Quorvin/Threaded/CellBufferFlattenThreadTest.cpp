// Flattening composites its positions in eight slices on the thread pool. Compositing many
// positions at once must give exactly the pixels of compositing them one at a time.

#include "CellBuffer/QVPixelBuffer.h"
#include "Support/CellBufferTestSupport.h"

#include <gtest/gtest.h>

using namespace QVCellBufferTest;

namespace
{
constexpr int32 Width = 40;
constexpr int32 Height = 12;

/**
 * Layered content with glyphs, translucency, inversion, rectangles and a hidden sub-tree. The
 * printable glyphs are put on the atlas first, in code order, so two rigs place them alike
 * whatever order their flattens ask for them in.
 */
void Draw(FQVCellBufferRig& Rig)
{
    for (uint32 Code = 32; Code < 127; ++Code)
    {
        Rig.Atlas.AddGlyph(FQVGlyphKey(Code, FName(TEXT("DEFAULT"))), TSet<FQVGlyphKey>(), true);
    }
    FQVCellBufMultiLayer* Back = Rig.Multi(Chain({{1, 0}}));
    FQVCellBufMultiLayer* Front = Rig.Multi(Chain({{1, 0}, {2, 3}}));
    FQVCellBufMultiLayer* Under = Rig.Multi(Chain({{1, 0}, {3, -2}}));
    FQVCellBufMultiLayer* Hidden = Rig.Multi(Chain({{1, 0}, {4, 5}}));
    for (int32 Y = 0; Y < Height; ++Y)
    {
        for (int32 X = 0; X < Width; ++X)
        {
            const float Fx = static_cast<float>(X) / Width;
            const float Fy = static_cast<float>(Y) / Height;
            FQuorvinCell Cell = MakeCell('a' + (X + Y) % 26, FLinearColor(Fx, Fy, 0.5f, 0.3f + 0.7f * ((X + Y) % 3) / 2.0f),
                                         FLinearColor(1.0f, Fx, Fy, 1.0f), (X * Y) % 3);
            Cell.Brightness = 0.5f + Fx;
            Rig.Put(Back, X, Y, Cell);
            if ((X + 2 * Y) % 3 == 0)
            {
                FQuorvinCell Glass = MakeCell((X % 4 == 0) ? ' ' : 'A' + Y, FLinearColor(0.0f, Fy, Fx, 0.4f),
                                              FLinearColor(Fy, 1.0f, Fx, 0.8f), 1);
                if (X % 5 == 0)
                {
                    Glass.CellStyle = EQuorvinCellStyle::Invert;
                }
                Rig.Put(Front, X, Y, Glass);
            }
            if (X % 7 == 0)
            {
                Rig.Put(Under, X, Y, MakeCell('#', FLinearColor(0.2f, 0.2f, 0.9f, 1.0f), FLinearColor(1, 1, 1, 1)));
                Rig.Put(Hidden, X, Y, MakeCell('H', FLinearColor(1, 0, 0, 1), FLinearColor(1, 1, 1, 1)));
            }
        }
    }
    Front->AddRect(FQVIntRect(3, 2, 17, 9), FLinearColor(0, 0, 0, 0), FLinearColor(0.9f, 0.1f, 0.1f, 0.5f), 2);
    Back->AddRect(FQVIntRect(20, 0, 40, 12), FLinearColor(0, 0, 0, 0), FLinearColor(0.1f, 0.9f, 0.1f, 1.0f), 5);
    Front->SetOpacity(0.7f);
    Hidden->Hide();
}

void ExpectSamePixels(FQuorvinCellBuffer& A, FQuorvinCellBuffer& B)
{
    EXPECT_TRUE(SamePixels(*A.ForegroundColors, *B.ForegroundColors));
    EXPECT_TRUE(SamePixels(*A.BackgroundColors, *B.BackgroundColors));
    EXPECT_TRUE(SamePixels(*A.ExtraCellData, *B.ExtraCellData));
    EXPECT_TRUE(SamePixels(*A.GlyphHeaders, *B.GlyphHeaders));
    EXPECT_TRUE(SamePixels(*A.GlyphCoords, *B.GlyphCoords));
    EXPECT_EQ(A.GetCellGlyphs().Num(), B.GetCellGlyphs().Num());
    EXPECT_EQ(A.GetGlyphsInUse().Num(), B.GetGlyphsInUse().Num());
}
} // namespace

TEST(CellBufferFlatten, AllPositionsAtOnceMatchOneByOne)
{
    FQVCellBufferRig AtOnce(Width, Height, true);
    FQVCellBufferRig OneByOne(Width, Height, true);
    Draw(AtOnce);
    Draw(OneByOne);

    ASSERT_TRUE(AtOnce.Buffer.Flatten());
    OneByOne.Buffer.MarkAllClean();
    for (int32 Y = 0; Y < Height; ++Y)
    {
        for (int32 X = 0; X < Width; ++X)
        {
            OneByOne.Buffer.MarkCellDirty(FIntPoint(X, Y));
            ASSERT_TRUE(OneByOne.Buffer.Flatten());
        }
    }
    ExpectSamePixels(AtOnce.Buffer, OneByOne.Buffer);
    EXPECT_FALSE(AtOnce.Buffer.ForegroundColors->IsClear());
    EXPECT_FALSE(AtOnce.Buffer.GlyphHeaders->IsClear());
}

TEST(CellBufferFlatten, RepeatedIncrementalFlattensMatchAFullRedraw)
{
    FQVCellBufferRig Incremental(Width, Height, true);
    Draw(Incremental);
    Incremental.Buffer.Flatten();
    FQVCellBufMultiLayer* Back = Incremental.Multi(Chain({{1, 0}}));
    for (int32 Round = 0; Round < 20; ++Round)
    {
        for (int32 X = 0; X < Width; X += 1 + Round % 3)
        {
            const int32 Y = (X + Round) % Height;
            Incremental.Put(Back, X, Y, MakeCell('0' + Round % 10, FLinearColor(0.1f * (Round % 10), 0.3f, 0.6f, 1.0f),
                                                 FLinearColor(1, 1, 0, 1), (X * Y) % 3));
        }
        ASSERT_TRUE(Incremental.Buffer.Flatten());
    }
    // The same content composited from scratch.
    TSharedPtr<FQVPixelBuffer> Background(new FQVPixelBuffer(*Incremental.Buffer.BackgroundColors));
    TSharedPtr<FQVPixelBuffer> Foreground(new FQVPixelBuffer(*Incremental.Buffer.ForegroundColors));
    TSharedPtr<FQVPixelBuffer> Headers(new FQVPixelBuffer(*Incremental.Buffer.GlyphHeaders));
    Incremental.Buffer.MarkAllDirty();
    ASSERT_TRUE(Incremental.Buffer.Flatten());
    EXPECT_TRUE(SamePixels(*Background, *Incremental.Buffer.BackgroundColors));
    EXPECT_TRUE(SamePixels(*Foreground, *Incremental.Buffer.ForegroundColors));
    EXPECT_TRUE(SamePixels(*Headers, *Incremental.Buffer.GlyphHeaders));
}

TEST(CellBufferFlatten, FewerPositionsThanSlices)
{
    FQVCellBufferRig Grouped(Width, Height, true);
    FQVCellBufferRig OneByOne(Width, Height, true);
    Draw(Grouped);
    Draw(OneByOne);
    Grouped.Buffer.MarkAllClean();
    OneByOne.Buffer.MarkAllClean();
    for (int32 Count = 1; Count < FQuorvinCellBuffer::NumFlattenSlices; ++Count)
    {
        for (int32 I = 0; I < Count; ++I)
        {
            Grouped.Buffer.MarkCellDirty(FIntPoint(I, Count));
            OneByOne.Buffer.MarkCellDirty(FIntPoint(I, Count));
            ASSERT_TRUE(OneByOne.Buffer.Flatten());
        }
        ASSERT_TRUE(Grouped.Buffer.Flatten());
    }
    ExpectSamePixels(Grouped.Buffer, OneByOne.Buffer);
    EXPECT_FALSE(Grouped.Buffer.BackgroundColors->IsClear());
}
