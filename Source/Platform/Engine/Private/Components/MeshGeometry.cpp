#include "MeshGeometry.h"

namespace QvMeshGeometry
{
bool SegmentTriangle(const FVector& Start, const FVector& End, const FVector& A, const FVector& B, const FVector& C,
                     double& OutTime)
{
    // Moller-Trumbore, without culling the back side. Every test is written to pass only for
    // numbers, so a segment or a triangle with a coordinate that is not one meets nothing.
    constexpr double Epsilon = 1e-12;
    const FVector Direction = End - Start;
    const FVector EdgeB = B - A;
    const FVector EdgeC = C - A;
    const FVector P = FVector::CrossProduct(Direction, EdgeC);
    const double Determinant = FVector::DotProduct(EdgeB, P);
    if (!(FMath::Abs(Determinant) >= Epsilon))
    {
        return false;
    }
    const double Inverse = 1.0 / Determinant;
    const FVector FromA = Start - A;
    const double U = FVector::DotProduct(FromA, P) * Inverse;
    if (!(U >= 0.0 && U <= 1.0))
    {
        return false;
    }
    const FVector Q = FVector::CrossProduct(FromA, EdgeB);
    const double V = FVector::DotProduct(Direction, Q) * Inverse;
    if (!(V >= 0.0 && U + V <= 1.0))
    {
        return false;
    }
    const double Time = FVector::DotProduct(EdgeC, Q) * Inverse;
    if (!(Time >= 0.0 && Time <= 1.0))
    {
        return false;
    }
    OutTime = Time;
    return true;
}

namespace
{
// True when the projections of the triangle and the box onto Axis are apart, or cannot be compared
// (a coordinate that is not a number touches no box).
bool Separated(const FVector& Axis, const FVector& A, const FVector& B, const FVector& C, const FVector& HalfExtent)
{
    if (Axis.SizeSquared() < 1e-18)
    {
        return false;
    }
    const double PA = FVector::DotProduct(Axis, A);
    const double PB = FVector::DotProduct(Axis, B);
    const double PC = FVector::DotProduct(Axis, C);
    const double Radius = HalfExtent.X * FMath::Abs(Axis.X) + HalfExtent.Y * FMath::Abs(Axis.Y) + HalfExtent.Z * FMath::Abs(Axis.Z);
    const double Lowest = FMath::Min(PA, FMath::Min(PB, PC));
    const double Highest = FMath::Max(PA, FMath::Max(PB, PC));
    return !(Lowest <= Radius && Highest >= -Radius);
}
} // namespace

bool TriangleTouchesBox(const FVector& A, const FVector& B, const FVector& C, const FVector& HalfExtent)
{
    const FVector Axes[3] = {FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1)};
    const FVector Edges[3] = {B - A, C - B, A - C};
    for (const FVector& Axis : Axes)
    {
        if (Separated(Axis, A, B, C, HalfExtent))
        {
            return false;
        }
    }
    if (Separated(FVector::CrossProduct(Edges[0], Edges[1]), A, B, C, HalfExtent))
    {
        return false;
    }
    for (const FVector& Axis : Axes)
    {
        for (const FVector& Edge : Edges)
        {
            if (Separated(FVector::CrossProduct(Axis, Edge), A, B, C, HalfExtent))
            {
                return false;
            }
        }
    }
    return true;
}
} // namespace QvMeshGeometry
