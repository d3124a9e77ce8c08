// The tick and render walks of a screen-object tree below a root screen whose real worker applies
// the frame: order and frame stamps, hidden objects that keep ticking, redraws limited to what
// changed, occlusion, the render pause, the propagation walks, and hooks that change the tree while
// a walk runs.

#include "ScreenObjectSceneFixture.h"
#include "Support/QVTestFiltersAndGadgets.h"

namespace
{
using FWalksTest = FQVSceneTest;
}

TEST_F(FWalksTest, TickAndRenderWalksVisitEachObjectOncePerFrameInKeyOrder)
{
    UQVRecordingScreenObject* Low = AddChild(Screen, TEXT("L"), 0);
    UQVRecordingScreenObject* High = AddChild(Screen, TEXT("H"), 1);
    UQVRecordingScreenObject* Front = AddChild(High, TEXT("F"), 0);
    UQVRecordingScreenObject* Back = AddChild(High, TEXT("B"), -1);
    for (UQVRecordingScreenObject* Object : {Low, High, Front, Back})
    {
        Object->bRecordFrames = true;
    }
    Log.Clear();
    Walk();

    // Ticks: lowest key first, each object's children between its two hooks. Renders: highest key
    // first, children with keys >= 0 before their parent, negative keys after it.
    EXPECT_EQ(EventsWith(TEXT("OnTick")), Strings({TEXT("L.OnTickStart"), TEXT("L.OnTickEnd"), TEXT("H.OnTickStart"),
                                                   TEXT("B.OnTickStart"), TEXT("B.OnTickEnd"), TEXT("F.OnTickStart"),
                                                   TEXT("F.OnTickEnd"), TEXT("H.OnTickEnd")}));
    EXPECT_EQ(EventsWith(TEXT("OnRender")),
              Strings({TEXT("F.OnRender"), TEXT("H.OnRender"), TEXT("B.OnRender"), TEXT("L.OnRender")}));
    EXPECT_EQ(Log.EventsOf(TEXT("F.OnAddedToScreen")).Num(), 1);
    const uint64 Frame = GFrameCounter.load();
    for (UQVRecordingScreenObject* Object : {Low, High, Front, Back})
    {
        EXPECT_EQ(Object->LastTickFrame, Frame);
        EXPECT_EQ(Object->LastRenderFrame, Frame);
        EXPECT_FALSE(Object->IsRenderDirty()) << Object->Label.ToUTF8();
    }

    // A second visit in the same frame does nothing.
    Log.Clear();
    High->MarkRenderDirty();
    EXPECT_FALSE(High->ScreenObjectTick(0.0f, High->GetScreenRect()));
    FQVIntRectQuadTree Occlusion(OcclusionArea());
    EXPECT_FALSE(High->Render(false, Occlusion));
    EXPECT_TRUE(EventsWith(TEXT("OnTick")).IsEmpty());
    EXPECT_TRUE(EventsWith(TEXT("OnRender")).IsEmpty());

    // The statistics of the root screen reach the whole tree through the tick walk.
    EXPECT_EQ(Front->DebugStats, Stats);
    // A dead object renders no more, and neither does its subtree.
    Log.Clear();
    High->MarkRenderDirty();
    Front->MarkRenderDirty();
    High->bIsAlive = false;
    Walk();
    EXPECT_TRUE(EventsWith(TEXT("OnRender")).IsEmpty());
}

TEST_F(FWalksTest, HiddenObjectsKeepTheirGadgetsTickingAndTheirOwnHooksOnlyWhenAskedTo)
{
    UQVRecordingScreenObject* Parent = AddChild(Screen, TEXT("P"));
    UQVRecordingScreenObject* Child = AddChild(Parent, TEXT("C"));
    Child->bRecordFrames = true;
    UQVCountingGadget* Gadget = Child->AddNewGadget<UQVCountingGadget>();
    UQVTagFilter* Filter = Child->AddNewFilter<UQVTagFilter>();
    Parent->Hide();
    Log.Clear();

    Walk();
    EXPECT_EQ(Gadget->Ticks, 1) << "gadgets tick whatever the visibility";
    EXPECT_EQ(Gadget->Renders, 0);
    EXPECT_EQ(Filter->Ticks, 0);
    EXPECT_TRUE(EventsWith(TEXT("C.OnTick")).IsEmpty()) << "a hidden ancestor stops the hooks";
    EXPECT_TRUE(EventsWith(TEXT("C.OnRender")).IsEmpty());

    Child->SetTicksWhenHidden(true);
    Walk();
    EXPECT_EQ(Gadget->Ticks, 2);
    EXPECT_EQ(Filter->Ticks, 1);
    EXPECT_EQ(EventsWith(TEXT("C.OnTick")), Strings({TEXT("C.OnTickStart"), TEXT("C.OnTickEnd")}));
    EXPECT_TRUE(EventsWith(TEXT("C.OnRender")).IsEmpty()) << "ticking, still not drawing";

    Parent->Show();
    Log.Clear();
    Walk();
    EXPECT_EQ(Gadget->Renders, 1);
    EXPECT_EQ(EventsWith(TEXT("C.OnRender")).Num(), 1);
}

TEST_F(FWalksTest, AChangedChildRedrawsAloneAndAnIdleFrameSendsAndFlattensNothing)
{
    UQVRecordingScreenObject* Left = AddPainter(Screen, TEXT("A"), 'a', {FIntPoint(0, 0), FIntPoint(1, 0)});
    UQVRecordingScreenObject* Right = AddPainter(Screen, TEXT("B"), 'b', {FIntPoint(3, 0)});
    Log.Clear();
    ASSERT_TRUE(Frame().IsValid());
    EXPECT_EQ(EventsWith(TEXT("OnRender")).Num(), 2);
    EXPECT_EQ(Grid(), TEXT("aa.b....|"));

    // Nothing changed: no payload leaves the tree, the worker flattens nothing and publishes nothing.
    Log.Clear();
    const TSharedPtr<FQVRenderData> Idle = Frame();
    EXPECT_TRUE(Log.Payloads.IsEmpty());
    EXPECT_TRUE(EventsWith(TEXT("OnRender")).IsEmpty());
    EXPECT_FALSE(Idle.IsValid());
    EXPECT_TRUE(Worker->DidLastStepPauseItself());

    // One child's tick reports a change: only it redraws, its sibling's cells stay in the buffer,
    // and its parent's tick does not count the child's change as its own.
    Log.Clear();
    Left->bTickStartChanges = true;
    Left->Draw = [](UQVRecordingScreenObject& Self) {
        FQuorvinStringStyle Style;
        Self.SetCell('A', Style, FQVCoord(1, 0), 0, false);
    };
    NextFrame();
    EXPECT_FALSE(Screen->ScreenObjectTick(0.0f, TermRect()));
    FQVIntRectQuadTree Occlusion(OcclusionArea());
    Screen->Render(false, Occlusion);
    ASSERT_TRUE(Submit().IsValid());
    EXPECT_EQ(EventsWith(TEXT("OnRender")), Strings({TEXT("A.OnRender")}));
    for (const FQVPayloadRecord& Record : Log.Payloads)
    {
        EXPECT_EQ(Record.Object, TEXT("A"));
    }
    EXPECT_EQ(Grid(), TEXT(".A.b....|")) << "A's layer was cleared for its new frame, B's kept";
    EXPECT_FALSE(Right->IsSubTreeRenderDirty());
    Left->MarkRenderDirty();
    EXPECT_TRUE(Screen->IsSubTreeRenderDirty());
}

TEST_F(FWalksTest, OpaqueObjectsSoftHideWhatTheyCompletelyCover)
{
    UQVRecordingScreenObject* Parent = AddPainter(Screen, TEXT("P"), 'p', {FIntPoint(0, 0), FIntPoint(5, 0)});
    Place(Parent, 0, 0, 6, 3);
    UQVRecordingScreenObject* Cover = AddPainter(Parent, TEXT("C"), 'c', {FIntPoint(0, 0)});
    MakeOpaque(Cover);
    UQVRecordingScreenObject* Behind = AddPainter(Parent, TEXT("B"), 'b', {FIntPoint(0, 0)}, -1);
    Place(Behind, 1, 1, 2, 1);
    Frame();
    // The child fills its parent's child bounds and lies in front: the parent and the child behind
    // it are covered; the covering child renders.
    EXPECT_TRUE(Parent->IsSoftHidden());
    EXPECT_TRUE(Behind->IsSoftHidden());
    EXPECT_FALSE(Cover->IsSoftHidden());
    EXPECT_EQ(Grid(6), TEXT("c.....|"));

    // Half transparent, the cover occludes nothing; the parent and the back child come back.
    Log.Clear();
    Cover->SetMasterOpacity(0.5f);
    Frame();
    EXPECT_FALSE(Parent->IsSoftHidden());
    EXPECT_FALSE(Behind->IsSoftHidden());
    EXPECT_EQ(EventsWith(TEXT("OnSoftShow")), Strings({TEXT("P.OnSoftShow"), TEXT("B.OnSoftShow")}));
    EXPECT_EQ(Grid(6, 2), TEXT("c....p|.b....|"));

    // A caller's SoftHide on an uncovered object lasts until its next render pass.
    Parent->SoftHide();
    Frame();
    EXPECT_FALSE(Parent->IsSoftHidden());

    // Nothing of an object of no area can show: it is soft hidden until it has an area again.
    Behind->SetFixedSize(FIntPoint(0, 1));
    Frame();
    EXPECT_TRUE(Behind->IsSoftHidden());
    Behind->SetFixedSize(FIntPoint(2, 1));
    Frame();
    EXPECT_FALSE(Behind->IsSoftHidden());
}

TEST_F(FWalksTest, AWrappedObjectIsSoftHiddenOnlyWhenAllItsPiecesAreCovered)
{
    // A wrapping container with two children: W reaches past the right edge and wraps, its second
    // piece at the left edge; C covers only W's first piece.
    UQVRecordingScreenObject* Box = AddChild(Screen, TEXT("Box"));
    Place(Box, 0, 0, 10, 2);
    Box->SetOverflowMode(EQuorvinOverflowMode::Wrap);
    UQVRecordingScreenObject* Wrapped = AddPainter(Box, TEXT("W"), 'w', {FIntPoint(0, 0)}, 0);
    Place(Wrapped, 8, 0, 4, 1);
    UQVRecordingScreenObject* Cover = AddPainter(Box, TEXT("C"), 'c', {FIntPoint(0, 0)}, 1);
    Place(Cover, 8, 0, 2, 1);
    MakeOpaque(Cover);
    Frame();
    EXPECT_FALSE(Wrapped->IsOffScreen());
    EXPECT_FALSE(Wrapped->IsSoftHidden()) << "its piece at columns 0 and 1 is uncovered";

    // Covering the other piece as well hides it.
    UQVRecordingScreenObject* Cover2 = AddPainter(Box, TEXT("D"), 'd', {FIntPoint(0, 0)}, 2);
    Place(Cover2, 0, 0, 2, 1);
    MakeOpaque(Cover2);
    Frame();
    EXPECT_TRUE(Wrapped->IsSoftHidden());

    // Under a Hidden container an object wholly outside the child bounds is off screen; under a
    // Wrap container it never is.
    Box->SetOverflowMode(EQuorvinOverflowMode::Hidden);
    Wrapped->SetOffset(FIntPoint(12, 0));
    Walk();
    EXPECT_TRUE(Wrapped->IsOffScreen());
    Box->SetOverflowMode(EQuorvinOverflowMode::Wrap);
    EXPECT_FALSE(Wrapped->IsOffScreen());
}

TEST_F(FWalksTest, RenderPauseSkipsTheSubtreeAndItsCountdownSaturates)
{
    UQVRecordingScreenObject* Parent = AddPainter(Screen, TEXT("P"), 'p', {FIntPoint(0, 0)});
    UQVRecordingScreenObject* Child = AddPainter(Parent, TEXT("C"), 'c', {FIntPoint(1, 0)}, -1);
    Parent->SetRenderPauseFrames(3);
    Log.Clear();
    Frame();
    Frame();
    EXPECT_TRUE(EventsWith(TEXT("OnRender")).IsEmpty()) << "two passes skipped, the child too";
    EXPECT_EQ(Parent->GetRenderPauseFrames(), 1);
    Frame();
    EXPECT_EQ(EventsWith(TEXT("OnRender")), Strings({TEXT("P.OnRender"), TEXT("C.OnRender")}));
    EXPECT_EQ(Parent->GetRenderPauseFrames(), 0);
    Frame();
    EXPECT_EQ(Parent->GetRenderPauseFrames(), -1);

    // Near the smallest int32 the countdown stops there instead of wrapping to a long pause.
    Parent->SetRenderPauseFrames(MIN_int32 + 1);
    Frame();
    Frame();
    EXPECT_EQ(Parent->GetRenderPauseFrames(), MIN_int32);
    Log.Clear();
    Parent->MarkRenderDirty();
    Frame();
    EXPECT_EQ(EventsWith(TEXT("P.OnRender")).Num(), 1);
    EXPECT_EQ(Child->GetRenderPauseFrames(), -5) << "visited from the frame its parent rendered again";
}

TEST_F(FWalksTest, PropagationWalksReachTheSubtreeButNotNestedRoots)
{
    UQVRecordingScreenObject* Parent = AddChild(Screen, TEXT("P"));
    UQVRecordingScreenObject* Child = AddChild(Parent, TEXT("C"));
    Frame();
    Log.Clear();

    const FQVIntRect Resized(0, 0, 12, 4);
    Screen->OnTermResize(Resized);
    EXPECT_EQ(Log.EventsOf(TEXT("C.ExtraOnTermResize")).Num(), 1);
    EXPECT_EQ(Child->GetScreenRect(), Resized);
    EXPECT_TRUE(Child->IsRenderDirty());
    int32 InitLayers = 0;
    for (const FQVPayloadRecord& Record : Log.Payloads)
    {
        InitLayers += Record.Operation == EQuorvinCellBufferOperation::InitLayer ? 1 : 0;
    }
    EXPECT_EQ(InitLayers, 2 * 2) << "one for the new rectangle and one from the walk, per object";

    Log.Clear();
    Screen->OnTermThemeChanged();
    Screen->OnFontSizeChanged();
    Child->bRenderDirty = false;
    Screen->OnTickPaused();
    Screen->OnEndUseTerminal();
    EXPECT_EQ(Log.EventsWithoutDirtyMarks(),
              Strings({TEXT("P.ExtraOnTermThemeChanged"), TEXT("C.ExtraOnTermThemeChanged"), TEXT("P.ExtraOnFontSizeChanged"),
                       TEXT("C.ExtraOnFontSizeChanged"), TEXT("P.ExtraOnTickPaused"), TEXT("C.ExtraOnTickPaused"),
                       TEXT("P.ExtraOnEndUseTerminal"), TEXT("C.ExtraOnEndUseTerminal")}));
    EXPECT_FALSE(Child->IsRenderDirty()) << "a tick pause marks nothing";

    // A nested root object is not reached by the propagation walks.
    UQVRecordingScreenObject* Nested = Make(TEXT("N"));
    Nested->MakeRoot();
    Nested->bIsRootObject = false;
    ASSERT_TRUE(Parent->AddScreenObject(Nested));
    Nested->bIsRootObject = true;
    Log.Clear();
    Screen->OnTickPaused();
    EXPECT_TRUE(Log.EventsOf(TEXT("N.")).IsEmpty());
}

TEST_F(FWalksTest, TheRootScreensOwnLayerOperationsReachItsWorker)
{
    AddPainter(Screen, TEXT("A"), 'a', {FIntPoint(0, 0)});
    Frame();
    ASSERT_EQ(Grid(2), TEXT("a.|"));
    ASSERT_TRUE(Screen->Hide());
    const TSharedPtr<FQVRenderData> Hidden = Submit();
    ASSERT_TRUE(Hidden.IsValid()) << "the hide went through the root screen's dispatch to its worker";
    EXPECT_EQ(QVScreenWorkerTest::Row(*Hidden, 0, 2), "..");
    Screen->Show();
    const TSharedPtr<FQVRenderData> Shown = Frame();
    ASSERT_TRUE(Shown.IsValid());
    EXPECT_EQ(QVScreenWorkerTest::Row(*Shown, 0, 2), "#.");
}

TEST_F(FWalksTest, HooksThatAddAndRemoveChildrenDuringEveryWalkAreSafe)
{
    UQVRecordingScreenObject* Parent = AddChild(Screen, TEXT("P"));
    UQVRecordingScreenObject* Victim = AddChild(Parent, TEXT("V"), 0);
    Victim->AddToRoot();
    Rooted.Add(Victim);
    UQVRecordingScreenObject* Actor = AddChild(Parent, TEXT("X"), 1);
    Actor->bRecordFrames = true;
    Victim->bRecordFrames = true;
    // On every hook it gets, X removes its sibling (when it is still there), adds a new child to its
    // parent and to itself, and collects garbage between frames.
    int32 Added = 0;
    bool bInside = false;
    Actor->OnEvent = [&](const FString& Event) {
        const bool bWalkHook = Event.Contains(TEXT("OnTick")) || Event.Contains(TEXT("OnRender")) ||
                               Event.Contains(TEXT(".Extra")) || Event.Contains(TEXT("OnShow")) || Event.Contains(TEXT("OnHide"));
        if (!bWalkHook || bInside || Added > 40)
        {
            return;
        }
        bInside = true;
        ++Added;
        if (UQuorvinScreenObject* Sibling = Parent->GetChildScreenObjectAtLayer(0))
        {
            Parent->RemoveScreenObject(Sibling);
        }
        Parent->AddScreenObject(Make(TEXT("New")));
        Actor->AddScreenObject(Make(TEXT("Sub")));
        if (Actor->GetNumChildScreenObjects() > 2)
        {
            Actor->RemoveAllScreenObjects();
        }
        bInside = false;
    };
    Frame();
    CollectGarbage();
    Screen->OnTermResize(TermRect());
    Screen->OnTermThemeChanged();
    Screen->OnFontSizeChanged();
    Screen->OnTickPaused();
    Screen->OnEndUseTerminal();
    Screen->HideAllChildScreenObjects();
    Screen->ShowAllChildScreenObjects();
    Frame();
    CollectGarbage();
    Frame();
    EXPECT_GT(Added, 3);
    EXPECT_TRUE(Victim->IsOrphan());
    EXPECT_FALSE(Actor->IsOrphan());
}

TEST_F(FWalksTest, AFilterThatReportsAChangeRebuildsTheStackAtTheStartOfItsOwnersRender)
{
    UQVRecordingScreenObject* Parent = AddPainter(Screen, TEXT("P"), 'p', {FIntPoint(0, 0)});
    AddPainter(Parent, TEXT("C"), 'c', {FIntPoint(1, 0)});
    UQVTagFilter* Filter = Parent->AddNewFilter<UQVTagFilter>();
    Filter->Tag = 3;
    Frame();
    EXPECT_EQ(Filter->Ticks, 1);
    EXPECT_EQ(Grid(2), FString::Printf(TEXT("%c%c|"), 'p' * 10 + 3, 'c' * 10 + 3)) << "the child inherits the stack";

    // A changed filter: its owner redraws with a fresh snapshot, made before it drew, and the child
    // gets the new snapshot in the same frame.
    Filter->bReportChange = true;
    const int32 SnapshotsBefore = Filter->Snapshots;
    Log.Clear();
    Frame();
    EXPECT_EQ(Filter->Ticks, 2);
    EXPECT_EQ(Filter->Snapshots, SnapshotsBefore + 1);
    ASSERT_FALSE(Log.Payloads.IsEmpty());
    for (const FQVPayloadRecord& Record : Log.Payloads)
    {
        if (Record.Type == TEXT("Operation"))
        {
            continue;
        }
        ASSERT_EQ(Record.Payload->FilterPayloads.Num(), 1);
        EXPECT_EQ(static_cast<FQVTagFilterPayload*>(Record.Payload->FilterPayloads[0].Get())->Serial, SnapshotsBefore)
            << Record.Object.ToUTF8();
    }
    EXPECT_FALSE(Parent->bFilterStackDirty);
    EXPECT_EQ(EventsWith(TEXT("OnRender")), Strings({TEXT("C.OnRender"), TEXT("P.OnRender")}));
}

TEST_F(FWalksTest, ShowingAndHidingNotifyTheObjectAndMarkTheWholeSubtreeForRedraw)
{
    UQVRecordingScreenObject* Parent = AddChild(Screen, TEXT("P"));
    UQVRecordingScreenObject* Child = AddChild(Parent, TEXT("C"));
    UQVRecordingScreenObject* Grandchild = AddChild(Child, TEXT("G"));
    Frame();
    Log.Clear();
    ASSERT_TRUE(Parent->Hide());
    EXPECT_EQ(Log.EventsOf(TEXT("P.OnHide")).Num(), 1);
    ASSERT_TRUE(Parent->Show());
    for (UQVRecordingScreenObject* Object : {Parent, Child, Grandchild})
    {
        EXPECT_TRUE(Object->IsRenderDirty()) << Object->Label.ToUTF8() << " is marked when its subtree shows again";
    }

    // Nothing renders below a hidden object, so a mark set meanwhile waits for the next render.
    Frame();
    Parent->Hide();
    Grandchild->MarkRenderDirty();
    Frame();
    EXPECT_TRUE(Grandchild->IsRenderDirty());
    EXPECT_FALSE(Child->IsRenderDirty());

    Parent->Show();
    Frame();
    ASSERT_FALSE(Parent->IsRenderDirty());
    Parent->SoftHide();
    ASSERT_TRUE(Parent->SoftShow());
    EXPECT_TRUE(Parent->IsRenderDirty());
}

TEST_F(FWalksTest, AHiddenObjectNeitherRendersNorOccludesEvenWhenRenderingIsForced)
{
    UQVRecordingScreenObject* Back = AddPainter(Screen, TEXT("B"), 'b', {FIntPoint(0, 0)}, 0);
    UQVRecordingScreenObject* Front = AddPainter(Screen, TEXT("F"), 'f', {FIntPoint(0, 0)}, 1);
    MakeOpaque(Front);
    Frame();
    ASSERT_TRUE(Back->IsSoftHidden()) << "the opaque front object covers the terminal";

    Front->Hide();
    Log.Clear();
    Frame(true);
    EXPECT_TRUE(EventsWith(TEXT("F.OnRender")).IsEmpty());
    EXPECT_FALSE(Back->IsSoftHidden());
    EXPECT_EQ(EventsWith(TEXT("B.OnRender")).Num(), 1);
    EXPECT_EQ(Grid(2), TEXT("b.|"));
}

TEST_F(FWalksTest, AGadgetTickThatReportsAChangeRedrawsItsObject)
{
    UQVRecordingScreenObject* Owner = AddPainter(Screen, TEXT("O"), 'o', {FIntPoint(0, 0)});
    UQVCountingGadget* Gadget = Owner->AddNewGadget<UQVCountingGadget>();
    Gadget->bReportChange = false;
    Frame();
    Log.Clear();
    Frame();
    ASSERT_TRUE(EventsWith(TEXT("O.OnRender")).IsEmpty()) << "an unchanged object is not drawn again";

    Gadget->bReportChange = true;
    Frame();
    EXPECT_EQ(EventsWith(TEXT("O.OnRender")).Num(), 1);
}

TEST_F(FWalksTest, AnObjectThatLeavesTheTreeInItsOwnTickHooksTakesItsChildrenWithIt)
{
    for (const TCHAR* Hook : {TEXT("O.OnAddedToScreen"), TEXT("O.OnTickStart")})
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(Hook));
        UQVRecordingScreenObject* Object = AddChild(Screen, TEXT("O"));
        Object->bRecordFrames = true;
        AddChild(Object, TEXT("C"));
        bool bLeft = false;
        Object->OnEvent = [&](const FString& Event) {
            if (!bLeft && Event == Hook)
            {
                bLeft = true;
                Object->MakeOrphan();
            }
        };
        Log.Clear();
        Walk();
        ASSERT_TRUE(bLeft);
        EXPECT_TRUE(Log.EventsWith(TEXT("C.OnAddedToScreen")).IsEmpty()) << "announced while off the screen";
        EXPECT_TRUE(Log.EventsWith(TEXT("C.OnTick")).IsEmpty());

        // Back in the tree, both are announced once.
        ASSERT_TRUE(Screen->AddScreenObject(Object));
        Log.Clear();
        Walk();
        EXPECT_EQ(Log.EventsWith(TEXT("O.OnAddedToScreen")).Num(), 1);
        EXPECT_EQ(Log.EventsWith(TEXT("C.OnAddedToScreen")).Num(), 1);
        Object->OnEvent = nullptr;
        Object->MakeOrphan();
    }
}

TEST_F(FWalksTest, AHookThatRemovesASiblingAndCollectsGarbageFreesNothingTheWalkStillVisits)
{
    for (const TCHAR* Hook : {TEXT("A.OnTickStart"), TEXT("A.OnRender")})
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(Hook));
        UQVRecordingScreenObject* Parent = AddChild(Screen, TEXT("P"));
        UQVRecordingScreenObject* Actor = AddChild(Parent, TEXT("A"), 1);
        Actor->bRecordFrames = true;
        // Visited after A in both walks: lower key than A in the tick walk's ascending order would
        // come first, so the tick case uses a higher key.
        const bool bTick = FString(Hook).Contains(TEXT("Tick"));
        TWeakObjectPtr<UQVRecordingScreenObject> Sibling = AddChild(Parent, TEXT("S"), bTick ? 2 : 0);
        bool bDone = false;
        Actor->OnEvent = [&](const FString& Event) {
            if (!bDone && Event == Hook)
            {
                bDone = true;
                Parent->RemoveScreenObject(Sibling.Get());
                CollectGarbage();
            }
        };
        Walk();
        ASSERT_TRUE(bDone);
        // The walk went on over the removed sibling (AddressSanitizer reports a freed one); it is
        // freed once the walk is over.
        CollectGarbage();
        EXPECT_FALSE(Sibling.IsValid());
        Parent->MakeOrphan();
    }
}

TEST_F(FWalksTest, OnlyAVisibleObjectWithAnOpaqueBackgroundOccludes)
{
    UQVRecordingScreenObject* Back = AddPainter(Screen, TEXT("B"), 'b', {FIntPoint(0, 0)}, 0);
    UQVRecordingScreenObject* Front = AddPainter(Screen, TEXT("F"), 'f', {FIntPoint(5, 0)}, 1);
    MakeOpaque(Front);
    Frame();
    ASSERT_TRUE(Back->IsSoftHidden());

    // A background not quite opaque lets the back object show.
    Front->SetBackgroundColor(FLinearColor(0.0f, 0.0f, 1.0f, 0.99f));
    EXPECT_FALSE(Front->ShouldOccludeOthers());
    Frame();
    EXPECT_FALSE(Back->IsSoftHidden());

    // Opaque again, but it hides itself while it renders: it covers nothing in that very frame.
    MakeOpaque(Front);
    Frame();
    ASSERT_TRUE(Back->IsSoftHidden());
    Front->Draw = [](UQVRecordingScreenObject& Self) { Self.Hide(); };
    Front->MarkRenderDirty();
    Log.Clear();
    Frame();
    EXPECT_FALSE(Back->IsSoftHidden());
    EXPECT_EQ(EventsWith(TEXT("B.OnRender")).Num(), 1);
    EXPECT_EQ(Grid(2), TEXT("b.|"));
}

TEST_F(FWalksTest, OrphaningDropsTheInheritedFiltersAndATerminalResizeReachesEveryFilter)
{
    UQVRecordingScreenObject* Parent = AddChild(Screen, TEXT("P"));
    UQVTagFilter* ParentFilter = Parent->AddNewFilter<UQVTagFilter>();
    ParentFilter->Tag = 7;
    UQVRecordingScreenObject* Child = AddChild(Parent, TEXT("C"));
    UQVTagFilter* ChildFilter = Child->AddNewFilter<UQVTagFilter>();
    Frame();
    ASSERT_EQ(Child->GetFilterPayloadStack().Num(), 2);

    Screen->OnTermResize(FQVIntRect(0, 0, 12, 4));
    EXPECT_EQ(ParentFilter->Resizes, 1);
    EXPECT_EQ(ChildFilter->Resizes, 1);

    Child->MakeOrphan();
    ASSERT_EQ(Child->GetFilterPayloadStack().Num(), 1) << "only its own filter is left";
    EXPECT_EQ(StaticCastSharedPtr<FQVTagFilterPayload>(Child->GetFilterPayloadStack()[0])->Tag, ChildFilter->Tag);
}
