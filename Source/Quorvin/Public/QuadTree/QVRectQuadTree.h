#pragma once

#include "CoreMinimal.h"
#include "QuadTree/QVQuadTreeNode.h"
#include "Structs/QVFastRect.h"

/** The store of a layer's fast rectangles, queried by position. Used on one thread. */
class QUORVIN_API FQVRectQuadTree : public TQVQuadTreeNode<FQVFastRect, FQVRectQuadTree>
{
public:
    explicit FQVRectQuadTree(const FQVIntRect& R) : TQVQuadTreeNode(R) {}

    /**
     * Appends every stored rectangle that contains P, this node's in stored order, then each
     * child's in NW, NE, SW, SE order. Nothing when P lies outside this node.
     */
    void GetRectsAt(const FIntPoint& P, TArray<FQVFastRect*>& Out);

private:
    friend class TQVQuadTreeNode<FQVFastRect, FQVRectQuadTree>;

    static const FQVIntRect& ItemRect(const FQVFastRect& Item) { return Item.Rect; }
    /** A rectangle with the same Rect and ZIndex takes the new colours; otherwise appended. */
    void StoreItem(const FQVFastRect& Item);
};
