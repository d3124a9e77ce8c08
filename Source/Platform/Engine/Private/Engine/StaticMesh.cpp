/*
 * Holds a mesh as vertex positions, optional per-vertex UVs, a flat triangle index list with one
 * material index per triangle, and named material slots. SetTriangles checks indices against the
 * current positions, and SetVertexUVs requires one UV per position, so positions have to be set
 * first. SetVertexPositions also rebuilds the bounding box. MakeBox uses these calls to build an
 * axis-aligned box of 8 corners and 12 triangles.
 */
#include "Engine/StaticMesh.h"

#include "Materials/MaterialInterface.h"

void UStaticMesh::SetVertexPositions(const TArray<FVector>& Positions)
{
    VertexPositions = Positions;
    // Keeps the rule that UVs are either empty or exactly one per vertex.
    if (VertexUVs.Num() != VertexPositions.Num())
    {
        // Coordinates of other vertices mean nothing for these.
        VertexUVs.Reset();
    }
    // The box is reset and then grown point by point, so an empty position list leaves it as a
    // default FBox.
    BoundingBox = FBox();
    for (const FVector& Position : VertexPositions)
    {
        BoundingBox += Position;
    }
}

bool UStaticMesh::SetVertexUVs(const TArray<FVector2D>& UVs)
{
    // Rejected, leaving the old UVs, unless the count equals the current number of positions.
    if (UVs.Num() != VertexPositions.Num())
    {
        return false;
    }
    VertexUVs = UVs;
    return true;
}

bool UStaticMesh::SetTriangles(const TArray<int32>& Indices, const TArray<int32>& MaterialIndices)
{
    // Every check runs before anything is stored, so a rejected call changes nothing.
    if (Indices.Num() % 3 != 0)
    {
        return false;
    }
    for (const int32 Index : Indices)
    {
        if (!VertexPositions.IsValidIndex(Index))
        {
            return false;
        }
    }
    TriangleIndices = Indices;
    TriangleMaterialIndices.SetNum(Indices.Num() / 3);
    for (int32 Triangle = 0; Triangle < TriangleMaterialIndices.Num(); ++Triangle)
    {
        // Missing material indices become 0 and extra ones are ignored: 4 triangles with 2
        // material indices give triangles 2 and 3 the index 0. Values are not checked against the
        // material slots.
        TriangleMaterialIndices[Triangle] = MaterialIndices.IsValidIndex(Triangle) ? MaterialIndices[Triangle] : 0;
    }
    return true;
}

bool UStaticMesh::GetTriangle(int32 Triangle, FVector& OutA, FVector& OutB, FVector& OutC) const
{
    if (Triangle < 0 || Triangle >= GetNumTriangles())
    {
        return false;
    }
    // Triangle t uses entries 3t, 3t+1 and 3t+2 of the index list.
    OutA = VertexPositions[TriangleIndices[Triangle * 3]];
    OutB = VertexPositions[TriangleIndices[Triangle * 3 + 1]];
    OutC = VertexPositions[TriangleIndices[Triangle * 3 + 2]];
    return true;
}

int32 UStaticMesh::GetTriangleMaterialIndex(int32 Triangle) const
{
    // A triangle out of range gives INDEX_NONE.
    return TriangleMaterialIndices.IsValidIndex(Triangle) ? TriangleMaterialIndices[Triangle] : INDEX_NONE;
}

bool UStaticMesh::SetTriangleMaterialIndex(int32 Triangle, int32 MaterialIndex)
{
    if (!TriangleMaterialIndices.IsValidIndex(Triangle))
    {
        return false;
    }
    TriangleMaterialIndices[Triangle] = MaterialIndex;
    return true;
}

int32 UStaticMesh::AddMaterialSlot(FName SlotName, UMaterialInterface* Material)
{
    // Returns the new slot's index. Duplicate slot names are allowed; GetMaterialIndex finds only
    // the first.
    return StaticMaterials.Add(FStaticMaterial(Material, SlotName));
}

UMaterialInterface* UStaticMesh::GetMaterial(int32 MaterialIndex) const
{
    return StaticMaterials.IsValidIndex(MaterialIndex) ? StaticMaterials[MaterialIndex].MaterialInterface.Get() : nullptr;
}

int32 UStaticMesh::GetMaterialIndex(FName SlotName) const
{
    for (int32 Index = 0; Index < StaticMaterials.Num(); ++Index)
    {
        if (StaticMaterials[Index].MaterialSlotName == SlotName)
        {
            return Index;
        }
    }
    return INDEX_NONE;
}

UStaticMesh* UStaticMesh::MakeBox(UObject* Outer, const FVector& Center, const FVector& Extent, FName Name)
{
    // A null Outer places the mesh in the transient package.
    UStaticMesh* Mesh = NewObject<UStaticMesh>(Outer ? Outer : GetTransientPackage(), UStaticMesh::StaticClass(), Name);
    if (Mesh == nullptr)
    {
        return nullptr;
    }
    // Corner bit 0 picks +X, bit 1 +Y, bit 2 +Z.
    TArray<FVector> Corners;
    for (int32 Corner = 0; Corner < 8; ++Corner)
    {
        // Corner 5 has bits 0 and 2 set, so it is Center + (+X, -Y, +Z).
        Corners.Add(Center + FVector((Corner & 1) ? Extent.X : -Extent.X, (Corner & 2) ? Extent.Y : -Extent.Y,
                                     (Corner & 4) ? Extent.Z : -Extent.Z));
    }
    Mesh->SetVertexPositions(Corners);
    // Each face as a quad wound counter-clockwise seen from outside, split into two triangles.
    const int32 Faces[6][4] = {
        {0, 4, 6, 2}, // -X
        {1, 3, 7, 5}, // +X
        {0, 1, 5, 4}, // -Y
        {2, 6, 7, 3}, // +Y
        {0, 2, 3, 1}, // -Z
        {4, 5, 7, 6}, // +Z
    };
    TArray<int32> Indices;
    for (const auto& Face : Faces)
    {
        // A quad a, b, c, d becomes triangles (a, b, c) and (a, c, d), giving 36 indices in all
        // for the 6 faces.
        Indices.Append({Face[0], Face[1], Face[2], Face[0], Face[2], Face[3]});
    }
    Mesh->SetTriangles(Indices);
    return Mesh;
}
