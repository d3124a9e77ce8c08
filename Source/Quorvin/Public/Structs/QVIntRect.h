#pragma once

#include "CoreMinimal.h"

#include <limits>

/**
 * A half-open integer rectangle of cells: columns X0 to X1 - 1, rows Y0 to Y1 - 1.
 * A rectangle with X1 <= X0 or Y1 <= Y0 is empty; nothing normalises it, the size functions
 * report 0. Sizes and areas are computed in 64 bits, so no coordinates can overflow them.
 */
struct QUORVIN_API FQVIntRect
{
    /** SplitWrapped stops with a logged error once a rectangle wraps into more pieces than this. */
    static constexpr int32 MaxSplitWrappedPieces = 65536;

    int32 X0 = 0;
    int32 Y0 = 0;
    int32 X1 = 0;
    int32 Y1 = 0;

    FQVIntRect() = default;
    FQVIntRect(int32 InX0, int32 InY0, int32 InX1, int32 InY1) : X0(InX0), Y0(InY0), X1(InX1), Y1(InY1) {}

    int64 Width() const { return X1 > X0 ? static_cast<int64>(X1) - X0 : 0; }
    int64 Height() const { return Y1 > Y0 ? static_cast<int64>(Y1) - Y0 : 0; }
    /** Width times Height; saturates at the largest int64 for rectangles spanning beyond 2^31 on both axes. */
    int64 Area64() const
    {
        const uint64 Area = AreaUnsigned();
        return Area > static_cast<uint64>(std::numeric_limits<int64>::max()) ? std::numeric_limits<int64>::max()
                                                                              : static_cast<int64>(Area);
    }

    /** Width times Height, exact for every rectangle. */
    uint64 AreaUnsigned() const { return static_cast<uint64>(Width()) * static_cast<uint64>(Height()); }

    bool Contains(const FIntPoint& P) const { return X0 <= P.X && P.X < X1 && Y0 <= P.Y && P.Y < Y1; }

    /**
     * This rectangle clamped to Other (the Hidden overflow clip). Never inverted: an empty result
     * keeps its top-left corner.
     */
    FQVIntRect Clip(const FQVIntRect& Other) const;

    /**
     * OutRect is the overlap of A and B, or the zero rectangle when either is empty or their edges
     * neither meet nor cross. Rectangles that only touch give an empty OutRect.
     */
    static void Intersect(const FQVIntRect& A, const FQVIntRect& B, FQVIntRect& OutRect);

    /** P wrapped into this rectangle (mathematical modulo per axis); (0, 0) when this is empty. */
    FIntPoint WrapCoord(const FIntPoint& P) const;

    /** R moved so that its top-left corner is WrapCoord of it, its width and height kept. */
    FQVIntRect Wrap(const FQVIntRect& R) const;

    /**
     * Shattering minus Hole as at most four disjoint rectangles (left, top, right, bottom).
     * Empty when either has no area or Hole does not lie wholly inside Shattering.
     */
    static TArray<FQVIntRect> Shatter(const FQVIntRect& Shattering, const FQVIntRect& Hole);

    /**
     * Appends to Out the pieces of R, each inside this rectangle, that R covers when it wraps
     * around this rectangle's edges, in the order found.
     */
    void SplitWrapped(const FQVIntRect& R, TArray<FQVIntRect>& Out) const;

    /** One pass of SplitWrapped: moves one part of every remaining piece into Out. */
    TArray<FQVIntRect> SplitWrappedPass(const TArray<FQVIntRect>& Remaining, TArray<FQVIntRect>& Out) const;

    bool operator==(const FQVIntRect& Other) const
    {
        return X0 == Other.X0 && Y0 == Other.Y0 && X1 == Other.X1 && Y1 == Other.Y1;
    }
    bool operator!=(const FQVIntRect& Other) const { return !(*this == Other); }
};
