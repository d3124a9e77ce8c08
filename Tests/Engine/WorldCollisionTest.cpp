// The world's geometry as terminals on meshes rely on it: material slots by index and by name,
// line traces that report the triangle and its material, box sweeps that find what overlaps,
// actor bounds, and the life-cycle calls of a spawned actor.

#include <limits>

#include "Components/InstancedStaticMeshComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/HitResult.h"
#include "Engine/StaticMesh.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Support/EngineTestActors.h"
#include "Support/EngineWorldFixture.h"

namespace
{
// Adds to the world fixture a helper that builds box screens, and a frame material shared by every
// screen in one test.
class WorldCollisionTest : public FEngineWorldFixture
{
protected:
    // A box mesh (half size Extent) on an actor of its own at Location, with two slots "Frame"
    // and "Glass"; the +X face (triangles 2 and 3) is drawn with "Glass".
    UStaticMeshComponent* MakeScreen(const FVector& Location, const FVector& Extent = FVector(1, 50, 25))
    {
        AActor* Actor = World->SpawnActor<AActor>();
        UStaticMeshComponent* Mesh = NewObject<UStaticMeshComponent>(Actor);
        Actor->SetRootComponent(Mesh);
        UStaticMesh* Box = UStaticMesh::MakeBox(Mesh, FVector::ZeroVector, Extent);
        // Slot 0, "Frame", has FrameMaterial as the mesh's default; slot 1, "Glass", has none.
        Box->AddMaterialSlot(TEXT("Frame"), FrameMaterial);
        Box->AddMaterialSlot(TEXT("Glass"), nullptr);
        Box->SetTriangleMaterialIndex(2, 1);
        Box->SetTriangleMaterialIndex(3, 1);
        Mesh->SetStaticMesh(Box);
        Mesh->SetWorldLocation(Location);
        return Mesh;
    }

    // Each test's fixture makes its own material, outered to the transient package.
    UMaterialInstanceDynamic* FrameMaterial = UMaterialInstanceDynamic::Create(NewObject<UMaterial>(GetTransientPackage()), nullptr);
};

TEST_F(WorldCollisionTest, MaterialSlotsByIndexAndNameIgnoringSlotsThatDoNotExist)
{
    UStaticMeshComponent* Mesh = MakeScreen(FVector::ZeroVector);
    UMaterialInstanceDynamic* Screen = UMaterialInstanceDynamic::Create(NewObject<UMaterial>(GetTransientPackage()), nullptr);
    ASSERT_EQ(Mesh->GetNumMaterials(), 2);
    EXPECT_EQ(Mesh->GetMaterialIndex(TEXT("glass")), 1) << "slot names compare without case";
    EXPECT_EQ(Mesh->GetMaterialIndex(TEXT("Bezel")), INDEX_NONE);

    struct FCase
    {
        int32 Index;
        bool bSets;
    };
    // -1 and 2 lie outside the two slots and must change nothing; 1 and 0 are real slots. The
    // out-of-range cases run first, while the slots do not yet hold Screen.
    for (const FCase& Case : {FCase{-1, false}, FCase{2, false}, FCase{1, true}, FCase{0, true}})
    {
        Mesh->SetMaterial(Case.Index, Screen);
        EXPECT_EQ(Mesh->GetNumMaterials(), 2) << "slot " << Case.Index;
        EXPECT_EQ(Mesh->GetMaterial(Case.Index) == Screen, Case.bSets) << "slot " << Case.Index;
    }
    const TArray<UMaterialInterface*> Materials = Mesh->GetMaterials();
    ASSERT_EQ(Materials.Num(), 2);
    EXPECT_EQ(Materials[0], Screen);
    EXPECT_EQ(Materials[1], Screen);

    UStaticMeshComponent* Other = MakeScreen(FVector(500, 0, 0));
    EXPECT_EQ(Other->GetMaterial(0), FrameMaterial) << "an unset slot shows the mesh's default";
    EXPECT_EQ(Other->GetMaterial(1), nullptr);
}

TEST_F(WorldCollisionTest, LineTraceReportsNearestTriangleItsMaterialAndHonoursIgnores)
{
    UStaticMeshComponent* Near = MakeScreen(FVector(100, 0, 0));
    UStaticMeshComponent* Far = MakeScreen(FVector(300, 0, 0));
    UMaterialInstanceDynamic* Glass = UMaterialInstanceDynamic::Create(NewObject<UMaterial>(GetTransientPackage()), nullptr);
    // Only Near overrides its glass slot; Far's glass face keeps the null default.
    Near->SetMaterial(1, Glass);

    // From the +X side looking back along -X: the front (+X) face of the far screen is hit first.
    FHitResult Hit;
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(400, 10, 5), FVector(0, 10, 5), ECC_Visibility));
    EXPECT_EQ(Hit.GetComponent(), Far);
    EXPECT_TRUE(Hit.bBlockingHit);
    EXPECT_TRUE(Hit.FaceIndex == 2 || Hit.FaceIndex == 3) << Hit.FaceIndex;
    // Far's +X face is at x = 300 + 1 = 301, and the trace starts at x = 400, so the distance is
    // 400 - 301 = 99.
    EXPECT_NEAR(Hit.Distance, 99.0, 1e-3);
    EXPECT_NEAR(Hit.Location.X, 301.0, 1e-3);
    // The normal of the front face points back toward the trace start.
    EXPECT_TRUE(Hit.Normal.Equals(FVector(1, 0, 0), 1e-6));

    FCollisionQueryParams Params;
    Params.AddIgnoredActor(Far->GetOwner());
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(400, 10, 5), FVector(0, 10, 5), ECC_Visibility, Params));
    EXPECT_EQ(Hit.GetComponent(), Near);
    int32 Section = -2;
    // The face index maps through the mesh's triangle material index to slot 1, which Near
    // overrides with Glass. Section starts at -2 so the check shows it was written.
    EXPECT_EQ(Near->GetMaterialFromCollisionFaceIndex(Hit.FaceIndex, Section), Glass);
    EXPECT_EQ(Section, 1);

    // The back face carries the frame material; a component set to ignore the channel is passed through.
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(0, 10, 5), FVector(400, 10, 5), ECC_Visibility, Params));
    // Traced the other way, from x = 0, the first face met is Near's -X face at x = 99, which is
    // drawn with slot 0.
    EXPECT_EQ(Near->GetMaterialFromCollisionFaceIndex(Hit.FaceIndex, Section), FrameMaterial);
    Near->SetCollisionResponseToChannel(ECC_Visibility, ECR_Ignore);
    EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector(0, 10, 5), FVector(400, 10, 5), ECC_Visibility, Params));
    // With Far ignored and Near ignoring Visibility, nothing is hit, and the result carries no
    // component.
    EXPECT_EQ(Hit.GetComponent(), nullptr);
    // Near ignores only the Visibility channel, so it still blocks Camera.
    EXPECT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(0, 10, 5), FVector(400, 10, 5), ECC_Camera, Params));
    // y = 100 is past the screens' half width of 50.
    EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector(0, 100, 5), FVector(400, 100, 5), ECC_Camera))
        << "beside the screens";
}

TEST_F(WorldCollisionTest, TracesThatStopShortRunAlongAFaceOrMeetBrokenGeometryHitNothing)
{
    UStaticMeshComponent* Screen = MakeScreen(FVector(100, 0, 0));
    FHitResult Hit;
    // The front face is at x = 101, one unit beyond the end of the trace.
    EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector(400, 10, 5), FVector(102, 10, 5), ECC_Visibility))
        << "a trace ending one unit before the front face";
    EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector(101.001, -200, 5), FVector(101.001, 200, 5), ECC_Visibility))
        << "parallel to the front face, just in front of it";
    // Along the plane of the front face: its own triangles are edge-on, the side faces stop it at the edge.
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(101, -200, 5), FVector(101, 200, 5), ECC_Visibility));
    // The trace runs in the plane x = 101 and is stopped by the side face at y = -50.
    EXPECT_NEAR(Hit.Location.Y, -50.0, 1e-6);
    // Start and end are the same point.
    EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector(120, 0, 0), FVector(120, 0, 0), ECC_Visibility)) << "no length";

    // A start that is not a number, or a mesh scaled to one, reaches nothing and blocks nothing.
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector(NaN, 10, 5), FVector(0, 10, 5), ECC_Visibility));
    TArray<FHitResult> Hits;
    EXPECT_FALSE(World->SweepMultiByChannel(Hits, FVector(NaN, 0, 0), FVector(NaN, 0, 1), FQuat::Identity, ECC_Visibility,
                                            FCollisionShape::MakeBox(FVector(500, 500, 500))));
    // The sweep that starts at NaN leaves Hits empty.
    EXPECT_EQ(Hits.Num(), 0);
    UStaticMeshComponent* Broken = MakeScreen(FVector(0, 1000, 0));
    Broken->SetWorldScale3D(FVector(NaN, 1, 1));
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(400, 10, 5), FVector(0, 10, 5), ECC_Visibility));
    // The trace still finds Screen, so the mesh scaled by NaN does not take the hit.
    EXPECT_EQ(Hit.GetComponent(), Screen) << "the broken mesh is not in the way";
    ASSERT_TRUE(World->SweepMultiByChannel(Hits, FVector(100, 0, 0), FVector(100, 0, 1), FQuat::Identity, ECC_Visibility,
                                           FCollisionShape::MakeBox(FVector(10, 10, 10))));
    // A box of half size 10 at Screen's centre overlaps Screen alone.
    ASSERT_EQ(Hits.Num(), 1);
    EXPECT_EQ(Hits[0].GetComponent(), Screen);
}

TEST_F(WorldCollisionTest, TraceOnInstancedMeshNamesTheInstance)
{
    AActor* Actor = World->SpawnActor<AActor>();
    auto* Mesh = NewObject<UInstancedStaticMeshComponent>(Actor);
    Actor->SetRootComponent(Mesh);
    Mesh->SetStaticMesh(UStaticMesh::MakeBox(Mesh, FVector::ZeroVector, FVector(10, 10, 10)));
    // Instance 0 spans y = -110 to -90. Instance 1, scaled by 2, spans y = 80 to 120, so y = 115
    // falls inside only instance 1.
    Mesh->AddInstance(FTransform(FVector(0, -100, 0)));
    Mesh->AddInstance(FTransform(FRotator::ZeroRotator, FVector(0, 100, 0), FVector(2, 2, 2)));
    FHitResult Hit;
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(100, 115, 0), FVector(-100, 115, 0), ECC_Visibility));
    EXPECT_EQ(Hit.Item, 1) << "only the scaled instance reaches 15 units aside";
    // The scaled instance's half size is 20, so its +X face is at x = 20.
    EXPECT_NEAR(Hit.Location.X, 20.0, 1e-3);
    const FBox Bounds = Mesh->GetWorldBounds();
    // The bounds are the union of both instances: x from -20 to 20 from the scaled instance, y
    // from -110 to 120, and z from -20 to 20.
    EXPECT_TRUE(Bounds.Min.Equals(FVector(-20, -110, -20), 1e-6));
    EXPECT_TRUE(Bounds.Max.Equals(FVector(20, 120, 20), 1e-6));
}

TEST_F(WorldCollisionTest, BoxSweepFindsWhatOverlapsItsStartAndBlocksAtTheFirstBlock)
{
    UStaticMeshComponent* Inside = MakeScreen(FVector(0, 0, 0), FVector(5, 5, 5));
    // Touching's near face is at y = 58 - 5 = 53, inside the reach of the half-size-60 box.
    UStaticMeshComponent* Touching = MakeScreen(FVector(0, 58, 0), FVector(5, 5, 5));
    MakeScreen(FVector(0, 200, 0), FVector(5, 5, 5));
    TArray<FHitResult> Hits;
    const FQuat Turned(FRotator(0, 45, 0));
    ASSERT_TRUE(World->SweepMultiByChannel(Hits, FVector::ZeroVector, FVector(0, 0, 1), FQuat::Identity, ECC_Visibility,
                                           FCollisionShape::MakeBox(FVector(60, 60, 60))));
    // The hits are ordered with Inside first and Touching second.
    ASSERT_EQ(Hits.Num(), 2);
    EXPECT_EQ(Hits[0].GetComponent(), Inside);
    EXPECT_EQ(Hits[1].GetComponent(), Touching);
    // Inside already overlaps the box where the sweep starts.
    EXPECT_TRUE(Hits[0].bStartPenetrating && Hits[0].bBlockingHit);

    // Turned by 45 degrees the box's corner no longer reaches the touching screen's near face at y = 53.
    ASSERT_TRUE(World->SweepMultiByChannel(Hits, FVector::ZeroVector, FVector(0, 0, 1), Turned, ECC_Visibility,
                                           FCollisionShape::MakeBox(FVector(35, 35, 35))));
    // Turned by 45 degrees, a half size of 35 reaches 35 * sqrt 2, about 49.5, which is short of
    // 53.
    ASSERT_EQ(Hits.Num(), 1);
    EXPECT_EQ(Hits[0].GetComponent(), Inside);
    // A box of half size 40 reaches y = 40 straight and y = 56.6 with a corner turned toward +Y.
    ASSERT_TRUE(World->SweepMultiByChannel(Hits, FVector::ZeroVector, FVector(0, 0, 1), FQuat::Identity, ECC_Visibility,
                                           FCollisionShape::MakeBox(FVector(40, 40, 40))));
    // Unturned, a half size of 40 reaches only y = 40, short of 53.
    EXPECT_EQ(Hits.Num(), 1);
    // Turned, its corner reaches 40 * sqrt 2, about 56.6, which is past 53.
    ASSERT_TRUE(World->SweepMultiByChannel(Hits, FVector::ZeroVector, FVector(0, 0, 1), Turned, ECC_Visibility,
                                           FCollisionShape::MakeBox(FVector(40, 40, 40))));
    ASSERT_EQ(Hits.Num(), 2);
    EXPECT_EQ(Hits[1].GetComponent(), Touching);

    // Moving along, overlaps before the block are reported, and nothing beyond it.
    Touching->SetCollisionResponseToAllChannels(ECR_Overlap);
    // Moving toward +Y, the box of half size 2 blocks on Inside's face at y = -5. That puts its
    // centre near y = -7.
    ASSERT_TRUE(World->SweepMultiByChannel(Hits, FVector(0, -100, 0), FVector(0, 300, 0), FQuat::Identity, ECC_Visibility,
                                           FCollisionShape::MakeBox(FVector(2, 2, 2))));
    // Touching and the far screen lie beyond the block, so only Inside is reported.
    ASSERT_EQ(Hits.Num(), 1);
    EXPECT_EQ(Hits[0].GetComponent(), Inside);
    EXPECT_NEAR(Hits[0].Location.Y, -7.0, 1.01);
    // The sweep with a sphere fails outright.
    EXPECT_FALSE(World->SweepMultiByChannel(Hits, FVector::ZeroVector, FVector(0, 0, 1), FQuat::Identity, ECC_Visibility,
                                            FCollisionShape::MakeSphere(10.0f)))
        << "only boxes are swept here";
}

TEST_F(WorldCollisionTest, ActorBoundsCoverItsPrimitiveComponents)
{
    UStaticMeshComponent* Mesh = MakeScreen(FVector(10, 20, 30), FVector(1, 50, 25));
    auto* Second = NewObject<UStaticMeshComponent>(Mesh->GetOwner());
    Second->SetupAttachment(Mesh);
    Second->SetStaticMesh(UStaticMesh::MakeBox(Second, FVector::ZeroVector, FVector(5, 5, 5)));
    // Second sits 100 units along +X from Mesh, at x = 110.
    Second->SetRelativeLocation(FVector(100, 0, 0));
    FVector Origin, Extent;
    Mesh->GetOwner()->GetActorBounds(false, Origin, Extent);
    // Mesh spans x = 9 to 11 and Second spans x = 105 to 115. Their union runs from 9 to 115, with
    // centre 62 = 10 + 52 and half width 53. The y and z extents come from Mesh alone.
    EXPECT_TRUE(Origin.Equals(FVector(10 + 52, 20, 30), 1e-6)) << Origin.ToString().ToUTF8();
    EXPECT_TRUE(Extent.Equals(FVector(53, 50, 25), 1e-6)) << Extent.ToString().ToUTF8();
    World->SpawnActor<AActor>()->GetActorBounds(false, Origin, Extent);
    // An actor with no primitive components has zero extent.
    EXPECT_TRUE(Extent.IsZero());
}

TEST_F(WorldCollisionTest, SpawnAndDestroyRunTheLifeCycleInOrder)
{
    ATestLifeCycleActor* Actor = World->SpawnActor<ATestLifeCycleActor>();
    ATestLifeCycleActor* Second = World->SpawnActor<ATestLifeCycleActor>();
    // Play has already begun when SpawnActor returns.
    EXPECT_TRUE(Actor->HasActorBegunPlay());
    Actor->Destroy();
    // Spawning records Pre, Post and Begin in that order. Destroy then records Destroyed, followed
    // by EndPlay with the Destroyed reason.
    EXPECT_EQ(Actor->Calls, (TArray<FString>{TEXT("Pre"), TEXT("Post"), TEXT("Begin"), TEXT("Destroyed"), TEXT("End:Destroyed")}));
    World->DestroyWorld();
    // Destroying the world ends play for the actors still in it, with a reason other than
    // Destroyed.
    EXPECT_EQ(Second->Calls.Last(), TEXT("End:Other"));
    // World is set to null so the fixture's TearDown does not destroy the world a second time.
    World = nullptr;
}
} // namespace
