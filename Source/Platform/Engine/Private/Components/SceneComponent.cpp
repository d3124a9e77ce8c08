/*
 * Keeps a component's placement as location, rotation and scale relative to its attach parent, and
 * derives the world transform by composing up the parent chain. The world setters convert a world
 * value into the parent's frame before storing it. Attaching and detaching keep the parent's child
 * list in step with AttachParent and can preserve the world placement. Attachment refuses cycles,
 * so upward walks end.
 */
#include "Components/SceneComponent.h"

DEFINE_LOG_CATEGORY_STATIC(LogSceneComponent, Log, All)

const FAttachmentTransformRules FAttachmentTransformRules::KeepRelativeTransform{false};
// The flag is bKeepWorldTransform: false leaves the relative values as they are, so the child
// moves with its new parent; true makes AttachToComponent recompute them so the world placement
// stays put.
const FAttachmentTransformRules FAttachmentTransformRules::KeepWorldTransform{true};

void USceneComponent::SetRelativeTransform(const FTransform& NewTransform)
{
    RelativeLocation = NewTransform.GetLocation();
    RelativeRotation = NewTransform.Rotator();
    RelativeScale3D = NewTransform.GetScale3D();
}

FTransform USceneComponent::GetComponentTransform() const
{
    const FTransform Relative = GetRelativeTransform();
    // The relative transform is applied first, then the parent's, recursively; for example, a
    // child at relative X=10 under an unrotated, unscaled parent at world X=100 sits at X=110.
    return AttachParent != nullptr ? Relative * AttachParent->GetComponentTransform() : Relative;
}

void USceneComponent::SetWorldTransform(const FTransform& NewTransform)
{
    // Expresses the world transform in the parent's frame, the inverse of the composition in
    // GetComponentTransform.
    SetRelativeTransform(AttachParent != nullptr ? NewTransform.GetRelativeTransform(AttachParent->GetComponentTransform())
                                                 : NewTransform);
}

void USceneComponent::SetWorldLocation(const FVector& NewLocation)
{
    RelativeLocation = AttachParent != nullptr ? AttachParent->GetComponentTransform().InverseTransformPosition(NewLocation)
                                               : NewLocation;
}

void USceneComponent::SetWorldRotation(const FQuat& NewRotation)
{
    // The parent's inverse times the new rotation is the value that, composed under the parent,
    // gives NewRotation back.
    RelativeRotation = AttachParent != nullptr
                           ? (AttachParent->GetComponentQuat().Inverse() * NewRotation).Rotator()
                           : NewRotation.Rotator();
}

void USceneComponent::SetWorldRotation(const FRotator& NewRotation)
{
    SetWorldRotation(NewRotation.Quaternion());
}

void USceneComponent::SetWorldScale3D(const FVector& NewScale)
{
    if (AttachParent == nullptr)
    {
        RelativeScale3D = NewScale;
        return;
    }
    // Divides per axis by the parent's world scale through the safe reciprocal; for example, a
    // world scale of 2 under a parent scale of 4 stores 0.5.
    RelativeScale3D = NewScale * FTransform::GetSafeScaleReciprocal(AttachParent->GetComponentScale());
}

void USceneComponent::SetWorldLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation)
{
    // Each setter converts only its own part against the parent, so the order of the two calls
    // does not change the result.
    SetWorldLocation(NewLocation);
    SetWorldRotation(NewRotation);
}

bool USceneComponent::IsAttachedTo(const USceneComponent* Component) const
{
    // Walks ancestors only, so a component does not count as attached to itself.
    for (const USceneComponent* Parent = AttachParent; Parent != nullptr; Parent = Parent->AttachParent)
    {
        if (Parent == Component)
        {
            return true;
        }
    }
    return false;
}

bool USceneComponent::AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& AttachmentRules)
{
    // Refusing a parent that already hangs below this component keeps the hierarchy free of
    // cycles, which IsAttachedTo and GetComponentTransform need to terminate.
    if (Parent == nullptr || Parent == this || Parent->IsAttachedTo(this))
    {
        UE_LOG(LogSceneComponent, Error, TEXT("AttachToComponent: %s cannot be attached to %s"), *GetName(),
               Parent != nullptr ? *Parent->GetName() : TEXT("None"));
        return false;
    }
    // Taken before the parent changes, since GetComponentTransform reads AttachParent.
    const FTransform World = GetComponentTransform();
    if (AttachParent != nullptr)
    {
        AttachParent->AttachChildren.Remove(this);
    }
    AttachParent = Parent;
    Parent->AttachChildren.Add(this);
    if (AttachmentRules.bKeepWorldTransform)
    {
        SetWorldTransform(World);
    }
    return true;
}

void USceneComponent::DetachFromComponent()
{
    if (AttachParent == nullptr)
    {
        return;
    }
    const FTransform World = GetComponentTransform();
    AttachParent->AttachChildren.Remove(this);
    AttachParent = nullptr;
    // The former world transform becomes the relative one, so the detached component does not
    // move.
    SetRelativeTransform(World);
}
