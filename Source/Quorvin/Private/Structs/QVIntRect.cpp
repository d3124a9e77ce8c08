/*
 * Integer rectangle algebra with exclusive X1/Y1 edges: clipping, intersecting, wrapping a point
 * or rectangle into this one's extent, and cutting a rectangle around an inner hole. SplitWrapped
 * combines these. It repeatedly keeps the part of a rectangle that lies inside, wraps what sticks
 * out back to the start, and shatters the leftover into pieces for the next pass. Spans are
 * computed in 64 bits and clamped to int32 where a result is stored.
 */
#include "Structs/QVIntRect.h"

#include "Debug/QVLogUtils.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr int64 MaxInt32 = std::numeric_limits<int32>::max();
constexpr int64 MinInt32 = std::numeric_limits<int32>::min();

int32 ClampToInt32(int64 Value)
{
    return static_cast<int32>(std::clamp(Value, MinInt32, MaxInt32));
}

// Start + ((Value - Start) mod Size) with the result in 0..Size - 1 for negative differences too.
int32 WrapAxis(int32 Value, int32 Start, int64 Size)
{
    // Example: Value -3, Start 0, Size 10 gives -3 % 10 = -3, which is raised to 7, so the result
    // is 7.
    int64 Offset = (static_cast<int64>(Value) - Start) % Size;
    if (Offset < 0)
    {
        Offset += Size;
    }
    return static_cast<int32>(Start + Offset);
}
} // namespace

FQVIntRect FQVIntRect::Clip(const FQVIntRect& Other) const
{
    FQVIntRect Result(std::max(X0, Other.X0), std::max(Y0, Other.Y0), std::min(X1, Other.X1),
                      std::min(Y1, Other.Y1));
    // Disjoint rectangles give an empty result, not an inverted one: [0,10) clipped to [20,30)
    // yields X0 20, with X1 raised from 10 to 20.
    Result.X1 = std::max(Result.X0, Result.X1);
    Result.Y1 = std::max(Result.Y0, Result.Y1);
    return Result;
}

void FQVIntRect::Intersect(const FQVIntRect& A, const FQVIntRect& B, FQVIntRect& OutRect)
{
    OutRect = FQVIntRect();
    // An empty input gives the default rectangle.
    if (A.Area64() == 0 || B.Area64() == 0)
    {
        return;
    }
    if (B.X0 > A.X1 || B.Y0 > A.Y1 || B.X1 < A.X0 || B.Y1 < A.Y0)
    {
        return;
    }
    OutRect = FQVIntRect(std::max(A.X0, B.X0), std::max(A.Y0, B.Y0), std::min(A.X1, B.X1), std::min(A.Y1, B.Y1));
    check(OutRect.Area64() <= A.Area64());
    check(OutRect.Area64() <= B.Area64());
}

FIntPoint FQVIntRect::WrapCoord(const FIntPoint& P) const
{
    const int64 W = std::min(Width(), MaxInt32);
    const int64 H = std::min(Height(), MaxInt32);
    // A zero width or height returns (0, 0); otherwise each axis is wrapped from this rectangle's
    // origin.
    if (W == 0 || H == 0)
    {
        return FIntPoint(0, 0);
    }
    return FIntPoint(WrapAxis(P.X, X0, W), WrapAxis(P.Y, Y0, H));
}

FQVIntRect FQVIntRect::Wrap(const FQVIntRect& R) const
{
    const FIntPoint Corner = WrapCoord(FIntPoint(R.X0, R.Y0));
    const int64 SpanX = static_cast<int64>(R.X1) - R.X0;
    const int64 SpanY = static_cast<int64>(R.Y1) - R.Y0;
    // Only the top-left corner is wrapped and the span is kept. In (0,0,10,10), R (12,2,15,4)
    // becomes (2,2,5,4); the result may still reach past this rectangle, which SplitWrapped deals
    // with.
    return FQVIntRect(Corner.X, Corner.Y, ClampToInt32(Corner.X + SpanX), ClampToInt32(Corner.Y + SpanY));
}

TArray<FQVIntRect> FQVIntRect::Shatter(const FQVIntRect& Shattering, const FQVIntRect& Hole)
{
    TArray<FQVIntRect> Pieces;
    if (Shattering.Area64() == 0 || Hole.Area64() == 0)
    {
        return Pieces;
    }
    // The hole's last cell is taken in 64 bits so that a hole ending at the lowest int32 cannot
    // wrap round; with a non-empty hole X1 - 1 >= X0 always fits.
    const FIntPoint HoleFirst(Hole.X0, Hole.Y0);
    const FIntPoint HoleLast(static_cast<int32>(static_cast<int64>(Hole.X1) - 1),
                             static_cast<int32>(static_cast<int64>(Hole.Y1) - 1));
    // Returns no pieces when either corner cell of the hole lies outside Shattering.
    if (!Shattering.Contains(HoleFirst) || !Shattering.Contains(HoleLast))
    {
        return Pieces;
    }

    const bool bLeft = Shattering.X0 < Hole.X0;
    const bool bTop = Shattering.Y0 < Hole.Y0;
    const bool bRight = Hole.X1 < Shattering.X1;
    const bool bBottom = Hole.Y1 < Shattering.Y1;
    // The left strip takes the full height, the top and bottom pieces sit to its right, and the
    // right strip runs below the top piece. Shattering (0,0,10,10) with Hole (3,3,6,6) gives areas
    // 30, 21, 28 and 12, summing to 100 - 9.
    if (bLeft)
    {
        Pieces.Add(FQVIntRect(Shattering.X0, Shattering.Y0, Hole.X0, Shattering.Y1));
    }
    if (bTop)
    {
        Pieces.Add(FQVIntRect(bLeft ? Hole.X0 : Shattering.X0, Shattering.Y0, Shattering.X1, Hole.Y0));
    }
    if (bRight)
    {
        Pieces.Add(FQVIntRect(Hole.X1, bTop ? Hole.Y0 : Shattering.Y0, Shattering.X1, Shattering.Y1));
    }
    if (bBottom)
    {
        Pieces.Add(FQVIntRect(bLeft ? Hole.X0 : Shattering.X0, Hole.Y1, bRight ? Hole.X1 : Shattering.X1,
                              Shattering.Y1));
    }

    // The hole lies inside, so the pieces must cover exactly what it leaves. Unsigned 64-bit areas
    // are exact for any int32 rectangle, and so are their sum and difference here.
    uint64 ShatterArea = 0;
    for (const FQVIntRect& Piece : Pieces)
    {
        ShatterArea += Piece.AreaUnsigned();
    }
    checkf(ShatterArea == Shattering.AreaUnsigned() - Hole.AreaUnsigned(),
           TEXT("ShatterArea == Shattering.Area64() - Hole.Area64()"));
    return Pieces;
}

TArray<FQVIntRect> FQVIntRect::SplitWrappedPass(const TArray<FQVIntRect>& Remaining, TArray<FQVIntRect>& Out) const
{
    TArray<FQVIntRect> Next;
    if (Area64() == 0)
    {
        return Next;
    }
    for (const FQVIntRect& R : Remaining)
    {
        if (R.Area64() == 0)
        {
            continue;
        }
        // Each rectangle gives one piece to Out: its inside part or, when nothing lies inside, the
        // inside part after its corner is wrapped in. The rest is shattered off for the next pass.
        FQVIntRect Inside = R.Clip(*this);
        if (Inside.Area64() != 0)
        {
            Next.Append(Shatter(R, Inside));
        }
        else
        {
            const FQVIntRect Wrapped = Wrap(R);
            Inside = Wrapped.Clip(*this);
            Next.Append(Shatter(Wrapped, Inside));
        }
        Out.Add(Inside);
    }
    return Next;
}

void FQVIntRect::SplitWrapped(const FQVIntRect& R, TArray<FQVIntRect>& Out) const
{
    // Pieces already in Out before the call are not counted against the limit.
    const int32 FirstPiece = Out.Num();
    TArray<FQVIntRect> Remaining;
    Remaining.Add(R);
    while (Remaining.Num() > 0)
    {
        // Stops before a pass that could exceed MaxSplitWrappedPieces and keeps the pieces found
        // so far. Example in (0,0,10,10): R (8,0,13,2) yields (8,0,10,2), then (0,0,3,2) after
        // wrapping.
        if (Out.Num() - FirstPiece + Remaining.Num() > MaxSplitWrappedPieces)
        {
            QVLogUtils::Error(FString::Printf(
                TEXT("ERROR :: FQVIntRect::SplitWrapped() :: Rectangle %s wraps into more than %d pieces inside %s; the rest is dropped."),
                *QVLogUtils::FormatVar(R), MaxSplitWrappedPieces, *QVLogUtils::FormatVar(*this)));
            return;
        }
        Remaining = SplitWrappedPass(Remaining, Out);
    }
}
