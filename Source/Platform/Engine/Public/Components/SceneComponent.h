#pragma once

// USceneComponent: a component with a place in the world. Its transform is kept relative to the
// component it is attached to (or to the world when it is attached to none); world transforms
// are the relative transform followed by the parent's world transform, worked out when asked.
// The engine's conventions hold: X forward, Y right, Z up, rotations as pitch, yaw and roll.

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "SceneComponent.generated.h"

/** How AttachToComponent treats the component's transform. */
struct ENGINE_API FAttachmentTransformRules
{
    /** The relative transform stays, so the world transform follows the new parent. */
    static const FAttachmentTransformRules KeepRelativeTransform;
    /** The world transform stays; the relative transform is worked out from the new parent. */
    static const FAttachmentTransformRules KeepWorldTransform;

    bool bKeepWorldTransform = false;
};

UCLASS()
class ENGINE_API USceneComponent : public UActorComponent
{
    GENERATED_BODY()

public:
    const FVector& GetRelativeLocation() const { return RelativeLocation; }
    const FRotator& GetRelativeRotation() const { return RelativeRotation; }
    const FVector& GetRelativeScale3D() const { return RelativeScale3D; }
    FTransform GetRelativeTransform() const { return FTransform(RelativeRotation, RelativeLocation, RelativeScale3D); }
    void SetRelativeLocation(const FVector& NewLocation) { RelativeLocation = NewLocation; }
    void SetRelativeRotation(const FRotator& NewRotation) { RelativeRotation = NewRotation; }
    void SetRelativeScale3D(const FVector& NewScale3D) { RelativeScale3D = NewScale3D; }
    void SetRelativeTransform(const FTransform& NewTransform);
    void SetRelativeLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation)
    {
        RelativeLocation = NewLocation;
        RelativeRotation = NewRotation;
    }

    /** The world transform: the relative transform followed by the parent's world transform. */
    FTransform GetComponentTransform() const;
    FTransform GetComponentToWorld() const { return GetComponentTransform(); }
    FVector GetComponentLocation() const { return GetComponentTransform().GetLocation(); }
    FQuat GetComponentQuat() const { return GetComponentTransform().GetRotation(); }
    FRotator GetComponentRotation() const { return GetComponentQuat().Rotator(); }
    FVector GetComponentScale() const { return GetComponentTransform().GetScale3D(); }
    FVector GetForwardVector() const { return GetComponentQuat().GetForwardVector(); }
    FVector GetRightVector() const { return GetComponentQuat().GetRightVector(); }
    FVector GetUpVector() const { return GetComponentQuat().GetUpVector(); }

    /** Sets the relative transform so that the world transform becomes the one given. */
    void SetWorldTransform(const FTransform& NewTransform);
    void SetWorldLocation(const FVector& NewLocation);
    void SetWorldRotation(const FRotator& NewRotation);
    void SetWorldRotation(const FQuat& NewRotation);
    void SetWorldScale3D(const FVector& NewScale);
    void SetWorldLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation);

    /** Whether the component is drawn (every component is, until hidden). */
    bool IsVisible() const { return bVisible; }
    void SetVisibility(bool bNewVisibility) { bVisible = bNewVisibility; }

    USceneComponent* GetAttachParent() const { return AttachParent; }
    const TArray<TObjectPtr<USceneComponent>>& GetAttachChildren() const { return AttachChildren; }
    /** Attaches to Parent before the component is in use, keeping the relative transform. */
    void SetupAttachment(USceneComponent* Parent) { AttachToComponent(Parent, FAttachmentTransformRules::KeepRelativeTransform); }
    /**
     * Attaches to Parent (leaving the current parent). False, with a logged error, when Parent is
     * null, this component, or one of this component's descendants.
     */
    bool AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& AttachmentRules);
    /** Leaves the parent; the world transform stays. */
    void DetachFromComponent();
    bool IsAttachedTo(const USceneComponent* Component) const;

private:
    UPROPERTY()
    FVector RelativeLocation = FVector::ZeroVector;

    UPROPERTY()
    FRotator RelativeRotation = FRotator::ZeroRotator;

    UPROPERTY()
    FVector RelativeScale3D = FVector::OneVector;

    UPROPERTY()
    bool bVisible = true;

    UPROPERTY()
    TObjectPtr<USceneComponent> AttachParent;

    UPROPERTY()
    TArray<TObjectPtr<USceneComponent>> AttachChildren;
};
