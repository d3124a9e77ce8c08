#pragma once

// The shape a sweep moves: a line (no shape) or a box of a half extent. Spheres and capsules
// are named so that code reads as the engine's, but sweeps here move boxes only.

#include "CoreMinimal.h"

namespace ECollisionShape
{
enum Type : uint8
{
    Line,
    Box,
    Sphere,
    Capsule,
};
} // namespace ECollisionShape

struct ENGINE_API FCollisionShape
{
    ECollisionShape::Type ShapeType = ECollisionShape::Line;
    FVector HalfExtent = FVector::ZeroVector;

    static FCollisionShape MakeBox(const FVector& BoxHalfExtent)
    {
        FCollisionShape Shape;
        Shape.ShapeType = ECollisionShape::Box;
        Shape.HalfExtent = BoxHalfExtent.GetAbs();
        return Shape;
    }
    static FCollisionShape MakeSphere(float Radius)
    {
        FCollisionShape Shape;
        Shape.ShapeType = ECollisionShape::Sphere;
        Shape.HalfExtent = FVector(Radius, Radius, Radius);
        return Shape;
    }
    bool IsBox() const { return ShapeType == ECollisionShape::Box; }
    bool IsLine() const { return ShapeType == ECollisionShape::Line; }
};
