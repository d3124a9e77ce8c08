#pragma once

#include "CoreMinimal.h"
#include "QuadTree/QVQuadTreeNode.h"

/**
 * The occlusion tree: rectangles already drawn by opaque objects, asked how much of a rectangle
 * they cover. Built per frame and used on one thread.
 */
class QUORVIN_API FQVIntRectQuadTree : public TQVQuadTreeNode<FQVIntRect, FQVIntRectQuadTree>
{
public:
    explicit FQVIntRectQuadTree(const FQVIntRect& R) : TQVQuadTreeNode(R) {}

    /**
     * True when the rectangles stored here and below cover the whole of Rect. The caller passes
     * RectArea = Rect.Area64() (not 0), OccludedArea = 0 and Remaining = [Rect]; on false,
     * OccludedArea holds the covered area and Remaining the uncovered pieces.
     */
    bool GetOccludedArea(const FQVIntRect& Rect, uint64 RectArea, uint64& OccludedArea,
                         TArray<FQVIntRect>& Remaining) const;

private:
    friend class TQVQuadTreeNode<FQVIntRect, FQVIntRectQuadTree>;

    static const FQVIntRect& ItemRect(const FQVIntRect& Item) { return Item; }
    void StoreItem(const FQVIntRect& Item) { Items.Add(Item); }
};
