#pragma once

#include "CoreMinimal.h"
#include "Debug/QVLogUtils.h"
#include "Structs/QVIntRect.h"

#include <algorithm>
#include <limits>

/**
 * The node shared by the plugin's region quad trees: a square of cells (side a power of two) with
 * the items stored at it and, once subdivided, exactly four children NW, NE, SW, SE.
 * TDerived supplies ItemRect(Item) and StoreItem(Item), the tree-specific part of an insert.
 */
template <typename TItem, typename TDerived>
class TQVQuadTreeNode
{
public:
    virtual ~TQVQuadTreeNode() = default;

    const FQVIntRect& GetQuadRect() const { return QuadRect; }
    const TArray<TItem>& GetItems() const { return Items; }
    const TArray<TSharedPtr<TDerived>>& GetChildren() const { return Children; }

    /**
     * Stores Item in the deepest node that holds both its top-left cell and its exclusive corner.
     * False when the item is empty or either corner lies outside this node.
     */
    bool Insert(const TItem& Item)
    {
        const FQVIntRect& R = TDerived::ItemRect(Item);
        if (R.Area64() == 0 || !QuadRect.Contains(FIntPoint(R.X0, R.Y0)) || !QuadRect.Contains(FIntPoint(R.X1, R.Y1)))
        {
            return false;
        }
        Subdivide();
        for (const TSharedPtr<TDerived>& Child : Children)
        {
            if (Child->Insert(Item))
            {
                return true;
            }
        }
        static_cast<TDerived*>(this)->StoreItem(Item);
        return true;
    }

    /** Splits a childless node of side 2 or more into four; items already stored stay. */
    void Subdivide()
    {
        if (Children.Num() > 0 || QuadRect.Area64() < 2)
        {
            return;
        }
        const int32 Half = static_cast<int32>(QuadRect.Width() / 2);
        const int32 MidX = QuadRect.X0 + Half;
        const int32 MidY = QuadRect.Y0 + Half;
        const FQVIntRect NWRect(QuadRect.X0, QuadRect.Y0, MidX, MidY);
        const FQVIntRect NERect(MidX, QuadRect.Y0, QuadRect.X1, MidY);
        const FQVIntRect SWRect(QuadRect.X0, MidY, MidX, QuadRect.Y1);
        const FQVIntRect SERect(MidX, MidY, QuadRect.X1, QuadRect.Y1);
        check(NWRect.Area64() + NERect.Area64() + SWRect.Area64() + SERect.Area64() == this->QuadRect.Area64());
        for (const FQVIntRect& ChildRect : {NWRect, NERect, SWRect, SERect})
        {
            Children.Add(MakeShared<TDerived>(ChildRect));
        }
    }

protected:
    /**
     * A node for R: the square of side the smallest power of two >= R's larger side, at R's
     * top-left corner. A rectangle with a negative coordinate, no area, or whose square would
     * reach past the largest int32 gives the zero rectangle, which accepts nothing.
     */
    explicit TQVQuadTreeNode(const FQVIntRect& R) { QuadRect = MakeQuadRect(R); }

    FQVIntRect QuadRect;
    TArray<TItem> Items;
    TArray<TSharedPtr<TDerived>> Children;

private:
    static FQVIntRect MakeQuadRect(const FQVIntRect& R)
    {
        if (R.X0 < 0 || R.Y0 < 0 || R.X1 < 0 || R.Y1 < 0 || R.Area64() == 0)
        {
            return FQVIntRect();
        }
        const int64 Side = std::max(R.Width(), R.Height());
        int64 Square = 1;
        while (Square < Side)
        {
            Square *= 2;
        }
        constexpr int64 MaxCoord = std::numeric_limits<int32>::max();
        if (R.X0 + Square > MaxCoord || R.Y0 + Square > MaxCoord)
        {
            QVLogUtils::Error(TEXT("ERROR :: TQVQuadTreeNode::MakeQuadRect() :: ") + QVLogUtils::FormatVar(R) +
                              TEXT(" is too large for a quad tree; the tree accepts nothing."));
            return FQVIntRect();
        }
        const FQVIntRect Result(R.X0, R.Y0, static_cast<int32>(R.X0 + Square), static_cast<int32>(R.Y0 + Square));
        check(Result.Width() == Result.Height());
        check(Result.Area64() > 0);
        return Result;
    }
};
