#include "Engine/StaticMesh.h"

void UStaticMesh::SetVertexPositions(const TArray<FVector>& Positions)
{
    VertexPositions = Positions;
    BoundingBox = FBox();
    for (const FVector& Position : VertexPositions)
    {
        BoundingBox += Position;
    }
}

UStaticMesh* UStaticMesh::MakeBox(UObject* Outer, const FVector& Center, const FVector& Extent, FName Name)
{
    UStaticMesh* Mesh = NewObject<UStaticMesh>(Outer ? Outer : GetTransientPackage(), UStaticMesh::StaticClass(), Name);
    if (Mesh == nullptr)
    {
        return nullptr;
    }
    TArray<FVector> Corners;
    for (int32 Corner = 0; Corner < 8; ++Corner)
    {
        Corners.Add(Center + FVector((Corner & 1) ? Extent.X : -Extent.X, (Corner & 2) ? Extent.Y : -Extent.Y,
                                     (Corner & 4) ? Extent.Z : -Extent.Z));
    }
    Mesh->SetVertexPositions(Corners);
    return Mesh;
}
