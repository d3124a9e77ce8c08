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
    RemoveAllScreenObjects();
    GridScreenObjects.Empty();
}

void UQVSquareBoxGridElement::LayOutGrid(const TArray<UQuorvinScreenObject*>& Objects)
{
    if (&Objects != &GridScreenObjects)
    {
        GridScreenObjects = Objects;
    }
    RemoveAllScreenObjects();
    const int32 Num = GridScreenObjects.Num();
    const int32 Side = static_cast<int32>(FMath::CeilToInt(FMath::Sqrt(static_cast<float>(Num))));
    // An empty list leaves an empty grid, so the last object removed leaves the display too.
    if (Side < 1)
    {
        return;
    }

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
