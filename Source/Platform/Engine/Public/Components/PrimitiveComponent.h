#pragma once

// UPrimitiveComponent: a scene component that has geometry (something that can be drawn and hit).
// It names the materials it is drawn with (by slot), answers collision queries per channel
// (every channel blocks by default), and, for the world's traces and sweeps, tests its geometry
// against a segment and a box.

#include "CoreMinimal.h"
#include "CollisionQueryParams.h"
#include "Components/SceneComponent.h"
#include "Math/Box.h"
#include "PrimitiveComponent.generated.h"

class UMaterialInterface;
struct FHitResult;

UCLASS(Abstract)
class ENGINE_API UPrimitiveComponent : public USceneComponent
{
    GENERATED_BODY()

public:
    // ---------------------------------------------------------------- materials
    virtual int32 GetNumMaterials() const { return 0; }
    /** The material drawn in slot ElementIndex; null for a slot that does not exist. */
    virtual UMaterialInterface* GetMaterial(int32 ElementIndex) const { return nullptr; }
    /** Draws slot ElementIndex with Material; an index outside the slots is ignored. */
    virtual void SetMaterial(int32 ElementIndex, UMaterialInterface* Material) {}
    /** The material of the triangle a trace reported (FHitResult::FaceIndex); null when unknown. */
    virtual UMaterialInterface* GetMaterialFromCollisionFaceIndex(int32 FaceIndex, int32& SectionIndex) const
    {
        SectionIndex = INDEX_NONE;
        return nullptr;
    }

    // ---------------------------------------------------------------- collision
    void SetCollisionEnabled(ECollisionEnabled::Type NewType) { CollisionEnabled = NewType; }
    ECollisionEnabled::Type GetCollisionEnabled() const { return CollisionEnabled; }
    void SetCollisionResponseToAllChannels(ECollisionResponse Response) { Responses.SetAllChannels(Response); }
    void SetCollisionResponseToChannel(ECollisionChannel Channel, ECollisionResponse Response) { Responses.SetResponse(Channel, Response); }
    /** Ignore for every channel while the component takes no part in queries. */
    ECollisionResponse GetCollisionResponseToChannel(ECollisionChannel Channel) const;

    /** The box around the component's geometry in world space; invalid when it has none. */
    virtual FBox GetWorldBounds() const { return FBox(); }
    /**
     * The nearest point where the segment Start..End meets the geometry (either side of a
     * triangle): fills Location, Normal (facing Start), Time, Distance, FaceIndex, Item and
     * Component of OutHit. False when it misses.
     */
    virtual bool LineTraceComponent(FHitResult& OutHit, const FVector& Start, const FVector& End) const { return false; }
    /** True when the box of HalfExtent at Center, turned by Rotation, touches the geometry; OutItem is the instance touched. */
    virtual bool OverlapsBox(const FVector& Center, const FQuat& Rotation, const FVector& HalfExtent, int32& OutItem) const
    {
        return false;
    }

private:
    ECollisionEnabled::Type CollisionEnabled = ECollisionEnabled::QueryAndPhysics;
    FCollisionResponseContainer Responses;
};
