#pragma once

// UStaticMesh: a piece of fixed geometry. It keeps the positions of its vertices (in the mesh's
// own space), the box around them, its triangles (three vertex indices each, with the material
// slot each triangle is drawn with) and its material slots (a name and a default material each).
// Components place it in the world; traces hit its triangles.

#include "CoreMinimal.h"
#include "Math/Box.h"
#include "Materials/MaterialInterface.h"
#include "UObject/Object.h"
#include "StaticMesh.generated.h"

/** One material slot of a mesh: its name and the material it is drawn with unless overridden. */
USTRUCT(BlueprintType)
struct ENGINE_API FStaticMaterial
{
    GENERATED_BODY()

    FStaticMaterial() = default;
    FStaticMaterial(UMaterialInterface* InMaterial, FName InSlotName) : MaterialInterface(InMaterial), MaterialSlotName(InSlotName) {}

    UPROPERTY()
    TObjectPtr<UMaterialInterface> MaterialInterface;

    UPROPERTY()
    FName MaterialSlotName;
};

UCLASS(BlueprintType)
class ENGINE_API UStaticMesh : public UObject
{
    GENERATED_BODY()

public:
    /** Replaces the vertices; the bounding box becomes the box around them. Triangles stay. */
    void SetVertexPositions(const TArray<FVector>& Positions);
    const TArray<FVector>& GetVertexPositions() const { return VertexPositions; }

    /**
     * Texture coordinates, one per vertex (U across, V down, 0..1 over a texture), used where a
     * material samples a texture on the surface. False (nothing changes) unless there is one per
     * vertex; a mesh without them reads (0, 0) everywhere.
     */
    bool SetVertexUVs(const TArray<FVector2D>& UVs);
    const TArray<FVector2D>& GetVertexUVs() const { return VertexUVs; }
    /** Three vertex indices per triangle. */
    const TArray<int32>& GetTriangleIndices() const { return TriangleIndices; }

    /** The box around the vertices in the mesh's own space; empty (IsValid 0) without vertices. */
    FBox GetBoundingBox() const { return BoundingBox; }

    /**
     * Replaces the triangles: Indices holds three vertex indices per triangle, MaterialIndices one
     * slot index per triangle (slot 0 for triangles it does not cover). False (nothing changes)
     * when Indices is not a whole number of triangles or names a vertex that does not exist.
     */
    bool SetTriangles(const TArray<int32>& Indices, const TArray<int32>& MaterialIndices = TArray<int32>());
    int32 GetNumTriangles() const { return TriangleIndices.Num() / 3; }
    /** False when Triangle is not a triangle of the mesh. */
    bool GetTriangle(int32 Triangle, FVector& OutA, FVector& OutB, FVector& OutC) const;
    /** The slot the triangle is drawn with; INDEX_NONE when Triangle is not a triangle. */
    int32 GetTriangleMaterialIndex(int32 Triangle) const;
    /** False when Triangle is not a triangle of the mesh. */
    bool SetTriangleMaterialIndex(int32 Triangle, int32 MaterialIndex);

    /** Appends a material slot and returns its index. */
    int32 AddMaterialSlot(FName SlotName, UMaterialInterface* Material = nullptr);
    const TArray<FStaticMaterial>& GetStaticMaterials() const { return StaticMaterials; }
    /** The default material of a slot; null for an index outside the slots. */
    UMaterialInterface* GetMaterial(int32 MaterialIndex) const;
    /** The first slot of that name; INDEX_NONE when there is none. */
    int32 GetMaterialIndex(FName SlotName) const;

    /**
     * A mesh whose eight vertices are the corners of the box Center +- Extent, with twelve
     * triangles facing outwards, two per face in this order: -X, +X, -Y, +Y, -Z, +Z (so the +X
     * face, the front, is triangles 2 and 3). All triangles use slot 0; the mesh has no slots.
     */
    static UStaticMesh* MakeBox(UObject* Outer, const FVector& Center, const FVector& Extent, FName Name = NAME_None);

private:
    UPROPERTY()
    TArray<FVector> VertexPositions;

    UPROPERTY()
    TArray<FVector2D> VertexUVs;

    UPROPERTY()
    TArray<int32> TriangleIndices;

    UPROPERTY()
    TArray<int32> TriangleMaterialIndices;

    UPROPERTY()
    TArray<FStaticMaterial> StaticMaterials;

    FBox BoundingBox;
};
