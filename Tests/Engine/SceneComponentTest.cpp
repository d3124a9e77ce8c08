// Scene components and actors in the world: world transforms through attachment, moving in
// world space, actors placed by their root component, static meshes and their instances.

#include "Components/InstancedStaticMeshComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/HitResult.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "Logging/LogCapture.h"
#include "Support/EngineTestActors.h"
#include "Support/EngineWorldFixture.h"

#include <gtest/gtest.h>

namespace
{
using SceneComponentTest = FEngineWorldFixture;

::testing::AssertionResult NearlyEqual(const FVector& Actual, const FVector& Expected)
{
    // The tolerance of 1e-6 per component absorbs rounding from composed rotations, such as the
    // sine and cosine of 45 degrees.
    if (Actual.Equals(Expected, 1e-6))
    {
        return ::testing::AssertionSuccess();
    }
    // The failure message prints both vectors, so a mismatch shows the numbers and not just false.
    return ::testing::AssertionFailure() << "got " << Actual.ToString().ToUTF8() << ", expected "
                                         << Expected.ToString().ToUTF8();
}
} // namespace

TEST_F(SceneComponentTest, ChildWorldTransformIsItsRelativeTransformFollowedByTheParents)
{
    AActor* Actor = World->SpawnActor<AActor>();
    USceneComponent* Root = NewObject<USceneComponent>(Actor);
    USceneComponent* Child = NewObject<USceneComponent>(Actor);
    ASSERT_TRUE(Actor->SetRootComponent(Root));
    Child->SetupAttachment(Root);
    EXPECT_EQ(Actor->GetComponents().Num(), 2);
    // Both components are USceneComponent, and the lookup returns Root rather than Child.
    EXPECT_EQ(Actor->FindComponentByClass<USceneComponent>(), Root);

    // Parent at (100, 0, 0), turned a quarter to the left (yaw 90: +X becomes +Y), scaled by 2.
    Root->SetRelativeLocation(FVector(100, 0, 0));
    Root->SetRelativeRotation(FRotator(0, 90, 0));
    Root->SetRelativeScale3D(FVector(2, 2, 2));
    Child->SetRelativeLocation(FVector(10, 0, 5));
    Child->SetRelativeRotation(FRotator(0, 45, 0));

    // The child's offset (10, 0, 5) is scaled by 2 to (20, 0, 10). Yaw 90 turns that to (0, 20,
    // 10), and the parent's (100, 0, 0) is then added, giving (100, 20, 10).
    EXPECT_TRUE(NearlyEqual(Child->GetComponentLocation(), FVector(100, 20, 10)));
    // Yaws about Z add: 90 + 45 = 135.
    EXPECT_TRUE(Child->GetComponentRotation().Equals(FRotator(0, 135, 0), 1e-6));
    EXPECT_TRUE(NearlyEqual(Child->GetComponentScale(), FVector(2, 2, 2)));
    // At yaw 135 the forward vector is (cos 135, sin 135, 0) = (-sqrt 0.5, sqrt 0.5, 0).
    EXPECT_TRUE(NearlyEqual(Child->GetForwardVector(), FVector(-FMath::Sqrt(0.5), FMath::Sqrt(0.5), 0)));
    EXPECT_TRUE(NearlyEqual(Actor->GetActorLocation(), FVector(100, 0, 0)));
    // The actor's transform is its root's, so yaw 90 maps +X to +Y.
    EXPECT_TRUE(NearlyEqual(Actor->GetActorForwardVector(), FVector(0, 1, 0)));

    // Moving the child in world space changes only its relative transform.
    Child->SetWorldLocation(FVector(100, 0, 30));
    // The world point (100, 0, 30) minus the parent's (100, 0, 0) is (0, 0, 30). The yaw leaves a
    // pure Z offset unchanged, and dividing by scale 2 gives (0, 0, 15).
    EXPECT_TRUE(NearlyEqual(Child->GetRelativeLocation(), FVector(0, 0, 15)));
    Child->SetWorldRotation(FRotator(0, 0, 0));
    // World yaw 0 minus the parent's yaw 90 gives a relative yaw of -90.
    EXPECT_TRUE(Child->GetRelativeRotation().Equals(FRotator(0, -90, 0), 1e-6));
    Child->SetWorldScale3D(FVector(1, 1, 1));
    // A world scale of 1 under a parent scale of 2 needs a relative scale of 0.5.
    EXPECT_TRUE(NearlyEqual(Child->GetRelativeScale3D(), FVector(0.5, 0.5, 0.5)));

    // Moving the actor carries the child along.
    EXPECT_TRUE(Actor->SetActorLocation(FVector(0, 0, 0)));
    // The child's relative (0, 0, 15) times the parent's scale 2 puts it 30 above the root, which
    // now stands at the origin.
    EXPECT_TRUE(NearlyEqual(Child->GetComponentLocation(), FVector(0, 0, 30)));
}

TEST_F(SceneComponentTest, AttachingKeepsRelativeOrWorldTransformAndRefusesLoops)
{
    AActor* Actor = World->SpawnActor<AActor>();
    USceneComponent* A = NewObject<USceneComponent>(Actor);
    USceneComponent* B = NewObject<USceneComponent>(Actor);
    USceneComponent* C = NewObject<USceneComponent>(Actor);
    A->SetRelativeLocation(FVector(0, 0, 100));
    B->SetRelativeLocation(FVector(5, 0, 0));
    C->SetRelativeLocation(FVector(5, 0, 0));

    // B had no parent, so its world location was its relative (5, 0, 0). Keeping that world place
    // under A at (0, 0, 100) needs a relative (5, 0, -100).
    ASSERT_TRUE(B->AttachToComponent(A, FAttachmentTransformRules::KeepWorldTransform));
    EXPECT_TRUE(NearlyEqual(B->GetComponentLocation(), FVector(5, 0, 0)));
    EXPECT_TRUE(NearlyEqual(B->GetRelativeLocation(), FVector(5, 0, -100)));
    // Keeping C's relative (5, 0, 0) under B, whose world location is (5, 0, 0), gives C a world
    // location of (10, 0, 0).
    ASSERT_TRUE(C->AttachToComponent(B, FAttachmentTransformRules::KeepRelativeTransform));
    EXPECT_TRUE(NearlyEqual(C->GetComponentLocation(), FVector(10, 0, 0)));
    // IsAttachedTo follows the parent chain, C to B to A, so an indirect ancestor counts.
    EXPECT_TRUE(C->IsAttachedTo(A));

    FLogCapture Capture;
    // There are three refusals: C is already under A, so this would be a loop; a component cannot
    // parent itself; and the parent may not be null. Each refusal logs the message counted below.
    EXPECT_FALSE(A->AttachToComponent(C, FAttachmentTransformRules::KeepRelativeTransform)) << "a loop";
    EXPECT_FALSE(A->AttachToComponent(A, FAttachmentTransformRules::KeepRelativeTransform));
    EXPECT_FALSE(A->AttachToComponent(nullptr, FAttachmentTransformRules::KeepRelativeTransform));
    EXPECT_EQ(Capture.Count(TEXT("cannot be attached")), 3);
    // The refused calls leave A unattached.
    EXPECT_EQ(A->GetAttachParent(), nullptr);

    // Moving C under A directly leaves B's children; detaching keeps the world place.
    ASSERT_TRUE(C->AttachToComponent(A, FAttachmentTransformRules::KeepWorldTransform));
    // Attaching C to A removes it from B's children, so A now holds both B and C.
    EXPECT_EQ(B->GetAttachChildren().Num(), 0);
    EXPECT_EQ(A->GetAttachChildren().Num(), 2);
    C->DetachFromComponent();
    EXPECT_EQ(C->GetAttachParent(), nullptr);
    // Before detaching, C's world location was (10, 0, 0). With no parent, its relative location
    // is that world location.
    EXPECT_TRUE(NearlyEqual(C->GetRelativeLocation(), FVector(10, 0, 0)));
}

TEST_F(SceneComponentTest, ActorsWithoutRootStandAtTheOriginAndRootsMustBeTheirOwn)
{
    AActor* Bare = World->SpawnActor<AActor>();
    // With no root component there is nothing to move, so the call fails and the actor stays at
    // the origin with an identity transform.
    EXPECT_FALSE(Bare->SetActorLocation(FVector(1, 2, 3)));
    EXPECT_EQ(Bare->GetActorLocation(), FVector::ZeroVector);
    EXPECT_TRUE(Bare->GetActorTransform().Equals(FTransform::Identity));

    // The pawn's constructor made Body its root, so the spawn location and rotation land on Body.
    ATestPawn* Pawn = World->SpawnActor<ATestPawn>(FVector(1, 2, 3), FRotator(0, 30, 0));
    ASSERT_NE(Pawn, nullptr);
    EXPECT_EQ(Pawn->GetRootComponent(), Pawn->Body);
    EXPECT_TRUE(NearlyEqual(Pawn->GetActorLocation(), FVector(1, 2, 3)));
    EXPECT_TRUE(Pawn->GetActorRotation().Equals(FRotator(0, 30, 0), 1e-6));

    FLogCapture Capture;
    // Body is owned by Pawn, so Bare refuses to take it as its root and logs the reason.
    EXPECT_FALSE(Bare->SetRootComponent(Pawn->Body));
    EXPECT_TRUE(Capture.Contains(TEXT("belongs to another actor")));

    // The actor's component list keeps its components alive.
    const TWeakObjectPtr<UStaticMeshComponent> WeakBody(Pawn->Body);
    // TWeakObjectPtr holds no reference of its own, so Body survives collection only through
    // another reference.
    CollectGarbage();
    EXPECT_TRUE(WeakBody.IsValid());
}

TEST_F(SceneComponentTest, StaticMeshBoundsAndInstanceTransforms)
{
    // The centre is (0, 0, 10) and the half size is (50, 25, 10), so the bounds are the centre
    // minus and plus the half size. A box has 8 corner vertices.
    UStaticMesh* Mesh = UStaticMesh::MakeBox(nullptr, FVector(0, 0, 10), FVector(50, 25, 10));
    ASSERT_NE(Mesh, nullptr);
    EXPECT_EQ(Mesh->GetBoundingBox().Min, FVector(-50, -25, 0));
    EXPECT_EQ(Mesh->GetBoundingBox().Max, FVector(50, 25, 20));
    EXPECT_EQ(Mesh->GetVertexPositions().Num(), 8);
    Mesh->SetVertexPositions({});
    // With no vertices the bounding box is flagged invalid instead of collapsing to a point.
    EXPECT_FALSE(Mesh->GetBoundingBox().IsValid);

    AActor* Actor = World->SpawnActor<AActor>();
    UInstancedStaticMeshComponent* Instances = NewObject<UInstancedStaticMeshComponent>(Actor);
    Actor->SetRootComponent(Instances);
    EXPECT_TRUE(Instances->SetStaticMesh(Mesh));
    // Setting the mesh the component already has returns false.
    EXPECT_FALSE(Instances->SetStaticMesh(Mesh));
    Instances->SetWorldLocation(FVector(0, 0, 100));
    Instances->SetWorldRotation(FRotator(0, 90, 0));

    // Local is given in component space. Placed passes true, so its transform is taken as world
    // space.
    const int32 Local = Instances->AddInstance(FTransform(FRotator::ZeroRotator, FVector(10, 0, 0), FVector(3, 1, 1)));
    const int32 Placed = Instances->AddInstance(FTransform(FVector(7, 8, 9)), true);
    EXPECT_EQ(Instances->GetInstanceCount(), 2);

    FTransform Transform;
    ASSERT_TRUE(Instances->GetInstanceTransform(Local, Transform, true));
    // Local's (10, 0, 0) turned by the component's yaw 90 becomes (0, 10, 0). Adding the
    // component's (0, 0, 100) gives (0, 10, 100), and the instance's own scale (3, 1, 1) is kept.
    EXPECT_TRUE(NearlyEqual(Transform.GetLocation(), FVector(0, 10, 100)));
    EXPECT_TRUE(NearlyEqual(Transform.GetScale3D(), FVector(3, 1, 1)));
    ASSERT_TRUE(Instances->GetInstanceTransform(Placed, Transform, true));
    EXPECT_TRUE(NearlyEqual(Transform.GetLocation(), FVector(7, 8, 9)));
    ASSERT_TRUE(Instances->GetInstanceTransform(Placed, Transform, false));
    // Placed's world (7, 8, 9) minus (0, 0, 100) is (7, 8, -91). Undoing yaw 90 maps (x, y) to (y,
    // -x), giving (8, -7, -91).
    EXPECT_TRUE(NearlyEqual(Transform.GetLocation(), FVector(8, -7, -91)));

    // With true, the world origin is stored, which in component space is (0, 0, -100).
    EXPECT_TRUE(Instances->UpdateInstanceTransform(Local, FTransform(FVector(0, 0, 0)), true));
    ASSERT_TRUE(Instances->GetInstanceTransform(Local, Transform, false));
    EXPECT_TRUE(NearlyEqual(Transform.GetLocation(), FVector(0, 0, -100)));

    const FTransform Untouched(FVector(-1, -1, -1));
    Transform = Untouched;
    // -1 is below the range, and 2 and 100 are past the two instances. Every call fails, and the
    // out transform keeps its earlier value.
    for (const int32 Missing : {-1, 2, 100})
    {
        EXPECT_FALSE(Instances->GetInstanceTransform(Missing, Transform, true)) << Missing;
        EXPECT_FALSE(Instances->UpdateInstanceTransform(Missing, FTransform::Identity)) << Missing;
        EXPECT_FALSE(Instances->RemoveInstance(Missing)) << Missing;
    }
    EXPECT_TRUE(Transform.Equals(Untouched));
    // Removing index 0 shifts Placed down to index 0.
    EXPECT_TRUE(Instances->RemoveInstance(Local));
    ASSERT_TRUE(Instances->GetInstanceTransform(0, Transform, true));
    EXPECT_TRUE(NearlyEqual(Transform.GetLocation(), FVector(7, 8, 9))) << "later instances move down";

    FHitResult Hit;
    Hit.Component = Instances;
    // GetActor goes through the hit component's owner. A default hit has no component and gives
    // null.
    EXPECT_EQ(Hit.GetActor(), Actor);
    EXPECT_EQ(FHitResult().GetActor(), nullptr);
}
