// Layer keys and key chains of screen objects, checked against a real cell buffer: siblings never
// share a key, so no layer move replaces a sibling's layer.

#include "ScreenObjectTestFixture.h"

namespace
{
using FLayerKeyTest = FQVScreenObjectTest;

// Counts only records whose Type is "Operation" and whose Operation matches, so records of other
// types are skipped even if their Operation field is equal; the tests call it after Log.Clear() to
// count what one step emitted.
int32 CountOperations(const FQVScreenObjectLog& Log, EQuorvinCellBufferOperation Operation)
{
    int32 Count = 0;
    for (const FQVPayloadRecord& Record : Log.Payloads)
    {
        Count += Record.Type == TEXT("Operation") && Record.Operation == Operation ? 1 : 0;
    }
    return Count;
}
}

TEST_F(FLayerKeyTest, MovingAChildBetweenParentsKeepsTheOldSiblingsLayer)
{
    // The buffer belongs to the root's ID, and ApplyPayloads replays the logged payloads into it,
    // so glyph checks show what the buffer made of them.
    FQVScreenObjectBuffer Cells(Root->GetID().GetID());
    UQVRecordingScreenObject* OldParent = AddChild(Root, TEXT("P1"));
    UQVRecordingScreenObject* NewParent = AddChild(Root, TEXT("P2"));
    UQVRecordingScreenObject* Moving = AddChild(OldParent, TEXT("X"));
    UQVRecordingScreenObject* Sibling = AddChild(OldParent, TEXT("S"));
    AddChild(NewParent, TEXT("Y"));
    // Keys are handed out in order below a parent: X took 0 and S took 1 under P1, and Y takes 0
    // under P2.
    ASSERT_EQ(Sibling->GetLayerKey_(), 1);
    DrawCell(Sibling, 'S', 2, 0);
    DrawCell(Moving, 'X', 4, 0);
    ApplyPayloads(Cells.Buffer);
    ASSERT_EQ(Cells.GlyphAt(2, 0), 'S');
    ASSERT_EQ(Cells.GlyphAt(4, 0), 'X');

    // Key 0 is taken below the new parent, so the moving child gets key 1: its old sibling's key.
    ASSERT_TRUE(NewParent->AddScreenObject(Moving));
    // Y already holds key 0 below P2, so the first free key there is 1, the same number S keeps
    // under P1.
    EXPECT_EQ(Moving->GetLayerKey_(), 1);
    // Every layer move that carries a root ID other than -1 must name NewParent at link 1 of its
    // target chain, so no move lands on the chain under P1 that S's key 1 still uses.
    for (const FQVPayloadRecord& Record : Log.Payloads)
    {
        if (Record.Operation == EQuorvinCellBufferOperation::MoveLayer && Record.RootID != -1)
        {
            EXPECT_EQ(Record.Target.Links[1].ScreenObjectID, NewParent->GetID().GetID()) << "a move below the old parent";
        }
    }
    // S's glyph at (2,0) survives the replay, so its layer under P1 was not replaced.
    ApplyPayloads(Cells.Buffer);
    EXPECT_EQ(Cells.GlyphAt(2, 0), 'S');
    // The moved child's layer was removed with it; it shows again when it draws below its new parent.
    DrawCell(Moving, 'x', 5, 0);
    ApplyPayloads(Cells.Buffer);
    EXPECT_EQ(Cells.GlyphAt(5, 0), 'x');
    EXPECT_EQ(Cells.GlyphAt(2, 0), 'S');
}

TEST_F(FLayerKeyTest, ReKeyingOntoASiblingsKeyIsRefused)
{
    FQVScreenObjectBuffer Cells(Root->GetID().GetID());
    UQVRecordingScreenObject* First = AddChild(Root, TEXT("A"));
    UQVRecordingScreenObject* Second = AddChild(Root, TEXT("B"));
    DrawCell(First, 'A', 0, 0);
    DrawCell(Second, 'B', 1, 0);
    ApplyPayloads(Cells.Buffer);
    Log.Clear();

    // Key 1 belongs to B, so the change is dropped: A keeps key 0, and no payload or OnSetLayerKey
    // event is produced.
    First->SetSubLayer(1);
    EXPECT_EQ(First->GetLayerKey_(), 0);
    EXPECT_TRUE(Log.Payloads.IsEmpty());
    EXPECT_TRUE(Log.EventsOf(TEXT("A.OnSetLayerKey")).IsEmpty());

    // A free key moves the layer with its cells.
    First->SetSubLayer(5);
    EXPECT_EQ(First->GetLayerKey_(), 5);
    EXPECT_EQ(CountOperations(Log, EQuorvinCellBufferOperation::MoveLayer), 1);
    ApplyPayloads(Cells.Buffer);
    EXPECT_EQ(Cells.GlyphAt(0, 0), 'A');
    EXPECT_EQ(Cells.GlyphAt(1, 0), 'B');
    EXPECT_EQ(Root->GetChildScreenObjectAtLayer(5), First);
}

TEST_F(FLayerKeyTest, MoveChildToFrontTakesTheNextKeyAndMovesTheLayerInFront)
{
    FQVScreenObjectBuffer Cells(Root->GetID().GetID());
    UQVRecordingScreenObject* First = AddChild(Root, TEXT("A"));
    AddChild(Root, TEXT("B"));
    UQVRecordingScreenObject* Third = AddChild(Root, TEXT("C"));
    EXPECT_EQ(Third->GetLayerKey_(), 2);
    DrawCell(First, 'A', 0, 0);
    DrawCell(Third, 'C', 0, 0);
    ApplyPayloads(Cells.Buffer);
    ASSERT_EQ(Cells.GlyphAt(0, 0), 'C');

    // The keys are A=0, B=1, C=2, so A gets the highest key plus one, 3, and its 'A' replaces C's
    // at (0,0).
    Root->MoveChildToFront(First);
    EXPECT_EQ(First->GetLayerKey_(), 3);
    EXPECT_EQ(CountOperations(Log, EQuorvinCellBufferOperation::MoveLayer), 1);
    ApplyPayloads(Cells.Buffer);
    EXPECT_EQ(Cells.GlyphAt(0, 0), 'A');

    // None of these three calls checks anything itself, but Third then gets 4, which shows the
    // highest key was still 3 after them.
    Root->MoveChildToFront(First);
    Root->MoveChildToFront_ByIndex(-1);
    Root->MoveChildToFront_ByIndex(3);
    Third->MoveToFront();
    EXPECT_EQ(Third->GetLayerKey_(), 4);
    Root->MoveChildToFrontBySubChildID(First->GetID());
    EXPECT_EQ(First->GetLayerKey_(), 5);
    EXPECT_EQ(Root->GetHighestChildLayerKey_(), 5);
    // An object with no children reports MIN_int32 as its highest child key.
    EXPECT_EQ(Make(TEXT("L"))->GetHighestChildLayerKey_(), MIN_int32);
}

TEST_F(FLayerKeyTest, MovingToTheFrontPastTheLargestKeySaturatesAndIsRefused)
{
    // T takes key MAX_int32, so the next key after the highest would overflow.
    UQVRecordingScreenObject* Top = AddChild(Root, TEXT("T"), MAX_int32);
    UQVRecordingScreenObject* Low = AddChild(Root, TEXT("L"));
    Log.Clear();
    // The next key saturates at MAX_int32, which T already holds, so the move is refused and L
    // keeps key 0 with no payload.
    Root->MoveChildToFront(Low);
    EXPECT_EQ(Low->GetLayerKey_(), 0);
    EXPECT_EQ(Top->GetLayerKey_(), MAX_int32);
    EXPECT_TRUE(Log.Payloads.IsEmpty());
}

TEST_F(FLayerKeyTest, ChangingAKeyMovesOneLayerAndTheSubtreesChainsFollow)
{
    UQVRecordingScreenObject* Parent = AddChild(Root, TEXT("P"));
    UQVRecordingScreenObject* Child = AddChild(Parent, TEXT("C"));
    UQVRecordingScreenObject* Grandchild = AddChild(Child, TEXT("G"));
    Log.Clear();

    // Only P's own layer moves, with one MoveLayer, while link 1 of each descendant's chain now
    // carries 4.
    Parent->SetSubLayer(4);
    EXPECT_EQ(CountOperations(Log, EQuorvinCellBufferOperation::MoveLayer), 1);
    EXPECT_EQ(Grandchild->GetLayerKeyChain().Links[1].Key.Value, 4);
    EXPECT_EQ(Child->GetLayerKeyChain().Links[1].Key.Value, 4);
    // Descendants first, the changed object's own chain event last.
    EXPECT_EQ(Log.EventsOf(TEXT("G.OnSetLayerKeyChain")).Num(), 1);
    const TArray<FString> Events = Log.EventsWithoutDirtyMarks();
    EXPECT_LT(Events.Find(TEXT("G.OnSetParentLayerKeyChain")), Events.Find(TEXT("C.OnSetLayerKeyChain")));
    EXPECT_LT(Events.Find(TEXT("C.OnSetParentLayerKeyChain")), Events.Find(TEXT("P.OnSetLayerKeyChain")));
    EXPECT_LT(Events.Find(TEXT("P.OnSetLayerKeyChain")), Events.Find(TEXT("P.OnSetLayerKey")));

    Log.Clear();
    // Setting the same key again produces nothing, and so does the root's SetSubLayer(9).
    Parent->SetSubLayer(4);
    Root->SetSubLayer(9);
    EXPECT_TRUE(Log.Events.IsEmpty());
    EXPECT_TRUE(Log.Payloads.IsEmpty());
}

TEST_F(FLayerKeyTest, OpacityAndBrightnessAreClampedAndSentOncePerChange)
{
    UQVRecordingScreenObject* Child = AddChild(Root, TEXT("C"));
    Log.Clear();
    // The repeated 0.5 is not sent again, 1.5 is clamped to 1 and -1 to 0, which makes three sends
    // and three change events; at opacity 0 IsVisible(false) is false.
    Child->SetMasterOpacity(0.5f);
    Child->SetMasterOpacity(0.5f);
    Child->SetMasterOpacity(1.5f);
    EXPECT_EQ(Child->GetMasterOpacity(), 1.0f);
    Child->SetMasterOpacity(-1.0f);
    EXPECT_EQ(Child->GetMasterOpacity(), 0.0f);
    EXPECT_EQ(CountOperations(Log, EQuorvinCellBufferOperation::SetLayerOpacity), 3);
    EXPECT_FALSE(Child->IsVisible(false));

    // Brightness is clamped only from below: 3.0 is kept and -2 becomes 0, so two sends.
    Child->SetMasterBrightness(3.0f);
    EXPECT_EQ(Child->GetMasterBrightness(), 3.0f);
    Child->SetMasterBrightness(-2.0f);
    EXPECT_EQ(Child->GetMasterBrightness(), 0.0f);
    EXPECT_EQ(CountOperations(Log, EQuorvinCellBufferOperation::SetLayerBrightness), 2);
    EXPECT_EQ(Log.EventsOf(TEXT("C.OnMasterOpacityChanged")).Num(), 3);
}

TEST_F(FLayerKeyTest, LayerOperationsCarryTheObjectsStateAndChain)
{
    UQVRecordingScreenObject* Child = AddChild(Root, TEXT("C"));
    Child->SetMasterBrightness(0.25f);
    Child->LayerWriteMode = EQuorvinLayerWriteMode::Overwrite;
    Log.Clear();

    // The three calls emit InitLayer, SetCellBufferMode and DeleteLayer in that order. InitLayer
    // carries the chain, the brightness, the write mode, a draw rect of the whole Columns x Rows
    // terminal and the clip flag, and ResetScreenObject leaves the cell buffer mode as it was set.
    Child->UpdateLayerState();
    Child->SetCellBufferMode(EQuorvinCellBufferMode::SingleLayer);
    Child->ResetScreenObject();
    EXPECT_EQ(Log.OperationNames(), TArray<FString>({TEXT("C:InitLayer"), TEXT("C:SetCellBufferMode"), TEXT("C:DeleteLayer")}));
    const FQVPayloadRecord& Init = Log.Payloads[0];
    EXPECT_EQ(Init.Chain, Child->GetLayerKeyChain());
    EXPECT_EQ(Init.Settings.MasterBrightness, 0.25f);
    EXPECT_EQ(Init.Settings.LayerWriteMode, EQuorvinLayerWriteMode::Overwrite);
    EXPECT_EQ(Init.Settings.DrawRect, FQVIntRect(0, 0, Columns, Rows));
    EXPECT_TRUE(Init.Settings.bClipToDrawRect);
    EXPECT_EQ(Child->GetCellBufferMode(), EQuorvinCellBufferMode::SingleLayer);
}
