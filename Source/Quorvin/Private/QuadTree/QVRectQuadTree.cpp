/*
 * Stores coloured rectangles in a quad tree and returns pointers to the stored items that contain
 * a point. Only nodes whose quad contains the point are searched.
 */
#include "QuadTree/QVRectQuadTree.h"

void FQVRectQuadTree::GetRectsAt(const FIntPoint& P, TArray<FQVFastRect*>& Out)
{
    if (!QuadRect.Contains(P))
    {
        return;
    }
    for (FQVFastRect& Item : Items)
    {
        if (Item.Rect.Contains(P))
        {
            Out.Add(&Item);
        }
    }
    for (const TSharedPtr<FQVRectQuadTree>& Child : Children)
    {
        Child->GetRectsAt(P, Out);
    }
}

void FQVRectQuadTree::StoreItem(const FQVFastRect& Item)
{
    for (FQVFastRect& Stored : Items)
    {
        // An item with the same Rect and ZIndex only updates the stored colours.
        if (Stored.Rect == Item.Rect && Stored.ZIndex == Item.ZIndex)
        {
            Stored.FGColor = Item.FGColor;
            Stored.BGColor = Item.BGColor;
            return;
        }
    }
    Items.Add(Item);
}
