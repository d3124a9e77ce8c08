/*
 * Binds a static mesh to a scene component and answers material lookups, world bounds, line traces
 * and box overlaps from the mesh's triangles. Each geometric query asks GetWorldPlacements for the
 * world transforms at which the mesh appears, each with an item index, then tests every triangle
 * at every placement. This component supplies one placement, its own transform, with item
 * INDEX_NONE. Triangles are transformed on each query, so the cost grows with triangles times
 * placements.
 */
#include "Components/StaticMeshComponent.h"

#include "Engine/HitResult.h"
#include "Engine/StaticMesh.h"
#include "MeshGeometry.h"

bool UStaticMeshComponent::SetStaticMesh(UStaticMesh* NewMesh)
{
    // Returns false when the mesh is unchanged; null clears the mesh.
    if (NewMesh == StaticMesh)
    {
        return false;
    }
    StaticMesh = NewMesh;
    return true;
}

int32 UStaticMeshComponent::GetNumMaterials() const
{
    return StaticMesh != nullptr ? StaticMesh->GetStaticMaterials().Num() : 0;
}

UMaterialInterface* UStaticMeshComponent::GetMaterial(int32 ElementIndex) const
{
    // A material set on the component wins over the mesh's slot material.
    if (UMaterialInterface* Override = Super::GetMaterial(ElementIndex))
    {
        return Override;
    }
    return StaticMesh != nullptr ? StaticMesh->GetMaterial(ElementIndex) : nullptr;
}

int32 UStaticMeshComponent::GetMaterialIndex(FName MaterialSlotName) const
{
    return StaticMesh != nullptr ? StaticMesh->GetMaterialIndex(MaterialSlotName) : INDEX_NONE;
}

TArray<FName> UStaticMeshComponent::GetMaterialSlotNames() const
{
    TArray<FName> Names;
    if (StaticMesh != nullptr)
    {
        for (const FStaticMaterial& Slot : StaticMesh->GetStaticMaterials())
        {
            Names.Add(Slot.MaterialSlotName);
        }
    }
    return Names;
}

UMaterialInterface* UStaticMeshComponent::GetMaterialFromCollisionFaceIndex(int32 FaceIndex, int32& SectionIndex) const
{
    // The mesh maps the collision triangle to a material slot, which GetMaterial then resolves,
    // overrides included.
    SectionIndex = StaticMesh != nullptr ? StaticMesh->GetTriangleMaterialIndex(FaceIndex) : INDEX_NONE;
    return SectionIndex != INDEX_NONE ? GetMaterial(SectionIndex) : nullptr;
}

void UStaticMeshComponent::GetWorldPlacements(TArray<FTransform>& OutPlacements, TArray<int32>& OutItems) const
{
    // The item index of this placement is what traces and overlaps report for hits on it.
    OutPlacements.Add(GetComponentTransform());
    OutItems.Add(INDEX_NONE);
}

FBox UStaticMeshComponent::GetWorldBounds() const
{
    FBox Bounds;
    if (StaticMesh == nullptr || !StaticMesh->GetBoundingBox().IsValid)
    {
        return Bounds;
    }
    TArray<FTransform> Placements;
    TArray<int32> Items;
    GetWorldPlacements(Placements, Items);
    for (const FTransform& Placement : Placements)
    {
        // Each placement's transformed mesh box is merged in through its two corners; for a
        // rotated placement, this is the box around the rotated box.
        const FBox Box = StaticMesh->GetBoundingBox().TransformBy(Placement);
        Bounds += Box.Min;
        Bounds += Box.Max;
    }
    return Bounds;
}

bool UStaticMeshComponent::LineTraceComponent(FHitResult& OutHit, const FVector& Start, const FVector& End) const
{
    if (StaticMesh == nullptr)
    {
        return false;
    }
    TArray<FTransform> Placements;
    TArray<int32> Items;
    GetWorldPlacements(Placements, Items);
    bool bHit = false;
    // Valid hit times lie in [0, 1], so any first hit replaces this start value; later hits
    // replace it only when strictly nearer, so at equal times the earlier triangle is kept.
    double BestTime = 2.0;
    for (int32 Place = 0; Place < Placements.Num(); ++Place)
    {
        for (int32 Triangle = 0; Triangle < StaticMesh->GetNumTriangles(); ++Triangle)
        {
            FVector A, B, C;
            StaticMesh->GetTriangle(Triangle, A, B, C);
            A = Placements[Place].TransformPosition(A);
            B = Placements[Place].TransformPosition(B);
            C = Placements[Place].TransformPosition(C);
            double Time = 0.0;
            if (!QvMeshGeometry::SegmentTriangle(Start, End, A, B, C, Time) || Time >= BestTime)
            {
                continue;
            }
            BestTime = Time;
            bHit = true;
            // The normal is flipped to face against the trace, whichever way the triangle winds;
            // for example, a trace going down the Z axis gets a normal whose Z is not negative.
            FVector Normal = FVector::CrossProduct(B - A, C - A).GetSafeNormal();
            if (FVector::DotProduct(Normal, End - Start) > 0.0)
            {
                Normal = -Normal;
            }
            // These fields are rewritten for each nearer hit, so they end with the nearest one's
            // values; the rest is filled once after the loops.
            OutHit.FaceIndex = Triangle;
            OutHit.Item = Items[Place];
            OutHit.Normal = Normal;
            OutHit.ImpactNormal = Normal;
        }
    }
    if (!bHit)
    {
        return false;
    }
    // Time is the fraction of the segment; for example, a hit at 0.25 along a 400-unit trace gives
    // a Distance of 100.
    OutHit.Time = static_cast<float>(BestTime);
    OutHit.Location = Start + (End - Start) * BestTime;
    OutHit.ImpactPoint = OutHit.Location;
    OutHit.Distance = static_cast<float>((End - Start).Size() * BestTime);
    OutHit.TraceStart = Start;
    OutHit.TraceEnd = End;
    OutHit.Component = const_cast<UStaticMeshComponent*>(this);
    return true;
}

bool UStaticMeshComponent::OverlapsBox(const FVector& Center, const FQuat& Rotation, const FVector& HalfExtent,
                                       int32& OutItem) const
{
    if (StaticMesh == nullptr)
    {
        return false;
    }
    TArray<FTransform> Placements;
    TArray<int32> Items;
    GetWorldPlacements(Placements, Items);
    for (int32 Place = 0; Place < Placements.Num(); ++Place)
    {
        for (int32 Triangle = 0; Triangle < StaticMesh->GetNumTriangles(); ++Triangle)
        {
            FVector A, B, C;
            StaticMesh->GetTriangle(Triangle, A, B, C);
            // Into the box's frame, where the box is axis aligned around the origin.
            const auto ToBox = [&](const FVector& Local)
            { return Rotation.UnrotateVector(Placements[Place].TransformPosition(Local) - Center); };
            // Stops at the first touching triangle of any placement and reports that placement's
            // item; it does not look further.
            if (QvMeshGeometry::TriangleTouchesBox(ToBox(A), ToBox(B), ToBox(C), HalfExtent))
            {
                OutItem = Items[Place];
                return true;
            }
        }
    }
    return false;
}
