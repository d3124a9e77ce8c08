// Layers: settings, the per-frame clear, the cell write path and the single-layer kind.

#include "CellBuffer/QVCellBufLayer.h"
#include "CellBuffer/QVPixelBuffer.h"
#include "Support/CellBufferTestSupport.h"

#include <gtest/gtest.h>

using namespace QVCellBufferTest;

namespace
{
const FLinearColor Red(1.0f, 0.0f, 0.0f, 1.0f);
const FLinearColor Blue(0.0f, 0.0f, 1.0f, 1.0f);
const FLinearColor White(1.0f, 1.0f, 1.0f, 1.0f);
} // namespace

// Each case applies out-of-range master values and checks the clamped result. Opacity is held to
// 0..1, and a NaN opacity reads as 0. Brightness is only kept from going below 0, so 3.0 stays
// 3.0. The layer counts as visible only while its clamped opacity is above 0.
TEST(CellBufferLayer, SettingsAreClampedWhenTakenOver)
{
    struct FCase
    {
        float Opacity;
        float Brightness;
        float ExpectedOpacity;
        float ExpectedBrightness;
        bool bVisible;
    };
    for (const FCase& Case : {FCase{1.5f, -2.0f, 1.0f, 0.0f, true}, FCase{-0.5f, 3.0f, 0.0f, 3.0f, false},
                              FCase{NAN, 0.5f, 0.0f, 0.5f, false}})
    {
        // A fresh rig for each case, so no case inherits the settings a previous one applied.
        FQVCellBufferRig Rig(10, 5);
        FQVCellBufLayerBase* Layer = Rig.Layer(Chain({{1, 0}}));
        FQVCellBufLayerSettings Settings = OpenSettings(10, 5);
        Settings.MasterOpacity = Case.Opacity;
        Settings.MasterBrightness = Case.Brightness;
        Layer->UpdateSettings(Settings);
        EXPECT_EQ(Layer->Opacity, Case.ExpectedOpacity);
        EXPECT_EQ(Layer->Brightness, Case.ExpectedBrightness);
        EXPECT_EQ(Layer->IsVisible(true), Case.bVisible);
    }
}

// The layer is created for frame 5 in the rig's current worker iteration. A payload for a newer
// frame only clears it once the iteration has moved on, and then only for a frame newer than the
// last one it cleared for.
TEST(CellBufferLayer, ClearsOncePerFrameButNotInItsCreationIteration)
{
    FQVCellBufferRig Rig(10, 5);
    FQVCellBufLayerBase* Layer = Rig.Layer(Chain({{1, 0}}), 5);
    Rig.Put(Layer, 1, 1, MakeCell('A', Red, White));
    // Same worker iteration as the creation: the first drawing survives a later frame's payload.
    Layer->ApplyLayerSettings(OpenSettings(10, 5), 6, true);
    EXPECT_EQ(Layer->GetNumCells(), 1);

    // Moving the worker iteration past the creation one is what lets the next newer frame, 7,
    // clear the layer.
    Rig.Owner.Iteration = 2;
    Layer->ApplyLayerSettings(OpenSettings(10, 5), 7, true);
    EXPECT_EQ(Layer->GetNumCells(), 0);
    EXPECT_EQ(Layer->LastClearedFrame, 7u);

    Rig.Put(Layer, 1, 1, MakeCell('A', Red, White));
    // Frame 7 again and the older frame 6 are both at or below LastClearedFrame 7. Frame 8 with
    // bAllowClear false is newer but may not clear, so all three leave the cell.
    Layer->ApplyLayerSettings(OpenSettings(10, 5), 7, true);
    Layer->ApplyLayerSettings(OpenSettings(10, 5), 6, true);
    Layer->ApplyLayerSettings(OpenSettings(10, 5), 8, false);
    EXPECT_EQ(Layer->GetNumCells(), 1) << "a second payload of the frame, an older frame and bAllowClear false keep it";
}

// Even with a later iteration and a much newer frame (50), an overwrite layer keeps its cells,
// because clearing by frame never applies to this write mode.
TEST(CellBufferLayer, OverwriteLayersAreNeverClearedByFrame)
{
    FQVCellBufferRig Rig(10, 5);
    FQVCellBufLayerBase* Layer = Rig.Layer(Chain({{1, 0}}), 1, EQuorvinLayerWriteMode::Overwrite);
    ASSERT_EQ(Layer->WriteMode, EQuorvinLayerWriteMode::Overwrite);
    Rig.Put(Layer, 2, 2, MakeCell('A', Red, White));
    Rig.Owner.Iteration = 9;
    Layer->ApplyLayerSettings(OpenSettings(10, 5, EQuorvinLayerWriteMode::Overwrite), 50, true);
    EXPECT_EQ(Layer->GetNumCells(), 1);
}

// MarkAllClean empties the change marks first, so the one chain reported afterwards can only come
// from the changed clipped draw rect.
TEST(CellBufferLayer, ChangedSettingsRegisterTheLayerForAFullRecomposite)
{
    FQVCellBufferRig Rig(10, 5);
    const FQVLayerKeyChain Target = Chain({{1, 0}});
    FQVCellBufLayerBase* Layer = Rig.Layer(Target);
    Rig.Buffer.MarkAllClean();
    FQVCellBufLayerSettings Settings = OpenSettings(10, 5);
    Settings.ClippedDrawRect = FQVIntRect(0, 0, 4, 4);
    Layer->ApplyLayerSettings(Settings, 1, true);
    const TArray<FQVLayerKeyChain> Changed = Rig.Buffer.ChangedLayers.GetMarkedChains();
    ASSERT_EQ(Changed.Num(), 1);
    EXPECT_EQ(Changed[0], Target);
}

// Overflow levels run in list order. Wrap first rewrites the coordinate within its 4x4 rect, then
// Hidden rejects anything outside 2x2. SetCell takes the coordinate by reference and leaves the
// final position in it.
TEST(CellBufferLayer, OverflowLevelsClipAndWrapInOrder)
{
    FQVCellBufferRig Rig(20, 10);
    FQVCellBufLayerBase* Layer = Rig.Layer(Chain({{1, 0}}));
    FQVDrawOverflowData Wrap;
    Wrap.OverflowMode = EQuorvinOverflowMode::Wrap;
    Wrap.Rect = FQVIntRect(0, 0, 4, 4);
    FQVDrawOverflowData Hidden;
    Hidden.OverflowMode = EQuorvinOverflowMode::Hidden;
    Hidden.Rect = FQVIntRect(0, 0, 2, 2);

    // (5, 1) wraps to (1, 1), which the Hidden level then accepts.
    FQuorvinCell Cell = MakeCell('A', Red, White);
    FIntPoint Coordinate(5, 1);
    EXPECT_TRUE(Layer->SetCell(Cell, Coordinate, {Wrap, Hidden}));
    EXPECT_EQ(Coordinate, FIntPoint(1, 1));
    EXPECT_NE(Layer->GetCell(FIntPoint(1, 1), false), nullptr);

    // (6, 2) wraps to (2, 2), outside the Hidden level.
    Coordinate = FIntPoint(6, 2);
    // The rejected write must store nothing, so the count stays at the one cell from the first
    // write.
    EXPECT_FALSE(Layer->SetCell(Cell, Coordinate, {Wrap, Hidden}));
    EXPECT_EQ(Layer->GetNumCells(), 1);
}

// Two cells share (3, 3) at z-index 1 ('A') and 2 ('B'). An empty cell removes only the entry at
// its own z-index, so 'A' shows again, and the lent filter payload sees nothing because empty
// cells skip the filters.
TEST(CellBufferLayer, EmptyCellsEraseTheirZIndexAndPassNoFilter)
{
    FQVCellBufferRig Rig(10, 5);
    FQVCellBufLayerBase* Layer = Rig.Layer(Chain({{1, 0}}));
    Rig.Put(Layer, 3, 3, MakeCell('A', Red, White, 1));
    Rig.Put(Layer, 3, 3, MakeCell('B', Red, White, 2));
    TArray<FString> Log;
    TArray<TSharedPtr<FQVFilterPayload>> Filters = {MakeShared<FQVRecordingFilterPayload>(TEXT("A"), &Log)};
    Layer->LentFilterPayloads = &Filters;
    FQuorvinCell Empty;
    Empty.ZIndex = 2;
    Rig.Put(Layer, 3, 3, Empty);
    // LentFilterPayloads points at the local Filters array, so it is reset before that array goes
    // out of scope.
    Layer->LentFilterPayloads = nullptr;
    EXPECT_TRUE(Log.IsEmpty());
    ASSERT_NE(Layer->GetCell(FIntPoint(3, 3), false), nullptr);
    EXPECT_EQ(Layer->GetCell(FIntPoint(3, 3), false)->Glyph, 'A');
}

// Each setter returns true only when it changes the layer's state. A second SoftHide, Show,
// Hide(true), an opacity clamped to the value already set, or a zero offset therefore all return
// false.
TEST(CellBufferLayer, VisibilitySetters)
{
    FQVCellBufferRig Rig(10, 5);
    FQVCellBufLayerBase* Layer = Rig.Layer(Chain({{1, 0}}));
    Rig.Put(Layer, 1, 1, MakeCell('A', Red, White));
    EXPECT_TRUE(Layer->SoftHide());
    EXPECT_FALSE(Layer->SoftHide());
    Rig.Buffer.MarkAllClean();
    // Un-hiding a layer that is only soft hidden still counts and marks, and keeps the soft flag.
    EXPECT_TRUE(Layer->SetHidden(false));
    // Un-hiding marks the positions the layer occupies, here its one cell at (1, 1).
    EXPECT_TRUE(Rig.Buffer.DirtyCells.Contains(FIntPoint(1, 1)));
    EXPECT_TRUE(Layer->bSoftHidden);
    EXPECT_TRUE(Layer->Show());
    EXPECT_FALSE(Layer->bSoftHidden);
    EXPECT_FALSE(Layer->Show());
    EXPECT_TRUE(Layer->Hide());
    EXPECT_FALSE(Layer->SetHidden(true));
    // 2.0 clamps to 1.0, the opacity the layer already has, so nothing changes.
    EXPECT_FALSE(Layer->SetOpacity(2.0f)) << "clamped to the opacity it has";
    EXPECT_TRUE(Layer->SetOpacity(-1.0f));
    EXPECT_EQ(Layer->Opacity, 0.0f);
    EXPECT_FALSE(Layer->SetOpacity(0.0f));
    EXPECT_FALSE(Layer->AddOffset(FIntPoint(0, 0)));
    EXPECT_TRUE(Layer->AddOffset(FIntPoint(2, -1)));
    EXPECT_EQ(Layer->GetOffset(), FIntPoint(2, -1));
}

// ---------------------------------------------------------------------------------------------
// The single-layer kind

class CellBufferSingleLayer : public ::testing::Test
{
protected:
    // The mode is set before the layer is requested, so Rig.Layer gets the single-layer kind.
    CellBufferSingleLayer() : Rig(4, 3)
    {
        Rig.Buffer.SetMode(EQuorvinCellBufferMode::SingleLayer);
        Layer = Rig.Layer(Chain({{1, 0}}));
    }

    FQVCellBufferRig Rig;
    FQVCellBufLayerBase* Layer = nullptr;
};

TEST_F(CellBufferSingleLayer, EveryChainResolvesToTheOneLayer)
{
    ASSERT_NE(Layer, nullptr);
    EXPECT_NE(dynamic_cast<FQVCellBufLayer*>(Layer), nullptr);
    // In this mode every chain, whatever its keys, depth or write mode, resolves to the same layer
    // object.
    EXPECT_EQ(Rig.Layer(Chain({{2, 5}, {3, 1}})), Layer);
    EXPECT_EQ(Rig.Layer(RootChain(), 1, EQuorvinLayerWriteMode::Overwrite), Layer)
        << "a write mode never replaces the only layer kind of the mode";
    FQVCellBufLayerSettings Settings = OpenSettings(4, 3);
    Settings.bBlendForegroundColors = true;
    Layer->UpdateSettings(Settings);
    // UpdateSettings does not take bBlendForegroundColors for this layer kind; it reads back
    // false.
    EXPECT_FALSE(Layer->GetLayerSettings().bBlendForegroundColors);
}

TEST_F(CellBufferSingleLayer, StoresStraightIntoThePixelBuffers)
{
    const FLinearColor HalfRed(1.0f, 0.0f, 0.0f, 0.5f);
    FQuorvinCell Cell = MakeCell(' ', HalfRed, White);
    Cell.Brightness = 0.25f;
    EXPECT_TRUE(Rig.Put(Layer, 1, 1, Cell));
    // Alpha 0.5 premultiplies red to 255 * 0.5 = 127.5, which rounds to 128, and alpha is stored
    // as 128.
    EXPECT_EQ(ColorAt(*Rig.Buffer.BackgroundColors, 1, 1), FColor(128, 0, 0, 128)) << "premultiplied by alpha";
    // Brightness goes into the R channel of ExtraCellData.
    EXPECT_EQ(FloatAt(*Rig.Buffer.ExtraCellData, 1, 1).R, 0.25f);
    EXPECT_EQ(ColorAt(*Rig.Buffer.ForegroundColors, 1, 1), FColor(0, 0, 0, 0)) << "a space shows no glyph";
    // Writing straight into the pixels sets bFullRedraw, so the next Flatten reports a change.
    EXPECT_TRUE(Rig.Buffer.bFullRedraw);

    // A full redraw composites nothing in this mode: the pixels stay as the layer wrote them.
    EXPECT_TRUE(Rig.Buffer.Flatten());
    EXPECT_EQ(ColorAt(*Rig.Buffer.BackgroundColors, 1, 1), FColor(128, 0, 0, 128));
    // No cells are kept in the buffer itself, so the top cell at a written position is empty.
    EXPECT_EQ(Rig.Buffer.GetNumCells(), 0);
    EXPECT_EQ(Rig.Buffer.GetTopCell(FIntPoint(1, 1), {}).bEmpty, true);
}

// Columns 4 and -1 and row 3 lie outside the 4x3 terminal. Each write returns false, and both
// buffers stay clear, which shows no write was carried into a neighbouring row.
TEST_F(CellBufferSingleLayer, CellsBeyondTheTerminalAreClippedNotWrappedIntoTheNextRow)
{
    EXPECT_FALSE(Rig.Put(Layer, 4, 0, MakeCell(' ', Red, White)));
    EXPECT_FALSE(Rig.Put(Layer, -1, 1, MakeCell(' ', Red, White)));
    EXPECT_FALSE(Rig.Put(Layer, 0, 3, MakeCell(' ', Red, White)));
    EXPECT_TRUE(Rig.Buffer.BackgroundColors->IsClear());
    EXPECT_TRUE(Rig.Buffer.ExtraCellData->IsClear());
}

TEST_F(CellBufferSingleLayer, ClearWipesTheImageAndReportsIt)
{
    Rig.Put(Layer, 0, 0, MakeCell(' ', Red, White));
    Rig.Buffer.Flatten();
    Rig.Owner.Iteration = 2;
    // With the iteration moved on, the newer frame's payload clears the layer, which here means
    // the pixel buffers themselves.
    Layer->ApplyLayerSettings(OpenSettings(4, 3), 2, true);
    EXPECT_TRUE(Rig.Buffer.BackgroundColors->IsClear());
    EXPECT_TRUE(Rig.Buffer.Flatten()) << "the wiped image is a frame of its own";
}

// In this mode deleting any chain, even one no layer was made for, and removing screen object 1
// both reset the one layer and wipe its pixels.
TEST_F(CellBufferSingleLayer, DeleteLayerAndRemovingTheObjectHardResetTheLayer)
{
    Rig.Put(Layer, 0, 0, MakeCell(' ', Red, White));
    EXPECT_TRUE(Rig.Buffer.DeleteLayer(Chain({{9, 9}})));
    EXPECT_TRUE(Rig.Buffer.BackgroundColors->IsClear());
    Rig.Put(Layer, 0, 0, MakeCell(' ', Blue, White));
    Rig.Buffer.RemoveScreenObjectLayers(1);
    EXPECT_TRUE(Rig.Buffer.BackgroundColors->IsClear());
}
