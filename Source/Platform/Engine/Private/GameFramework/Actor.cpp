/*
 * Core actor behaviour: an actor reaches its world through the level that is its outer. Its
 * transform lives entirely in the root component: getters read the root or the identity, and
 * setters forward to the root. It also keeps a unique list of owned components, used for lookup by
 * class and for bounds.
 */
#include "GameFramework/Actor.h"

#include "Components/PrimitiveComponent.h"
#include "Components/SceneComponent.h"
#include "Engine/Level.h"
#include "Engine/World.h"

DEFINE_LOG_CATEGORY_STATIC(LogActor, Log, All)

ULevel* AActor::GetLevel() const
{
    return GetTypedOuter<ULevel>();
}

UWorld* AActor::GetWorld() const
{
    const ULevel* Level = GetLevel();
    return Level != nullptr ? Level->GetWorld() : nullptr;
}

bool AActor::Destroy()
{
    // Already being destroyed counts as success; otherwise the world performs the destruction, and
    // an actor with no world cannot be destroyed.
    if (bActorIsBeingDestroyed)
    {
        return true;
    }
    UWorld* World = GetWorld();
    return World != nullptr && World->DestroyActor(this);
}

bool AActor::SetRootComponent(USceneComponent* NewRootComponent)
{
    // Null is accepted and clears the root; a component owned by another actor is refused and the
    // current root kept.
    if (NewRootComponent != nullptr && NewRootComponent->GetOwner() != this)
    {
        UE_LOG(LogActor, Error, TEXT("SetRootComponent: %s belongs to another actor than %s"),
               *NewRootComponent->GetName(), *GetName());
        return false;
    }
    RootComponent = NewRootComponent;
    return true;
}

// Returns the first match in OwnedComponents order; a null class matches nothing.
UActorComponent* AActor::FindComponentByClass(UClass* ComponentClass) const
{
    for (UActorComponent* Component : OwnedComponents)
    {
        if (Component != nullptr && ComponentClass != nullptr && Component->IsA(ComponentClass))
        {
            return Component;
        }
    }
    return nullptr;
}

void AActor::AddOwnedComponent(UActorComponent* Component)
{
    if (Component != nullptr)
    {
        // AddUnique keeps one entry when the same component is added twice.
        OwnedComponents.AddUnique(Component);
    }
}

FTransform AActor::GetActorTransform() const
{
    // Without a root the identity is used, so location and rotation read as zero and scale as one.
    return RootComponent != nullptr ? RootComponent->GetComponentTransform() : FTransform::Identity;
}

FVector AActor::GetActorLocation() const
{
    return GetActorTransform().GetLocation();
}

FRotator AActor::GetActorRotation() const
{
    return GetActorQuat().Rotator();
}

FQuat AActor::GetActorQuat() const
{
    return GetActorTransform().GetRotation();
}

FVector AActor::GetActorScale3D() const
{
    return GetActorTransform().GetScale3D();
}

FVector AActor::GetActorForwardVector() const
{
    return GetActorQuat().GetForwardVector();
}

FVector AActor::GetActorRightVector() const
{
    return GetActorQuat().GetRightVector();
}

FVector AActor::GetActorUpVector() const
{
    return GetActorQuat().GetUpVector();
}

bool AActor::SetActorTransform(const FTransform& NewTransform)
{
    if (RootComponent == nullptr)
    {
        // False without a root: the actor has nowhere to hold a transform.
        return false;
    }
    RootComponent->SetWorldTransform(NewTransform);
    return true;
}

bool AActor::SetActorLocation(const FVector& NewLocation)
{
    if (RootComponent == nullptr)
    {
        return false;
    }
    RootComponent->SetWorldLocation(NewLocation);
    return true;
}

bool AActor::SetActorRotation(const FRotator& NewRotation)
{
    if (RootComponent == nullptr)
    {
        return false;
    }
    RootComponent->SetWorldRotation(NewRotation);
    return true;
}

bool AActor::SetActorLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation)
{
    // The rotation is applied only if the location was, so with no root neither changes.
    return SetActorLocation(NewLocation) && SetActorRotation(NewRotation);
}

void AActor::SetActorScale3D(const FVector& NewScale3D)
{
    // Without a root this does nothing and reports nothing.
    if (RootComponent != nullptr)
    {
        RootComponent->SetWorldScale3D(NewScale3D);
    }
}

void AActor::GetActorEyesViewPoint(FVector& OutLocation, FRotator& OutRotation) const
{
    OutLocation = GetActorLocation();
    OutRotation = GetActorRotation();
}

// Both flags are ignored. The result is the union of the world bounds of every primitive component
// whose bounds are valid, built by adding each box's corners. With none, origin and extent are
// zero.
void AActor::GetActorBounds(bool /*bOnlyCollidingComponents*/, FVector& OutOrigin, FVector& OutBoxExtent,
                            bool /*bIncludeFromChildActors*/) const
{
    FBox Bounds;
    for (UActorComponent* Component : OwnedComponents)
    {
        if (const UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Component))
        {
            const FBox Box = Primitive->GetWorldBounds();
            if (Box.IsValid)
            {
                Bounds += Box.Min;
                Bounds += Box.Max;
            }
        }
    }
    OutOrigin = Bounds.IsValid ? Bounds.GetCenter() : FVector::ZeroVector;
    OutBoxExtent = Bounds.IsValid ? Bounds.GetExtent() : FVector::ZeroVector;
}
