// Compositing a position front to back through the layer tree, and the read queries.

#include "CellBuffer/QVCellBlend.h"
#include "CellBuffer/QVPixelBuffer.h"
#include "Colors/QVColorUtils.h"
#include "Math/ColorQuantize.h"
#include "Support/CellBufferTestSupport.h"
#include "Support/QVSameBits.h"

#include <gtest/gtest.h>

using namespace QVCellBufferTest;

namespace
{
// MakeCell takes the glyph, then the background, then the foreground, as the BGColor checks below
// show.
const FLinearColor Red(1.0f, 0.0f, 0.0f, 1.0f);
const FLinearColor Green(0.0f, 1.0f, 0.0f, 1.0f);
const FLinearColor Blue(0.0f, 0.0f, 1.0f, 1.0f);
const FLinearColor White(1.0f, 1.0f, 1.0f, 1.0f);
const FLinearColor Clear = FLinearColor::Transparent;

// Tighter than the ColorsTest helper: 1e-5 on each channel, alpha included.
void ExpectColorNear(const FLinearColor& Actual, const FLinearColor& Expected)
{
    EXPECT_NEAR(Actual.R, Expected.R, 1e-5f);
    EXPECT_NEAR(Actual.G, Expected.G, 1e-5f);
    EXPECT_NEAR(Actual.B, Expected.B, 1e-5f);
    EXPECT_NEAR(Actual.A, Expected.A, 1e-5f);
}

/** A root with sub-layers at keys 2, 1, own content, and -1, each able to hold cells at (0, 0). */
class Compositing : public ::testing::Test
{
protected:
    // Layer is the shared parent. Key2, Key1 and KeyMinus1 are reached by chains that extend
    // Layer's one-step chain by one more step, and the fixture keeps the pointers Rig.Multi
    // returns.
    Compositing() : Rig(8, 4)
    {
        Layer = Rig.Multi(Chain({{1, 0}}));
        Key2 = Rig.Multi(Chain({{1, 0}, {2, 2}}));
        Key1 = Rig.Multi(Chain({{1, 0}, {3, 1}}));
        KeyMinus1 = Rig.Multi(Chain({{1, 0}, {4, -1}}));
    }

    // Composites one position starting from the root with an inherited opacity of 1, so results
    // reflect only the layers' own opacities.
    FQVCellComposite Composite(int32 X = 0, int32 Y = 0)
    {
        FQVCellComposite Result;
        Root()->CompositeCell(FIntPoint(X, Y), Result, 1.0f);
        return Result;
    }
    // The cast is unchecked, so it holds only while the rig's root layer is a multi-layer.
    FQVCellBufMultiLayer* Root() { return static_cast<FQVCellBufMultiLayer*>(Rig.Buffer.GetRootLayer()); }

    FQVCellBufferRig Rig;
    FQVCellBufMultiLayer* Layer = nullptr;
    FQVCellBufMultiLayer* Key2 = nullptr;
    FQVCellBufMultiLayer* Key1 = nullptr;
    FQVCellBufMultiLayer* KeyMinus1 = nullptr;
};
} // namespace

TEST_F(Compositing, VisitsFrontToBackAndStopsAtTheFirstOpaqueBackground)
{
    // Key1's opaque green background sits in front of Layer's own cell and KeyMinus1's, so the
    // walk stops there and 'B' wins.
    Rig.Put(Key1, 0, 0, MakeCell('B', Green, White));
    Rig.Put(Layer, 0, 0, MakeCell('C', Blue, White));
    Rig.Put(KeyMinus1, 0, 0, MakeCell('D', White, White));
    FQVCellComposite Result = Composite();
    EXPECT_EQ(Result.GlyphCell->Glyph, 'B');
    EXPECT_EQ(Result.BGColor, Green);

    // A glyph-0 cell with an opaque red background at key 2, the front-most slot, ends the walk
    // before Key1 is reached.
    Rig.Put(Key2, 0, 0, MakeCell(0, Red, Clear));
    Result = Composite();
    EXPECT_EQ(Result.BGColor, Red);
    EXPECT_EQ(Result.GlyphCell->Glyph, 0) << "nothing behind key 2 was visited";

    // Without any opaque entry everything contributes, the negative key last.
    for (FQVCellBufMultiLayer* Target : {Key2, Key1, Layer})
    {
        // Erasing these leaves only KeyMinus1's cell at (0, 0).
        Target->EraseCellsAt(FIntPoint(0, 0));
    }
    Result = Composite();
    EXPECT_EQ(Result.GlyphCell->Glyph, 'D');
}

TEST_F(Compositing, SoftHiddenContributesOnlyItsSubLayersAndHiddenNothing)
{
    Rig.Put(Layer, 0, 0, MakeCell('C', Blue, White));
    Rig.Put(Key1, 1, 0, MakeCell('B', Green, White));
    // After SoftHide, Layer's own 'C' at (0, 0) drops out while Key1's 'B' at (1, 0) still shows.
    Layer->SoftHide();
    FQVCellComposite Result = Composite(0, 0);
    EXPECT_EQ(Result.GlyphCell, nullptr);
    Result = Composite(1, 0);
    ASSERT_NE(Result.GlyphCell, nullptr);
    EXPECT_EQ(Result.GlyphCell->Glyph, 'B');

    // Hide removes the sub-layers as well: CompositeCell reports false and yields no glyph.
    Layer->Hide();
    FQVCellComposite Hidden;
    EXPECT_FALSE(Root()->CompositeCell(FIntPoint(1, 0), Hidden, 1.0f));
    EXPECT_EQ(Hidden.GlyphCell, nullptr);
}

TEST_F(Compositing, InvertedCellsTakeTheTerminalBackgroundOrBlack)
{
    // Invert style with a clear background and a green foreground.
    FQuorvinCell Cell = MakeCell('I', Clear, Green);
    Cell.CellStyle = EQuorvinCellStyle::Invert;
    Rig.Put(Layer, 0, 0, Cell);
    // The glyph's own entry: with the blend flag off, the glyph colour is the background so far
    // over the entry's foreground.
    EXPECT_EQ(Composite().FGColor, FLinearColor::Black);
    // Under Invert the entry's green foreground comes out as the background.
    EXPECT_EQ(Composite().BGColor, Green);

    // After the theme change Layer is looked up again and the cell re-put before the root's
    // background is set; the inverted glyph then takes that Blue instead of Black.
    Rig.Buffer.OnThemeChanged(Rig.Owner.Theme);
    Layer = Rig.Multi(Chain({{1, 0}}));
    Rig.Put(Layer, 0, 0, Cell);
    Root()->SetBGColor(Blue);
    EXPECT_EQ(Composite().FGColor, Blue);
}

TEST_F(Compositing, PremultipliesEachEntryBeforeTheStraightAlphaComposite)
{
    Rig.Put(Key1, 0, 0, MakeCell(0, FLinearColor(0.0f, 0.0f, 1.0f, 0.5f), Clear));
    // Key1's half-alpha blue, premultiplied, is (0, 0, 0.5, 0.5).
    ExpectColorNear(Composite().BGColor, FLinearColor(0.0f, 0.0f, 0.5f, 0.5f));
    // Layer's own content sits behind Key1, so premultiplied red (0.5, 0, 0, 0.5) goes under it.
    // Alpha is 0.5 + 0.5 * 0.5 = 0.75, blue is 0.5 * 0.5 / 0.75 = 1/3 and red is 0.5 * 0.5 * 0.5 /
    // 0.75 = 1/6.
    Rig.Put(Layer, 0, 0, MakeCell(0, FLinearColor(1.0f, 0.0f, 0.0f, 0.5f), Clear));
    ExpectColorNear(Composite().BGColor, FLinearColor(1.0f / 6.0f, 0.0f, 1.0f / 3.0f, 0.75f));

    // A layer's opacity and brightness reach its entries and the result.
    Key1->SetOpacity(0.5f);
    Key1->SetBrightness(0.5f);
    FQuorvinCell Dim = MakeCell(0, Clear, Clear);
    Dim.BGColor = FLinearColor(0.0f, 0.0f, 1.0f, 1.0f);
    Dim.Brightness = 0.5f;
    Rig.Put(Key1, 1, 0, Dim);
    const FQVCellComposite Result = Composite(1, 0);
    // Opaque blue at layer opacity 0.5 premultiplies to alpha 0.5 and blue 0.5. Brightness is the
    // layer's 0.5 times the cell's 0.5, giving 0.25.
    ExpectColorNear(Result.BGColor, FLinearColor(0.0f, 0.0f, 0.5f, 0.5f));
    EXPECT_FLOAT_EQ(Result.Brightness, 0.25f);
}

TEST_F(Compositing, AGlyphUnderAnOpaqueEntryOfItsOwnLayerIsCovered)
{
    // The glyph cell is at z-index 1 and the opaque red rectangle at 2, so the rectangle covers
    // the glyph.
    Rig.Put(Layer, 0, 0, MakeCell('G', Clear, White, 1));
    Layer->AddRect(FQVIntRect(0, 0, 1, 1), Clear, Red, 2);
    EXPECT_TRUE(Composite().bGlyphCovered);

    Rig.Put(Layer, 1, 0, MakeCell('G', Clear, White, 1));
    // At z-index 0 the rectangle is behind the glyph: the glyph keeps its white foreground and the
    // red shows as its background.
    Layer->AddRect(FQVIntRect(1, 0, 2, 1), Clear, Red, 0);
    const FQVCellComposite Result = Composite(1, 0);
    EXPECT_FALSE(Result.bGlyphCovered);
    EXPECT_EQ(Result.FGColor, White);
    EXPECT_EQ(Result.BGColor, Red);
}

TEST_F(Compositing, TheBlendFlagDecidesHowAGlyphMixesAtItsOwnZIndex)
{
    const FLinearColor HalfRed(1.0f, 0.0f, 0.0f, 0.5f);
    Rig.Put(Key1, 0, 0, MakeCell(0, HalfRed, Clear));
    Rig.Put(Layer, 0, 0, MakeCell('G', Clear, Green));
    // Off: the background so far (premultiplied half red) over the glyph's green.
    ExpectColorNear(Composite().FGColor, QVColorUtils::AlphaComposite(FLinearColor(0.5f, 0.0f, 0.0f, 0.5f), Green));

    // Key1 now carries the half red as a foreground over a clear background.
    Rig.Put(Key1, 0, 0, MakeCell(0, Clear, HalfRed));
    Layer->bBlendForegroundColors = true;
    // On: the foreground so far over the glyph's green.
    ExpectColorNear(Composite().FGColor, QVColorUtils::AlphaComposite(FLinearColor(0.5f, 0.0f, 0.0f, 0.5f), Green));
    Layer->bBlendForegroundColors = false;
    EXPECT_EQ(Composite().FGColor, Green) << "with the flag off a foreground in front does not tint";
}

TEST_F(Compositing, TransparentCellsYieldNoEntryButCanHoldTheGlyph)
{
    Rig.Put(Layer, 0, 0, MakeCell('T', Clear, Clear));
    // No composite entries come from a cell whose colours are both clear, yet the composite still
    // reports its glyph.
    EXPECT_TRUE(Layer->GetCompositeEntries(FIntPoint(0, 0), true).IsEmpty());
    const FQVCellComposite Result = Composite();
    ASSERT_NE(Result.GlyphCell, nullptr);
    EXPECT_EQ(Result.GlyphCell->Glyph, 'T');
}

TEST_F(Compositing, ContentOutsideTheClippedDrawRectIsNotComposited)
{
    // The draw rectangle does not reach column 3; clipping to it stays in force until
    // bClipToDrawRect is cleared.
    Layer->ClippedDrawRect = FQVIntRect(0, 0, 2, 2);
    Rig.Put(Layer, 3, 0, MakeCell('X', Red, White));
    EXPECT_EQ(Composite(3, 0).GlyphCell, nullptr);
    Layer->bClipToDrawRect = false;
    EXPECT_NE(Composite(3, 0).GlyphCell, nullptr);
}

TEST_F(Compositing, TopCellQueriesSkipIgnoredSubTreesAndSoftHiddenContent)
{
    Rig.Put(Key2, 0, 0, MakeCell(0, Red, Clear));
    Rig.Put(Layer, 0, 0, MakeCell('L', Blue, White));
    // With the second argument false, Key2's glyphless red cell is the answer; with it true, the
    // query passes that cell and returns Layer's 'L'.
    EXPECT_EQ(Root()->GetTopCell(FIntPoint(0, 0), false, true, {})->BGColor, Red);
    EXPECT_EQ(Root()->GetTopCell(FIntPoint(0, 0), true, true, {})->Glyph, 'L');
    // Listing Key2's chain in the last argument skips that sub-tree. Listing Layer's chain skips
    // Layer and everything under it, leaving nothing.
    EXPECT_EQ(Root()->GetTopCell(FIntPoint(0, 0), false, true, {Chain({{1, 0}, {2, 2}})})->Glyph, 'L');
    EXPECT_EQ(Root()->GetTopCell(FIntPoint(0, 0), false, true, {Chain({{1, 0}})}), nullptr);

    Key2->SoftHide();
    // The soft-hidden Key2 is passed over and 'L' is found.
    EXPECT_EQ(Root()->GetTopCell(FIntPoint(0, 0), false, false, {})->Glyph, 'L');
    Layer->Hide();
    // These two queries differ only in the third argument: when it is set the hidden Layer yields
    // no cell, and when it is clear a cell is still found.
    EXPECT_EQ(Root()->GetTopCell(FIntPoint(0, 0), false, true, {}), nullptr);
    EXPECT_NE(Root()->GetTopCell(FIntPoint(0, 0), false, false, {}), nullptr);
}

TEST_F(Compositing, BufferTopCellAnswersARectangleAboveEveryCell)
{
    Rig.Put(Layer, 0, 0, MakeCell('L', Blue, White, 1));
    // The rectangle at z-index 3 is above the 'L' cell at 1, so the top cell is the rectangle's:
    // no glyph, red background, z-index 3.
    Layer->AddRect(FQVIntRect(0, 0, 2, 1), White, Red, 3);
    // The buffer-level query returns a cell by value and marks absence with bEmpty rather than a
    // null pointer.
    FQuorvinCell Top = Rig.Buffer.GetTopCell(FIntPoint(0, 0), {});
    EXPECT_FALSE(Top.bEmpty);
    EXPECT_EQ(Top.Glyph, 0);
    EXPECT_EQ(Top.BGColor, Red);
    EXPECT_EQ(Top.ZIndex, 3);
    EXPECT_EQ(Top.ScreenObjectID, FQuorvinID(1));

    Rig.Put(Layer, 1, 0, MakeCell('T', Blue, White, 3));
    EXPECT_EQ(Rig.Buffer.GetTopCell(FIntPoint(1, 0), {}).Glyph, 'T') << "a cell wins a tie";
    EXPECT_TRUE(Rig.Buffer.GetTopCell(FIntPoint(5, 3), {}).bEmpty);
    // Key2 holds nothing at (1, 0), so the per-layer query returns null.
    EXPECT_EQ(Rig.Buffer.GetTopCellInLayer(FIntPoint(1, 0), Chain({{1, 0}, {2, 2}}), false, {}), nullptr);
}

TEST_F(Compositing, RectRenderDataListsVisibleRectanglesInSquareBuffers)
{
    EXPECT_EQ(Rig.Buffer.BuildRectData()->NumRects, 0);
    // With no rectangles, the render data holds no coordinate texture at all.
    EXPECT_FALSE(Rig.Buffer.BuildRectData()->RectCoords.IsValid());
    Key2->AddRect(FQVIntRect(0, 0, 1, 1), Clear, Red, 0);
    Layer->AddRect(FQVIntRect(1, 1, 3, 2), Clear, Green, 0);
    KeyMinus1->AddRect(FQVIntRect(2, 2, 4, 4), Clear, Blue, 0);
    Key1->AddRect(FQVIntRect(5, 0, 6, 1), Clear, White, 0);
    // Once Key1 is hidden its white rectangle is left out, so three of the four are listed.
    Key1->Hide();
    const TSharedPtr<FQVRectRenderData> Data = Rig.Buffer.BuildRectData();
    ASSERT_EQ(Data->NumRects, 3);
    // The three rectangles fit a 2 by 2 texture, with rectangle i at column i % 2 and row i / 2.
    // Front to back, Key2's red is 0, Layer's green is 1 and KeyMinus1's blue is 2, at (0, 1).
    ASSERT_EQ(Data->RectCoords->Width, 2);
    ASSERT_EQ(Data->RectColors->Height, 2);
    // Each coordinate texel holds the rectangle's four bounds in R, G, B, A, in the order they
    // were passed to FQVIntRect.
    EXPECT_EQ(FloatAt(*Data->RectCoords, 1, 0), FLinearColor(1.0f, 1.0f, 3.0f, 2.0f));
    // Colours are stored as bytes: opaque red becomes (255, 0, 0, 255).
    EXPECT_EQ(ColorAt(*Data->RectColors, 0, 0), FColor(255, 0, 0, 255));
    EXPECT_EQ(ColorAt(*Data->RectColors, 0, 1), FColor(0, 0, 255, 255));
}

TEST_F(Compositing, NestedOpacityMultipliesDownTheTree)
{
    // A translucent layer inside a translucent parent: its entries are premultiplied by the
    // product of the opacities above them, and the parent's own entries by the parent's alone.
    Layer->SetOpacity(0.5f);
    Key1->SetOpacity(0.5f);
    Rig.Put(Key1, 0, 0, MakeCell(0, Blue, Clear));
    // Key1's blue under opacity 0.5 * 0.5 premultiplies to alpha 0.25 and blue 0.25.
    ExpectColorNear(Composite().BGColor, FLinearColor(0.0f, 0.0f, 0.25f, 0.25f));

    Rig.Put(Layer, 0, 0, MakeCell(0, Red, Clear));
    // (0, 0, 0.25, 0.25) over (0.5, 0, 0, 0.5): alpha 1 - 0.75 * 0.5 = 0.625, red
    // 0.5 * 0.5 * 0.75 / 0.625 = 0.3, blue 0.25 * 0.25 / 0.625 = 0.1.
    ExpectColorNear(Composite().BGColor, FLinearColor(0.3f, 0.0f, 0.1f, 0.625f));

    // A glyph of the inner layer is drawn at the product of the opacities, and brightness
    // multiplies through every contributing level.
    Layer->SetBrightness(0.5f);
    Key1->SetBrightness(0.8f);
    Rig.Put(Key1, 1, 0, MakeCell('G', Clear, White));
    const FQVCellComposite Glyph = Composite(1, 0);
    ASSERT_NE(Glyph.GlyphCell, nullptr);
    EXPECT_EQ(Glyph.GlyphCell->Glyph, 'G');
    // White at opacity 0.5 * 0.5 premultiplies to 0.25 on every channel.
    ExpectColorNear(Glyph.FGColor, FLinearColor(0.25f, 0.25f, 0.25f, 0.25f));
    EXPECT_FLOAT_EQ(Glyph.Brightness, 0.4f);

    // Three levels deep: 0.5 * 0.5 * 0.8.
    FQVCellBufMultiLayer* Inner = Rig.Multi(Chain({{1, 0}, {3, 1}, {5, 0}}));
    Inner->SetOpacity(0.8f);
    Rig.Put(Inner, 2, 0, MakeCell(0, Green, Clear));
    // Green premultiplied by 0.2 gives 0.2 on both alpha and green.
    ExpectColorNear(Composite(2, 0).BGColor, FLinearColor(0.0f, 0.2f, 0.0f, 0.2f));

    // A parent at opacity 0 hides its whole sub-tree, however opaque the children are.
    Layer->SetOpacity(0.0f);
    FQVCellComposite Hidden;
    // CompositeCell reports false and the background stays Clear.
    EXPECT_FALSE(Root()->CompositeCell(FIntPoint(2, 0), Hidden, 1.0f));
    EXPECT_EQ(Hidden.BGColor, Clear);
}

TEST_F(Compositing, RectRenderDataCarriesNestedOpacity)
{
    Layer->SetOpacity(0.5f);
    Key1->SetOpacity(0.5f);
    Layer->AddRect(FQVIntRect(0, 0, 1, 1), Clear, Red, 0);
    Key1->AddRect(FQVIntRect(1, 0, 2, 1), Clear, Blue, 1);
    Key1->AddRect(FQVIntRect(2, 0, 3, 1), Clear, FLinearColor(0.0f, 1.0f, 0.0f, 0.5f), 0);
    FQVCellBufMultiLayer* Inner = Rig.Multi(Chain({{1, 0}, {3, 1}, {5, 0}}));
    Inner->SetOpacity(0.8f);
    Inner->AddRect(FQVIntRect(3, 0, 4, 1), Clear, White, 0);

    const TSharedPtr<FQVRectRenderData> Data = Rig.Buffer.BuildRectData();
    ASSERT_EQ(Data->NumRects, 4);
    // Front to back: the inner layer (key 0 below Key1), Key1's own (highest z-index first), then
    // the parent's own.
    TArray<FColor> Colors;
    TArray<int32> Columns;
    // Rectangle Index sits at texel (Index % 2, Index / 2) of the 2-wide textures. The coordinate
    // texel's R is the rectangle's min X, which tells the four rectangles apart.
    for (int32 Index = 0; Index < 4; ++Index)
    {
        Colors.Add(ColorAt(*Data->RectColors, Index % 2, Index / 2));
        Columns.Add(int32(FloatAt(*Data->RectCoords, Index % 2, Index / 2).R));
    }
    EXPECT_EQ(Columns, TArray<int32>({3, 1, 2, 0}));
    // Premultiplied by 0.5 * 0.5 * 0.8 = 0.2: 51 of 255.
    EXPECT_EQ(Colors[0], FColor(51, 51, 51, 51));
    // By 0.25: 64 of 255 (63.75 rounded).
    EXPECT_EQ(Colors[1], FColor(0, 0, 64, 64));
    // Its own half alpha too: 0.125, 32 of 255.
    EXPECT_EQ(Colors[2], FColor(0, 32, 0, 32));
    // The parent's own rectangle by 0.5 alone: 128 of 255 (127.5 rounded).
    EXPECT_EQ(Colors[3], FColor(128, 0, 0, 128));
}

namespace
{
/** The per-channel premultiply compositing uses, written out channel by channel. */
FLinearColor ScalarPremultiplied(FLinearColor Color, float Opacity)
{
    // Opacity scales alpha first, and R, G and B are then multiplied by that new alpha: (1, 0, 0,
    // 0.5) at opacity 0.5 becomes (0.25, 0, 0, 0.25).
    Color.A *= Opacity;
    Color.R *= Color.A;
    Color.G *= Color.A;
    Color.B *= Color.A;
    return Color;
}
} // namespace

// The vector forms must give the very bits of the scalar ones: the flatten's pixels depend on it.
TEST(CellBlend, VectorFormsMatchTheScalarFormulasBitForBit)
{
    // Edge channels (zero, one, out of range, tiny, just below a rounding step) and pseudo-random ones.
    TArray<float> Values = {0.0f, -0.0f, 1.0f, 0.5f, -0.25f, 1.75f, 1e-30f, 0.15f, 0.998039f, 0.00196078f, 42.0f, -42.0f};
    // A fixed seed gives the same pseudo-random values on every run.
    uint32 Seed = 12345u;
    for (int32 Index = 0; Index < 40; ++Index)
    {
        // A linear congruential step in 32-bit unsigned arithmetic, wrapping modulo 2^32.
        Seed = Seed * 1664525u + 1013904223u;
        // The top 24 bits over 2^24 give a value in [0, 1), which is scaled and shifted into
        // [-0.1, 1.1) so some channels fall just outside 0..1.
        Values.Add(static_cast<float>(Seed >> 8) / static_cast<float>(1u << 24) * 1.2f - 0.1f);
    }
    // Picks four table entries with different strides, wrapping by the table size of 52, so a
    // colour's channels usually come from different values.
    auto ColorAt = [&Values](int32 I)
    {
        const int32 N = Values.Num();
        return FLinearColor(Values[I % N], Values[(I * 7 + 1) % N], Values[(I * 13 + 2) % N], Values[(I * 31 + 3) % N]);
    };
    // Across 400 cases, Bottom uses index 3I + 5 and the opacity uses index 5I, so both vary apart
    // from Top.
    for (int32 I = 0; I < 400; ++I)
    {
        const FLinearColor Top = ColorAt(I);
        const FLinearColor Bottom = ColorAt(I * 3 + 5);
        const float Opacity = Values[(I * 5) % Values.Num()];
        SCOPED_TRACE(testing::Message() << "case " << I);

        // Each vector routine must match its scalar counterpart exactly, not merely within a
        // tolerance.
        EXPECT_TRUE(SameBits(QVCellBlend::AlphaComposite(Top, Bottom), QVColorUtils::AlphaComposite(Top, Bottom)));
        FLinearColor Premultiplied = Top;
        QVCellBlend::Premultiply(Premultiplied, Opacity);
        EXPECT_TRUE(SameBits(Premultiplied, ScalarPremultiplied(Top, Opacity)));
        EXPECT_TRUE(SameBits(QVCellBlend::Quantize(Top), ColorQuantize::Round(Top)));
        // QuantizePremultiplied is checked against rounding the colour premultiplied at opacity 1,
        // that is, RGB times its own alpha.
        EXPECT_TRUE(SameBits(QVCellBlend::QuantizePremultiplied(Top), ColorQuantize::Round(ScalarPremultiplied(Top, 1.0f))));
    }
}
