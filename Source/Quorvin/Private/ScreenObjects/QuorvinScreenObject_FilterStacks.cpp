// Screen object: the filter and gadget arrays and the filter payload stacks that its drawings
// carry and its children inherit.

#include "ScreenObjects/QuorvinScreenObject.h"

#include "Filters/QuorvinFilter.h"
#include "Gadgets/QuorvinGadget.h"
#include "UserWidgets/QuorvinWidget.h"
#include "Utils/QVUtils.h"

UQuorvinFilter* UQuorvinScreenObject::AddNewFilter(TSubclassOf<UQuorvinFilter> FilterClass)
{
    // A null or abstract class yields null; otherwise the filter is created with this object as
    // its outer and a generated unique name.
    if (!FilterClass || FilterClass->HasAnyClassFlags(CLASS_Abstract))
    {
        return nullptr;
    }
    UQuorvinFilter* Filter = NewObject<UQuorvinFilter>(this, FilterClass, QVUtils::GenUniqueName(TEXT("QuorvinFilter")));
    InitAndAddFilterToArray(Filter);
    return Filter;
}

UQuorvinFilter* UQuorvinScreenObject::AddNewFilter(const FName& ParamName)
{
    const UQuorvinWidget* Widget = ParentWidget.Get();
    // The class is looked up by ParamName on the parent widget; with no widget or no matching
    // class the result is null.
    UClass* FilterClass = Widget != nullptr ? Widget->GetFilterClass(ParamName) : nullptr;
    return FilterClass != nullptr ? AddNewFilter(TSubclassOf<UQuorvinFilter>(FilterClass)) : nullptr;
}

UQuorvinGadget* UQuorvinScreenObject::AddNewGadgetOfClass(UClass* GadgetClass)
{
    UQuorvinGadget* Gadget = NewObject<UQuorvinGadget>(this, GadgetClass, QVUtils::GenUniqueName(TEXT("QuorvinGadget")));
    InitAndAddGadgetToArray(Gadget);
    return Gadget;
}

void UQuorvinScreenObject::InitAndAddFilterToArray(UQuorvinFilter* Filter)
{
    // Duplicates are ignored. New filters go to the front of Filters, so the newest one heads this
    // object's payload stack; only the dirty flag is set here, and the stack itself is rebuilt in
    // OnFilterStackChanged, which clears the flag.
    if (Filter == nullptr || Filters.Contains(Filter))
    {
        return;
    }
    Filter->Init(this);
    Filters.Insert(Filter, 0);
    bFilterStackDirty = true;
}

void UQuorvinScreenObject::InitAndAddGadgetToArray(UQuorvinGadget* Gadget)
{
    if (Gadget == nullptr || Gadgets.Contains(Gadget))
    {
        return;
    }
    Gadget->Init(this);
    // Gadgets, unlike filters, are appended at the end.
    Gadgets.Add(Gadget);
}

bool UQuorvinScreenObject::AddFilter_K2(UQuorvinFilter* AddingFilter)
{
    if (AddingFilter == nullptr)
    {
        return false;
    }
    // Returns true for any non-null filter, including one that was already in Filters and was left
    // unchanged.
    InitAndAddFilterToArray(AddingFilter);
    return true;
}

bool UQuorvinScreenObject::AddGadget(UQuorvinGadget* AddingGadget)
{
    if (AddingGadget == nullptr)
    {
        return false;
    }
    InitAndAddGadgetToArray(AddingGadget);
    return true;
}

bool UQuorvinScreenObject::AddGadget_K2(UQuorvinGadget* AddingGadget)
{
    return AddGadget(AddingGadget);
}

void UQuorvinScreenObject::RemoveFilter(UQuorvinFilter* RemovingFilter)
{
    // The stack is flagged dirty only when an entry was actually removed.
    if (Filters.Remove(RemovingFilter) > 0)
    {
        bFilterStackDirty = true;
    }
}

void UQuorvinScreenObject::RemoveAllFilters(bool bRecursive)
{
    if (Filters.Num() > 0)
    {
        Filters.Empty();
        bFilterStackDirty = true;
    }
    if (!bRecursive)
    {
        return;
    }
    QV_STACK_GATE_VOID();
    for (UQuorvinScreenObject* Descendant : GetChildScreenObjects(true))
    {
        Descendant->RemoveAllFilters(false);
    }
}

void UQuorvinScreenObject::RemoveGadget(UQuorvinGadget* RemovingGadget)
{
    Gadgets.Remove(RemovingGadget);
}

bool UQuorvinScreenObject::SetFilterMode(EQuorvinFilterMode Mode)
{
    if (Options.FilterMode == Mode)
    {
        return false;
    }
    Options.FilterMode = Mode;
    OnFilterStackChanged();
    MarkRenderDirty();
    return true;
}

TArray<TSharedPtr<FQVFilterPayload>> UQuorvinScreenObject::GetFilterPayloadStack() const
{
    switch (Options.FilterMode)
    {
    case EQuorvinFilterMode::All:
    {
        // All mode puts inherited payloads before the object's own: parent [P1] and self [S1, S2]
        // give [P1, S1, S2].
        TArray<TSharedPtr<FQVFilterPayload>> Stack = ParentFilterPayloadStack;
        Stack.Append(SelfFilterPayloadStack);
        return Stack;
    }
    case EQuorvinFilterMode::SelfOnly:
        return SelfFilterPayloadStack;
    case EQuorvinFilterMode::InheritedOnly:
        return ParentFilterPayloadStack;
    // None, None_Passthrough and any other value give an empty stack, so the object's drawings
    // carry no filters.
    default:
        return {};
    }
}

TArray<TSharedPtr<FQVFilterPayload>> UQuorvinScreenObject::GetHeritableFilterPayloadStack() const
{
    // Controls what children inherit: None gives them nothing, None_Passthrough passes on the
    // parent's stack unchanged while this object applies no filters itself, and the other modes
    // pass on this object's own resolved stack.
    switch (Options.FilterMode)
    {
    case EQuorvinFilterMode::None:
        return {};
    case EQuorvinFilterMode::None_Passthrough:
        return ParentFilterPayloadStack;
    default:
        return GetFilterPayloadStack();
    }
}

void UQuorvinScreenObject::SetParentFilterPayloadStack(const TArray<TSharedPtr<FQVFilterPayload>>& Stack)
{
    // The address check skips the copy when the caller passes this object's own parent stack; the
    // rebuild runs either way.
    if (&Stack != &ParentFilterPayloadStack)
    {
        ParentFilterPayloadStack = Stack;
    }
    OnFilterStackChanged();
}

void UQuorvinScreenObject::InitFilterPayload(FQVFilterPayload& FilterPayload) const
{
    FilterPayload.LayerKeyChain = LayerKeyChain;
    FilterPayload.DrawRect = GetDrawRect();
    ExtraInitFilterPayload(FilterPayload);
}

void UQuorvinScreenObject::UpdateFilterPayloadStack()
{
    // Each entry is a payload snapshot taken from its filter and stamped with this object's layer
    // key chain and draw rect; an invalid snapshot is still added as a null entry, which
    // DispatchPayload skips.
    SelfFilterPayloadStack.Empty(Filters.Num());
    for (const UQuorvinFilter* Filter : Filters)
    {
        if (Filter == nullptr)
        {
            continue;
        }
        const TSharedPtr<FQVFilterPayload> Snapshot = Filter->GetPayload();
        if (Snapshot.IsValid())
        {
            InitFilterPayload(*Snapshot);
        }
        SelfFilterPayloadStack.Add(Snapshot);
    }
}

void UQuorvinScreenObject::OnFilterStackChanged()
{
    QV_STACK_GATE_VOID();
    // Order matters: the object's own stack is rebuilt first, the heritable stack is derived from
    // it, and that stack is pushed to each child, whose SetParentFilterPayloadStack repeats this
    // step down the tree. Children are iterated over a copy of the list, and nested root objects
    // keep their own stacks.
    bFilterStackDirty = false;
    UpdateFilterPayloadStack();
    ExtraOnFilterStackChanged();
    const TArray<TSharedPtr<FQVFilterPayload>> Heritable = GetHeritableFilterPayloadStack();
    for (UQuorvinScreenObject* Child : TArray<UQuorvinScreenObject*>(ChildScreenObjects))
    {
        if (Child != nullptr && !Child->IsRootObject())
        {
            Child->SetParentFilterPayloadStack(Heritable);
        }
    }
    MarkRenderDirty();
}

TArray<TWeakObjectPtr<UQuorvinScreenObject>> UQuorvinScreenObject::PassFilterPayloadsToChildren()
{
    // Unlike OnFilterStackChanged, this only assigns the children's parent stacks, without
    // rebuilding or marking anything dirty, and returns the children whose stack differed; the
    // comparison is element by element on payload pointers.
    TArray<TWeakObjectPtr<UQuorvinScreenObject>> Changed;
    const TArray<TSharedPtr<FQVFilterPayload>> Heritable = GetHeritableFilterPayloadStack();
    for (UQuorvinScreenObject* Child : ChildScreenObjects)
    {
        if (Child != nullptr && !Child->IsRootObject() && Child->ParentFilterPayloadStack != Heritable)
        {
            Child->ParentFilterPayloadStack = Heritable;
            Changed.Add(Child);
        }
    }
    return Changed;
}

void UQuorvinScreenObject::HandDownFilterPayloads()
{
    QV_STACK_GATE_VOID();
    // Recurses only into children whose parent stack actually changed, so unchanged subtrees are
    // not walked.
    for (const TWeakObjectPtr<UQuorvinScreenObject>& Child : PassFilterPayloadsToChildren())
    {
        if (Child.IsValid())
        {
            Child->HandDownFilterPayloads();
        }
    }
}
