/*
 * Accumulates vertex positions, matching UVs, triangle indices and one slot per triangle as boxes
 * and screens are added. Build then turns them into one static mesh whose material slots are named
 * in the order given.
 */
#include "HostMeshBuilder.h"

#include "Engine/StaticMesh.h"

int32 FHostMeshBuilder::AddVertex(const FVector& Position, const FVector2D& UV)
{
    UVs.Add(UV);
    // Positions and UVs grow together, so the index Add returns addresses both.
    return Positions.Add(Position);
}

void FHostMeshBuilder::AddBox(const FVector& Center, const FVector& Extent, int32 Slot)
{
    int32 Corner[8];
    for (int32 Index = 0; Index < 8; ++Index)
    {
        // Bits 0, 1 and 2 of Index pick the sign on X, Y and Z: corner 5 (binary 101) sits at +X,
        // -Y, +Z.
        const FVector Sign((Index & 1) ? 1.0 : -1.0, (Index & 2) ? 1.0 : -1.0, (Index & 4) ? 1.0 : -1.0);
        Corner[Index] = AddVertex(Center + Sign * Extent, FVector2D(0.0, 0.0));
    }
    // Two triangles per face: -X, +X, -Y, +Y, -Z, +Z.
    static const int32 Faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    for (const auto& Face : Faces)
    {
        // Each quad (a, b, c, d) splits into triangles a-b-c and a-c-d, and each triangle gets one
        // slot entry.
        Indices.Append({Corner[Face[0]], Corner[Face[1]], Corner[Face[2]], Corner[Face[0]], Corner[Face[2]], Corner[Face[3]]});
        Slots.Append({Slot, Slot});
    }
}

void FHostMeshBuilder::AddScreen(const FVector& Center, double Width, double Height, int32 Slot)
{
    const double HalfW = Width * 0.5;
    const double HalfH = Height * 0.5;
    // TopLeft at -Y and +Z gets UV (0,0), so the image's first row lands at the top.
    const int32 TopLeft = AddVertex(Center + FVector(0.0, -HalfW, HalfH), FVector2D(0.0, 0.0));
    const int32 TopRight = AddVertex(Center + FVector(0.0, HalfW, HalfH), FVector2D(1.0, 0.0));
    const int32 BottomRight = AddVertex(Center + FVector(0.0, HalfW, -HalfH), FVector2D(1.0, 1.0));
    const int32 BottomLeft = AddVertex(Center + FVector(0.0, -HalfW, -HalfH), FVector2D(0.0, 1.0));
    Indices.Append({TopLeft, TopRight, BottomRight, TopLeft, BottomRight, BottomLeft});
    Slots.Append({Slot, Slot});
}

UStaticMesh* FHostMeshBuilder::Build(UObject* Outer, const TArray<FName>& SlotNames) const
{
    if (Indices.Num() == 0)
    {
        return nullptr;
    }
    UStaticMesh* Mesh = NewObject<UStaticMesh>(Outer);
    Mesh->SetVertexPositions(Positions);
    Mesh->SetVertexUVs(UVs);
    Mesh->SetTriangles(Indices, Slots);
    for (const FName& Name : SlotNames)
    {
        Mesh->AddMaterialSlot(Name);
    }
    return Mesh;
}
