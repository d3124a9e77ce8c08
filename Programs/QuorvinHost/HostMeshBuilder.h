#pragma once

// Builds the static meshes of the host's level from boxes and flat screens: each part goes to a
// material slot of its own choosing; screens carry texture coordinates so that a terminal's image
// reads the right way round from the side they face.

#include "CoreMinimal.h"

class UStaticMesh;

class FHostMeshBuilder
{
public:
    /** A box of half size Extent around Center, twelve triangles, drawn with Slot. */
    void AddBox(const FVector& Center, const FVector& Extent, int32 Slot);
    /**
     * A flat rectangle at Center in the Y-Z plane facing -X (seen from -X, its left edge is at -Y):
     * U runs 0..1 from left to right, V 0..1 from top to bottom, as images are laid out.
     */
    void AddScreen(const FVector& Center, double Width, double Height, int32 Slot);
    /** The mesh, with one slot per name (slot i takes SlotNames[i]); null when nothing was added. */
    UStaticMesh* Build(UObject* Outer, const TArray<FName>& SlotNames) const;

private:
    int32 AddVertex(const FVector& Position, const FVector2D& UV);

    TArray<FVector> Positions;
    TArray<FVector2D> UVs;
    TArray<int32> Indices;
    TArray<int32> Slots;
};
