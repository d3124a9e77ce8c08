// Flattening composites its positions in row slices shared over the thread pool. Compositing many
// positions at once must give exactly the pixels of compositing them one at a time.

#include "CellBuffer/QVCellBitmap.h"
#include "CellBuffer/QVPixelBuffer.h"
#include "Support/CellBufferTestSupport.h"

#include <gtest/gtest.h>

using namespace QVCellBufferTest;

namespace
{
// A 40 by 12 terminal has 480 positions, so the one-by-one test below runs 480 separate
// single-position flattens.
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
    // Front, Under and Hidden each extend Back's chain by one more key pair, so all three hang
    // below Back, and hiding Hidden takes out only its own branch.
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
            // The background alpha cycles with (X + Y) % 3 through 0.3, 0.65 and 1.0. For example,
            // X + Y = 4 gives 0.3 + 0.7 * 1 / 2 = 0.65. The glyph runs through 'a' to 'z' along
            // each diagonal.
            FQuorvinCell Cell = MakeCell('a' + (X + Y) % 26, FLinearColor(Fx, Fy, 0.5f, 0.3f + 0.7f * ((X + Y) % 3) / 2.0f),
                                         FLinearColor(1.0f, Fx, Fy, 1.0f), (X * Y) % 3);
            // Brightness goes from 0.5 at X = 0 up to 1.475 at X = 39, so part of the row is
            // brightened above 1.
            Cell.Brightness = 0.5f + Fx;
            Rig.Put(Back, X, Y, Cell);
            // Roughly one position in three gets a translucent cell on Front, for example (0,0),
            // (1,1) and (3,0). Columns with X % 4 == 0 use a space glyph, and columns with X % 5
            // == 0 are inverted on top of that.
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
            // Every seventh column (X = 0, 7, ..., 35) puts an opaque '#' on Under and an 'H' on
            // Hidden. Hidden is hidden at the end, so its cells must not reach the result.
            if (X % 7 == 0)
            {
                Rig.Put(Under, X, Y, MakeCell('#', FLinearColor(0.2f, 0.2f, 0.9f, 1.0f), FLinearColor(1, 1, 1, 1)));
                Rig.Put(Hidden, X, Y, MakeCell('H', FLinearColor(1, 0, 0, 1), FLinearColor(1, 1, 1, 1)));
            }
        }
    }
    // The rectangles and the Front opacity are set after the cells, so the flatten has to
    // composite them together with the cell content.
    Front->AddRect(FQVIntRect(3, 2, 17, 9), FLinearColor(0, 0, 0, 0), FLinearColor(0.9f, 0.1f, 0.1f, 0.5f), 2);
    Back->AddRect(FQVIntRect(20, 0, 40, 12), FLinearColor(0, 0, 0, 0), FLinearColor(0.1f, 0.9f, 0.1f, 1.0f), 5);
    Front->SetOpacity(0.7f);
    Hidden->Hide();
}

// Compares all five pixel buffers exactly. For the glyph lists it compares only their lengths, not
// their contents.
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

    // AtOnce flattens every position that Draw marked in a single call, so the work is spread over
    // the row slices.
    ASSERT_TRUE(AtOnce.Buffer.Flatten());
    // MarkAllClean drops the marks left by Draw. After that, each of the 480 flattens covers
    // exactly one freshly marked position.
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
    // Guards against both buffers being empty, since two empty buffers would also compare equal.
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
        // The column step is 1, 2 or 3 depending on Round % 3. The row is (X + Round) % Height, so
        // Round 5 with X = 7 writes row 0. This way each round touches a different scatter of
        // positions.
        for (int32 X = 0; X < Width; X += 1 + Round % 3)
        {
            const int32 Y = (X + Round) % Height;
            Incremental.Put(Back, X, Y, MakeCell('0' + Round % 10, FLinearColor(0.1f * (Round % 10), 0.3f, 0.6f, 1.0f),
                                                 FLinearColor(1, 1, 0, 1), (X * Y) % 3));
        }
        // Each round flattens only the positions marked by that round's Put calls, on top of the
        // previous result.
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
    // Round Count marks Count positions on row Count. For example, Count = 3 marks (0,3), (1,3)
    // and (2,3). Each grouped flatten therefore has fewer positions than
    // FQuorvinCellBuffer::NumFlattenSlices, which leaves some slices with nothing to do.
    for (int32 Count = 1; Count < FQuorvinCellBuffer::NumFlattenSlices; ++Count)
    {
        for (int32 I = 0; I < Count; ++I)
        {
            Grouped.Buffer.MarkCellDirty(FIntPoint(I, Count));
            OneByOne.Buffer.MarkCellDirty(FIntPoint(I, Count));
            ASSERT_TRUE(OneByOne.Buffer.Flatten());
        }
        // Grouped flattens once per round. OneByOne has already flattened each of that round's
        // positions on its own.
        ASSERT_TRUE(Grouped.Buffer.Flatten());
    }
    ExpectSamePixels(Grouped.Buffer, OneByOne.Buffer);
    EXPECT_FALSE(Grouped.Buffer.BackgroundColors->IsClear());
}

namespace
{
/** A small deterministic generator, so that two rigs build the same random scene. */
class FSceneRandom
{
public:
    // Spreads consecutive seeds apart before the xorshift steps, so seed 1 starts from 2654435762.
    // The arithmetic is done in uint32 and wraps.
    explicit FSceneRandom(uint32 Seed) : State(Seed * 2654435761u + 1u) {}
    // This is a 32-bit xorshift with shifts 13, 17 and 5. It is fully determined by its state, so
    // two generators with the same seed give the same sequence.
    uint32 Next()
    {
        State ^= State << 13;
        State ^= State >> 17;
        State ^= State << 5;
        return State;
    }
    // Both ends are inclusive. Range(0, 5) takes Next() % 6, which gives 0 to 5.
    int32 Range(int32 Min, int32 Max) { return Min + static_cast<int32>(Next() % static_cast<uint32>(Max - Min + 1)); }
    bool Chance(int32 Percent) { return Range(0, 99) < Percent; }
    // Returns the element at a random index, drawing one Range value from 0 to size - 1.
    float Pick(std::initializer_list<float> Values) { return *(Values.begin() + Range(0, static_cast<int32>(Values.size()) - 1)); }

private:
    uint32 State;
};

/** Wider than one 64-position word, so spans cross word edges. */
constexpr int32 SceneWidth = 70;
constexpr int32 SceneHeight = 9;

FLinearColor RandomColor(FSceneRandom& Random)
{
    return FLinearColor(Random.Pick({0.0f, 0.25f, 0.8f, 1.0f}), Random.Pick({0.0f, 0.5f, 1.0f}),
                        Random.Pick({0.1f, 0.6f}), Random.Pick({0.0f, 0.3f, 0.65f, 1.0f}));
}

FQuorvinCell RandomCell(FSceneRandom& Random)
{
    // Glyph 0 gives a cell without a glyph. The other five are the glyphs BuildScene puts on the
    // atlas.
    const int32 Glyphs[] = {0, ' ', 'a', 'q', 'Z', '#'};
    FQuorvinCell Cell = MakeCell(Glyphs[Random.Range(0, 5)], RandomColor(Random), RandomColor(Random), Random.Range(0, 2));
    Cell.Brightness = Random.Pick({1.0f, 0.75f, 1.5f});
    if (Random.Chance(15))
    {
        Cell.CellStyle = EQuorvinCellStyle::Invert;
    }
    return Cell;
}

/** Random cells in and around the terminal, some stacked at several z-indices. */
void PutRandomCells(FQVCellBufferRig& Rig, FQVCellBufLayerBase* Layer, FSceneRandom& Random, int32 Count)
{
    for (int32 I = 0; I < Count; ++I)
    {
        // X runs from -3 to 72 and Y from -2 to 10, so part of the cells land outside the 70 by 9
        // terminal.
        Rig.Put(Layer, Random.Range(-3, SceneWidth + 2), Random.Range(-2, SceneHeight + 1), RandomCell(Random));
    }
}

/** Visibility, opacity, brightness, offset and clip of one layer, changed at random. */
void ChangeLayerState(FQVCellBufLayerBase* Layer, FSceneRandom& Random)
{
    // There are seven outcomes but only five explicit cases, so both 5 and 6 take the settings
    // branch. That branch is picked two times in seven.
    switch (Random.Range(0, 6))
    {
    case 0:
        Layer->SetOpacity(Random.Pick({0.0f, 0.4f, 0.8f, 1.0f}));
        break;
    case 1:
        Layer->SetBrightness(Random.Pick({0.5f, 1.0f, 1.25f}));
        break;
    case 2:
        Layer->SetOffset(FIntPoint(Random.Range(-4, 4), Random.Range(-2, 2)));
        break;
    case 3:
        Random.Chance(50) ? Layer->Hide() : Layer->Show();
        break;
    case 4:
        Random.Chance(50) ? Layer->SoftHide() : Layer->SoftShow();
        break;
    default:
    {
        FQVCellBufLayerSettings Settings = Layer->GetLayerSettings();
        const int32 X0 = Random.Range(-2, 40);
        const int32 Y0 = Random.Range(-1, 5);
        // The draw rect is 1 to 60 columns wide and 1 to 8 rows high, starting between (-2,-1) and
        // (40,5). It may reach past the terminal.
        Settings.DrawRect = FQVIntRect(X0, Y0, X0 + Random.Range(1, 60), Y0 + Random.Range(1, 8));
        // In 70% of cases the clip equals the draw rect. Otherwise it is the whole terminal.
        Settings.ClippedDrawRect = Random.Chance(70) ? Settings.DrawRect : FQVIntRect(0, 0, SceneWidth, SceneHeight);
        Settings.bClipToDrawRect = Random.Chance(70);
        Settings.bBlendForegroundColors = Random.Chance(50);
        Layer->UpdateSettings(Settings);
        break;
    }
    }
}

/** A random tree of layers (overwrite layers among them) with cells, rectangles and states. */
TArray<FQVCellBufLayerBase*> BuildScene(FQVCellBufferRig& Rig, uint32 Seed)
{
    // The same glyphs RandomCell draws from (glyph 0 is left out). Both rigs place them in the
    // same order.
    for (const TCHAR* Glyphs = TEXT(" aqZ#"); *Glyphs; ++Glyphs)
    {
        Rig.Atlas.AddGlyph(FQVGlyphKey(static_cast<uint32>(*Glyphs), FName(TEXT("DEFAULT"))), TSet<FQVGlyphKey>(), true);
    }
    FSceneRandom Random(Seed);
    Rig.Layer(RootChain());
    // The Chance call draws from Random before RandomColor does. Both rigs must make every draw in
    // the same order, or the same seed would build different scenes.
    Rig.Buffer.GetRootLayer()->SetBGColor(Random.Chance(50) ? FLinearColor::Transparent : RandomColor(Random));
    TArray<FQVLayerKeyChain> Chains;
    TArray<FQVCellBufLayerBase*> Layers;
    Chains.Add(RootChain());
    Layers.Add(Rig.Buffer.GetRootLayer());
    // Between 3 and 9 layers are asked for. Any that Rig.Layer does not create are skipped, so
    // Layers may end up shorter, but it is the same length in both rigs.
    const int32 NumLayers = Random.Range(3, 9);
    for (int32 Index = 0; Index < NumLayers; ++Index)
    {
        // Sub-layers hang from multi-layers only; overwrite layers stay leaves.
        int32 Parent = Random.Range(0, Chains.Num() - 1);
        // Draws again until the parent is not an overwrite layer.
        while (Layers[Parent]->WriteMode == EQuorvinLayerWriteMode::Overwrite)
        {
            Parent = Random.Range(0, Chains.Num() - 1);
        }
        // Keys never repeat, so no layer takes over or replaces another.
        FQVLayerKeyChain Chain = Chains[Parent];
        // Negative keys are -1 - Index (for example, Index 2 gives -3). Positive keys are Index
        // itself. The two ranges cannot meet, so keys stay distinct.
        const int32 Key = Random.Chance(30) ? -1 - Index : Index;
        Chain.AddKey(FQVLayerKeyLink(RootID, 200 + Index, FQVLayerKey(Key)));
        const EQuorvinLayerWriteMode Mode =
            Random.Chance(25) ? EQuorvinLayerWriteMode::Overwrite : EQuorvinLayerWriteMode::ClearEveryFrame;
        FQVCellBufLayerBase* Layer = Rig.Layer(Chain, 1, Mode);
        if (!Layer)
        {
            continue;
        }
        Chains.Add(Chain);
        Layers.Add(Layer);
    }
    for (FQVCellBufLayerBase* Layer : Layers)
    {
        // Each layer gets between 0 and 630 cells (70 * 9), so some layers are nearly full and
        // others empty.
        PutRandomCells(Rig, Layer, Random, Random.Range(0, SceneWidth * SceneHeight));
        if (Random.Chance(30))
        {
            const int32 X0 = Random.Range(-2, 60);
            const int32 Y0 = Random.Range(-1, 7);
            Layer->AddRect(FQVIntRect(X0, Y0, X0 + Random.Range(1, 20), Y0 + Random.Range(1, 4)), RandomColor(Random),
                           RandomColor(Random), Random.Range(0, 3));
        }
        // Each layer gets zero to three state changes, applied after its cells and rectangle.
        for (int32 Change = Random.Range(0, 3); Change > 0; --Change)
        {
            ChangeLayerState(Layer, Random);
        }
    }
    return Layers;
}

/** The straightforward way: every visible position composited on its own through the layer tree. */
void CompositeOneByOne(FQVCellBufferRig& Rig)
{
    // MarkAllClean drops the marks left by building the scene. Afterwards only positions the root
    // reports in Visible are written, each through WriteCompositeCell.
    Rig.Buffer.CreateDataBuffers();
    Rig.Buffer.MarkAllClean();
    FQVCellBitmap Visible;
    Visible.Init(Rig.Buffer.GetWidth(), Rig.Buffer.GetHeight());
    FQVCellBufLayerBase* Root = Rig.Buffer.GetRootLayer();
    Root->MarkCellPositions(Visible, true);
    for (int32 Y = 0; Y < Rig.Buffer.GetHeight(); ++Y)
    {
        for (int32 X = 0; X < Rig.Buffer.GetWidth(); ++X)
        {
            if (Visible.Test(X, Y))
            {
                Rig.Buffer.WriteCompositeCell(FIntPoint(X, Y), Root);
            }
        }
    }
}

/** Composites the positions the rig's changes marked one by one, as a flatten of them would. */
void CompositeMarkedOneByOne(FQVCellBufferRig& Rig)
{
    // Marked is taken before MarkAllClean empties DirtyCells. The loop then writes exactly the
    // positions the Put calls marked.
    const FQVCellBitmap Marked = Rig.Buffer.DirtyCells;
    Rig.Buffer.MarkAllClean();
    for (int32 Y = 0; Y < Rig.Buffer.GetHeight(); ++Y)
    {
        for (int32 X = 0; X < Rig.Buffer.GetWidth(); ++X)
        {
            if (Marked.Test(X, Y))
            {
                Rig.Buffer.WriteCompositeCell(FIntPoint(X, Y), Rig.Buffer.GetRootLayer());
            }
        }
    }
}
} // namespace

TEST(CellBufferFlatten, RowCompositingMatchesCompositingEachPositionThroughTheTree)
{
    // Forty seeds give forty different layer trees, built identically in both rigs.
    for (uint32 Seed = 1; Seed <= 40; ++Seed)
    {
        SCOPED_TRACE(testing::Message() << "seed " << Seed);
        FQVCellBufferRig Rows(SceneWidth, SceneHeight, true);
        FQVCellBufferRig Reference(SceneWidth, SceneHeight, true);
        TArray<FQVCellBufLayerBase*> Layers = BuildScene(Rows, Seed);
        TArray<FQVCellBufLayerBase*> ReferenceLayers = BuildScene(Reference, Seed);
        ASSERT_EQ(Layers.Num(), ReferenceLayers.Num());
        // The whole terminal is marked so that the first flatten composites every position, like
        // CompositeOneByOne does for the reference.
        Rows.Buffer.MarkAllDirty();
        ASSERT_TRUE(Rows.Buffer.Flatten());
        CompositeOneByOne(Reference);
        ExpectSamePixels(Rows.Buffer, Reference.Buffer);

        // The same changes to both. New cells: the rows rig flattens only the positions they
        // marked, the reference composites exactly those one by one. A changed layer state: both
        // composite everything anew.
        FSceneRandom Changes(Seed + 1000);
        for (int32 Round = 0; Round < 3; ++Round)
        {
            SCOPED_TRACE(testing::Message() << "round " << Round);
            const int32 Target = Changes.Range(0, Layers.Num() - 1);
            const uint32 ChangeSeed = Changes.Next();
            // Two generators with the same seed, one per rig. Both sides then draw identical cells
            // and states.
            FSceneRandom ForRows(ChangeSeed);
            FSceneRandom ForReference(ChangeSeed);
            PutRandomCells(Rows, Layers[Target], ForRows, 30);
            PutRandomCells(Reference, ReferenceLayers[Target], ForReference, 30);
            Rows.Buffer.Flatten();
            CompositeMarkedOneByOne(Reference);
            ExpectSamePixels(Rows.Buffer, Reference.Buffer);

            // ChangeLayerState continues each generator from where PutRandomCells left it, so both
            // rigs still draw the same state change.
            ChangeLayerState(Layers[Target], ForRows);
            ChangeLayerState(ReferenceLayers[Target], ForReference);
            Rows.Buffer.MarkAllDirty();
            Rows.Buffer.Flatten();
            CompositeOneByOne(Reference);
            ExpectSamePixels(Rows.Buffer, Reference.Buffer);
        }
    }
}

namespace
{
/** A stack of layers covering a terminal large enough for a flatten to share out over many threads. */
struct FLayerStack
{
    // Passed to SCOPED_TRACE so a failure names the stack it came from.
    const char* Name;
    int32 NumLayers;
    /** Background alpha of every layer above the bottom one, whose cells are opaque. */
    float UpperAlpha;
    /** Opacity of the layers at odd indices. */
    float OddOpacity;
    /** One in this many cells of the upper layers is fully transparent (0: none). */
    int32 TransparentEvery;
    /** Offset of the layers at odd indices. */
    FIntPoint OddOffset;
    /** Index of a hidden layer and of a soft-hidden one (INDEX_NONE: none). */
    int32 Hidden;
    int32 SoftHidden;
};

// 200 by 60 gives 12,000 positions, enough rows for the flatten to use many slices.
constexpr int32 WideWidth = 200;
constexpr int32 WideHeight = 60;

FQuorvinCell StackCell(const FLayerStack& Stack, int32 Index, int32 X, int32 Y, int32 Round)
{
    const float Fx = static_cast<float>(X) / WideWidth;
    const float Fy = static_cast<float>(Y) / WideHeight;
    // The bottom layer (index 0) is always fully opaque, so each position has something solid
    // under the translucent layers.
    const float Alpha = Index == 0 ? 1.0f : Stack.UpperAlpha;
    // The glyph code ' ' + n % 95 always lies between 32 and 126, the range BuildStack puts on the
    // atlas. For example, X = 3, Y = 1, Index = 2, Round = 0 gives code 38.
    FQuorvinCell Cell = MakeCell(' ' + (X + Y + Index + Round) % 95, FLinearColor(Fx, Fy, 0.25f * Index, Alpha),
                                 FLinearColor(1.0f, Fy, Fx, 1.0f), (X + Round) % 2);
    // With TransparentEvery = 3, a cell is cleared when (7X + 3Y + Index) % 3 == 0, which is about
    // one cell in three. The bottom layer is never cleared.
    if (Index > 0 && Stack.TransparentEvery > 0 && (X * 7 + Y * 3 + Index) % Stack.TransparentEvery == 0)
    {
        Cell.BGColor = FLinearColor::Transparent;
        Cell.FGColor = FLinearColor::Transparent;
    }
    // Now and then an inverted cell, and a cell without a glyph.
    if ((X + 2 * Y + Index) % 11 == 0)
    {
        Cell.CellStyle = EQuorvinCellStyle::Invert;
    }
    if ((3 * X + Y + Index) % 13 == 0)
    {
        Cell.Glyph = 0;
    }
    return Cell;
}

TArray<FQVCellBufLayerBase*> BuildStack(FQVCellBufferRig& Rig, const FLayerStack& Stack)
{
    for (uint32 Code = 32; Code < 127; ++Code)
    {
        Rig.Atlas.AddGlyph(FQVGlyphKey(Code, FName(TEXT("DEFAULT"))), TSet<FQVGlyphKey>(), true);
    }
    TArray<FQVCellBufLayerBase*> Layers;
    for (int32 Index = 0; Index < Stack.NumLayers; ++Index)
    {
        // Each layer extends the {1, 0} chain with the key pair {10 + Index, Index}, which makes
        // each chain distinct.
        FQVCellBufLayerBase* Layer = Rig.Layer(Chain({{1, 0}, {10 + Index, Index}}));
        for (int32 Y = 0; Y < WideHeight; ++Y)
        {
            for (int32 X = 0; X < WideWidth; ++X)
            {
                Rig.Put(Layer, X, Y, StackCell(Stack, Index, X, Y, 0));
            }
        }
        // Only layers at odd indices get OddOpacity and OddOffset. In the one-layer stack, index 0
        // keeps both at their defaults.
        if (Index % 2 == 1)
        {
            Layer->SetOpacity(Stack.OddOpacity);
            Layer->SetOffset(Stack.OddOffset);
        }
        // INDEX_NONE never equals an index of 0 or more, so stacks without hidden layers skip both
        // branches.
        if (Index == Stack.Hidden)
        {
            Layer->Hide();
        }
        if (Index == Stack.SoftHidden)
        {
            Layer->SoftHide();
        }
        Layers.Add(Layer);
    }
    return Layers;
}
} // namespace

TEST(CellBufferFlatten, LayerStacksSharedOverThePoolMatchCompositingEachPosition)
{
    // Eight configurations. For example, "hidden and soft-hidden layers" hides index 3 and
    // soft-hides index 2 among five layers, and offsets layers 1 and 3 by (2, 0).
    const FLayerStack Stacks[] = {
        {"one opaque layer", 1, 1.0f, 1.0f, 0, FIntPoint(0, 0), INDEX_NONE, INDEX_NONE},
        {"translucent layers over an opaque one", 8, 0.15f, 1.0f, 0, FIntPoint(0, 0), INDEX_NONE, INDEX_NONE},
        {"opacity and transparent cells", 5, 0.5f, 0.6f, 3, FIntPoint(0, 0), INDEX_NONE, INDEX_NONE},
        {"offset layers", 4, 0.4f, 1.0f, 0, FIntPoint(3, -2), INDEX_NONE, INDEX_NONE},
        {"opaque upper layers cover the rest", 6, 1.0f, 1.0f, 5, FIntPoint(-1, 1), INDEX_NONE, INDEX_NONE},
        {"hidden and soft-hidden layers", 5, 0.3f, 0.8f, 4, FIntPoint(2, 0), 3, 2},
        {"a deep stack of faint layers", 24, 0.1f, 0.9f, 7, FIntPoint(0, 0), INDEX_NONE, INDEX_NONE},
        {"glyphs over clear backgrounds", 12, 0.0f, 0.5f, 5, FIntPoint(0, 0), INDEX_NONE, INDEX_NONE},
    };
    for (const FLayerStack& Stack : Stacks)
    {
        SCOPED_TRACE(Stack.Name);
        FQVCellBufferRig Pooled(WideWidth, WideHeight, true);
        FQVCellBufferRig Reference(WideWidth, WideHeight, true);
        TArray<FQVCellBufLayerBase*> Layers = BuildStack(Pooled, Stack);
        TArray<FQVCellBufLayerBase*> ReferenceLayers = BuildStack(Reference, Stack);
        Pooled.Buffer.MarkAllDirty();
        ASSERT_TRUE(Pooled.Buffer.Flatten());
        CompositeOneByOne(Reference);
        ExpectSamePixels(Pooled.Buffer, Reference.Buffer);

        // New cells on every third row of the top layer: the flatten of the marked positions
        // against compositing each of them.
        for (int32 Y = 1; Y < WideHeight; Y += 3)
        {
            // Rows 1, 4, ..., 58 are touched, which makes 20 rows. Each starts at column Y % 5 and
            // takes every second column, so Y = 4 starts at X = 4.
            for (int32 X = Y % 5; X < WideWidth; X += 2)
            {
                // Round 1 shifts both the glyph and the colour-index parity, so every changed
                // position differs from what the first flatten wrote.
                Pooled.Put(Layers.Last(), X, Y, StackCell(Stack, Layers.Num() - 1, X, Y, 1));
                Reference.Put(ReferenceLayers.Last(), X, Y, StackCell(Stack, Layers.Num() - 1, X, Y, 1));
            }
        }
        ASSERT_TRUE(Pooled.Buffer.Flatten());
        CompositeMarkedOneByOne(Reference);
        ExpectSamePixels(Pooled.Buffer, Reference.Buffer);
        // Confirms the second flatten left content behind rather than clearing the buffers.
        EXPECT_FALSE(Pooled.Buffer.BackgroundColors->IsClear());
    }
}
