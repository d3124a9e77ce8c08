// Multi-layers: cell and rectangle storage, the sub-layer tree along key chains, hidden parents,
// the overwrite kind, reports and moving layers.

#include "CellBuffer/QVCellBufOverwriteLayer.h"
#include "Support/CellBufferTestSupport.h"

#include <gtest/gtest.h>

using namespace QVCellBufferTest;

namespace
{
const FLinearColor Red(1.0f, 0.0f, 0.0f, 1.0f);
const FLinearColor White(1.0f, 1.0f, 1.0f, 1.0f);

// The tests take the root layer to be a multi-layer.
FQVCellBufMultiLayer* Root(FQVCellBufferRig& Rig) { return static_cast<FQVCellBufMultiLayer*>(Rig.Buffer.GetRootLayer()); }
} // namespace

TEST(MultiLayer, OneCellPerZIndexAtAPosition)
{
    FQVCellBufferRig Rig(10, 5);
    FQVCellBufMultiLayer* Layer = Rig.Multi(Chain({{1, 0}}));
    // A second cell at the same position and z index replaces the first, while another z index
    // adds a cell on top; GetNumCells still counts one.
    Rig.Put(Layer, 2, 2, MakeCell('A', Red, White, 0));
    Rig.Put(Layer, 2, 2, MakeCell('B', Red, White, 0));
    Rig.Put(Layer, 2, 2, MakeCell('C', Red, White, 3));
    EXPECT_EQ(Layer->GetNumCells(), 1);
    // GetCell returns the highest z index, so erasing z 3 uncovers B, and a second erase of z 3
    // finds nothing.
    EXPECT_EQ(Layer->GetCell(FIntPoint(2, 2), false)->Glyph, 'C');
    EXPECT_TRUE(Layer->EraseCell(FIntPoint(2, 2), 3));
    EXPECT_EQ(Layer->GetCell(FIntPoint(2, 2), false)->Glyph, 'B');
    EXPECT_FALSE(Layer->EraseCell(FIntPoint(2, 2), 3));
    EXPECT_TRUE(Layer->EraseCell(FIntPoint(2, 2), 0));
    EXPECT_FALSE(Layer->GetOccupiedPositions().Contains(FIntPoint(2, 2)));
    EXPECT_EQ(Layer->GetNumCells(), 0);

    Rig.Buffer.MarkAllClean();
    // EraseCellsAt on an empty position still returns true and marks the position dirty.
    EXPECT_TRUE(Layer->EraseCellsAt(FIntPoint(4, 4)));
    EXPECT_TRUE(Rig.Buffer.DirtyCells.Contains(FIntPoint(4, 4)));
}

TEST(MultiLayer, CellsStaySortedAcrossManyPositions)
{
    FQVCellBufferRig Rig(16, 16);
    FQVCellBufMultiLayer* Layer = Rig.Multi(Chain({{1, 0}}));
    for (int32 I = 0; I < 256; ++I)
    {
        // 97 is odd, so I * 97 mod 256 visits every index once in scrambled order (I = 1 gives 97,
        // at (1, 6)); storing index + 1 as the glyph lets each position be checked.
        const int32 Scrambled = (I * 97) % 256;
        Rig.Put(Layer, Scrambled % 16, Scrambled / 16, MakeCell(Scrambled + 1, Red, White));
    }
    for (int32 I = 0; I < 256; ++I)
    {
        const FQuorvinCell* Cell = Layer->GetCell(FIntPoint(I % 16, I / 16), false);
        ASSERT_NE(Cell, nullptr);
        EXPECT_EQ(Cell->Glyph, I + 1);
    }
}

TEST(MultiLayer, FastRectangles)
{
    FQVCellBufferRig Rig(10, 5);
    FQVCellBufMultiLayer* Layer = Rig.Multi(Chain({{1, 0}}));
    // X0 equal to X1 has no width and is refused, while X1 of 10 on a 10-wide buffer is accepted.
    EXPECT_FALSE(Layer->AddRect(FQVIntRect(2, 2, 2, 4), Red, Red, 0)) << "no width";
    EXPECT_TRUE(Layer->AddRect(FQVIntRect(5, 0, 10, 5), Red, Red, 0)) << "X1 on the right edge";
    // The same rectangle at the same z index replaces the stored one, taking White and the chain
    // owner's ID 1; z index 1 adds a second.
    EXPECT_TRUE(Layer->AddRect(FQVIntRect(5, 0, 10, 5), White, White, 0));
    EXPECT_EQ(Layer->GetNumRects(), 1);
    EXPECT_EQ(Layer->GetRects(false)[0].BGColor, White);
    EXPECT_EQ(Layer->GetRects(false)[0].ScreenObjectID, 1);
    EXPECT_TRUE(Layer->AddRect(FQVIntRect(5, 0, 10, 5), Red, Red, 1));
    EXPECT_EQ(Layer->GetNumRects(), 2);
}

TEST(MultiLayer, FastRectanglesThroughOverflowLevelsAndFilters)
{
    FQVCellBufferRig Rig(4, 10);
    FQVCellBufMultiLayer* Layer = Rig.Multi(Chain({{1, 0}}));
    FQVDrawOverflowData Hidden;
    Hidden.OverflowMode = EQuorvinOverflowMode::Hidden;
    Hidden.Rect = FQVIntRect(0, 0, 5, 5);
    TArray<FString> Log;
    // The tint filter's colour replaces the drawn Red, as the stored BGColor shows, and the log
    // records each rectangle that reaches the filter.
    TSharedPtr<FQVRecordingFilterPayload> Tint = MakeShared<FQVRecordingFilterPayload>(TEXT("T"), &Log);
    Tint->bTint = true;
    Tint->Tint = White;
    TArray<TSharedPtr<FQVFilterPayload>> Filters = {Tint};
    Layer->LentFilterPayloads = &Filters;
    // Clipped by the level to (3, 3)-(5, 5), then by the layer's width of 4.
    EXPECT_TRUE(Layer->DrawFastRect(FQVIntRect(3, 3, 8, 8), Red, Red, 0, {Hidden}));
    // (6, 6) lies outside the hidden level's (0, 0)-(5, 5), so nothing is left to draw.
    EXPECT_FALSE(Layer->DrawFastRect(FQVIntRect(6, 6, 8, 8), Red, Red, 0, {Hidden}));
    // The layer holds a pointer to the local array, so the pointer is cleared before Filters goes
    // out of scope.
    Layer->LentFilterPayloads = nullptr;
    const TArray<FQVFastRect> Rects = Layer->GetRects(false);
    ASSERT_EQ(Rects.Num(), 1);
    EXPECT_EQ(Rects[0].Rect, FQVIntRect(3, 3, 4, 5));
    EXPECT_EQ(Rects[0].BGColor, White);
    EXPECT_EQ(Log.Num(), 1) << "an empty rectangle reaches no filter";

    FQVDrawOverflowData Wrap;
    Wrap.OverflowMode = EQuorvinOverflowMode::Wrap;
    Wrap.Rect = FQVIntRect(0, 0, 4, 10);
    // (3, 6)-(5, 7) crosses the wrap width of 4 and is stored as two pieces, which together with
    // the earlier rectangle make three.
    EXPECT_TRUE(Layer->DrawFastRect(FQVIntRect(3, 6, 5, 7), Red, Red, 2, {Wrap}));
    EXPECT_EQ(Layer->GetNumRects(), 3) << "a wrapped rectangle is stored as its pieces";
}

TEST(MultiLayer, SubLayersAreFoundAndCreatedAlongKeyChains)
{
    FQVCellBufferRig Rig(10, 5);
    // Pairs are object ID then key, as OwnerObjectID 2 and key -1 show; asking for the two-link
    // chain also makes the {1, 3} layer, so with the root there are three.
    FQVCellBufLayerBase* Deep = Rig.Layer(Chain({{1, 3}, {2, -1}}));
    ASSERT_NE(Deep, nullptr);
    EXPECT_EQ(Rig.Buffer.GetNumLayers(), 3) << "the intermediate layer is made on the way";
    EXPECT_EQ(Root(Rig)->GetLayer(Chain({{1, 3}, {2, -1}})), Deep);
    EXPECT_EQ(Root(Rig)->GetLayer(Chain({{1, 3}, {9, -1}})), nullptr) << "another object at the key";
    EXPECT_EQ(Root(Rig)->GetLayer(Chain({{1, 3}, {2, -1}}, 8)), nullptr) << "another root";
    // The root chain finds the root layer itself.
    EXPECT_EQ(Root(Rig)->GetLayer(RootChain()), Root(Rig));
    EXPECT_EQ(Deep->GetLayerKey(), -1);
    EXPECT_EQ(Deep->OwnerObjectID, 2);
}

TEST(MultiLayer, AnotherObjectAtAKeyTakesOverTheLayerEmpty)
{
    FQVCellBufferRig Rig(10, 5);
    FQVCellBufLayerBase* Parent = Rig.Layer(Chain({{1, 3}}));
    Rig.Layer(Chain({{1, 3}, {2, 0}}));
    Rig.Put(Parent, 1, 1, MakeCell('A', Red, White));
    // Object 5 asking at key 3 gets the same layer object back, now owned by 5, with its cells and
    // sub-layers cleared.
    FQVCellBufLayerBase* Taken = Rig.Layer(Chain({{5, 3}}));
    EXPECT_EQ(Taken, Parent);
    EXPECT_EQ(Taken->OwnerObjectID, 5);
    EXPECT_EQ(Taken->GetNumCells(), 0);
    EXPECT_EQ(Taken->GetNumSubLayers(), 0);
}

TEST(MultiLayer, ARequestFromAnotherRootHardResetsASubLayer)
{
    FQVCellBufferRig Rig(10, 5);
    FQVCellBufMultiLayer* Layer = Rig.Multi(Chain({{1, 3}}));
    Rig.Layer(Chain({{1, 3}, {2, 0}}));
    Rig.Put(Layer, 1, 1, MakeCell('A', Red, White));
    FQVLayerKeyChain Foreign = Chain({{1, 3}, {2, 0}}, 8);
    // The chain with root 8 reaches the {1, 3} layer, which adopts root 8 and loses its cells.
    EXPECT_NE(Layer->GetOrCreateSubLayer(Foreign, OpenSettings(10, 5)), nullptr);
    EXPECT_EQ(Layer->LayerKeyChain.RootID, 8);
    EXPECT_EQ(Layer->GetNumCells(), 0);
}

TEST(MultiLayer, InvalidChainsMakeNoLayer)
{
    FQVCellBufferRig Rig(10, 5);
    Rig.Layer(Chain({{1, 0}}));
    FQVLayerKeyChain Mismatch = Chain({{1, 0}});
    // The root link's key no longer matches the root layer's, so the chain cannot be followed.
    Mismatch.Links[0].Key = FQVLayerKey(4);
    EXPECT_EQ(Root(Rig)->GetOrCreateSubLayer(Mismatch, OpenSettings(10, 5)), nullptr);
    EXPECT_EQ(Root(Rig)->GetOrCreateSubLayer(FQVLayerKeyChain(), OpenSettings(10, 5)), nullptr);
    EXPECT_EQ(Rig.Buffer.GetOrCreateLayer(FQVLayerKeyChain(), OpenSettings(10, 5)), nullptr);
    // Empty chains, and a chain whose first object is -1, make nothing, whether asked through the
    // layer or the buffer.
    EXPECT_EQ(Rig.Buffer.GetOrCreateLayer(Chain({{-1, 0}}), OpenSettings(10, 5)), nullptr);
}

TEST(MultiLayer, ALayerAlwaysHasTheKindItsLatestPayloadAsksFor)
{
    FQVCellBufferRig Rig(10, 5);
    const FQVLayerKeyChain Target = Chain({{1, 0}});
    Rig.Layer(Target);
    Rig.Layer(Chain({{1, 0}, {2, 0}}));
    // Asking for Overwrite turns the layer into an overwrite layer and drops its sub-layer.
    FQVCellBufLayerBase* Replaced = Rig.Layer(Target, 1, EQuorvinLayerWriteMode::Overwrite);
    EXPECT_NE(dynamic_cast<FQVCellBufOverwriteLayer*>(Replaced), nullptr);
    EXPECT_EQ(Replaced->GetNumSubLayers(), 0);
}

TEST(MultiLayer, DeleteLayerOnlyForItsOwner)
{
    FQVCellBufferRig Rig(10, 5);
    Rig.Layer(Chain({{1, 0}}));
    // Object 2 does not own the layer at key 0, so nothing is deleted.
    EXPECT_FALSE(Rig.Buffer.DeleteLayer(Chain({{2, 0}})));
    EXPECT_NE(Root(Rig)->GetLayer(Chain({{1, 0}})), nullptr);
    EXPECT_TRUE(Rig.Buffer.DeleteLayer(Chain({{1, 0}})));
    EXPECT_EQ(Root(Rig)->GetLayer(Chain({{1, 0}})), nullptr);

    // The root's own chain hard-resets the root instead.
    Rig.Put(Root(Rig), 1, 1, MakeCell('A', Red, White));
    EXPECT_TRUE(Rig.Buffer.DeleteLayer(RootChain()));
    EXPECT_EQ(Rig.Buffer.GetNumCells(), 0);
    EXPECT_NE(Rig.Buffer.GetRootLayer(), nullptr);
}

TEST(MultiLayer, HiddenParentsHideEveryDescendantUntilEachAncestorShows)
{
    FQVCellBufferRig Rig(10, 5);
    FQVCellBufLayerBase* Top = Rig.Layer(Chain({{1, 0}}));
    FQVCellBufMultiLayer* Middle = Rig.Multi(Chain({{1, 0}, {2, 0}}));
    FQVCellBufMultiLayer* Leaf = Rig.Multi(Chain({{1, 0}, {2, 0}, {3, 0}}));
    Top->Hide();
    Middle->SetOpacity(0.0f);
    // Top's Hide and Middle's zero opacity both count as hidden parents, so the leaf stays hidden
    // until Middle's opacity comes back as well.
    EXPECT_EQ(Leaf->GetHiddenParents().Num(), 2);
    Top->Show();
    EXPECT_FALSE(Leaf->IsVisible(false));
    Middle->SetOpacity(1.0f);
    EXPECT_TRUE(Leaf->IsVisible(false));

    Middle->SoftHide();
    EXPECT_TRUE(Leaf->IsVisible(true)) << "soft hiding hides no sub-layer";

    // A layer made below a hidden one starts hidden.
    Top->Hide();
    FQVCellBufMultiLayer* Late = Rig.Multi(Chain({{1, 0}, {4, 1}}));
    EXPECT_FALSE(Late->IsVisible(false));
}

TEST(MultiLayer, OverwriteLayersStoreRelativeToTheirDrawRect)
{
    FQVCellBufferRig Rig(20, 10);
    const FQVLayerKeyChain Target = Chain({{1, 0}});
    FQVCellBufLayerSettings Settings = OpenSettings(20, 10, EQuorvinLayerWriteMode::Overwrite);
    Settings.DrawRect = FQVIntRect(4, 2, 14, 8);
    FQVCellBufMultiLayer* Layer = static_cast<FQVCellBufMultiLayer*>(Rig.Buffer.GetOrCreateLayer(Target, Settings));
    // The draw rect's top-left (4, 2) is subtracted when a cell is stored, so (10, 5) is kept at
    // (6, 3).
    Layer->ApplyLayerSettings(Settings, 1, true);
    Rig.Put(Layer, 10, 5, MakeCell('A', Red, White));
    EXPECT_TRUE(Layer->GetOccupiedPositions().Contains(FIntPoint(6, 3)));

    Rig.Buffer.MarkAllClean();
    Settings.DrawRect = FQVIntRect(5, 2, 15, 8);
    // Moving X0 to 5 shows the same stored cell at (11, 5), and both the old (10, 5) and the new
    // (11, 5) are dirty.
    Layer->ApplyLayerSettings(Settings, 2, true);
    EXPECT_NE(Layer->GetCell(FIntPoint(11, 5), false), nullptr);
    EXPECT_TRUE(Rig.Buffer.DirtyCells.Contains(FIntPoint(10, 5)));
    EXPECT_TRUE(Rig.Buffer.DirtyCells.Contains(FIntPoint(11, 5)));
    EXPECT_FALSE(Rig.Buffer.ChangedLayers.HasMarkedChain()) << "it marked both places itself";
}

TEST(MultiLayer, CellPositionsHonourOffsetClipAndVisibility)
{
    FQVCellBufferRig Rig(10, 5);
    FQVCellBufMultiLayer* Layer = Rig.Multi(Chain({{1, 0}}));
    FQVCellBufMultiLayer* Sub = Rig.Multi(Chain({{1, 0}, {2, 0}}));
    Rig.Put(Layer, 1, 1, MakeCell('A', Red, White));
    Rig.Put(Sub, 2, 2, MakeCell('B', Red, White));
    Layer->ClippedDrawRect = FQVIntRect(0, 0, 3, 3);
    // With offset (3, 0) the cell at (1, 1) lands at (4, 1); the sub-layer's (2, 2) is not offset.
    Layer->AddOffset(FIntPoint(3, 0));
    EXPECT_EQ(Layer->GetCellPositions(false).Num(), 1) << "(4, 1) lies outside the clipped draw rect";
    Layer->OverflowMode = EQuorvinOverflowMode::Visible;
    const TSet<FIntPoint> Positions = Layer->GetCellPositions(false);
    EXPECT_TRUE(Positions.Contains(FIntPoint(4, 1)));
    EXPECT_TRUE(Positions.Contains(FIntPoint(2, 2)));
    // Soft hiding drops the layer's own cell only when visibility counts; Hide drops the
    // sub-layer's cell too, and passing false ignores visibility altogether.
    Layer->SoftHide();
    EXPECT_EQ(Layer->GetCellPositions(true).Num(), 1);
    Layer->Hide();
    EXPECT_EQ(Layer->GetCellPositions(true).Num(), 0);
    EXPECT_EQ(Layer->GetCellPositions(false).Num(), 2);
}

TEST(MultiLayer, MarkedPositionsOfAScrolledFullLayerAreTheReportedOnes)
{
    // A layer full enough that its positions live in the dense window, scrolled up a row as a
    // terminal scrolls: the bitmap of marked positions must hold exactly the positions reported
    // one by one, with the clip applied to both, whether the overflow is hidden or visible.
    FQVCellBufferRig Rig(10, 5);
    FQVCellBufMultiLayer* Layer = Rig.Multi(Chain({{1, 0}}));
    for (int32 Y = 0; Y < 5; ++Y)
    {
        for (int32 X = 0; X < 10; ++X)
        {
            Rig.Put(Layer, X, Y, MakeCell('a' + X, Red, White));
        }
    }
    // Offset -1 moves the first row to y -1, off the buffer, and frees row 4 for the new 'z' row.
    Layer->AddOffset(FIntPoint(0, -1));
    for (int32 X = 0; X < 10; ++X)
    {
        Rig.Put(Layer, X, 4, MakeCell('z', Red, White));
    }
    // The clip (2, 1)-(7, 4) is 5 by 3, giving 15 positions when the overflow is hidden; visible
    // overflow keeps all 50 on-buffer positions.
    Layer->ClippedDrawRect = FQVIntRect(2, 1, 7, 4);
    for (const EQuorvinOverflowMode Mode : {EQuorvinOverflowMode::Hidden, EQuorvinOverflowMode::Visible})
    {
        Layer->OverflowMode = Mode;
        FQVCellBitmap Marked;
        Marked.Init(10, 5);
        Layer->MarkCellPositions(Marked, false);
        int32 NumOnTerminal = 0;
        for (const FIntPoint& P : Layer->GetCellPositions(false))
        {
            // Positions off the bitmap, such as row -1, are not counted, since the bitmap cannot
            // hold them.
            if (Marked.IsInside(P))
            {
                ++NumOnTerminal;
                EXPECT_TRUE(Marked.Contains(P)) << P.X << "," << P.Y;
            }
        }
        EXPECT_EQ(Marked.Num(), NumOnTerminal);
        EXPECT_EQ(NumOnTerminal, Mode == EQuorvinOverflowMode::Hidden ? 15 : 50);
    }
}

TEST(MultiLayer, RectanglesAreReportedFrontToBackPremultiplied)
{
    FQVCellBufferRig Rig(10, 5);
    FQVCellBufMultiLayer* Layer = Rig.Multi(Chain({{1, 0}}));
    FQVCellBufMultiLayer* Front = Rig.Multi(Chain({{1, 0}, {2, 1}}));
    // Key 1 puts Front before the layer's own rectangles, and key -1 puts Back after them.
    FQVCellBufMultiLayer* Back = Rig.Multi(Chain({{1, 0}, {3, -1}}));
    Layer->SetOpacity(0.5f);
    Layer->AddRect(FQVIntRect(0, 0, 1, 1), White, FLinearColor(1.0f, 1.0f, 1.0f, 1.0f), 0);
    Layer->AddRect(FQVIntRect(1, 0, 2, 1), White, White, 5);
    Front->AddRect(FQVIntRect(2, 0, 3, 1), White, White, 0);
    Back->AddRect(FQVIntRect(3, 0, 4, 1), White, White, 0);
    const TArray<FQVFastRect> Rects = Layer->GetRects(true);
    // The order is Front, then the layer's rectangles by falling z index (5, then 0), then Back;
    // opacity 0.5 multiplies every channel of White, alpha included.
    ASSERT_EQ(Rects.Num(), 4);
    EXPECT_EQ(Rects[0].Rect.X0, 2);
    EXPECT_EQ(Rects[1].Rect.X0, 1);
    EXPECT_EQ(Rects[2].Rect.X0, 0);
    EXPECT_EQ(Rects[3].Rect.X0, 3);
    EXPECT_EQ(Rects[2].BGColor, FLinearColor(0.5f, 0.5f, 0.5f, 0.5f));
}

TEST(MultiLayer, ToStringListsTheTree)
{
    FQVCellBufferRig Rig(10, 5);
    FQVCellBufLayerBase* Sub = Rig.Layer(Chain({{1, 2}}));
    Sub->Hide();
    // Each depth indents by three more spaces, and a hidden layer ends its line with [HIDDEN].
    const FString Text = Root(Rig)->ToString(true);
    TArray<FString> Lines;
    Text.ParseIntoArray(Lines, TEXT("\n"), true);
    ASSERT_EQ(Lines.Num(), 2);
    EXPECT_TRUE(Lines[0].StartsWith(TEXT("   DEPTH: 0 | KEY: 0 | SUBLAYERS: 1")));
    EXPECT_TRUE(Lines[1].StartsWith(TEXT("      DEPTH: 1 | KEY: 2")));
    EXPECT_TRUE(Lines[1].EndsWith(TEXT(" [HIDDEN]")));
    // Sub is hidden, and with false it gives an empty string.
    EXPECT_EQ(Sub->ToString(false), FString());
}

TEST(LayerChainNode, RemembersChainsAndStopsAtMarkedNodes)
{
    FQVLayerChainNode Node;
    // The two {1, 0} chains count once, since a marked node ends the walk, and {3, 5} is the other
    // counted chain.
    Node.AddChain(Chain({{1, 0}, {2, 4}}), 0);
    Node.AddChain(Chain({{1, 0}}), 0);
    Node.AddChain(Chain({{3, 5}}), 0);
    FQVLayerKeyChain OtherRootKey = Chain({{9, 9}});
    OtherRootKey.Links[0].Key = FQVLayerKey(1);
    // A chain whose root link's key is 1 is returned only when GetMarkedChains is passed true.
    Node.AddChain(OtherRootKey, 0);
    EXPECT_EQ(Node.GetMarkedChains().Num(), 2);
    EXPECT_EQ(Node.GetMarkedChains(true).Num(), 3);
    for (const FQVLayerKeyChain& Marked : Node.GetMarkedChains())
    {
        // Every returned chain carries the test support's RootID.
        EXPECT_EQ(Marked.RootID, RootID);
    }
    Node.Reset();
    EXPECT_FALSE(Node.HasMarkedChain());
}

// ---------------------------------------------------------------------------------------------
// Moving layers

class MultiLayerMove : public ::testing::Test
{
protected:
    // Moved has a sub-layer {3, 0} and a cell at (1, 1); {4, 1} is a separate branch to move into.
    MultiLayerMove() : Rig(10, 5)
    {
        Moved = Rig.Multi(Chain({{1, 0}, {2, 0}}));
        Rig.Multi(Chain({{1, 0}, {2, 0}, {3, 0}}));
        Rig.Put(Moved, 1, 1, MakeCell('A', Red, White));
        Rig.Multi(Chain({{4, 1}}));
    }

    FQVCellBufferRig Rig;
    FQVCellBufMultiLayer* Moved = nullptr;
};

TEST_F(MultiLayerMove, KeepsContentAndSubLayersAtTheNewPlace)
{
    const FQVLayerKeyChain To = Chain({{4, 1}, {2, 7}});
    // The same layer object moves: its old chain is gone, its own chain is rewritten, its cell
    // stays, and its sub-layer is found under the new chain.
    Rig.Buffer.MoveLayer(Chain({{1, 0}, {2, 0}}), To);
    EXPECT_EQ(Root(Rig)->GetLayer(Chain({{1, 0}, {2, 0}})), nullptr);
    ASSERT_EQ(Root(Rig)->GetLayer(To), Moved);
    EXPECT_EQ(Moved->LayerKeyChain, To);
    EXPECT_EQ(Moved->GetNumCells(), 1);
    EXPECT_NE(Root(Rig)->GetLayer(Chain({{4, 1}, {2, 7}, {3, 0}})), nullptr) << "sub-layer chains follow";
}

TEST_F(MultiLayerMove, ATargetThatCannotTakeTheLayerKeepsTheSource)
{
    const FQVLayerKeyChain From = Chain({{1, 0}, {2, 0}});
    FQVLayerKeyChain BadParent = Chain({{4, 1}, {2, 7}});
    BadParent.Links[0].Key = FQVLayerKey(3); // the root link's key does not match the root layer
    // A failed move returns false and leaves the layer and its cell where they were.
    EXPECT_FALSE(Root(Rig)->MoveLayer(From, BadParent));
    EXPECT_EQ(Root(Rig)->GetLayer(From), Moved);
    EXPECT_EQ(Moved->GetNumCells(), 1);

    EXPECT_FALSE(Root(Rig)->MoveLayer(From, Chain({{1, 0}, {2, 0}, {3, 0}, {2, 1}}))) << "below itself";
    EXPECT_EQ(Root(Rig)->GetLayer(From), Moved);
}

TEST_F(MultiLayerMove, UnderAnInheritedHiddenParentTheLayerShowsAgainWithTheAncestor)
{
    FQVCellBufLayerBase* Ancestor = Rig.Layer(Chain({{4, 1}}));
    Rig.Layer(Chain({{4, 1}, {5, 0}}));
    Ancestor->Hide();
    // The target branch is hidden through Ancestor, so the moved layer takes that hidden parent on
    // and shows again with it, sub-layer included.
    Rig.Buffer.MoveLayer(Chain({{1, 0}, {2, 0}}), Chain({{4, 1}, {5, 0}, {2, 0}}));
    EXPECT_FALSE(Moved->IsVisible(false));
    Ancestor->Show();
    EXPECT_TRUE(Moved->IsVisible(false));
    EXPECT_TRUE(Root(Rig)->GetLayer(Chain({{4, 1}, {5, 0}, {2, 0}, {3, 0}}))->IsVisible(false));
}

TEST_F(MultiLayerMove, ALayerThatShowsByMovingHasItsPositionsRecomposited)
{
    // The source parent is hidden and the target is not, so the move makes Moved visible, and its
    // (1, 1) cell has to be redrawn.
    Rig.Layer(Chain({{1, 0}}))->Hide();
    Rig.Buffer.MarkAllClean();
    Rig.Buffer.MoveLayer(Chain({{1, 0}, {2, 0}}), Chain({{4, 1}, {2, 7}}));
    EXPECT_TRUE(Moved->IsVisible(false));
    EXPECT_TRUE(Rig.Buffer.DirtyCells.Contains(FIntPoint(1, 1)));
}

TEST_F(MultiLayerMove, RemovingTheObjectFindsTheMovedLayer)
{
    Rig.Buffer.MoveLayer(Chain({{1, 0}, {2, 0}}), Chain({{4, 1}, {2, 7}}));
    // Removal by owner ID 2 finds the layer at its new chain.
    Rig.Buffer.RemoveScreenObjectLayers(2);
    EXPECT_EQ(Root(Rig)->GetLayer(Chain({{4, 1}, {2, 7}})), nullptr);
}
