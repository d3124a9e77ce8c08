// Screen object: identity, the tree (adding, removing, orphaning, killing), one-time
// initialisation, resource release, the console hook and the queries that reach the host.

#include "ScreenObjects/QuorvinScreenObject.h"

#include "Debug/QVLogUtils.h"
#include "Engine/Level.h"
#include "Engine/LevelScriptActor.h"
#include "Engine/World.h"
#include "Filters/QuorvinFilter.h"
#include "Gadgets/QuorvinGadget.h"
#include "ScreenObjects/Apps/QVBaseShellApp.h"
#include "Themes/QuorvinTheme.h"
#include "UserWidgets/QuorvinWidget.h"
#include "Utils/QVUtils.h"
#include "Utils/QuorvinConsole.h"

UQuorvinScreenObject::UQuorvinScreenObject() = default;

UQuorvinScreenObject::~UQuorvinScreenObject()
{
    // Unhook is called on every destruction, under the current root identifier, whether or not the
    // object was ever hooked.
    UnhookFromConsole();
}

const FQuorvinID& UQuorvinScreenObject::GetID() const
{
    // The identifier is assigned on first query, not at construction, so objects are numbered in
    // the order they are first asked. The field must be mutable for this const method.
    if (!ID.IsValid())
    {
        ID = FQuorvinID(static_cast<int32>(FQuorvinID::NextID()));
    }
    return ID;
}

const FQuorvinID& UQuorvinScreenObject::GetRootID() const
{
    // A root reports its own identifier, so RootID matters only for non-root objects.
    return bIsRootObject ? GetID() : RootID;
}

void UQuorvinScreenObject::Kill()
{
    // The object is marked dead and then detached from its parent; its children stay attached to
    // it.
    bIsAlive = false;
    MakeOrphan();
}

// -------------------------------------------------------------------------------------------------
// Adding

bool UQuorvinScreenObject::AddScreenObject(UQuorvinScreenObject* AddingObject, int32 SubLayer, bool bFocus)
{
    QV_STACK_GATE(false);
    // The checks refuse null, self, roots, existing children and any ancestor; adding an ancestor
    // would close a cycle.
    if (AddingObject == nullptr || AddingObject == this || AddingObject->IsRootObject() ||
        ChildScreenObjects.Contains(AddingObject) || GetParentScreenObjects().Contains(AddingObject))
    {
        return false;
    }
    // JoiningParent is set only for the duration of ScreenObjectInit, so GetParentShell can find a
    // shell before the object has a parent.
    AddingObject->JoiningParent = this;
    AddingObject->ScreenObjectInit(ParentWidget);
    AddingObject->JoiningParent.Reset();
    // An init hook may kill the object; the object is then not added.
    if (AddingObject->IsDead())
    {
        return false;
    }

    // The smallest key at or above SubLayer that no child holds, counted in 64 bits: past the
    // largest key there is no free key, and the child is not added.
    int64 Key = SubLayer;
    const TArray<UQuorvinScreenObject*> Sorted = GetSortedChildScreenObjects();
    // The sort is descending, so walking from the end visits keys in ascending order. For SubLayer
    // 2 and keys 5, 3, 2, 0: 0 is skipped, 2 raises Key to 3, 3 raises it to 4, and 5 stops the
    // walk, giving 4. A duplicate 2 met after the first is below Key and is skipped.
    for (int32 Index = Sorted.Num() - 1; Index >= 0; --Index)
    {
        const int64 ChildKey = Sorted[Index]->LayerKey.Value;
        if (ChildKey < Key)
        {
            continue;
        }
        if (ChildKey > Key)
        {
            break;
        }
        ++Key;
    }
    if (Key > MAX_int32)
    {
        QVLogUtils::Warning(TEXT("WARNING :: QuorvinScreenObject::AddScreenObject() :: No free layer key at or above the requested sub-layer."));
        return false;
    }

    // An object still hanging under another parent takes its new key without a layer move under
    // that parent: there the key may belong to one of its old siblings, whose layer the move would
    // replace. Its layer goes to its new place whole when it is parented below.
    UQuorvinScreenObject* OldParent = AddingObject->GetParentScreenObject();
    if (OldParent != nullptr && OldParent != this)
    {
        AddingObject->SetLayerKeyWithoutMove(FQVLayerKey(static_cast<int32>(Key)));
    }
    else
    {
        AddingObject->SetLayerKey(FQVLayerKey(static_cast<int32>(Key)));
    }
    // Parenting can be refused; the object then keeps its new key but is not added.
    if (!AddingObject->SetParentScreenObject(this))
    {
        return false;
    }

    // The object enters the array only after SetParentScreenObject has taken it from its old
    // parent and set up its chain, filter stack and rectangle.
    ChildScreenObjects.Add(AddingObject);
    if (bFocus)
    {
        AddingObject->Focus();
    }
    bRenderDirty = true;
    OnMarkRenderDirty();
    OnAddScreenObject(AddingObject);
    return true;
}

bool UQuorvinScreenObject::AddScreenObject_K2(UQuorvinScreenObject* AddingObject, int32 SubLayer, bool bFocus)
{
    return AddingObject != nullptr && AddScreenObject(AddingObject, SubLayer, bFocus);
}

UQuorvinScreenObject* UQuorvinScreenObject::CreateScreenObject_K2(TSubclassOf<UQuorvinScreenObject> ScreenObjectClass)
{
    // Null and abstract classes give null. The new object lives transiently in the transient
    // package under a unique name and belongs to no tree until it is added.
    if (!ScreenObjectClass || ScreenObjectClass->HasAnyClassFlags(CLASS_Abstract))
    {
        return nullptr;
    }
    return NewObject<UQuorvinScreenObject>(GetTransientPackage(), ScreenObjectClass,
                                           QVUtils::GenUniqueName(TEXT("QuorvinScreenObject")), RF_Transient);
}

bool UQuorvinScreenObject::SetParentScreenObject(TWeakObjectPtr<UQuorvinScreenObject> NewParent)
{
    QV_STACK_GATE(false);
    UQuorvinScreenObject* Parent = NewParent.Get();
    // The checks refuse null, roots, the current parent, self and any descendant of this object; a
    // descendant would close a cycle.
    if (Parent == nullptr || bIsRootObject || Parent == GetParentScreenObject() || Parent == this ||
        GetChildScreenObjects(true).Contains(Parent))
    {
        return false;
    }
    if (UQuorvinScreenObject* OldParent = GetParentScreenObject())
    {
        if (!OldParent->RemoveScreenObject(this))
        {
            // The old parent's gate refused (a hook of one of its removals moves this object): it
            // lets go of the object all the same, so that exactly one parent holds it.
            OldParent->ChildScreenObjects.Remove(this);
        }
        const UQuorvinScreenObject* ParentNow = GetParentScreenObject();
        if (ParentNow != nullptr && ParentNow != OldParent)
        {
            // A hook run by the removal has already given the object a new parent: that one keeps it.
            return false;
        }
    }

    // The key chain is set before UpdateScreenRect because that call sends InitLayer for
    // LayerKeyChain. The true flag moves the layer from the old chain to the parent's chain with
    // this object's link appended. If the rectangle is unchanged, UpdateScreenRect sends no
    // InitLayer.
    ParentScreenObject = Parent;
    SetParentWidget(Parent->ParentWidget);
    SetRootID(Parent->GetRootID());
    SetParentLayerKeyChain(Parent->LayerKeyChain, true);
    SetParentFilterPayloadStack(Parent->GetHeritableFilterPayloadStack());
    UpdateScreenRect(Parent->GetScreenRectForChildScreenObject(this), true);

    bRenderDirty = true;
    OnMarkRenderDirty();
    OnSetParentScreenObject();
    return true;
}

// -------------------------------------------------------------------------------------------------
// Removing

bool UQuorvinScreenObject::RemoveScreenObject(UQuorvinScreenObject* RemovingObject)
{
    if (RemovingObject == nullptr || !ChildScreenObjects.Contains(RemovingObject))
    {
        return false;
    }
    // This method uses its own gate table instead of the macro so that a refusal can still repair
    // the array below.
    static FQVStackGateTable GateTable;
    const FQVStackGate Gate(GateTable, this);
    if (!Gate.IsAcquired())
    {
        FQVStackGate::ReportRefusal();
        // Refused: a child still linked to this object stays in the array, so it is never out of
        // the tree while its parent link says otherwise. One whose link is already gone (its own
        // MakeOrphan got here) leaves the array, so the array never holds an unlinked child.
        if (RemovingObject->GetParentScreenObject() != this)
        {
            ChildScreenObjects.Remove(RemovingObject);
        }
        return false;
    }
    // The entry leaves the array before MakeOrphan. MakeOrphan's own call back into
    // RemoveScreenObject then fails the Contains check and returns at once.
    ChildScreenObjects.Remove(RemovingObject);
    RemovingObject->MakeOrphan();
    bRenderDirty = true;
    OnMarkRenderDirty();
    OnRemoveScreenObject(RemovingObject);
    return true;
}

bool UQuorvinScreenObject::RemoveAllScreenObjects()
{
    QV_STACK_GATE(false);
    // The loop walks a copy because each removal changes the array. The result is true when at
    // least one child was removed.
    const TArray<UQuorvinScreenObject*> Children = ChildScreenObjects;
    bool bRemoved = false;
    for (UQuorvinScreenObject* Child : Children)
    {
        bRemoved |= RemoveScreenObject(Child);
    }
    return bRemoved;
}

void UQuorvinScreenObject::MakeOrphan()
{
    UQuorvinScreenObject* OldParent = GetParentScreenObject();
    if (OldParent == nullptr)
    {
        return;
    }
    // A hook below may move the object to another parent (or orphan it itself): the move has then
    // taken it from the old parent, and the new parent holds it; orphaning stops there.
    const auto MovedByHook = [this, OldParent] { return GetParentScreenObject() != OldParent; };
    PreMakeOrphan();
    OnLoseFocus();
    OnFocusChanged();
    if (MovedByHook())
    {
        return;
    }
    RemoveFromScreen();
    if (MovedByHook())
    {
        return;
    }
    // The key chain stays as it is until the object is parented again.
    ParentFilterPayloadStack.Empty();
    OnFilterStackChanged();
    if (MovedByHook())
    {
        return;
    }
    // The link is cleared before calling the old parent. If that parent's gate refuses, it sees
    // the link gone and still drops the entry. When called from RemoveScreenObject, the entry is
    // already gone and the call does nothing.
    ParentScreenObject.Reset();
    OldParent->RemoveScreenObject(this);
    // The new root identifier passes to the whole subtree and moves any console hooks with it.
    SetRootID(FQuorvinID(-1));
    if (UQuorvinWidget* Widget = ParentWidget.Get())
    {
        // The focus stack is popped through the widget before the widget link is cleared for the
        // subtree.
        Widget->MaybePopScreenObjectFocusStack();
    }
    SetParentWidget(nullptr);
    OnMadeOrphan();
}

void UQuorvinScreenObject::RemoveFromScreen()
{
    QV_STACK_GATE_VOID();
    // OnRemovedFromScreen fires only while the flag is set. The RemoveScreenObject operation is
    // sent on every call, and each child repeats both steps over a copy of the array.
    if (bAddedToScreen)
    {
        bAddedToScreen = false;
        OnRemovedFromScreen();
    }
    DispatchPayload(MakeLayerOperation(EQuorvinCellBufferOperation::RemoveScreenObject, LayerKeyChain));
    for (UQuorvinScreenObject* Child : TArray<UQuorvinScreenObject*>(ChildScreenObjects))
    {
        if (Child != nullptr)
        {
            Child->RemoveFromScreen();
        }
    }
}

void UQuorvinScreenObject::ResetScreenObject()
{
    // The object keeps its place in its own parent. The filter stack is marked dirty only when
    // there were filters to drop.
    RemoveAllScreenObjects();
    if (Filters.Num() > 0)
    {
        Filters.Empty();
        bFilterStackDirty = true;
    }
    Gadgets.Empty();
    DeleteLayer(LayerKeyChain);
}

void UQuorvinScreenObject::FlagAsRootObject()
{
    if (bIsRootObject)
    {
        return;
    }
    // The flag is set before MakeOrphan. No code here clears it again, so SetLayerKey,
    // SetParentScreenObject and the propagation from parents skip this object from now on.
    bIsRootObject = true;
    if (HasParentScreenObject())
    {
        MakeOrphan();
    }
    const int32 OwnID = GetID().GetID();
    // The chain now holds a single link that names the object as its own root. The true flag moves
    // its layer there from the old chain.
    SetLayerKeyChain(FQVLayerKeyChain(FQVLayerKeyLink(OwnID, OwnID, LayerKey)), true);
}

// -------------------------------------------------------------------------------------------------
// Initialisation, widget, root and console

void UQuorvinScreenObject::ScreenObjectInit(TWeakObjectPtr<UQuorvinWidget> Widget)
{
    // An invalid widget leaves the object uninitialised, so a later call can still initialise it.
    // ExtraScreenObjectInit runs last, once the widget is set.
    if (bIsInitialized || !Widget.IsValid())
    {
        return;
    }
    bIsInitialized = true;
    SetParentWidget(Widget);
    bRenderDirty = true;
    OnMarkRenderDirty();
    ExtraScreenObjectInit();
}

void UQuorvinScreenObject::SetParentWidget(TWeakObjectPtr<UQuorvinWidget> Widget)
{
    QV_STACK_GATE_VOID();
    ParentWidget = Widget;
    OnSetParentWidget(Widget.Get());
    for (UQuorvinScreenObject* Child : TArray<UQuorvinScreenObject*>(ChildScreenObjects))
    {
        // Root children keep their own widget and do not pass this one on to their subtrees.
        if (Child != nullptr && !Child->IsRootObject())
        {
            Child->SetParentWidget(Widget);
        }
    }
}

UQuorvinWidget* UQuorvinScreenObject::GetParentWidget_() const
{
    return ParentWidget.Get();
}

void UQuorvinScreenObject::SetRootID(const FQuorvinID& NewRootID)
{
    QV_STACK_GATE_VOID();
    if (NewRootID == RootID)
    {
        return;
    }
    // A hooked object is unhooked under the old identifier and hooked under the new one.
    // OnRootIDChanging runs while RootID still holds the old value.
    if (bHookedIntoConsole)
    {
        TSharedPtr<FQuorvinConsole> Console = FQuorvinConsole::Get();
        Console->Unhook(RootID, this);
        Console->Hook(NewRootID, this);
    }
    const FQuorvinID OldRootID = RootID;
    OnRootIDChanging(OldRootID, NewRootID);
    RootID = NewRootID;
    // Unlike SetParentWidget, this also reaches root children, although their GetRootID keeps
    // reporting their own identifier.
    for (UQuorvinScreenObject* Child : GetSortedChildScreenObjects())
    {
        Child->SetRootID(NewRootID);
    }
}

void UQuorvinScreenObject::HookIntoConsole()
{
    bHookedIntoConsole = true;
    FQuorvinConsole::Get()->Hook(GetRootID(), this);
}

void UQuorvinScreenObject::UnhookFromConsole()
{
    bHookedIntoConsole = false;
    FQuorvinConsole::Get()->Unhook(GetRootID(), this);
}

void UQuorvinScreenObject::ReleaseResources(bool bRecursive)
{
    QV_STACK_GATE_VOID();
    // This object's hook runs before its children's, and the children are walked over a copy of
    // the array.
    ExtraReleaseResources();
    if (!bRecursive)
    {
        return;
    }
    for (UQuorvinScreenObject* Child : TArray<UQuorvinScreenObject*>(ChildScreenObjects))
    {
        if (Child != nullptr)
        {
            Child->ReleaseResources(bRecursive);
        }
    }
}

// -------------------------------------------------------------------------------------------------
// Queries

UQuorvinScreenObject* UQuorvinScreenObject::GetParentScreenObject() const
{
    return ParentScreenObject.Get();
}

TArray<UQuorvinScreenObject*> UQuorvinScreenObject::GetSortedChildScreenObjects() const
{
    // Null entries go first: the key order is no strict weak order with them in it.
    TArray<UQuorvinScreenObject*> Sorted;
    // Null entries are left out. The rest are ordered by descending key, so index 0 is the
    // front-most child, and equal keys come out in no guaranteed order.
    Sorted.Reserve(ChildScreenObjects.Num());
    for (UQuorvinScreenObject* Child : ChildScreenObjects)
    {
        if (Child != nullptr)
        {
            Sorted.Add(Child);
        }
    }
    Sorted.Sort([](const UQuorvinScreenObject* A, const UQuorvinScreenObject* B)
               { return A->LayerKey.Value > B->LayerKey.Value; });
    return Sorted;
}

TArray<TStrongObjectPtr<UQuorvinScreenObject>> UQuorvinScreenObject::GetSortedChildrenHeldForWalk() const
{
    TArray<TStrongObjectPtr<UQuorvinScreenObject>> Held;
    for (UQuorvinScreenObject* Child : GetSortedChildScreenObjects())
    {
        // Each child is held strongly so that garbage collection cannot free it while a caller
        // walks the list.
        Held.Emplace(Child);
    }
    return Held;
}

TArray<UQuorvinScreenObject*> UQuorvinScreenObject::GetChildScreenObjects(bool bRecursive) const
{
    if (!bRecursive)
    {
        return ChildScreenObjects;
    }
    return GetChildScreenObjectsOfClass<UQuorvinScreenObject>(true);
}

int32 UQuorvinScreenObject::GetNumChildScreenObjectsRecursive() const
{
    QV_STACK_GATE(0);
    // The count includes this object, so a leaf gives 1 and a parent with two leaf children gives
    // 3.
    int32 Count = 1;
    for (const UQuorvinScreenObject* Child : ChildScreenObjects)
    {
        if (Child != nullptr)
        {
            Count += Child->GetNumChildScreenObjectsRecursive();
        }
    }
    return Count;
}

UQuorvinScreenObject* UQuorvinScreenObject::GetChildScreenObjectAtLayerKey(const FQVLayerKey& Key) const
{
    // The first child holding the key in descending order is returned, or null if none holds it.
    for (UQuorvinScreenObject* Child : GetSortedChildScreenObjects())
    {
        if (Child->LayerKey == Key)
        {
            return Child;
        }
    }
    return nullptr;
}

UQuorvinScreenObject* UQuorvinScreenObject::GetChildScreenObjectAtLayer(int32 SubLayer) const
{
    return GetChildScreenObjectAtLayerKey(FQVLayerKey(SubLayer));
}

UQuorvinScreenObject* UQuorvinScreenObject::GetChildScreenObjectWithID(const FQuorvinID& ObjID) const
{
    if (!ObjID.IsValid())
    {
        return nullptr;
    }
    // The search covers the whole subtree, and an invalid identifier gives null.
    for (UQuorvinScreenObject* Object : GetChildScreenObjects(true))
    {
        if (Object->GetID() == ObjID)
        {
            return Object;
        }
    }
    return nullptr;
}

UQVBaseShellApp* UQuorvinScreenObject::GetParentShell() const
{
    // During ScreenObjectInit the object has no parent yet, so the joining parent is tried first
    // and then the parents above it. Otherwise the search runs through the object's own parents.
    UQuorvinScreenObject* Joining = HasParentScreenObject() ? nullptr : JoiningParent.Get();
    if (Joining == nullptr)
    {
        return FindParentScreenObjectOfClass<UQVBaseShellApp>();
    }
    UQVBaseShellApp* Shell = Cast<UQVBaseShellApp>(Joining);
    return Shell != nullptr ? Shell : Joining->GetParentShell();
}

void UQuorvinScreenObject::AddLineToParentShell(const FString& Line)
{
    if (UQVBaseShellApp* Shell = GetParentShell())
    {
        Shell->AddLine(Line);
    }
}

TArray<UQuorvinScreenObject*> UQuorvinScreenObject::GetParentScreenObjects() const
{
    // Parents are listed from nearest to farthest.
    TArray<UQuorvinScreenObject*> Parents;
    QV_STACK_GATE(Parents);
    for (UQuorvinScreenObject* Parent = GetParentScreenObject(); Parent != nullptr;
         Parent = Parent->GetParentScreenObject())
    {
        // A cycle cannot be built through AddScreenObject; stop rather than loop if one exists.
        if (Parents.Contains(Parent))
        {
            break;
        }
        Parents.Add(Parent);
    }
    return Parents;
}

// -------------------------------------------------------------------------------------------------
// Host and context

UWorld* UQuorvinScreenObject::GetWorld() const
{
    const UQuorvinWidget* Widget = ParentWidget.Get();
    // Without a widget, these host queries give null. The theme falls back to the default theme,
    // and the parent mode falls back to Viewport.
    return Widget != nullptr ? Widget->GetWorld() : nullptr;
}

const FQuorvinTheme* UQuorvinScreenObject::GetTermTheme() const
{
    const UQuorvinWidget* Widget = ParentWidget.Get();
    return Widget != nullptr ? &Widget->GetTermTheme() : nullptr;
}

const FQuorvinTheme& UQuorvinScreenObject::GetTermTheme_() const
{
    const FQuorvinTheme* Theme = GetTermTheme();
    return Theme != nullptr ? *Theme : UQuorvinWidget::GetDefaultTermTheme();
}

EQuorvinParentMode UQuorvinScreenObject::GetTerminalParentMode() const
{
    UQuorvinWidget* Widget = ParentWidget.Get();
    return Widget != nullptr ? Widget->GetParentMode() : EQuorvinParentMode::Viewport;
}

const FQVDebugStats& UQuorvinScreenObject::GetDebugStats() const
{
    // This shared default is returned whenever DebugStats is not valid.
    static const FQVDebugStats DefaultStats;
    return DebugStats.IsValid() ? *DebugStats : DefaultStats;
}

APlayerController* UQuorvinScreenObject::GetPlayerController() const
{
    const UQuorvinWidget* Widget = ParentWidget.Get();
    return Widget != nullptr ? Widget->GetOwningPlayer() : nullptr;
}

namespace
{
/**
 * Calls the level event that Command names on ScriptActor, when the level script declares it
 * as an event: a player types the command, so nothing else of the actor may be reached from it.
 */
bool CallDeclaredLevelEvent(ALevelScriptActor* ScriptActor, const FString& Command)
{
    // The name is the first word after leading whitespace; the whole command, arguments included,
    // is passed on to the call.
    FString Name = Command.TrimStart();
    int32 Space = INDEX_NONE;
    for (int32 Index = 0; Index < Name.Len(); ++Index)
    {
        if (FChar::IsWhitespace(Name[Index]))
        {
            Space = Index;
            break;
        }
    }
    if (Space != INDEX_NONE)
    {
        Name = Name.Left(Space);
    }
    // FNAME_Find creates no new name, so an unknown word finds no function. The function must be a
    // Blueprint event whose owner class derives from ALevelScriptActor.
    const UFunction* Function = ScriptActor->GetClass()->FindFunctionByName(FName(*Name, FNAME_Find));
    const UClass* Owner = Function != nullptr ? Function->GetOwnerClass() : nullptr;
    if (Function == nullptr || !Function->HasAnyFunctionFlags(FUNC_BlueprintEvent) || Owner == nullptr ||
        !Owner->IsChildOf(ALevelScriptActor::StaticClass()))
    {
        QVLogUtils::Error(FString::Printf(TEXT("ERROR :: QuorvinScreenObject::CallLevelEvent() :: '%s' is not an event of the level script %s."),
                                          *Name, *ScriptActor->GetClass()->GetName()));
        return false;
    }
    FString Error;
    if (!ScriptActor->CallFunctionByNameWithArguments(*Command, &Error))
    {
        QVLogUtils::Error(FString::Printf(TEXT("ERROR :: QuorvinScreenObject::CallLevelEvent() :: %s"), *Error));
        return false;
    }
    return true;
}
}

bool UQuorvinScreenObject::CallLevelEvent(const FString& FunctionName)
{
    if (FunctionName.IsEmpty())
    {
        return false;
    }
    const UWorld* World = GetWorld();
    if (World == nullptr)
    {
        return false;
    }
    bool bCalled = false;
    // The command is tried on the script actor of every loaded level. The result is true when at
    // least one call succeeds, and each level without the event logs its own error.
    for (const ULevel* Level : World->GetLevels())
    {
        if (Level == nullptr)
        {
            continue;
        }
        if (ALevelScriptActor* ScriptActor = Level->GetLevelScriptActor())
        {
            bCalled |= CallDeclaredLevelEvent(ScriptActor, FunctionName);
        }
    }
    return bCalled;
}
