// The camera and mesh functions of the Blueprint function library against hand-computed values:
// a 1600 x 900 viewport (aspect 16:9), a player camera with a 90 degree field of view
// (tan(FOV / 2) = 1), a near clipping plane of 10, box meshes in front of the camera.

#include "Camera/PlayerCameraManager.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Components/StaticMeshComponent.h"
#include "CoreGlobals.h"
#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "QuorvinBlueprintFunctionLibrary.h"
#include "Support/QVEngineFixture.h"

namespace
{
// 16:9 as the functions see it.
constexpr double Aspect = 1600.0 / 900.0;

class QVBPFLCameraTest : public FQVEngineFixture
{
protected:
    void SetUp() override
    {
        FQVEngineFixture::SetUp();
        SavedNearPlane = GNearClippingPlane;
        GNearClippingPlane = 10.0f;
        World = UWorld::CreateWorld(EWorldType::Game);
        UGameViewportClient* Viewport = NewObject<UGameViewportClient>(GEngine);
        Viewport->Init(World);
        Viewport->SetViewportSize(FIntPoint(1600, 900));
        GEngine->GameViewport = Viewport;

        Player = World->SpawnActor<APlayerController>();
        Pawn = World->SpawnActor<APawn>();
        Pawn->SetRootComponent(NewObject<USceneComponent>(Pawn));
        Pawn->BaseEyeHeight = 0.0f;
        Player->Possess(Pawn);
        World->Tick(0.0f);
    }
    void TearDown() override
    {
        GNearClippingPlane = SavedNearPlane;
        GEngine->GameViewport = nullptr;
        World->DestroyWorld();
        FQVEngineFixture::TearDown();
    }

    // A box mesh of half size Extent on an actor of its own.
    UStaticMeshComponent* MakeMesh(const FVector& Extent, const FVector& Location, const FRotator& Rotation = FRotator(),
                                   const FVector& Scale = FVector(1, 1, 1))
    {
        AActor* Actor = World->SpawnActor<AActor>();
        UStaticMeshComponent* Mesh = NewObject<UStaticMeshComponent>(Actor);
        Actor->SetRootComponent(Mesh);
        Mesh->SetStaticMesh(UStaticMesh::MakeBox(Mesh, FVector::ZeroVector, Extent));
        Mesh->SetWorldTransform(FTransform(Rotation, Location, Scale));
        return Mesh;
    }

    float SavedNearPlane = 10.0f;
    UWorld* World = nullptr;
    APlayerController* Player = nullptr;
    APawn* Pawn = nullptr;
};

::testing::AssertionResult NearlyEqual(const FVector& Actual, const FVector& Expected, double Tolerance = 1e-3)
{
    if (Actual.Equals(Expected, Tolerance))
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got " << Actual.ToString().ToUTF8() << ", expected "
                                         << Expected.ToString().ToUTF8();
}

::testing::AssertionResult SameRotation(const FRotator& Actual, const FRotator& Expected)
{
    if (Actual.Quaternion().Equals(Expected.Quaternion(), 1e-6))
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got " << Actual.ToString().ToUTF8() << ", expected "
                                         << Expected.ToString().ToUTF8();
}

const char* SideName(EQuorvinSide Side)
{
    static const char* const Names[] = {"Front", "Back", "Left", "Right", "Top", "Bottom"};
    return Names[static_cast<int32>(Side)];
}
} // namespace

TEST_F(QVBPFLCameraTest, CameraPlaceFillsTheViewportWithEachSide)
{
    // Wide box: half extents 50 x 100 x 25, so every side is wider than 16:9 and the distance is
    // the across half extent / tan = the half extent itself. Deep box: 50 x 40 x 30, narrower than
    // 16:9 on Front, Left and Top, so the distance is the up half extent x aspect.
    const FVector Wide(50, 100, 25);
    const FVector Deep(50, 40, 30);
    const FVector At(1000, 0, 0);
    struct FCase
    {
        FVector Extent;
        EQuorvinSide Side;
        FVector Location;
        FRotator Rotation;
    };
    const FCase Cases[] = {
        {Wide, EQuorvinSide::Front, FVector(1150, 0, 0), FRotator(0, -180, 0)},
        {Wide, EQuorvinSide::Back, FVector(850, 0, 0), FRotator(0, 0, 0)},
        {Wide, EQuorvinSide::Left, FVector(1000, -150, 0), FRotator(0, 90, 0)},
        {Wide, EQuorvinSide::Right, FVector(1000, 150, 0), FRotator(0, -90, 0)},
        {Wide, EQuorvinSide::Top, FVector(1000, 0, 125), FRotator(-90, 0, 0)},
        {Wide, EQuorvinSide::Bottom, FVector(1000, 0, -125), FRotator(90, 0, 0)},
        {Deep, EQuorvinSide::Front, FVector(1000 + 50 + 30 * Aspect, 0, 0), FRotator(0, -180, 0)},
        {Deep, EQuorvinSide::Left, FVector(1000, -(40 + 30 * Aspect), 0), FRotator(0, 90, 0)},
        {Deep, EQuorvinSide::Top, FVector(1000, 0, 30 + 50 * Aspect), FRotator(-90, 0, 0)},
    };
    for (const FCase& Case : Cases)
    {
        UStaticMeshComponent* Mesh = MakeMesh(Case.Extent, At);
        FVector Location;
        FRotator Rotation;
        UQuorvinBPFL::CalcCameraLocAndRotToFillViewportWithMesh(Pawn, Mesh, Case.Side, 0, Location, Rotation);
        EXPECT_TRUE(NearlyEqual(Location, Case.Location)) << SideName(Case.Side) << " " << Case.Extent.ToString().ToUTF8();
        EXPECT_TRUE(SameRotation(Rotation, Case.Rotation)) << SideName(Case.Side);
        // The side's centre lies straight ahead of the camera.
        const FVector Ahead = Rotation.Vector();
        const FVector ToMesh = (At - Location).GetSafeNormal();
        EXPECT_TRUE(NearlyEqual(Ahead, ToMesh, 1e-6)) << SideName(Case.Side);
    }
}

TEST_F(QVBPFLCameraTest, RotatedAndInstancedMeshesTurnTheCameraWithThem)
{
    // Turned a quarter to the left: the front (+X) now faces +Y.
    UStaticMeshComponent* Turned = MakeMesh(FVector(50, 100, 25), FVector(1000, 0, 0), FRotator(0, 90, 0));
    FVector Location;
    FRotator Rotation;
    UQuorvinBPFL::CalcCameraLocAndRotToFillViewportWithMesh(Pawn, Turned, EQuorvinSide::Front, 0, Location, Rotation);
    EXPECT_TRUE(NearlyEqual(Location, FVector(1000, 150, 0)));
    EXPECT_TRUE(SameRotation(Rotation, FRotator(0, -90, 0)));
    UQuorvinBPFL::CalcCameraLocAndRotToFillViewportWithMesh(Pawn, Turned, EQuorvinSide::Top, 0, Location, Rotation);
    EXPECT_TRUE(NearlyEqual(Location, FVector(1000, 0, 125)));
    EXPECT_TRUE(SameRotation(Rotation, FRotator(-90, 90, 0))) << "looking down with the mesh's heading";

    // Instance 1 stands at (500, 0, 0), turned a quarter and stretched twice along its X:
    // half extents 100 x 100 x 25 in its own frame.
    AActor* Actor = World->SpawnActor<AActor>();
    UInstancedStaticMeshComponent* Instances = NewObject<UInstancedStaticMeshComponent>(Actor);
    Actor->SetRootComponent(Instances);
    Instances->SetStaticMesh(UStaticMesh::MakeBox(Instances, FVector::ZeroVector, FVector(50, 100, 25)));
    Instances->AddInstance(FTransform(FVector(-500, 0, 0)));
    Instances->AddInstance(FTransform(FRotator(0, 90, 0), FVector(500, 0, 0), FVector(2, 1, 1)));
    UQuorvinBPFL::CalcCameraLocAndRotToFillViewportWithMesh(Pawn, Instances, EQuorvinSide::Front, 1, Location, Rotation);
    EXPECT_TRUE(NearlyEqual(Location, FVector(500, 200, 0)));
    EXPECT_TRUE(SameRotation(Rotation, FRotator(0, -90, 0)));
    EXPECT_TRUE(NearlyEqual(UQuorvinBPFL::GetAbsoluteMeshSize(Instances, 1), FVector(200, 200, 50)));

    // The offsets: RotOffset turns the camera in its own frame, LocOffset moves it in that frame.
    UStaticMeshComponent* Plain = MakeMesh(FVector(50, 100, 25), FVector(1000, 0, 0));
    UQuorvinBPFL::CalcCameraLocAndRotToFillViewportWithMesh(Pawn, Plain, EQuorvinSide::Front, 0, Location, Rotation,
                                                            FVector(10, 0, 0), FRotator(0, 10, 0));
    EXPECT_TRUE(SameRotation(Rotation, FRotator(0, -170, 0)));
    EXPECT_TRUE(NearlyEqual(Location, FVector(1150 - 9.848078, -1.736482, 0)));
    // Pitching up in the camera's frame looks up (applied in the world's frame it would look down).
    UQuorvinBPFL::CalcCameraLocAndRotToFillViewportWithMesh(Pawn, Plain, EQuorvinSide::Front, 0, Location, Rotation,
                                                            FVector(10, 0, 0), FRotator(10, 0, 0));
    EXPECT_TRUE(SameRotation(Rotation, FRotator(10, -180, 0)));
    EXPECT_TRUE(NearlyEqual(Location, FVector(1150 - 9.848078, 0, 1.736482)));
}

TEST_F(QVBPFLCameraTest, DistanceNeverComesInsideTheNearPlane)
{
    const FVector At(1000, 0, 0);
    FVector Location;
    FRotator Rotation;
    // Half extents 1 x 2 x 0.5 would need a distance of 2; the near plane (10) + 0.01 wins.
    UStaticMeshComponent* Small = MakeMesh(FVector(1, 2, 0.5), At);
    UQuorvinBPFL::CalcCameraLocAndRotToFillViewportWithMesh(Pawn, Small, EQuorvinSide::Front, 0, Location, Rotation);
    EXPECT_TRUE(NearlyEqual(Location, FVector(1000 + 1 + 10.01, 0, 0)));
    GNearClippingPlane = 20.0f;
    UQuorvinBPFL::CalcCameraLocAndRotToFillViewportWithMesh(Pawn, Small, EQuorvinSide::Right, 0, Location, Rotation);
    EXPECT_TRUE(NearlyEqual(Location, FVector(1000, 2 + 20.01, 0)));

    // A field of view of 0 has a tangent of 0: the distance is the minimum, on both branches.
    GNearClippingPlane = 10.0f;
    Player->PlayerCameraManager->DefaultFOV = 0.0f;
    UStaticMeshComponent* Wide = MakeMesh(FVector(50, 100, 25), At);
    UStaticMeshComponent* Deep = MakeMesh(FVector(50, 40, 30), At);
    UQuorvinBPFL::CalcCameraLocAndRotToFillViewportWithMesh(Pawn, Wide, EQuorvinSide::Front, 0, Location, Rotation);
    EXPECT_TRUE(NearlyEqual(Location, FVector(1000 + 50 + 10.01, 0, 0)));
    UQuorvinBPFL::CalcCameraLocAndRotToFillViewportWithMesh(Pawn, Deep, EQuorvinSide::Front, 0, Location, Rotation);
    EXPECT_TRUE(NearlyEqual(Location, FVector(1000 + 50 + 10.01, 0, 0)));

    // Without a usable viewport the view is taken as 16:9: the deep box's front is fitted by its
    // height, 30 x 16 / 9 away.
    Player->PlayerCameraManager->DefaultFOV = 90.0f;
    GEngine->GameViewport->SetViewportSize(FIntPoint(0, 0));
    UQuorvinBPFL::CalcCameraLocAndRotToFillViewportWithMesh(Pawn, Deep, EQuorvinSide::Front, 0, Location, Rotation);
    EXPECT_TRUE(NearlyEqual(Location, FVector(1000 + 50 + 30 * Aspect, 0, 0)));
}

TEST_F(QVBPFLCameraTest, MissingPawnMeshOrWorldLeavesTheOutputsAlone)
{
    UStaticMeshComponent* Mesh = MakeMesh(FVector(50, 100, 25), FVector(1000, 0, 0));
    APawn* Lost = NewObject<APawn>();
    UStaticMeshComponent* LostMesh = NewObject<UStaticMeshComponent>();
    const FVector KeptLocation(1, 2, 3);
    const FRotator KeptRotation(4, 5, 6);
    FVector Location = KeptLocation;
    FRotator Rotation = KeptRotation;
    UQuorvinBPFL::CalcCameraLocAndRotToFillViewportWithMesh(nullptr, Mesh, EQuorvinSide::Front, 0, Location, Rotation);
    UQuorvinBPFL::CalcCameraLocAndRotToFillViewportWithMesh(Pawn, nullptr, EQuorvinSide::Front, 0, Location, Rotation);
    UQuorvinBPFL::CalcCameraLocAndRotToFillViewportWithMesh(Lost, LostMesh, EQuorvinSide::Front, 0, Location, Rotation);
    EXPECT_EQ(Location, KeptLocation);
    EXPECT_EQ(Rotation, KeptRotation);
    EXPECT_EQ(UQuorvinBPFL::CalcMeshScaleToFillViewport(Lost, LostMesh, EQuorvinSide::Front, 0, FVector::ZeroVector),
              FVector(1, 1, 1));
    EXPECT_EQ(UQuorvinBPFL::CalcMeshScaleToFillViewport(nullptr, Mesh, EQuorvinSide::Front, 0, FVector::ZeroVector),
              FVector(1, 1, 1));

    // A pawn outside any world still works through the mesh's world.
    UQuorvinBPFL::CalcCameraLocAndRotToFillViewportWithMesh(Lost, Mesh, EQuorvinSide::Back, 0, Location, Rotation);
    EXPECT_NE(Location, KeptLocation);
}

TEST_F(QVBPFLCameraTest, MeshScaleFillsTheViewportSeenFromTheCamera)
{
    // Camera at the origin, mesh 1000 ahead: the view is 1000 wide and 562.5 high either way of
    // the centre (tan = 1, 1000 / aspect).
    const FVector Extent(50, 100, 25);
    const FVector At(1000, 0, 0);
    struct FCase
    {
        EQuorvinSide Side;
        FVector Scale;
        FVector Multiplier;
        bool bMakeSquare;
        FVector Expected;
    };
    const FCase Cases[] = {
        {EQuorvinSide::Front, FVector(1, 1, 1), FVector(0, 0, 0), false, FVector(1, 10, 22.5)},
        {EQuorvinSide::Back, FVector(1, 1, 1), FVector(0, 0, 0), false, FVector(1, 10, 22.5)},
        {EQuorvinSide::Left, FVector(1, 1, 1), FVector(0, 0, 0), false, FVector(20, 1, 22.5)},
        {EQuorvinSide::Right, FVector(1, 1, 1), FVector(0, 0, 0), false, FVector(20, 1, 22.5)},
        {EQuorvinSide::Top, FVector(1, 1, 1), FVector(0, 0, 0), false, FVector(11.25, 10, 1)},
        {EQuorvinSide::Bottom, FVector(1, 1, 1), FVector(0, 0, 0), false, FVector(11.25, 10, 1)},
        // Square: the across extent uses the vertical half view too.
        {EQuorvinSide::Front, FVector(1, 1, 1), FVector(0, 0, 0), true, FVector(1, 5.625, 22.5)},
        // The multiplier applies to the scaled axes only; the third keeps the mesh's scale.
        {EQuorvinSide::Front, FVector(3, 1, 1), FVector(7, 0.5, 1), false, FVector(3, 15, 45)},
        // A scaled mesh gets the same scale on the fitted axes.
        {EQuorvinSide::Left, FVector(2, 2, 4), FVector(0, 0, 0), false, FVector(20, 2, 22.5)},
    };
    for (const FCase& Case : Cases)
    {
        UStaticMeshComponent* Mesh = MakeMesh(Extent, At, FRotator(), Case.Scale);
        const FVector Scale =
            UQuorvinBPFL::CalcMeshScaleToFillViewport(Pawn, Mesh, Case.Side, 0, Case.Multiplier, Case.bMakeSquare);
        EXPECT_TRUE(NearlyEqual(Scale, Case.Expected)) << SideName(Case.Side);
    }

    // The camera manager's place counts, not the pawn's: after moving the pawn half way the
    // camera follows only on the next world tick.
    UStaticMeshComponent* Mesh = MakeMesh(Extent, At);
    Pawn->SetActorLocation(FVector(500, 0, 0));
    EXPECT_TRUE(NearlyEqual(UQuorvinBPFL::CalcMeshScaleToFillViewport(Pawn, Mesh, EQuorvinSide::Front, 0, FVector::ZeroVector),
                            FVector(1, 10, 22.5)));
    World->Tick(0.0f);
    EXPECT_TRUE(NearlyEqual(UQuorvinBPFL::CalcMeshScaleToFillViewport(Pawn, Mesh, EQuorvinSide::Front, 0, FVector::ZeroVector),
                            FVector(1, 5, 11.25)));
}

TEST_F(QVBPFLCameraTest, FieldOfViewAndCameraLocation)
{
    EXPECT_FLOAT_EQ(UQuorvinBPFL::GetPawnFOV(Pawn), 90.0f);
    // 2 atan(tan(45 degrees) / (16 / 9)) = 58.7155 degrees.
    EXPECT_NEAR(UQuorvinBPFL::GetPawnVerticalFOV(Pawn), 58.71551, 1e-4);

    APawn* Uncontrolled = World->SpawnActor<APawn>();
    EXPECT_EQ(UQuorvinBPFL::GetPawnFOV(Uncontrolled), 0.0f);
    EXPECT_EQ(UQuorvinBPFL::GetPawnVerticalFOV(Uncontrolled), 0.0f);
    EXPECT_EQ(UQuorvinBPFL::GetPawnFOV(nullptr), 0.0f);
    EXPECT_EQ(UQuorvinBPFL::GetPawnVerticalFOV(nullptr), 0.0f);
    GEngine->GameViewport->SetViewportSize(FIntPoint(1600, 0));
    EXPECT_EQ(UQuorvinBPFL::GetPawnVerticalFOV(Pawn), 0.0f) << "no usable viewport";
    EXPECT_EQ(UQuorvinBPFL::GetViewportSize(Pawn), FVector2D(1600, 0));
    EXPECT_EQ(UQuorvinBPFL::GetViewportSize(nullptr), FVector2D(0, 0));
    UWorld* Elsewhere = UWorld::CreateWorld(EWorldType::Game);
    EXPECT_EQ(UQuorvinBPFL::GetViewportSize(Elsewhere), FVector2D(0, 0)) << "no viewport shows that world";
    Elsewhere->DestroyWorld();

    Pawn->SetActorLocation(FVector(3, 4, 5));
    World->Tick(0.0f);
    EXPECT_EQ(UQuorvinBPFL::GetCameraLocation(World, 0), FVector(3, 4, 5));
    EXPECT_EQ(UQuorvinBPFL::GetCameraLocation(World, 1), FVector::ZeroVector);
    EXPECT_EQ(UQuorvinBPFL::GetCameraLocation(nullptr), FVector::ZeroVector);
    EXPECT_EQ(UQuorvinBPFL::GetFirstPlayerController(Pawn), Player);
    EXPECT_EQ(UQuorvinBPFL::GetFirstPlayerController(nullptr), nullptr);
    EXPECT_EQ(UQuorvinBPFL::GetFirstPlayerController(NewObject<APawn>()), nullptr);
}

TEST_F(QVBPFLCameraTest, MeshSizeAndTheSideAHitLandsOn)
{
    // Sizes: twice the box's extent times the world scale (of the component or the instance).
    UStaticMeshComponent* Scaled = MakeMesh(FVector(50, 100, 25), FVector::ZeroVector, FRotator(), FVector(1, 2, 3));
    EXPECT_TRUE(NearlyEqual(UQuorvinBPFL::GetAbsoluteMeshSize(Scaled), FVector(100, 400, 150)));
    EXPECT_TRUE(NearlyEqual(UQuorvinBPFL::GetAbsoluteMeshSize(Scaled, 7), FVector(100, 400, 150))) << "not instanced";
    EXPECT_EQ(UQuorvinBPFL::GetAbsoluteMeshSize(nullptr), FVector::ZeroVector);
    EXPECT_EQ(UQuorvinBPFL::GetAbsoluteMeshSize(NewObject<UStaticMeshComponent>()), FVector::ZeroVector) << "no mesh";
    AActor* Actor = World->SpawnActor<AActor>();
    UInstancedStaticMeshComponent* Instances = NewObject<UInstancedStaticMeshComponent>(Actor);
    Actor->SetRootComponent(Instances);
    Instances->SetStaticMesh(UStaticMesh::MakeBox(Instances, FVector::ZeroVector, FVector(50, 50, 50)));
    Instances->AddInstance(FTransform(FRotator(0, 90, 0), FVector(1000, 0, 0)));
    EXPECT_EQ(UQuorvinBPFL::GetAbsoluteMeshSize(Instances, 1), FVector::ZeroVector) << "no such instance";
    EXPECT_EQ(UQuorvinBPFL::GetAbsoluteMeshSize(Instances), FVector::ZeroVector) << "no instance given";

    struct FHitCase
    {
        const TCHAR* What;
        UStaticMeshComponent* Mesh;
        int32 Item;
        FVector Location;
        FVector Normal;
        EQuorvinSide Expected;
    };
    UStaticMeshComponent* Cube = MakeMesh(FVector(50, 50, 50), FVector(1000, 0, 0));
    UStaticMeshComponent* Turned = MakeMesh(FVector(50, 50, 50), FVector(1000, 0, 0), FRotator(0, 90, 0));
    UStaticMeshComponent* Long = MakeMesh(FVector(100, 10, 10), FVector(0, 0, 0));
    UStaticMeshComponent* FlatZ = MakeMesh(FVector(50, 50, 0), FVector(0, 0, 0));
    UStaticMeshComponent* FlatX = MakeMesh(FVector(0, 50, 50), FVector(0, 0, 0));
    UStaticMeshComponent* FlatY = MakeMesh(FVector(50, 0, 50), FVector(0, 0, 0));
    UStaticMeshComponent* FlatXTurned = MakeMesh(FVector(0, 50, 50), FVector(0, 0, 0), FRotator(0, 90, 0));
    const FVector NoNormal(0, 0, 0);
    const FHitCase Cases[] = {
        {TEXT("cube +X"), Cube, -1, FVector(1050, 10, -20), NoNormal, EQuorvinSide::Front},
        {TEXT("cube -X"), Cube, -1, FVector(950, 10, -20), NoNormal, EQuorvinSide::Back},
        {TEXT("cube +Y"), Cube, -1, FVector(1010, 50, -20), NoNormal, EQuorvinSide::Right},
        {TEXT("cube -Y"), Cube, -1, FVector(1010, -50, -20), NoNormal, EQuorvinSide::Left},
        {TEXT("cube +Z"), Cube, -1, FVector(1010, -20, 50), NoNormal, EQuorvinSide::Top},
        {TEXT("cube -Z"), Cube, -1, FVector(1010, -20, -50), NoNormal, EQuorvinSide::Bottom},
        {TEXT("turned cube, world +Y is its front"), Turned, -1, FVector(1010, 50, 0), NoNormal, EQuorvinSide::Front},
        {TEXT("turned cube, world +X is its left"), Turned, -1, FVector(1050, 10, 0), NoNormal, EQuorvinSide::Left},
        // 90 of 100 along X is less far out than 10 of 10 along Y.
        {TEXT("long box"), Long, -1, FVector(90, 10, 0), NoNormal, EQuorvinSide::Right},
        {TEXT("plane thin in Z from above"), FlatZ, -1, FVector(10, 10, 0), FVector(0, 0, 1), EQuorvinSide::Top},
        {TEXT("plane thin in Z from below"), FlatZ, -1, FVector(10, 10, 0), FVector(0, 0, -1), EQuorvinSide::Bottom},
        {TEXT("plane thin in X"), FlatX, -1, FVector(0, 10, 10), FVector(1, 0, 0), EQuorvinSide::Front},
        {TEXT("plane thin in X, other face"), FlatX, -1, FVector(0, 10, 10), FVector(-1, 0, 0), EQuorvinSide::Back},
        {TEXT("plane thin in Y"), FlatY, -1, FVector(10, 0, 10), FVector(0, 1, 0), EQuorvinSide::Right},
        {TEXT("plane thin in Y, other face"), FlatY, -1, FVector(10, 0, 10), FVector(0, -1, 0), EQuorvinSide::Left},
        // Turned a quarter, the plane's +X face looks along world +Y.
        {TEXT("turned plane thin in X"), FlatXTurned, -1, FVector(0, 0, 10), FVector(0, 1, 0), EQuorvinSide::Front},
        {TEXT("turned plane thin in X, other face"), FlatXTurned, -1, FVector(0, 0, 10), FVector(0, -1, 0), EQuorvinSide::Back},
        {TEXT("turned instance"), Instances, 0, FVector(1010, 50, 0), NoNormal, EQuorvinSide::Front},
        {TEXT("no mesh"), nullptr, -1, FVector(1050, 0, 0), NoNormal, EQuorvinSide::Front},
    };
    for (const FHitCase& Case : Cases)
    {
        FHitResult Hit;
        Hit.Location = Case.Location;
        Hit.ImpactPoint = Case.Location;
        Hit.Normal = Case.Normal;
        Hit.Item = Case.Item;
        EXPECT_EQ(UQuorvinBPFL::GetSideHitOnMesh(Case.Mesh, Hit), Case.Expected) << FString(Case.What).ToUTF8();
    }
}

TEST_F(QVBPFLCameraTest, MirroredMeshesKeepTheirSize)
{
    // A negative scale mirrors the mesh; it is as big as the unmirrored one.
    const FVector Extent(50, 100, 25);
    const FVector At(1000, 0, 0);
    UStaticMeshComponent* Mirrored = MakeMesh(Extent, At, FRotator(), FVector(-1, 1, -2));
    EXPECT_TRUE(NearlyEqual(UQuorvinBPFL::GetAbsoluteMeshSize(Mirrored), FVector(100, 200, 100)));

    FVector Location;
    FRotator Rotation;
    UQuorvinBPFL::CalcCameraLocAndRotToFillViewportWithMesh(Pawn, Mirrored, EQuorvinSide::Front, 0, Location, Rotation);
    EXPECT_TRUE(NearlyEqual(Location, FVector(1150, 0, 0))) << "the camera stays clear of the mirrored front";

    // Left sees X across (50) and Z up (50 = 25 x 2); the fitted scales come out as for an
    // unmirrored mesh, the third axis keeps its scale.
    EXPECT_TRUE(NearlyEqual(UQuorvinBPFL::CalcMeshScaleToFillViewport(Pawn, Mirrored, EQuorvinSide::Left, 0, FVector::ZeroVector),
                            FVector(20, 1, 22.5)));

    // A hit on the top of a mirrored box is on its top, not on a thin plane's face.
    FHitResult Hit;
    Hit.Location = FVector(1010, -20, 50);
    Hit.Normal = FVector(0, 0, 1);
    EXPECT_EQ(UQuorvinBPFL::GetSideHitOnMesh(Mirrored, Hit), EQuorvinSide::Top);
}
