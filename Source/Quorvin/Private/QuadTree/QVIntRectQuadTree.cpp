/*
 * Adds to OccludedArea the parts of the pieces in Remaining that this node's items cover, then the
 * parts its children's items cover. Each covered piece is swapped for the pieces Shatter cuts
 * around the covered part. The running total and piece list pass through the recursion, and true
 * comes back as soon as the total reaches RectArea.
 */
#include "QuadTree/QVIntRectQuadTree.h"

bool FQVIntRectQuadTree::GetOccludedArea(const FQVIntRect& Rect, uint64 RectArea, uint64& OccludedArea,
                                         TArray<FQVIntRect>& Remaining) const
{
    for (const FQVIntRect& Occluder : Items)
    {
        TArray<FQVIntRect> NewPieces;
        // Walking backwards lets RemoveAtSwap move the last piece into a slot that has already
        // been visited.
        for (int32 Index = Remaining.Num() - 1; Index >= 0; --Index)
        {
            FQVIntRect Covered;
            FQVIntRect::Intersect(Remaining[Index], Occluder, Covered);
            if (Covered.Area64() == 0)
            {
                continue;
            }
            OccludedArea += Covered.AreaUnsigned();
            checkf(OccludedArea <= RectArea, TEXT("OccludedArea <= RectArea"));
            if (OccludedArea == RectArea)
            {
                return true;
            }
            NewPieces.Append(FQVIntRect::Shatter(Remaining[Index], Covered));
            Remaining.RemoveAtSwap(Index);
        }
        Remaining.Append(NewPieces);
    }
    for (const TSharedPtr<FQVIntRectQuadTree>& Child : Children)
    {
        if (Child->GetOccludedArea(Rect, RectArea, OccludedArea, Remaining))
        {
            return true;
        }
    }
    return false;
}
