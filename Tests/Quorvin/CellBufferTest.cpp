// The cell buffer: size, change tracking, flattening into the per-cell pixel buffers, glyph
// bookkeeping and the layer routing members.

#include "CellBuffer/QVPixelBuffer.h"
#include "Logging/LogCapture.h"
#include "Support/CellBufferTestSupport.h"

#include <gtest/gtest.h>

using namespace QVCellBufferTest;

namespace
{
const FLinearColor Red(1.0f, 0.0f, 0.0f, 1.0f);
const FLinearColor Green(0.0f, 1.0f, 0.0f, 1.0f);
const FLinearColor White(1.0f, 1.0f, 1.0f, 1.0f);
const FLinearColor Clear = FLinearColor::Transparent;
// The colour every untouched or erased position reads as in the colour buffers.
const FColor Erased(0, 0, 0, 0);

// The five per-cell pixel buffers a flatten writes, used to check all of them after a resize.
TArray<TSharedPtr<FQVPixelBuffer>> AllBuffers(FQuorvinCellBuffer& Buffer)
{
    return {Buffer.ForegroundColors, Buffer.BackgroundColors, Buffer.ExtraCellData, Buffer.GlyphHeaders, Buffer.GlyphCoords};
}
} // namespace

// A zero side or the current size is refused and the existing cell is kept. A real change discards
// all cells but keeps the layer, and gives every buffer the new size in a clear state.
TEST(CellBuffer, ResizeRefusesEmptyOrUnchangedSizesAndOtherwiseStartsEmpty)
{
    FQVCellBufferRig Rig(80, 25);
    Rig.Put(Rig.Layer(Chain({{1, 0}})), 1, 1, MakeCell('A', Red, White));
    EXPECT_FALSE(Rig.Buffer.Resize(0, 10));
    EXPECT_FALSE(Rig.Buffer.Resize(80, 25));
    EXPECT_EQ(Rig.Buffer.GetNumCells(), 1);
    EXPECT_TRUE(Rig.Buffer.Resize(81, 25));
    EXPECT_EQ(Rig.Buffer.GetNumCells(), 0);
    EXPECT_EQ(Rig.Buffer.GetNumLayers(), 1);
    for (const TSharedPtr<FQVPixelBuffer>& Pixels : AllBuffers(Rig.Buffer))
    {
        ASSERT_TRUE(Pixels.IsValid());
        EXPECT_EQ(Pixels->Width, 81);
        EXPECT_EQ(Pixels->Height, 25);
        EXPECT_TRUE(Pixels->IsClear());
    }
    // ExtraCellData clears to -1 in every channel, so untouched positions read R = -1 while
    // written ones carry a brightness of 0 or more.
    EXPECT_EQ(Rig.Buffer.ExtraCellData->ClearColor, FLinearColor(-1.0f, -1.0f, -1.0f, -1.0f));
}

TEST(CellBuffer, ResizeRefusesSidesAboveTheLargestSizeAndKeepsTheOldOne)
{
    FQVCellBufferRig Rig(80, 25);
    Rig.Put(Rig.Layer(Chain({{1, 0}})), 1, 1, MakeCell('A', Red, White));
    // The cases are far too large, one past MaxSize on each side separately, and MAX_int32 on both
    // sides, whose product overflows 32 bits. Each must log the error and leave size, buffers and
    // cells as they were.
    for (const FIntPoint Size : {FIntPoint(100000, 100000), FIntPoint(FQuorvinCellBuffer::MaxSize + 1, 1),
                                 FIntPoint(1, FQuorvinCellBuffer::MaxSize + 1), FIntPoint(MAX_int32, MAX_int32)})
    {
        FLogCapture Capture;
        EXPECT_FALSE(Rig.Buffer.Resize(Size.X, Size.Y)) << Size.X << " x " << Size.Y;
        EXPECT_TRUE(Capture.Contains(TEXT("ERROR :: FQuorvinCellBuffer::Resize() ::")));
        EXPECT_EQ(Rig.Buffer.GetWidth(), 80);
        EXPECT_EQ(Rig.Buffer.GetHeight(), 25);
        EXPECT_EQ(Rig.Buffer.ForegroundColors->Width, 80);
        EXPECT_EQ(Rig.Buffer.GetNumCells(), 1);
    }
    // MaxSize itself is accepted; only sides above it are refused.
    EXPECT_TRUE(Rig.Buffer.Resize(FQuorvinCellBuffer::MaxSize, 2));
}

// Flatten returns true only when there are pending changes, and it consumes them, so a second
// Flatten with nothing new returns false.
TEST(CellBuffer, FlattenWithNothingChangedTouchesNothing)
{
    FQVCellBufferRig Rig(4, 2);
    EXPECT_FALSE(Rig.Buffer.Flatten());
    Rig.Put(Rig.Layer(Chain({{1, 0}})), 1, 1, MakeCell('A', Red, White));
    EXPECT_TRUE(Rig.Buffer.HasPendingChanges());
    EXPECT_TRUE(Rig.Buffer.Flatten());
    EXPECT_FALSE(Rig.Buffer.HasPendingChanges());
    EXPECT_FALSE(Rig.Buffer.Flatten());
}

class CellBufferPixels : public ::testing::Test
{
protected:
    CellBufferPixels() : Rig(6, 3, true) { Layer = Rig.Layer(Chain({{1, 0}})); }

    FQVCellBufferRig Rig;
    FQVCellBufLayerBase* Layer = nullptr;
};

TEST_F(CellBufferPixels, AVisibleGlyphWritesEveryBufferAsLaidOut)
{
    // Foreground alpha 0.5 is premultiplied twice, as the comment below says. Green ends as 1 *
    // 0.5 * 0.5 * 255 = 63.75, rounded to 64, and alpha as 0.5 * 255 = 127.5, rounded to 128.
    FQuorvinCell Cell = MakeCell('A', Red, FLinearColor(0.0f, 1.0f, 0.0f, 0.5f));
    Cell.Brightness = 0.75f;
    Rig.Put(Layer, 2, 1, Cell);
    ASSERT_TRUE(Rig.Buffer.Flatten());
    // Compositing premultiplies the entry (0, 0.5, 0, 0.5); the buffer multiplies by alpha once more.
    EXPECT_EQ(ColorAt(*Rig.Buffer.ForegroundColors, 2, 1), FColor(0, 64, 0, 128));
    EXPECT_EQ(ColorAt(*Rig.Buffer.BackgroundColors, 2, 1), FColor(255, 0, 0, 255));
    EXPECT_EQ(FloatAt(*Rig.Buffer.ExtraCellData, 2, 1).R, 0.75f);
    const FQVAtlasGlyph* Entry = Rig.Atlas.FindGlyph(FQVGlyphKey('A', FName(TEXT("DEFAULT"))));
    ASSERT_NE(Entry, nullptr) << "the atlas rendered the glyph the buffer wrote";
    // The header pixel carries the atlas page in R and 1 in A, with B and G left at 0. The coords
    // pixel carries the glyph's atlas rectangle as floats.
    EXPECT_EQ(ColorAt(*Rig.Buffer.GlyphHeaders, 2, 1), FColor(Entry->PageIndex, 0, 0, 1)) << "B 0, G 0, R page, A 1";
    EXPECT_EQ(FloatAt(*Rig.Buffer.GlyphCoords, 2, 1), FLinearColor(Entry->X, Entry->Y, Entry->Width, Entry->Height));
    EXPECT_GT(Entry->Width, 0);

    // Untouched positions stay erased.
    EXPECT_EQ(ColorAt(*Rig.Buffer.BackgroundColors, 0, 0), Erased);
    EXPECT_EQ(FloatAt(*Rig.Buffer.ExtraCellData, 0, 0).R, -1.0f);
}

// A space, a glyph with a transparent foreground, and a glyph covered by a higher-z rectangle all
// show no glyph. They write background and brightness only, leave foreground, header and coords
// erased, and add nothing to the glyphs in use.
TEST_F(CellBufferPixels, HiddenGlyphsWriteOnlyBackgroundAndBrightness)
{
    Rig.Put(Layer, 0, 0, MakeCell(' ', Red, White));
    Rig.Put(Layer, 1, 0, MakeCell('B', Red, Clear));
    Rig.Put(Layer, 2, 0, MakeCell('C', Red, White, 1));
    static_cast<FQVCellBufMultiLayer*>(Layer)->AddRect(FQVIntRect(2, 0, 3, 1), Clear, Green, 2);
    ASSERT_TRUE(Rig.Buffer.Flatten());
    for (int32 X = 0; X < 3; ++X)
    {
        EXPECT_EQ(ColorAt(*Rig.Buffer.ForegroundColors, X, 0), Erased) << X;
        EXPECT_EQ(ColorAt(*Rig.Buffer.GlyphHeaders, X, 0), Erased) << X;
        EXPECT_EQ(FloatAt(*Rig.Buffer.GlyphCoords, X, 0), FLinearColor(0.0f, 0.0f, 0.0f, 0.0f)) << X;
        // Brightness reads 1.0 at all three positions, the value MakeCell gives when none is set.
        EXPECT_EQ(FloatAt(*Rig.Buffer.ExtraCellData, X, 0).R, 1.0f) << X;
    }
    EXPECT_EQ(ColorAt(*Rig.Buffer.BackgroundColors, 0, 0), FColor(255, 0, 0, 255));
    EXPECT_EQ(ColorAt(*Rig.Buffer.BackgroundColors, 2, 0), FColor(0, 255, 0, 255)) << "the covering rectangle";
    EXPECT_TRUE(Rig.Buffer.GetGlyphsInUse().IsEmpty());
}

// Alpha 0.001 * 255 = 0.255 rounds to 0, so the background is erased, while brightness is still
// written as 1.0.
TEST_F(CellBufferPixels, ABackgroundWhoseAlphaQuantisesToZeroIsErased)
{
    Rig.Put(Layer, 0, 0, MakeCell(0, FLinearColor(1.0f, 1.0f, 1.0f, 0.001f), Clear));
    ASSERT_TRUE(Rig.Buffer.Flatten());
    EXPECT_EQ(ColorAt(*Rig.Buffer.BackgroundColors, 0, 0), Erased);
    EXPECT_EQ(FloatAt(*Rig.Buffer.ExtraCellData, 0, 0).R, 1.0f);
}

TEST_F(CellBufferPixels, APositionWithOnlyRectanglesKeepsAnErasedBackground)
{
    FQVCellBufMultiLayer* Multi = static_cast<FQVCellBufMultiLayer*>(Layer);
    Multi->AddRect(FQVIntRect(0, 0, 2, 2), Clear, Green, 0);
    // The position is marked by hand so that this flatten visits (1, 1), where only the rectangle
    // lies.
    Rig.Buffer.MarkCellDirty(FIntPoint(1, 1));
    ASSERT_TRUE(Rig.Buffer.Flatten());
    EXPECT_EQ(ColorAt(*Rig.Buffer.BackgroundColors, 1, 1), Erased);
    EXPECT_EQ(FloatAt(*Rig.Buffer.ExtraCellData, 1, 1).R, 1.0f);
    EXPECT_EQ(ColorAt(*Rig.Buffer.GlyphHeaders, 1, 1), Erased);
}

// A glyph key stays in use while any position shows it. Q is at two positions, still in use after
// one turns to R, and dropped only when the second is erased. That leaves a single cell glyph, the
// R at (0, 0).
TEST_F(CellBufferPixels, AGlyphStaysInUseUntilEveryPositionDropsIt)
{
    const FQVGlyphKey Key('Q', FName(TEXT("DEFAULT")));
    Rig.Put(Layer, 0, 0, MakeCell('Q', Red, White));
    Rig.Put(Layer, 1, 0, MakeCell('Q', Red, White));
    Rig.Buffer.Flatten();
    EXPECT_TRUE(Rig.Buffer.GetGlyphsInUse().Contains(Key));
    Rig.Put(Layer, 0, 0, MakeCell('R', Red, White));
    Rig.Buffer.Flatten();
    EXPECT_TRUE(Rig.Buffer.GetGlyphsInUse().Contains(Key));
    Layer->EraseCell(FIntPoint(1, 0), 0);
    Rig.Buffer.Flatten();
    EXPECT_FALSE(Rig.Buffer.GetGlyphsInUse().Contains(Key));
    EXPECT_EQ(Rig.Buffer.GetCellGlyphs().Num(), 1);
    EXPECT_EQ(ColorAt(*Rig.Buffer.BackgroundColors, 1, 0), Erased) << "nothing composites there any more";
    EXPECT_EQ(FloatAt(*Rig.Buffer.ExtraCellData, 1, 0).R, -1.0f);
}

TEST_F(CellBufferPixels, ReplacingTheRootLayerLeavesNoStalePixels)
{
    Rig.Put(Layer, 3, 2, MakeCell('S', Red, White));
    Rig.Buffer.Flatten();
    // Another root screen takes the buffer over and draws somewhere else.
    FQVCellBufLayerBase* Other = Rig.Layer(Chain({{1, 0}}, 9));
    ASSERT_NE(Other, nullptr);
    Rig.Put(Other, 0, 0, MakeCell('N', Green, White));
    ASSERT_TRUE(Rig.Buffer.Flatten());
    EXPECT_EQ(ColorAt(*Rig.Buffer.BackgroundColors, 3, 2), Erased);
    EXPECT_EQ(ColorAt(*Rig.Buffer.ForegroundColors, 3, 2), Erased);
    EXPECT_EQ(ColorAt(*Rig.Buffer.BackgroundColors, 0, 0), FColor(0, 255, 0, 255));
    EXPECT_EQ(Rig.Buffer.GetNumLayers(), 2);
}

TEST_F(CellBufferPixels, HidingAndRemovingLayersErasesTheirPositions)
{
    Rig.Put(Layer, 1, 1, MakeCell('H', Red, White));
    Rig.Buffer.Flatten();
    Rig.Buffer.HideLayer(Chain({{1, 0}}));
    EXPECT_FALSE(Rig.Buffer.IsLayerVisible(Chain({{1, 0}}), false));
    Rig.Buffer.Flatten();
    EXPECT_EQ(ColorAt(*Rig.Buffer.BackgroundColors, 1, 1), Erased);

    Rig.Buffer.ShowLayer(Chain({{1, 0}}));
    Rig.Buffer.Flatten();
    EXPECT_EQ(ColorAt(*Rig.Buffer.BackgroundColors, 1, 1), FColor(255, 0, 0, 255));

    // Removing an object that owns no layers has no effect; removing object 1 erases (1, 1) on the
    // next flatten.
    Rig.Buffer.RemoveScreenObjectLayers(1);
    Rig.Buffer.RemoveScreenObjectLayers(12345);
    Rig.Buffer.Flatten();
    EXPECT_EQ(ColorAt(*Rig.Buffer.BackgroundColors, 1, 1), Erased);
    EXPECT_EQ(Rig.Buffer.GetNumLayers(), 1);
}

TEST_F(CellBufferPixels, ChangedSettingsAndOffsetsRecompositeTheLayer)
{
    Rig.Put(Layer, 1, 1, MakeCell(0, Red, Clear));
    Rig.Buffer.Flatten();
    FQVCellBufLayerSettings Settings = OpenSettings(6, 3);
    Settings.MasterOpacity = 0.5f;
    // Master opacity 0.5 halves the composited background: 255 * 0.5 rounds to 128 in both red and
    // alpha.
    Layer->ApplyLayerSettings(Settings, 1, true);
    Rig.Buffer.Flatten();
    EXPECT_EQ(ColorAt(*Rig.Buffer.BackgroundColors, 1, 1), FColor(128, 0, 0, 128));

    // Offsetting by (2, 0) moves the cell from (1, 1) to (3, 1). The old position must be erased,
    // and the new one gets the same half-opacity red.
    Rig.Buffer.OffsetLayer(Chain({{1, 0}}), FIntPoint(2, 0));
    Rig.Buffer.Flatten();
    EXPECT_EQ(ColorAt(*Rig.Buffer.BackgroundColors, 1, 1), Erased);
    EXPECT_EQ(ColorAt(*Rig.Buffer.BackgroundColors, 3, 1), FColor(128, 0, 0, 128));
}

TEST(CellBuffer, ToStringPicturesTheTopGlyphs)
{
    FQVCellBufferRig Rig(2, 2);
    Rig.Put(Rig.Layer(Chain({{1, 0}})), 0, 0, MakeCell('A', Red, White));
    // The picture starts with a newline and ends each row with one, showing a space where no glyph
    // is.
    EXPECT_EQ(Rig.Buffer.ToString(), FString(TEXT("\nA \n  \n")));
}

TEST(CellBuffer, RoutingMembersReachTheLayerOfTheChain)
{
    FQVCellBufferRig Rig(6, 3);
    const FQVLayerKeyChain Target = Chain({{1, 0}});
    FQVCellBufLayerBase* Layer = Rig.Layer(Target);
    Rig.Put(Layer, 1, 1, MakeCell('A', Red, White));
    EXPECT_EQ(Rig.Buffer.GetCell(FIntPoint(1, 1), Target, true)->Glyph, 'A');
    Rig.Buffer.SetLayerOpacity(Target, 0.25f);
    // Brightness -1 is clamped to 0 on the way to the layer.
    Rig.Buffer.SetLayerBrightness(Target, -1.0f);
    EXPECT_EQ(Layer->Opacity, 0.25f);
    EXPECT_EQ(Layer->Brightness, 0.0f);
    Rig.Buffer.SoftHideLayer(Target);
    EXPECT_FALSE(Rig.Buffer.IsLayerVisible(Target, true));
    Rig.Buffer.SoftShowLayer(Target);
    // The first bool sets the hidden flag, so true hides the layer and false shows it again.
    Rig.Buffer.SetLayerVisibility(Target, true, 1.0f);
    EXPECT_TRUE(Layer->bHidden);
    Rig.Buffer.SetLayerVisibility(Target, false, 1.0f);
    EXPECT_TRUE(Rig.Buffer.IsLayerVisible(Target, true));
    EXPECT_TRUE(Rig.Buffer.EraseCell(FIntPoint(1, 1), 0, Target));
    // A chain with no layer makes EraseCell return false.
    EXPECT_FALSE(Rig.Buffer.EraseCell(FIntPoint(1, 1), 0, Chain({{5, 5}})));
    Rig.Put(Layer, 2, 2, MakeCell('B', Red, White));
    Rig.Buffer.ClearLayer(Target);
    EXPECT_EQ(Rig.Buffer.GetNumCells(), 0);
    // The fourth argument decides whether a missing layer is created: false returns null for the
    // unknown chain, true makes one.
    EXPECT_EQ(Rig.Buffer.GetPayloadLayer(Chain({{6, 6}}), 1, OpenSettings(6, 3), false, true), nullptr);
    EXPECT_NE(Rig.Buffer.GetPayloadLayer(Chain({{6, 6}}), 1, OpenSettings(6, 3), true, true), nullptr);
    Rig.Buffer.SetSpecialScreenMode(EQuorvinSpecialScreenMode::ReverseVideo);
    // Changing the special screen mode forces a full redraw.
    EXPECT_TRUE(Rig.Buffer.bFullRedraw);
    EXPECT_EQ(Rig.Buffer.GetTermTheme(), &Rig.Owner.Theme);
    // Stopping the owner is reported through IsWorkerStopRequested.
    Rig.Owner.Stop();
    EXPECT_TRUE(Rig.Buffer.IsWorkerStopRequested());
}
