#include "ScreenObjects/Elements/QVSquareBoxGridElement.h"

#include "ScreenObjects/Elements/QVBoxElement.h"

UQVSquareBoxGridElement::UQVSquareBoxGridElement() = default;

void UQVSquareBoxGridElement::AddToGrid(UQuorvinScreenObject* AddingObj)
{
    if (AddingObj == nullptr)
    {
        return;
    }
    TArray<UQuorvinScreenObject*> Objects = GridScreenObjects;
    Objects.Add(AddingObj);
    LayOutGrid(Objects);
}

void UQVSquareBoxGridElement::RemoveFromGrid(UQuorvinScreenObject* RemovingObj)
{
    TArray<UQuorvinScreenObject*> Objects = GridScreenObjects;
    Objects.Remove(RemovingObj);
    LayOutGrid(Objects);
}

void UQVSquareBoxGridElement::RemoveAllFromGrid()
{
    // The display empties; the list is remembered, and the next add or remove lays it out again.
    RemoveAllScreenObjects();
}

void UQVSquareBoxGridElement::LayOutGrid(const TArray<UQuorvinScreenObject*>& Objects)
{
    const int32 Side = static_cast<int32>(FMath::CeilToInt(FMath::Sqrt(static_cast<float>(Objects.Num()))));
    // An empty list lays out nothing: the grid stays as it was (so the last object removed stays).
    if (Side < 1)
    {
        return;
    }
    if (&Objects != &GridScreenObjects)
    {
        GridScreenObjects = Objects;
    }
    RemoveAllScreenObjects();

    UQVBoxElement* Column = AddNewScreenObject<UQVBoxElement>(0, false);
    Column->SetChildLayoutMode(EQuorvinChildLayoutMode::Vertical);
    UQVBoxElement* Row = nullptr;
    const TArray<UQuorvinScreenObject*> Placing = GridScreenObjects;
    for (int32 Index = 0; Index < Placing.Num(); ++Index)
    {
        if (Index % Side == 0)
        {
            Row = Column->AddNewScreenObject<UQVBoxElement>(0, false);
            Row->SetChildLayoutMode(EQuorvinChildLayoutMode::Horizontal);
        }
        Row->AddScreenObject(Placing[Index], 0, false);
    }
}
