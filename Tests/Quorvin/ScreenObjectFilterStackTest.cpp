// Filters and gadgets on screen objects: the filter modes, the order of snapshots in the stacks,
// rebuilds handed down the tree, once-per-frame ticks, creation for graph nodes and the widget's
// filter registry.

#include "ScreenObjectTestFixture.h"
#include "Support/QVTestFiltersAndGadgets.h"

namespace
{
using FFilterStackTest = FQVScreenObjectTest;

/** The tags of a stack's snapshots, -1 for a null entry. */
TArray<int32> Tags(const TArray<TSharedPtr<FQVFilterPayload>>& Stack)
{
    TArray<int32> Result;
    for (const TSharedPtr<FQVFilterPayload>& Entry : Stack)
    {
        // static_cast assumes every non-null entry is a tag payload. A test filter of another
        // payload type would read garbage here.
        const FQVTagFilterPayload* Tagged = static_cast<const FQVTagFilterPayload*>(Entry.Get());
        Result.Add(Tagged != nullptr ? Tagged->Tag : -1);
    }
    return Result;
}

UQVTagFilter* AddTagFilter(UQuorvinScreenObject* Object, int32 Tag)
{
    // The tag is set after the filter is added. Its stored value only shows up once a later
    // RebuildFilterStack snapshots the filter, which every test does after calling this.
    UQVTagFilter* Filter = Object->AddNewFilter<UQVTagFilter>();
    Filter->Tag = Tag;
    return Filter;
}
}

TEST_F(FFilterStackTest, NewestFilterFirstAndTheOldestActsFirstOnAStoredCell)
{
    FQVScreenObjectBuffer Cells(Root->GetID().GetID());
    UQVRecordingScreenObject* Object = AddChild(Root, TEXT("O"));
    UQVTagFilter* First = AddTagFilter(Object, 1);
    UQVTagFilter* Second = AddTagFilter(Object, 2);
    // GetFilters lists the newest filter first. Adding a filter runs its init once and marks the
    // stack dirty until the next rebuild.
    EXPECT_EQ(Object->GetFilters(), TArray<UQuorvinFilter*>({Second, First}));
    EXPECT_EQ(First->Inits, 1);
    EXPECT_TRUE(Object->bFilterStackDirty);

    // A drawing made before the rebuild carries no snapshot yet.
    Log.Payloads.Empty();
    // Drawn before the rebuild, so the payload carries no snapshots and the stored glyph stays 5.
    DrawCell(Object, 5, 0, 0);
    Object->RebuildFilterStack();
    EXPECT_FALSE(Object->bFilterStackDirty);
    DrawCell(Object, 5, 1, 0);
    ASSERT_EQ(Log.Payloads.Num(), 2);
    EXPECT_EQ(Log.Payloads[0].Payload->FilterPayloads.Num(), 0);
    // Snapshots are carried newest-first, {2,1}, matching the order of GetFilters.
    EXPECT_EQ(Tags(Log.Payloads[1].Payload->FilterPayloads), TArray<int32>({2, 1}));
    ApplyPayloads(Cells.Buffer);
    EXPECT_EQ(Cells.GlyphAt(0, 0), 5);
    // The cell drawn after the rebuild is stored changed by the filters (glyph 512). The one drawn
    // before keeps glyph 5.
    EXPECT_EQ(Cells.GlyphAt(1, 0), 512);
}

TEST_F(FFilterStackTest, FilterModesDecideWhatDrawingsCarryAndChildrenInherit)
{
    struct FCase
    {
        EQuorvinFilterMode Mode;
        TArray<int32> Own;
        TArray<int32> Inherited;
    };
    // Own is what Child's drawings carry and Inherited is what Child hands its children.
    // None_Passthrough applies nothing to Child itself but still passes the parent's {1} on. In
    // All, the parent's snapshot comes before the child's own.
    const FCase Cases[] = {{EQuorvinFilterMode::All, {1, 2}, {1, 2}},
                           {EQuorvinFilterMode::SelfOnly, {2}, {2}},
                           {EQuorvinFilterMode::InheritedOnly, {1}, {1}},
                           {EQuorvinFilterMode::None, {}, {}},
                           {EQuorvinFilterMode::None_Passthrough, {}, {1}}};
    for (const FCase& Case : Cases)
    {
        // Each case builds a fresh tree under Root, so the modes of earlier cases cannot leak into
        // later ones.
        UQVRecordingScreenObject* Parent = AddChild(Root, TEXT("P"));
        UQVRecordingScreenObject* Child = AddChild(Parent, TEXT("C"));
        UQVRecordingScreenObject* Grandchild = AddChild(Child, TEXT("G"));
        AddTagFilter(Parent, 1);
        AddTagFilter(Child, 2);
        Parent->RebuildFilterStack();
        Child->RebuildFilterStack();
        // The mode is set after both rebuilds. Changing the mode alone must recompute both stacks
        // without another RebuildFilterStack.
        Child->SetFilterMode(Case.Mode);
        Log.Payloads.Empty();

        EXPECT_EQ(Tags(Child->GetFilterPayloadStack()), Case.Own) << static_cast<int32>(Case.Mode);
        EXPECT_EQ(Tags(Child->GetHeritableFilterPayloadStack()), Case.Inherited) << static_cast<int32>(Case.Mode);
        // Grandchild has no filters of its own, so its stack is exactly what Child passes down.
        EXPECT_EQ(Tags(Grandchild->GetFilterPayloadStack()), Case.Inherited) << static_cast<int32>(Case.Mode);
        DrawCell(Child, 'c', 0, 0);
        ASSERT_EQ(Log.Payloads.Num(), 1);
        EXPECT_EQ(Tags(Log.Payloads[0].Payload->FilterPayloads), Case.Own) << static_cast<int32>(Case.Mode);
    }
}

TEST_F(FFilterStackTest, SettingTheSameModeRebuildsNothing)
{
    UQVRecordingScreenObject* Object = AddChild(Root, TEXT("O"));
    Log.Clear();
    // All is the default: setting it again returns false and logs no event. A real change returns
    // true and raises the stack-changed hook once.
    EXPECT_FALSE(Object->SetFilterMode(EQuorvinFilterMode::All));
    EXPECT_TRUE(Log.Events.IsEmpty());
    EXPECT_TRUE(Object->SetFilterMode(EQuorvinFilterMode::SelfOnly));
    EXPECT_EQ(Log.EventsOf(TEXT("O.ExtraOnFilterStackChanged")).Num(), 1);
}

TEST_F(FFilterStackTest, RemovingFiltersShrinksTheStacksAtTheNextRebuild)
{
    UQVRecordingScreenObject* Parent = AddChild(Root, TEXT("P"));
    UQVRecordingScreenObject* Child = AddChild(Parent, TEXT("C"));
    UQVTagFilter* Filter = AddTagFilter(Parent, 1);
    AddTagFilter(Child, 2);
    Parent->RebuildFilterStack();
    Child->RebuildFilterStack();
    ASSERT_EQ(Tags(Child->GetFilterPayloadStack()), TArray<int32>({1, 2}));

    Parent->RemoveFilter(Filter);
    EXPECT_TRUE(Parent->bFilterStackDirty);
    // Removing a filter only marks the parent dirty. The child keeps the old {1,2} until the
    // parent is rebuilt.
    EXPECT_EQ(Tags(Child->GetFilterPayloadStack()), TArray<int32>({1, 2}));
    Parent->RebuildFilterStack();
    EXPECT_TRUE(Parent->SelfFilterPayloadStack.IsEmpty());
    EXPECT_EQ(Tags(Child->GetFilterPayloadStack()), TArray<int32>({2}));

    // Passing true also clears every descendant's filters and marks their stacks dirty.
    Parent->RemoveAllFilters(true);
    EXPECT_TRUE(Child->GetFilters().IsEmpty());
    EXPECT_TRUE(Child->bFilterStackDirty);
}

TEST_F(FFilterStackTest, AScreenRectangleChangeHandsFreshSnapshotsDownTheSubtree)
{
    UQVRecordingScreenObject* Parent = AddChild(Root, TEXT("P"));
    UQVRecordingScreenObject* Child = AddChild(Parent, TEXT("C"));
    UQVRecordingScreenObject* Grandchild = AddChild(Child, TEXT("G"));
    AddTagFilter(Parent, 1);
    Parent->RebuildFilterStack();
    ASSERT_EQ(Grandchild->ParentFilterPayloadStack.Num(), 1);
    // The parent was never placed, so its snapshot covers the whole screen, (0,0) to
    // (Columns,Rows).
    EXPECT_EQ(Grandchild->ParentFilterPayloadStack[0]->DrawRect, FQVIntRect(0, 0, Columns, Rows));

    // The second argument pushes the new rectangle down the subtree. It returns true because the
    // rectangle changed.
    ASSERT_TRUE(Parent->UpdateScreenRect(FQVIntRect(2, 1, 12, 6), true));
    for (const UQuorvinScreenObject* Object : {static_cast<UQuorvinScreenObject*>(Parent), static_cast<UQuorvinScreenObject*>(Child),
                                               static_cast<UQuorvinScreenObject*>(Grandchild)})
    {
        const TArray<TSharedPtr<FQVFilterPayload>> Stack = Object->GetFilterPayloadStack();
        ASSERT_EQ(Stack.Num(), 1);
        EXPECT_EQ(Stack[0]->DrawRect, FQVIntRect(2, 1, 12, 6));
        EXPECT_EQ(Stack[0]->LayerKeyChain, Parent->GetLayerKeyChain());
    }
    // All three share the one snapshot the parent made.
    EXPECT_EQ(Grandchild->ParentFilterPayloadStack[0], Parent->SelfFilterPayloadStack[0]);
}

TEST_F(FFilterStackTest, ANullSnapshotStaysInTheStackButNeverReachesAPayload)
{
    UQVRecordingScreenObject* Object = AddChild(Root, TEXT("O"));
    Object->AddNewFilter<UQVNullPayloadFilter>();
    Object->RebuildFilterStack();
    // A filter whose snapshot is null still holds its slot in the stack, so stack positions stay
    // lined up with GetFilters.
    EXPECT_EQ(Object->SelfFilterPayloadStack.Num(), 1);
    EXPECT_FALSE(Object->SelfFilterPayloadStack[0].IsValid());
    Log.Payloads.Empty();
    DrawCell(Object, 'n', 0, 0);
    ASSERT_EQ(Log.Payloads.Num(), 1);
    // Dispatch drops the null entry, so the payload arrives with no filter payloads at all.
    EXPECT_TRUE(Log.Payloads[0].Payload->FilterPayloads.IsEmpty());
}

TEST_F(FFilterStackTest, FiltersAndGadgetsTickOncePerFrame)
{
    UQVRecordingScreenObject* Object = AddChild(Root, TEXT("O"));
    UQVTagFilter* Filter = AddTagFilter(Object, 1);
    UQVCountingGadget* Gadget = Object->AddNewGadget<UQVCountingGadget>();
    EXPECT_EQ(Gadget->Inits, 1);
    EXPECT_EQ(Gadget->GetParentScreenObject(), Object);
    EXPECT_EQ(Gadget->GetParentWidget_(), Widget);

    NextFrame();
    Filter->bReportChange = true;
    // The first tick in a frame runs the filter and returns the change it reports.
    EXPECT_TRUE(Filter->FilterTick(0.1f));
    Filter->bReportChange = false;
    // A second call in the same frame does not tick again (Ticks stays 1). It still returns true,
    // the result from the frame's first tick. A gadget's second call returns false instead.
    EXPECT_TRUE(Filter->FilterTick(0.1f));
    EXPECT_EQ(Filter->Ticks, 1);
    EXPECT_TRUE(Gadget->GadgetTick(0.1f));
    EXPECT_FALSE(Gadget->GadgetTick(0.1f));
    EXPECT_EQ(Gadget->Ticks, 1);

    NextFrame();
    EXPECT_FALSE(Filter->FilterTick(0.1f));
    EXPECT_EQ(Filter->Ticks, 2);
    Gadget->Pause();
    // A paused gadget neither ticks nor renders. After Unpause it ticks in the same frame,
    // bringing Ticks to 2 over two frames.
    EXPECT_FALSE(Gadget->GadgetTick(0.1f));
    Gadget->GadgetRender();
    EXPECT_EQ(Gadget->Renders, 0);
    Gadget->Unpause();
    EXPECT_TRUE(Gadget->GadgetTick(0.1f));
    Gadget->GadgetRender();
    EXPECT_EQ(Gadget->Ticks, 2);
    EXPECT_EQ(Gadget->Renders, 1);
}

TEST_F(FFilterStackTest, AddingTheSameFilterOrGadgetAgainChangesNothing)
{
    UQVRecordingScreenObject* Object = AddChild(Root, TEXT("O"));
    UQuorvinFilter* Filter = UQuorvinFilter::CreateFilter_K2(UQVTagFilter::StaticClass());
    ASSERT_NE(Filter, nullptr);
    EXPECT_EQ(Filter->GetOuter(), GetTransientPackage());
    EXPECT_FALSE(Object->AddFilter_K2(nullptr));
    EXPECT_TRUE(Object->AddFilter_K2(Filter));
    // Adding the same filter again still returns true but leaves a single entry and does not run
    // init a second time.
    EXPECT_TRUE(Object->AddFilter_K2(Filter));
    EXPECT_EQ(Object->GetFilters().Num(), 1);
    EXPECT_EQ(static_cast<UQVTagFilter*>(Filter)->Inits, 1);

    UQuorvinGadget* Gadget = UQuorvinGadget::CreateGadget_K2(UQVCountingGadget::StaticClass());
    ASSERT_NE(Gadget, nullptr);
    EXPECT_FALSE(Object->AddGadget(nullptr));
    EXPECT_TRUE(Object->AddGadget_K2(Gadget));
    EXPECT_TRUE(Object->AddGadget(Gadget));
    EXPECT_EQ(Object->GetGadgets().Num(), 1);
    Object->RemoveGadget(Gadget);
    EXPECT_TRUE(Object->GetGadgets().IsEmpty());
    // Removing the gadget from the list does not clear its parent pointer.
    EXPECT_EQ(static_cast<UQVCountingGadget*>(Gadget)->GetParentScreenObject(), Object);
}

TEST_F(FFilterStackTest, GraphNodeCreationRefusesNullAbstractAndUnrelatedClasses)
{
    // Creation is refused for null, abstract classes, the base class itself and classes from the
    // other family, as each of these cases shows.
    EXPECT_EQ(UQuorvinFilter::CreateFilter_K2(nullptr), nullptr);
    EXPECT_EQ(UQuorvinFilter::CreateFilter_K2(UQVAbstractTestFilter::StaticClass()), nullptr);
    EXPECT_EQ(UQuorvinFilter::CreateFilter_K2(UQuorvinFilter::StaticClass()), nullptr);
    EXPECT_EQ(UQuorvinFilter::CreateFilter_K2(UQVCountingGadget::StaticClass()), nullptr);
    EXPECT_EQ(UQuorvinGadget::CreateGadget_K2(nullptr), nullptr);
    EXPECT_EQ(UQuorvinGadget::CreateGadget_K2(UQVAbstractTestGadget::StaticClass()), nullptr);
    EXPECT_EQ(UQuorvinGadget::CreateGadget_K2(UQuorvinGadget::StaticClass()), nullptr);
    EXPECT_EQ(UQuorvinGadget::CreateGadget_K2(UQVTagFilter::StaticClass()), nullptr);

    UQVRecordingScreenObject* Object = AddChild(Root, TEXT("O"));
    EXPECT_EQ(Object->AddNewFilter(TSubclassOf<UQuorvinFilter>(UQVAbstractTestFilter::StaticClass())), nullptr);
    EXPECT_EQ(Object->AddNewFilter(TSubclassOf<UQuorvinFilter>(nullptr)), nullptr);
    UQuorvinFilter* Made = Object->AddNewFilter(TSubclassOf<UQuorvinFilter>(UQVTagFilter::StaticClass()));
    ASSERT_NE(Made, nullptr);
    // Filters created through the object are outered to it and named with the QuorvinFilter_
    // prefix. Those from CreateFilter_K2 live in the transient package.
    EXPECT_EQ(Made->GetOuter(), Object);
    EXPECT_TRUE(Made->GetName().StartsWith(TEXT("QuorvinFilter_")));
}

TEST_F(FFilterStackTest, TheWidgetRegistersConcreteFiltersByNameWithoutRegardToCase)
{
    Widget->BuildRegistries();
    // Lookups ignore case. Abstract classes are not registered, and NAME_None finds nothing.
    EXPECT_EQ(Widget->GetFilterClass(FName(TEXT("tagfilter"))), UQVTagFilter::StaticClass());
    EXPECT_EQ(Widget->GetFilterClass(FName(TEXT("NULLFILTER"))), UQVNullPayloadFilter::StaticClass());
    EXPECT_EQ(Widget->GetFilterClass(FName(TEXT("AbstractFilter"))), nullptr);
    EXPECT_EQ(Widget->GetFilterClass(NAME_None), nullptr);
    EXPECT_EQ(Widget->GetTerminalAppClass(FName(TEXT("shell"))), nullptr);

    UQVRecordingScreenObject* Object = AddChild(Root, TEXT("O"));
    UQuorvinFilter* ByName = Object->AddNewFilter(FName(TEXT("TAGFILTER")));
    ASSERT_NE(ByName, nullptr);
    EXPECT_TRUE(ByName->IsA<UQVTagFilter>());
    EXPECT_EQ(Object->AddNewFilter(FName(TEXT("NoSuchFilter"))), nullptr);
    // Make builds an object outside the widget's tree, and a registered name still gives null
    // there.
    EXPECT_EQ(Make(TEXT("L"))->AddNewFilter(FName(TEXT("TagFilter"))), nullptr);
}

TEST_F(FFilterStackTest, FiltersAndGadgetsOfACollectedOwnerReportNoOwner)
{
    UQVRecordingScreenObject* Object = AddChild(Root, TEXT("O"));
    // Made in the transient package, so the owner is not their outer.
    UQuorvinGadget* Gadget = UQuorvinGadget::CreateGadget_K2(UQVCountingGadget::StaticClass());
    UQuorvinFilter* Filter = UQuorvinFilter::CreateFilter_K2(UQVTagFilter::StaticClass());
    ASSERT_TRUE(Object->AddGadget(Gadget));
    ASSERT_TRUE(Object->AddFilter_K2(Filter));
    // The owner is not their outer, so rooting them keeps the gadget and filter alive after the
    // object is collected. The test then checks that they report no owner.
    Gadget->AddToRoot();
    Filter->AddToRoot();
    Rooted.Add(Gadget);
    Rooted.Add(Filter);
    EXPECT_EQ(Filter->GetTermTheme(), &Widget->GetTermTheme());

    Root->RemoveScreenObject(Object);
    CollectGarbage();
    EXPECT_EQ(Gadget->GetParentScreenObject(), nullptr);
    EXPECT_EQ(Gadget->GetParentWidget_(), nullptr);
    // With no owner, the gadget falls back to the widget's default theme. The filter returns
    // nullptr instead.
    EXPECT_EQ(&Gadget->GetTermTheme_(), &UQuorvinWidget::GetDefaultTermTheme());
    EXPECT_FALSE(Filter->GetParentWidget().IsValid());
    EXPECT_EQ(Filter->GetTermTheme(), nullptr);
}

TEST_F(FFilterStackTest, AFinishedGadgetExecutesItsDoneDelegate)
{
    UQVRecordingScreenObject* Object = AddChild(Root, TEXT("O"));
    UQVCountingGadget* Gadget = Object->AddNewGadget<UQVCountingGadget>();
    // Finishing with nothing bound must do nothing harmful. The later Finish shows that an earlier
    // finish does not stop the delegate from running.
    Gadget->Finish();
    Gadget->DoneDelegate.BindDynamic(Object, &UQVRecordingScreenObject::OnDelegate);
    Log.Clear();
    Gadget->Finish();
    EXPECT_EQ(Log.Events, Strings({TEXT("O.Delegate")}));
}

TEST_F(FFilterStackTest, ARectangleChangeDownADeepChainUpdatesEachObjectsStacksOnceWithoutTheRebuildHook)
{
    constexpr int32 Depth = 40;
    TArray<UQVTagFilter*> ChainFilters;
    UQuorvinScreenObject* Parent = Root;
    UQuorvinScreenObject* Deepest = nullptr;
    for (int32 Level = 0; Level < Depth; ++Level)
    {
        UQVRecordingScreenObject* Child = AddChild(Parent, FString::Printf(TEXT("L%d"), Level));
        // Tags repeat every ten levels, and every level rebuilds right away, so each one hands its
        // stack to the next level before that level is created.
        ChainFilters.Add(AddTagFilter(Child, Level % 10));
        Child->RebuildFilterStack();
        Parent = Deepest = Child;
    }
    Log.Clear();
    for (UQVTagFilter* Filter : ChainFilters)
    {
        // The counts are zeroed so that only snapshots made by the rectangle change below are
        // counted.
        Filter->Snapshots = 0;
    }

    // Every level fills its parent: the new rectangle runs down the whole chain.
    const FQVIntRect Moved(1, 1, Columns - 1, Rows - 1);
    ASSERT_TRUE(Root->UpdateScreenRect(Moved, true));
    // The change updates the stacks directly, without raising the stack-changed hook anywhere in
    // the chain.
    EXPECT_TRUE(Log.EventsWith(TEXT("ExtraOnFilterStackChanged")).IsEmpty());
    for (UQVTagFilter* Filter : ChainFilters)
    {
        // Each filter is snapshotted once for the whole chain, not again at every level below it.
        EXPECT_EQ(Filter->Snapshots, 1) << "one snapshot per filter per change";
    }
    const TArray<TSharedPtr<FQVFilterPayload>> Stack = Deepest->GetFilterPayloadStack();
    // The deepest object inherits one snapshot from each of the 40 levels, its own included.
    ASSERT_EQ(Stack.Num(), Depth);
    for (const TSharedPtr<FQVFilterPayload>& Snapshot : Stack)
    {
        EXPECT_EQ(Snapshot->DrawRect, Moved) << "no inherited snapshot keeps the old rectangle";
    }
}

TEST_F(FFilterStackTest, ChildrenWhoseRectanglesStayStillTakeTheirParentsNewSnapshots)
{
    UQVRecordingScreenObject* Parent = AddChild(Root, TEXT("P"));
    QVPlaceObject(Parent, 0, 0, 6, 3);
    AddTagFilter(Parent, 3);
    UQVRecordingScreenObject* Child = AddChild(Parent, TEXT("C"));
    UQVRecordingScreenObject* Grandchild = AddChild(Child, TEXT("G"));
    Parent->RebuildFilterStack();
    const FQVIntRect ChildRect = Child->GetScreenRect();

    // The parent's rectangle changes at its far edge; its fixed size keeps what it gives its
    // child, but the snapshot the child inherits (and hands on) is a new one.
    ASSERT_TRUE(Parent->UpdateScreenRect(FQVIntRect(0, 0, Columns - 2, Rows), true));
    // Fixed size keeps the child's rectangle unchanged. The test checks that children are still
    // handed the parent's new snapshots anyway.
    ASSERT_EQ(Child->GetScreenRect(), ChildRect);
    for (const UQuorvinScreenObject* Object : {static_cast<UQuorvinScreenObject*>(Child), static_cast<UQuorvinScreenObject*>(Grandchild)})
    {
        const TArray<TSharedPtr<FQVFilterPayload>> Stack = Object->GetFilterPayloadStack();
        ASSERT_EQ(Stack.Num(), 1);
        // Pointer equality shows that both objects hold the parent's new snapshot itself, not a
        // copy and not the old one.
        EXPECT_EQ(Stack[0], Parent->SelfFilterPayloadStack[0]);
    }
}
