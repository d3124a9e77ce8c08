// The screen-object tree: adding and its key choice, moving between parents, removing, orphaning,
// killing, the recursive collector's order, creation for graph nodes and garbage collection.

#include "ScreenObjectTestFixture.h"

#include "Utils/QuorvinConsole.h"

namespace
{
using FTreeTest = FQVScreenObjectTest;

// Maps each object to its recording label in the order given, so the collector's results compare
// as plain string arrays.
TArray<FString> Labels(const TArray<UQuorvinScreenObject*>& Objects)
{
    TArray<FString> Result;
    for (const UQuorvinScreenObject* Object : Objects)
    {
        Result.Add(UQVRecordingScreenObject::NameOf(Object));
    }
    return Result;
}

/** The events of the hooks named, in log order. */
TArray<FString> Only(const TArray<FString>& Events, std::initializer_list<const TCHAR*> Hooks)
{
    // Keeps the events whose hook is one of Hooks, in log order; each event is added at most once,
    // because the inner loop breaks on the first hook that matches.
    TArray<FString> Result;
    for (const FString& Event : Events)
    {
        for (const TCHAR* Hook : Hooks)
        {
            // ".Hook" followed by "(" or at the end of the event: the hook "OnFocus" would match
            // neither "X.OnFocusChanged(" nor an event ending ".OnFocusChanged", so a shorter hook
            // name never takes a longer one's events.
            const FString Name = FString(TEXT(".")) + Hook;
            if (Event.Contains(Name + TEXT("(")) || Event.EndsWith(Name))
            {
                Result.Add(Event);
                break;
            }
        }
    }
    return Result;
}
}

TEST_F(FTreeTest, AddingAttachesWidgetRootChainAndRectangle)
{
    UQVRecordingScreenObject* Parent = AddChild(Root, TEXT("P"));
    UQVRecordingScreenObject* Child = AddChild(Parent, TEXT("C"));

    EXPECT_EQ(Child->GetParentScreenObject(), Parent);
    EXPECT_EQ(Child->GetParentWidget_(), Widget);
    EXPECT_EQ(Child->GetRootID(), Root->GetID());
    EXPECT_FALSE(Child->IsOrphan());
    EXPECT_TRUE(Child->bIsInitialized);
    // The chain is the root's link, then P's, then C's, so a child two levels below the root has
    // three links.
    ASSERT_EQ(Child->GetLayerKeyChain().Num(), 3);
    EXPECT_EQ(Child->GetLayerKeyChain().Links[1].ScreenObjectID, Parent->GetID().GetID());
    EXPECT_EQ(Child->GetLayerKeyChain().Links[2].ScreenObjectID, Child->GetID().GetID());
    // No placement was set, yet C reports the whole 20 x 10 terminal, the same rectangle
    // MakeRootObject gave the root.
    EXPECT_EQ(Child->GetScreenRect(), FQVIntRect(0, 0, Columns, Rows));
    // The recursive count includes the object itself: R, P and C give 3, and C alone gives 1.
    EXPECT_EQ(Root->GetNumChildScreenObjectsRecursive(), 3);
    EXPECT_EQ(Child->GetNumChildScreenObjectsRecursive(), 1);
}

TEST_F(FTreeTest, AddingRejectsNullSelfRootsChildrenAndAncestors)
{
    UQVRecordingScreenObject* Parent = AddChild(Root, TEXT("P"));
    UQVRecordingScreenObject* Child = AddChild(Parent, TEXT("C"));
    UQVRecordingScreenObject* OtherRoot = MakeRootObject(TEXT("R2"));
    // Cleared after building the tree, so the empty logs checked below prove that none of the
    // refused calls fired a hook or dispatched a payload.
    Log.Clear();

    EXPECT_FALSE(Parent->AddScreenObject(nullptr));
    EXPECT_FALSE(Parent->AddScreenObject(Parent));
    EXPECT_FALSE(Parent->AddScreenObject(OtherRoot));
    EXPECT_FALSE(Parent->AddScreenObject(Child));
    EXPECT_FALSE(Child->AddScreenObject(Parent));
    EXPECT_FALSE(Child->AddScreenObject(Root));
    EXPECT_FALSE(Parent->AddScreenObject_K2(nullptr, 0));

    EXPECT_EQ(Parent->GetChildScreenObjects(), TArray<UQuorvinScreenObject*>({Child}));
    EXPECT_EQ(Parent->GetParentScreenObject(), Root);
    EXPECT_TRUE(Log.Events.IsEmpty());
    EXPECT_TRUE(Log.Payloads.IsEmpty());
}

TEST_F(FTreeTest, KeyChoiceTakesTheSmallestFreeKeyAtOrAboveTheSubLayer)
{
    struct FCase
    {
        std::initializer_list<int32> Existing;
        int32 SubLayer;
        int32 Expected;
    };
    // Traced: keys {0,1,3} with sub-layer 0 give 2 as 0 and 1 are taken; {-1,5} give 0; {7,8} from
    // 7 give 9; an empty parent takes the negative -4 as it is; {2} from 0 gives 0.
    const FCase Cases[] = {{{0, 1, 3}, 0, 2}, {{-1, 5}, 0, 0}, {{7, 8}, 7, 9}, {{}, -4, -4}, {{2}, 0, 0}};
    for (const FCase& Case : Cases)
    {
        // A new parent per case keeps one case's keys from colliding with the next case's.
        UQVRecordingScreenObject* Parent = AddChild(Root, TEXT("P"));
        for (const int32 Key : Case.Existing)
        {
            // Each existing key is free when added, so it must come back equal to its sub-layer.
            EXPECT_EQ(AddChild(Parent, TEXT("x"), Key)->GetLayerKey_(), Key);
        }
        EXPECT_EQ(AddChild(Parent, TEXT("new"), Case.SubLayer)->GetLayerKey_(), Case.Expected)
            << "sub-layer " << Case.SubLayer;
    }
}

TEST_F(FTreeTest, KeySearchAtTheLargestKeyFailsInsteadOfWrapping)
{
    UQVRecordingScreenObject* Parent = AddChild(Root, TEXT("P"));
    UQVRecordingScreenObject* Top = AddChild(Parent, TEXT("Top"), MAX_int32);
    EXPECT_EQ(Top->GetLayerKey_(), MAX_int32);

    UQVRecordingScreenObject* Late = Make(TEXT("Late"));
    // The search from MAX_int32 with that key taken has nowhere higher to go; the add fails and
    // Late stays an orphan outside the parent's array.
    EXPECT_FALSE(Parent->AddScreenObject(Late, MAX_int32));
    EXPECT_TRUE(Late->IsOrphan());
    EXPECT_EQ(Parent->GetNumChildScreenObjects(), 1);
    // Below the top the search still finds a key.
    EXPECT_TRUE(Parent->AddScreenObject(Late, MAX_int32 - 1));
    EXPECT_EQ(Late->GetLayerKey_(), MAX_int32 - 1);
}

TEST_F(FTreeTest, MovingBetweenParentsFiresTheEventsInOrder)
{
    UQVRecordingScreenObject* OldParent = AddChild(Root, TEXT("P1"));
    UQVRecordingScreenObject* NewParent = AddChild(Root, TEXT("P2"));
    UQVRecordingScreenObject* Moving = AddChild(OldParent, TEXT("X"));
    UQVRecordingScreenObject* Grandchild = AddChild(Moving, TEXT("G"));
    // Set by hand so that the move has to fire OnRemovedFromScreen and then clear the flag, as
    // checked at the end.
    Moving->bAddedToScreen = true;
    Log.Clear();

    ASSERT_TRUE(NewParent->AddScreenObject(Moving));

    // The whole orphaning sequence runs in X before the old parent's removal hook; X is then
    // linked and the new parent's add hook fires last. Other events, such as render-dirty marks,
    // are filtered out.
    EXPECT_EQ(Only(Log.Events, {TEXT("OnRemoveScreenObject"), TEXT("PreMakeOrphan"), TEXT("OnLoseFocus"),
                                TEXT("OnFocusChanged"), TEXT("OnRemovedFromScreen"), TEXT("OnMadeOrphan"),
                                TEXT("OnSetParentScreenObject"), TEXT("OnAddScreenObject")}),
              Strings({TEXT("X.PreMakeOrphan"), TEXT("X.OnLoseFocus"), TEXT("X.OnFocusChanged"),
                       TEXT("X.OnRemovedFromScreen"), TEXT("X.OnMadeOrphan"), TEXT("P1.OnRemoveScreenObject(X)"),
                       TEXT("X.OnSetParentScreenObject"), TEXT("P2.OnAddScreenObject(X)")}));
    // The subtree's root identifier went to -1 and came back; the widget likewise.
    EXPECT_EQ(Log.EventsOf(TEXT("G.OnRootIDChanging")),
              Strings({*FString::Printf(TEXT("G.OnRootIDChanging(%d,-1)"), Root->GetID().GetID()),
                       *FString::Printf(TEXT("G.OnRootIDChanging(-1,%d)"), Root->GetID().GetID())}));
    EXPECT_EQ(Log.EventsOf(TEXT("G.OnSetParentWidget")),
              Strings({TEXT("G.OnSetParentWidget(null)"), TEXT("G.OnSetParentWidget(widget)")}));

    // Payloads reaching the worker: one removal per object of the subtree, parents first, then
    // the move of the layer from the old chain to the new one.
    TArray<FString> Reaching;
    // Records with root identifier -1 were dispatched while the subtree had no root, so only the
    // rest are listed here.
    for (const FQVPayloadRecord& Record : Log.Payloads)
    {
        if (Record.RootID != -1)
        {
            Reaching.Add(Record.Object + TEXT(":") +
                         StaticEnum<EQuorvinCellBufferOperation>()->GetNameStringByValue(static_cast<int64>(Record.Operation)));
        }
    }
    // Guards the indexing below.
    ASSERT_GE(Reaching.Num(), 3);
    EXPECT_EQ(Reaching[0], TEXT("X:RemoveScreenObject"));
    EXPECT_EQ(Reaching[1], TEXT("G:RemoveScreenObject"));
    EXPECT_EQ(Reaching[2], TEXT("X:MoveLayer"));
    // The first MoveLayer record that reaches a worker; its target must be X's chain after the
    // move, that is, the one running through P2.
    const FQVPayloadRecord* Move = Log.Payloads.FindByPredicate(
        [](const FQVPayloadRecord& R) { return R.RootID != -1 && R.Operation == EQuorvinCellBufferOperation::MoveLayer; });
    ASSERT_NE(Move, nullptr);
    EXPECT_EQ(Move->Target, Moving->GetLayerKeyChain());
    EXPECT_EQ(Moving->GetLayerKeyChain().Links[1].ScreenObjectID, NewParent->GetID().GetID());
    // The grandchild's chain is rebuilt too, and X stays its link 2 below the new parent.
    EXPECT_EQ(Grandchild->GetLayerKeyChain().Links[2].ScreenObjectID, Moving->GetID().GetID());
    EXPECT_EQ(OldParent->GetNumChildScreenObjects(), 0);
    EXPECT_EQ(Moving->GetParentScreenObject(), NewParent);
    EXPECT_FALSE(Moving->bAddedToScreen);
}

TEST_F(FTreeTest, RemovingOrphansTheWholeSubtreeButKeepsItWhole)
{
    UQVRecordingScreenObject* Parent = AddChild(Root, TEXT("P"));
    UQVRecordingScreenObject* Child = AddChild(Parent, TEXT("C"));
    const FQVLayerKeyChain ChainBefore = Child->GetLayerKeyChain();
    Log.Clear();

    // The second removal fails because P is no longer among the root's children.
    EXPECT_TRUE(Root->RemoveScreenObject(Parent));
    EXPECT_FALSE(Root->RemoveScreenObject(Parent));
    EXPECT_TRUE(Parent->IsOrphan());
    EXPECT_TRUE(Child->IsOrphan());
    EXPECT_EQ(Child->GetParentWidget_(), nullptr);
    // Only the removed object is unlinked; C keeps its parent and unchanged chain, so the subtree
    // stays whole, though C is an orphan with no widget because it has lost its root.
    EXPECT_EQ(Child->GetParentScreenObject(), Parent);
    EXPECT_EQ(Child->GetLayerKeyChain(), ChainBefore);
    // The root sees a render-dirty mark and then its removal hook, and C gets no orphaning hook of
    // its own.
    EXPECT_EQ(Log.EventsOf(TEXT("R.")), Strings({TEXT("R.OnMarkRenderDirty"), TEXT("R.OnRemoveScreenObject(P)")}));
    EXPECT_TRUE(Log.EventsOf(TEXT("C.OnMadeOrphan")).IsEmpty());

    // The subtree goes elsewhere in one piece.
    UQVRecordingScreenObject* Other = AddChild(Root, TEXT("O"));
    EXPECT_TRUE(Other->AddScreenObject(Parent));
    EXPECT_EQ(Child->GetRootID(), Root->GetID());
    // Re-attached under O, the chain is R, O, P, C: four links.
    EXPECT_EQ(Child->GetLayerKeyChain().Num(), 4);
}

TEST_F(FTreeTest, RemoveAllReportsWhetherAnyWasRemoved)
{
    UQVRecordingScreenObject* Parent = AddChild(Root, TEXT("P"));
    // False on an empty parent; true once at least one child was removed.
    EXPECT_FALSE(Parent->RemoveAllScreenObjects());
    AddChild(Parent, TEXT("A"));
    AddChild(Parent, TEXT("B"));
    EXPECT_TRUE(Parent->RemoveAllScreenObjects());
    EXPECT_EQ(Parent->GetNumChildScreenObjects(), 0);
}

TEST_F(FTreeTest, OrphaningWithoutParentAndKillingARootDoNothingMore)
{
    UQVRecordingScreenObject* Loose = Make(TEXT("L"));
    // An object with no parent and the root itself: orphaning either produces no event or payload.
    Loose->MakeOrphan();
    Root->MakeOrphan();
    EXPECT_TRUE(Log.Events.IsEmpty());
    EXPECT_TRUE(Log.Payloads.IsEmpty());

    // Killing a root marks it dead and fires no hook.
    Root->Kill();
    EXPECT_TRUE(Root->IsDead());
    EXPECT_TRUE(Log.Events.IsEmpty());
}

TEST_F(FTreeTest, ADeadObjectIsInitialisedButNeverAddedAgain)
{
    UQVRecordingScreenObject* Parent = AddChild(Root, TEXT("P"));
    UQVRecordingScreenObject* Dead = Make(TEXT("D"));
    // Killed before it ever had a parent.
    Dead->Kill();
    EXPECT_FALSE(Parent->AddScreenObject(Dead));
    // The add still runs initialisation (widget, dirty mark, extra init, as the log shows) before
    // it refuses the dead object.
    EXPECT_TRUE(Dead->bIsInitialized);
    EXPECT_EQ(Log.EventsOf(TEXT("D.")), Strings({TEXT("D.OnSetParentWidget(widget)"), TEXT("D.OnMarkRenderDirty"),
                                                 TEXT("D.ExtraScreenObjectInit")}));

    UQVRecordingScreenObject* Child = AddChild(Parent, TEXT("C"));
    // Killing an attached child orphans it and takes it out of the parent's array; the dead object
    // can then neither be added again nor take focus.
    Child->Kill();
    EXPECT_TRUE(Child->IsOrphan());
    EXPECT_EQ(Parent->GetNumChildScreenObjects(), 0);
    EXPECT_FALSE(Parent->AddScreenObject(Child));
    EXPECT_FALSE(Child->CanReceiveFocus());
}

TEST_F(FTreeTest, CollectorListsDescendantsBeforeEachObjectInDescendingKeys)
{
    UQVRecordingScreenObject* Parent = AddChild(Root, TEXT("P"));
    UQVRecordingScreenObject* Low = AddChild(Parent, TEXT("K1"), 1);
    UQVRecordingScreenObject* High = AddChild(Parent, TEXT("K2"), 2);
    AddChild(High, TEXT("G"));
    AddChild(Low, TEXT("H"));

    // Without recursion the direct children come in array order.
    EXPECT_EQ(Labels(Parent->GetChildScreenObjects(false)), Strings({TEXT("K1"), TEXT("K2")}));
    // Recursive: children by descending key, each child's descendants before it, so K2's G, then
    // K2, then K1's H, then K1; the parent itself is not listed.
    EXPECT_EQ(Labels(Parent->GetChildScreenObjects(true)), Strings({TEXT("G"), TEXT("K2"), TEXT("H"), TEXT("K1")}));
    EXPECT_EQ(Parent->GetChildScreenObjectAtLayer(2), High);
    EXPECT_EQ(Parent->GetChildScreenObjectAtLayer(5), nullptr);
    // P plus its four descendants.
    EXPECT_EQ(Parent->GetNumChildScreenObjectsRecursive(), 5);
}

TEST_F(FTreeTest, IdentifiersAreDrawnOnFirstUseAndSearchedThroughTheSubtree)
{
    UQVRecordingScreenObject* Parent = AddChild(Root, TEXT("P"));
    UQVRecordingScreenObject* Child = AddChild(Parent, TEXT("C"));
    UQVRecordingScreenObject* Loose = Make(TEXT("L"));
    // Identifiers are assigned lazily: the raw field reads -1 until GetID is first called.
    EXPECT_EQ(Loose->ID.GetID(), -1);
    EXPECT_EQ(Parent->GetChildScreenObjectWithID(FQuorvinID(-1)), nullptr);
    // Searching a subtree for the invalid identifier assigns no identifier to an object outside
    // it.
    EXPECT_EQ(Loose->ID.GetID(), -1);
    const FQuorvinID LooseID = Loose->GetID();
    EXPECT_TRUE(LooseID.IsValid());
    // Once assigned, the identifier does not change on later calls.
    EXPECT_EQ(Loose->GetID(), LooseID);

    EXPECT_EQ(Root->GetChildScreenObjectWithID(Child->GetID()), Child);
    EXPECT_EQ(Root->GetChildScreenObjectWithID(LooseID), nullptr);
    // Ancestors are listed nearest first, up to the root.
    EXPECT_EQ(Child->GetParentScreenObjects(), TArray<UQuorvinScreenObject*>({Parent, Root}));
    // The search starts at the parent, not at the object itself, so the root, which has no parent,
    // finds nothing.
    EXPECT_EQ(Child->FindParentScreenObjectOfClass<UQVRecordingScreenObject>(), Parent);
    EXPECT_EQ(Root->FindParentScreenObjectOfClass<UQVRecordingScreenObject>(), nullptr);
}

TEST_F(FTreeTest, CreateForGraphNodesMakesNamedTransientObjectsOnlyOfConcreteScreenObjectClasses)
{
    UQuorvinScreenObject* First = UQuorvinScreenObject::CreateScreenObject_K2(UQVRecordingScreenObject::StaticClass());
    UQuorvinScreenObject* Second = UQuorvinScreenObject::CreateScreenObject_K2(UQVRecordingScreenObject::StaticClass());
    ASSERT_NE(First, nullptr);
    ASSERT_NE(Second, nullptr);
    // Created names share the prefix and differ from one another, and each object is transient and
    // starts with no parent.
    EXPECT_TRUE(First->GetName().StartsWith(TEXT("QuorvinScreenObject_")));
    EXPECT_NE(First->GetName(), Second->GetName());
    EXPECT_TRUE(First->HasAnyFlags(RF_Transient));
    EXPECT_TRUE(First->IsOrphan());
    EXPECT_EQ(UQuorvinScreenObject::CreateScreenObject_K2(nullptr), nullptr);
    EXPECT_EQ(UQuorvinScreenObject::CreateScreenObject_K2(UQuorvinWidget::StaticClass()), nullptr);
    // A null class, a class outside the screen-object hierarchy and the base screen-object class
    // itself all give null.
    EXPECT_EQ(UQuorvinScreenObject::CreateScreenObject_K2(UQuorvinScreenObject::StaticClass()), nullptr);
}

TEST_F(FTreeTest, DroppedObjectsAreCollectedAndTheirChildrensParentLinksGoStale)
{
    UQVRecordingScreenObject* Parent = AddChild(Root, TEXT("P"));
    UQVRecordingScreenObject* Child = AddChild(Parent, TEXT("C"));
    // C is rooted so that it survives garbage collection on its own; P is held only by the root's
    // child array.
    Child->AddToRoot();
    Rooted.Add(Child);
    const TWeakObjectPtr<UQuorvinScreenObject> WeakParent(Parent);

    // While P is still in the root's array, collection leaves it alive.
    CollectGarbage();
    ASSERT_TRUE(WeakParent.IsValid());
    EXPECT_EQ(Child->GetParentScreenObject(), Parent);

    // After removal only C's parent link refers to P, and that link does not keep P alive, so the
    // next collection takes it.
    Root->RemoveScreenObject(Parent);
    CollectGarbage();
    EXPECT_FALSE(WeakParent.IsValid());
    EXPECT_EQ(Child->GetParentScreenObject(), nullptr);
    EXPECT_FALSE(Child->HasParentScreenObject());
    EXPECT_EQ(Child->GetParentWidget_(), nullptr);
    EXPECT_EQ(Child->GetWorld(), nullptr);
}

TEST_F(FTreeTest, ChildrenMarkedAsGarbageLeaveNullEntriesThatEveryWalkSkips)
{
    UQVRecordingScreenObject* Parent = AddChild(Root, TEXT("P"));
    AddChild(Parent, TEXT("A"), 3);
    UQVRecordingScreenObject* Doomed = AddChild(Parent, TEXT("B"), 1);
    AddChild(Parent, TEXT("C"), 2);
    // Collection nulls B's slot in the parent's array instead of shrinking it.
    Doomed->MarkAsGarbage();
    CollectGarbage();
    ASSERT_EQ(Parent->GetNumChildScreenObjects(), 3);
    EXPECT_TRUE(Parent->GetChildScreenObjects().Contains(nullptr));

    EXPECT_EQ(Labels(Parent->GetChildScreenObjects(true)), Strings({TEXT("A"), TEXT("C")}));
    // P, A and C: the null slot is skipped by the walks and not counted.
    EXPECT_EQ(Parent->GetNumChildScreenObjectsRecursive(), 3);
    // Key 1 belonged to the collected child, so it is free again.
    UQVRecordingScreenObject* Late = AddChild(Parent, TEXT("D"), 1);
    EXPECT_EQ(Late->GetLayerKey_(), 1);
    // The highest key is still A's 3; the null slot does not change it.
    EXPECT_EQ(Parent->GetHighestChildLayerKey_(), 3);
    EXPECT_TRUE(Parent->RemoveAllScreenObjects());
}

TEST_F(FTreeTest, ARemovalRefusedByTheGateKeepsTheChildInTheArrayAndLinked)
{
    UQVRecordingScreenObject* Parent = AddChild(Root, TEXT("P"));
    UQVRecordingScreenObject* First = AddChild(Parent, TEXT("A"));
    UQVRecordingScreenObject* Second = AddChild(Parent, TEXT("B"));
    // While the parent removes A, A's orphaning hook asks the parent to remove B: the parent's
    // removal gate refuses the nested call.
    bool bNestedResult = true;
    // The hook runs inside the parent's removal of A, while the parent's removal gate is held.
    First->OnEvent = [&](const FString& Event)
    {
        if (Event == TEXT("A.OnMadeOrphan"))
        {
            bNestedResult = Parent->RemoveScreenObject(Second);
        }
    };

    EXPECT_TRUE(Parent->RemoveScreenObject(First));
    // The nested call returns false, and B stays in the array and linked to P.
    EXPECT_FALSE(bNestedResult);
    EXPECT_EQ(Parent->GetChildScreenObjects(), TArray<UQuorvinScreenObject*>({Second}));
    EXPECT_EQ(Second->GetParentScreenObject(), Parent);
    EXPECT_FALSE(Second->IsOrphan());

    // An orphaning that starts in the child while the parent's gate is held still leaves the
    // array without the child it unlinked.
    UQVRecordingScreenObject* Third = AddChild(Parent, TEXT("C"));
    // This time the orphaning starts in the child itself, from B's orphan hook, during the
    // parent's removal of B.
    Second->OnEvent = [&](const FString& Event)
    {
        if (Event == TEXT("B.OnMadeOrphan"))
        {
            Third->MakeOrphan();
        }
    };
    EXPECT_TRUE(Parent->RemoveScreenObject(Second));
    // Both B and C are gone from the array, and C is unlinked from the parent.
    EXPECT_EQ(Parent->GetNumChildScreenObjects(), 0);
    EXPECT_EQ(Third->GetParentScreenObject(), nullptr);
}

TEST_F(FTreeTest, HostQueriesWithoutAWidgetFallBack)
{
    UQVRecordingScreenObject* Loose = Make(TEXT("L"));
    // With no widget the theme pointer is null, while the reference form returns the widget
    // class's default theme.
    EXPECT_EQ(Loose->GetTermTheme(), nullptr);
    EXPECT_EQ(&Loose->GetTermTheme_(), &UQuorvinWidget::GetDefaultTermTheme());
    EXPECT_EQ(Loose->GetTerminalParentMode(), EQuorvinParentMode::Viewport);
    EXPECT_EQ(Loose->GetWorld(), nullptr);
    EXPECT_EQ(Loose->GetDebugStats().FontSize, 0);
    EXPECT_EQ(Loose->GetWindowTitle(), TEXT("ScreenObject"));
    EXPECT_EQ(Loose->GetTabName(), TEXT("ScreenObject"));

    UQVRecordingScreenObject* Child = AddChild(Root, TEXT("C"));
    EXPECT_EQ(Child->GetTermTheme(), &Widget->GetTermTheme());
    // Statistics set on the object itself are the ones GetDebugStats returns.
    Child->DebugStats = MakeShared<FQVDebugStats>();
    Child->DebugStats->FontSize = 17;
    EXPECT_EQ(Child->GetDebugStats().FontSize, 17);
}

TEST_F(FTreeTest, AttachingAndOrphaningMoveTheConsoleHook)
{
    UQVRecordingScreenObject* Child = Make(TEXT("C"));
    // Hooked while still loose; the registration moves under the root's identifier once the object
    // is attached.
    Child->HookIntoConsole();
    ASSERT_TRUE(Root->AddScreenObject(Child));
    EXPECT_TRUE(FQuorvinConsole::Get()->GetHookedObjects(Root->GetID()).Contains(Child));
    Child->MakeOrphan();
    EXPECT_FALSE(FQuorvinConsole::Get()->GetHookedObjects(Root->GetID()).Contains(Child));
    // So that the console singleton keeps no entry for C after this test.
    Child->UnhookFromConsole();
}

TEST_F(FTreeTest, ReleaseResourcesReachesTheSubtreeOnlyWhenRecursive)
{
    UQVRecordingScreenObject* Parent = AddChild(Root, TEXT("P"));
    AddChild(Parent, TEXT("C"));
    Log.Clear();
    // Without recursion only the object's own extra release hook runs.
    Root->ReleaseResources(false);
    EXPECT_EQ(Log.Events, Strings({TEXT("R.ExtraReleaseResources")}));
    Log.Clear();
    // Recursive: the root, then each descendant, a parent before its child.
    Root->ReleaseResources(true);
    EXPECT_EQ(Log.Events, Strings({TEXT("R.ExtraReleaseResources"), TEXT("P.ExtraReleaseResources"), TEXT("C.ExtraReleaseResources")}));
}

TEST_F(FTreeTest, AHookThatGrowsTheParentsChildrenDuringAWalkDoesNotDerailIt)
{
    // A child's hook adds siblings while its parent walks its children: the walk goes over the
    // children it started with, even when the array grows and moves.
    UQVRecordingScreenObject* Parent = AddChild(Root, TEXT("P"));
    UQVRecordingScreenObject* First = AddChild(Parent, TEXT("A"));
    AddChild(Parent, TEXT("B"));
    AddChild(Parent, TEXT("C"));
    bool bGrown = false;
    // The flag makes the hook add siblings only once, however often A's event fires.
    First->OnEvent = [&](const FString& Event) {
        if (!bGrown && Event.Contains(TEXT("ExtraOnFilterStackChanged")))
        {
            bGrown = true;
            for (int32 Index = 0; Index < 32; ++Index)
            {
                // Thirty-two additions force the array to grow and likely reallocate while the
                // parent is walking it.
                AddChild(Parent, FString::Printf(TEXT("N%d"), Index));
            }
        }
    };
    Log.Clear();
    Parent->RebuildFilterStack();
    ASSERT_TRUE(bGrown);
    TArray<FString> Reached;
    // Lists, in log order, which of the original three children got the filter-stack hook.
    for (const FString& Event : Log.Events)
    {
        for (const TCHAR* Label : {TEXT("A."), TEXT("B."), TEXT("C.")})
        {
            if (Event.StartsWith(Label) && Event.Contains(TEXT("ExtraOnFilterStackChanged")))
            {
                Reached.Add(Label);
            }
        }
    }
    // Each original child is reached once, in order.
    EXPECT_EQ(Reached, (TArray<FString>{TEXT("A."), TEXT("B."), TEXT("C.")}));
    // The three original children plus the 32 added ones.
    EXPECT_EQ(Parent->GetChildScreenObjects().Num(), 35);
}

namespace
{
/** Whether Object is held by exactly Parent: in Parent's array, linked to it, in no other array listed. */
void ExpectHeldOnlyBy(UQuorvinScreenObject* Object, UQuorvinScreenObject* Parent,
                      std::initializer_list<UQuorvinScreenObject*> Others)
{
    EXPECT_EQ(Object->GetParentScreenObject(), Parent);
    // Counting matches rather than using Contains also catches the same child being in the array
    // twice.
    EXPECT_EQ(Parent->GetChildScreenObjects().FilterByPredicate([Object](UQuorvinScreenObject* C) { return C == Object; }).Num(), 1);
    for (UQuorvinScreenObject* Other : Others)
    {
        EXPECT_FALSE(Other->GetChildScreenObjects().Contains(Object)) << "also held by " << TCHAR_TO_UTF8(*UQVRecordingScreenObject::NameOf(Other));
    }
    // The root identifier must follow the parent that actually holds the object.
    EXPECT_EQ(Object->GetRootID(), Parent->GetRootID());
}
}

TEST_F(FTreeTest, AChildMovedByAHookWhileTheParentsRemovalGateIsHeldHasOneParent)
{
    UQVRecordingScreenObject* Parent = AddChild(Root, TEXT("P"));
    UQVRecordingScreenObject* Other = AddChild(Root, TEXT("Q"));
    UQVRecordingScreenObject* First = AddChild(Parent, TEXT("A"));
    UQVRecordingScreenObject* Second = AddChild(Parent, TEXT("B"));
    // While the parent removes A (its removal gate held), A's hook moves B to Q: the parent's
    // removal of B is refused, yet B must leave the parent's array.
    First->OnEvent = [&](const FString& Event)
    {
        if (Event == TEXT("A.OnMadeOrphan"))
        {
            // The move takes B out of P while P's removal gate is held; P's own removal of B would
            // be refused.
            EXPECT_TRUE(Other->AddScreenObject(Second));
        }
    };
    EXPECT_TRUE(Parent->RemoveScreenObject(First));
    ExpectHeldOnlyBy(Second, Other, {Parent});

    // Emptying the old parent later leaves B where it is.
    Log.Clear();
    // B already left P, and A was removed, so nothing is removed and B gets no orphaning hook.
    EXPECT_FALSE(Parent->RemoveAllScreenObjects());
    EXPECT_TRUE(Log.EventsWith(TEXT("B.OnMadeOrphan")).IsEmpty());
    ExpectHeldOnlyBy(Second, Other, {Parent});
}

TEST_F(FTreeTest, AnObjectReparentedByItsOwnOrphaningHookStaysLinkedToItsNewParent)
{
    // The same re-parenting is checked on both paths into the orphaning: removal by the parent and
    // the object orphaning itself.
    for (const bool bFromParent : {true, false})
    {
        SCOPED_TRACE(bFromParent ? "removed by the parent" : "orphaning itself");
        UQVRecordingScreenObject* Parent = AddChild(Root, TEXT("P"));
        UQVRecordingScreenObject* Other = AddChild(Root, TEXT("Q"));
        UQVRecordingScreenObject* Child = AddChild(Parent, TEXT("A"));
        AddChild(Child, TEXT("G"));
        bool bMoved = false;
        // The flag guards against re-entry: the move itself orphans A first, which fires
        // PreMakeOrphan again.
        Child->OnEvent = [&](const FString& Event)
        {
            if (!bMoved && Event == TEXT("A.PreMakeOrphan"))
            {
                bMoved = true;
                EXPECT_TRUE(Other->AddScreenObject(Child));
            }
        };
        if (bFromParent)
        {
            Parent->RemoveScreenObject(Child);
        }
        else
        {
            Child->MakeOrphan();
        }
        ASSERT_TRUE(bMoved);
        ExpectHeldOnlyBy(Child, Other, {Parent});
        // After the move A still has its widget, and its chain runs through Q at link 1.
        EXPECT_EQ(Child->GetParentWidget_(), Widget);
        EXPECT_EQ(Child->GetLayerKeyChain().Links[1].ScreenObjectID, Other->GetID().GetID());
        // The hook captures locals of this iteration; clearing it stops it from firing once they
        // have gone out of scope.
        Child->OnEvent = nullptr;
    }
}
