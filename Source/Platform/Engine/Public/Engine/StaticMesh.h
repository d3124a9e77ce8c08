#pragma once

// UStaticMesh: a piece of fixed geometry. Here it keeps the positions of its vertices (in the
// mesh's own space) and the box around them; components place it in the world.

#include "CoreMinimal.h"
#include "Math/Box.h"
#include "UObject/Object.h"
#include "StaticMesh.generated.h"

UCLASS(BlueprintType)
class ENGINE_API UStaticMesh : public UObject
{
    GENERATED_BODY()

public:
    /** Replaces the vertices; the bounding box becomes the box around them. */
    void SetVertexPositions(const TArray<FVector>& Positions);
    const TArray<FVector>& GetVertexPositions() const { return VertexPositions; }

    /** The box around the vertices in the mesh's own space; empty (IsValid 0) without vertices. */
    FBox GetBoundingBox() const { return BoundingBox; }

    /** A mesh whose eight vertices are the corners of the box Center +- Extent. */
    static UStaticMesh* MakeBox(UObject* Outer, const FVector& Center, const FVector& Extent, FName Name = NAME_None);

private:
    UPROPERTY()
    TArray<FVector> VertexPositions;

    FBox BoundingBox;
};
