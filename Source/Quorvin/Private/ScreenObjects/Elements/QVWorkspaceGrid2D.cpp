#include "ScreenObjects/Elements/QVWorkspaceGrid2D.h"

namespace
{
const TCHAR* const GridName = TEXT("WORKSPACE GRID 2D");
}

UQVWorkspaceGrid2D::UQVWorkspaceGrid2D() = default;

void UQVWorkspaceGrid2D::ExtraScreenObjectInit_Implementation()
{
    Super::ExtraScreenObjectInit_Implementation();
    // Every object of the grid covers the whole grid; only the one shown is drawn.
    SetChildLayoutMode(EQuorvinChildLayoutMode::Overlay);
    SetBoxStyle(EQuorvinBoxStyle::NoBorder);
    SetHorizontalSizingMode(EQuorvinSizingMode::Fill);
    SetVerticalSizingMode(EQuorvinSizingMode::Fill);
}

// -------------------------------------------------------------------------------------------------
// The map

void UQVWorkspaceGrid2D::AddToGrid(const FQVCoord& Loc, UQuorvinScreenObject* AddingObj, bool bFocus)
{
    if (AddingObj == nullptr)
    {
        return;
    }
    // The new object takes the location before the old one leaves: the map is never empty in
    // between, so a grid that removes itself when empty does not go while it is being filled.
    UQuorvinScreenObject* Previous = GetGridObj(Loc);
    GridMap.Add(Loc, AddingObj);
    GridMap.KeySort([](const FQVCoord& A, const FQVCoord& B) { return A < B; });
    if (Previous != nullptr && Previous != AddingObj)
    {
        Previous->MakeOrphan();
    }
    if (bFocus)
    {
        GridLoc = Loc;
        HideAllChildScreenObjects();
    }
    AddScreenObject(AddingObj, 0, bFocus);
    if (AddingObj->GetParentScreenObject() != this)
    {
        // Refused (a dead object, a root screen, an ancestor): no location holds what the grid
        // does not hold.
        const FQVCoord* Held = GridMap.FindKey(AddingObj);
        if (Held != nullptr && *Held == Loc)
        {
            GridMap.Remove(Loc);
        }
    }
}

UQuorvinScreenObject* UQVWorkspaceGrid2D::GetGridObj(const FQVCoord& Loc) const
{
    UQuorvinScreenObject* const* Found = GridMap.Find(Loc);
    return Found != nullptr && IsValid(*Found) ? *Found : nullptr;
}

UQuorvinScreenObject* UQVWorkspaceGrid2D::FocusGridLoc(const FQVCoord& Loc)
{
    UQuorvinScreenObject* Object = GetGridObj(Loc);
    if (Object != nullptr)
    {
        GridLoc = Loc;
        Object->Focus();
    }
    return Object;
}

UQuorvinScreenObject* UQVWorkspaceGrid2D::RemoveFromGrid(const FQVCoord& Loc)
{
    UQuorvinScreenObject* Object = GetGridObj(Loc);
    if (Object != nullptr)
    {
        // Its map entry goes when the grid hears of the removal.
        Object->MakeOrphan();
    }
    return Object;
}

void UQVWorkspaceGrid2D::OnRemoveScreenObject_Implementation(UQuorvinScreenObject* RemovingObject)
{
    const FQVCoord* Found = GridMap.FindKey(RemovingObject);
    if (Found != nullptr)
    {
        const FQVCoord Removed = *Found;
        GridMap.Remove(Removed);
        if (GridMap.Num() > 0 && Removed == GridLoc)
        {
            // The nearest location before the removed one takes its place; with none before it,
            // the location stays.
            for (const TPair<FQVCoord, UQuorvinScreenObject*>& Entry : GridMap)
            {
                if (!(Entry.Key < Removed))
                {
                    break;
                }
                GridLoc = Entry.Key;
            }
        }
    }
    if (bMakeOrphanWhenEmpty && GridMap.Num() == 0)
    {
        GridLoc = FQVCoord(0, 0);
        MakeOrphan();
    }
}

// -------------------------------------------------------------------------------------------------
// Focus and names

void UQVWorkspaceGrid2D::OnTryFocus_Implementation()
{
    if (UQuorvinScreenObject* Object = GetGridObj(GridLoc))
    {
        Object->Focus();
    }
}

void UQVWorkspaceGrid2D::ExtraOnChildScreenObjectReceiveFocus_Implementation(UQuorvinScreenObject* CallingChild,
                                                                             UQuorvinScreenObject* FocusedChildObject)
{
    // The location whose object took the focus is the one shown; every other object is hidden.
    for (const TPair<FQVCoord, UQuorvinScreenObject*>& Entry : TMap<FQVCoord, UQuorvinScreenObject*>(GridMap))
    {
        if (Entry.Value == nullptr)
        {
            continue;
        }
        if (Entry.Value == CallingChild)
        {
            GridLoc = Entry.Key;
        }
        else
        {
            Entry.Value->Hide();
        }
    }
}

UQuorvinScreenObject* UQVWorkspaceGrid2D::GetFirstVisibleChild() const
{
    for (UQuorvinScreenObject* Child : GetChildScreenObjects(false))
    {
        if (Child != nullptr && Child->IsVisible(false))
        {
            return Child;
        }
    }
    return nullptr;
}

FString UQVWorkspaceGrid2D::GetWindowTitle() const
{
    const UQuorvinScreenObject* Child = GetFirstVisibleChild();
    return Child != nullptr ? Child->GetWindowTitle() : FString(GridName);
}

FString UQVWorkspaceGrid2D::GetTabName() const
{
    const UQuorvinScreenObject* Child = GetFirstVisibleChild();
    return Child != nullptr ? Child->GetTabName() : FString(GridName);
}
