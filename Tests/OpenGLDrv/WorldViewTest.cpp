// The world drawn from a camera on the GPU: meshes land where the camera's projection puts them,
// hidden surfaces lose to nearer ones whatever the order they come in, surfaces sample their
// material's textures through the mesh's texture coordinates, and nothing behind the camera shows.

#include "Components/SceneCaptureComponent2D.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "Logging/LogCapture.h"
#include "Materials/MaterialShaderSource.h"
#include "Support/GLTestSupport.h"
#include "WorldViewRenderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace QVGLTest;

namespace
{
constexpr int32 Width = 64;
constexpr int32 Height = 48;
const FLinearColor Sky(0.1f, 0.2f, 0.3f, 1.0f);

// The texture "Source" at the surface's coordinate (nearest texel) times "Tint".
const FMaterialShaderSource TexturedSurface{R"GLSL(
uniform sampler2D Source;
uniform ivec4 Source_Info;
uniform vec4 Tint;
void main()
{
    vec4 S = qvTexel(Source, Source_Info, ivec2(floor(qv_SurfaceUV * vec2(Source_Info.xy))));
    qv_Out = vec4(S.rgb * Tint.rgb, 1.0);
}
)GLSL", nullptr};

class WorldViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(GL.IsStarted()) << TCHAR_TO_UTF8(*GL.Error);
        World = UWorld::CreateWorld(EWorldType::Game, FName(TEXT("WorldViewTest")));
        Target = MakeTarget(Width, Height);
    }
    void TearDown() override
    {
        World->DestroyWorld();
        CollectGarbage();
    }

    // An actor holding Mesh at Location, drawn with Material.
    UStaticMeshComponent* Place(UStaticMesh* Mesh, const FVector& Location, UMaterialInterface* Material)
    {
        AActor* Actor = World->SpawnActor<AActor>();
        UStaticMeshComponent* Component = NewObject<UStaticMeshComponent>(Actor);
        Actor->SetRootComponent(Component);
        Mesh->AddMaterialSlot(TEXT("Surface"), Material);
        Component->SetStaticMesh(Mesh);
        Component->SetWorldLocation(Location);
        return Component;
    }

    UStaticMeshComponent* PlaceBox(const FVector& Location, const FVector& Extent, const FLinearColor& Color)
    {
        UMaterialInstanceDynamic* Material = UMaterialInstanceDynamic::Create(NewObject<UMaterial>(), nullptr);
        Material->SetVectorParameterValue(TEXT("BaseColor"), Color);
        return Place(UStaticMesh::MakeBox(GetTransientPackage(), FVector::ZeroVector, Extent), Location, Material);
    }

    // The camera at the origin looking along +X with a 90 degree field of view.
    TArray<FLinearColor> View()
    {
        FWorldViewCamera Camera;
        EXPECT_TRUE(FWorldViewRenderer::Render(World, Camera, Target, Sky));
        return Read(Target);
    }

    static const FLinearColor& At(const TArray<FLinearColor>& Pixels, int32 X, int32 Y) { return Pixels[Y * Width + X]; }
    // Render targets keep halves: the sky comes back within half precision of its colour.
    static bool IsSky(const FLinearColor& Pixel) { return Pixel.Equals(Sky, 1e-3f); }

    FScopedGL GL;
    UWorld* World = nullptr;
    UTextureRenderTarget2D* Target = nullptr;
};

TEST_F(WorldViewTest, ABoxAheadCoversWhereTheProjectionPutsItAndNotTheCorners)
{
    // Front face at 190 units, 80 to each side and 60 up and down: 42% of the half width and,
    // with the 4:3 aspect, 42% of the half height.
    PlaceBox(FVector(200, 0, 0), FVector(10, 80, 60), FLinearColor(1.0f, 0.0f, 0.0f, 1.0f));
    const TArray<FLinearColor> Pixels = View();
    ASSERT_EQ(Pixels.Num(), Width * Height);
    for (int32 Y = 0; Y < Height; ++Y)
    {
        for (int32 X = 0; X < Width; ++X)
        {
            const FLinearColor& Pixel = At(Pixels, X, Y);
            if (X >= 20 && X <= 43 && Y >= 15 && Y <= 32)
            {
                ASSERT_GT(Pixel.R, 0.3f) << X << ", " << Y << " lies on the box";
                ASSERT_NEAR(Pixel.G, 0.0f, 1e-4f);
                ASSERT_NEAR(Pixel.A, 1.0f, 1e-4f);
            }
            else if (X < 17 || X > 46 || Y < 12 || Y > 35)
            {
                ASSERT_TRUE(IsSky(Pixel)) << X << ", " << Y << " lies beside the box";
            }
        }
    }
    EXPECT_LT(At(Pixels, 32, 24).R, 0.95f) << "the face is lit, not flat full colour";
}

TEST_F(WorldViewTest, ATexturedSurfaceShowsItsTextureThroughTheMeshCoordinates)
{
    // A square facing the camera, 100 units ahead, its left half (-Y, the camera's left) at U 0.
    UStaticMesh* Quad = NewObject<UStaticMesh>();
    Quad->SetVertexPositions({FVector(0, -50, 50), FVector(0, 50, 50), FVector(0, 50, -50), FVector(0, -50, -50)});
    ASSERT_TRUE(Quad->SetVertexUVs({FVector2D(0, 0), FVector2D(1, 0), FVector2D(1, 1), FVector2D(0, 1)}));
    ASSERT_TRUE(Quad->SetTriangles({0, 1, 2, 0, 2, 3}));
    UMaterial* Surface = NewObject<UMaterial>();
    Surface->SurfaceShader = &TexturedSurface;
    UMaterialInstanceDynamic* Material = UMaterialInstanceDynamic::Create(Surface, nullptr);
    // Two texels, red then blue, above two texels green then white.
    UTexture2D* Texture = UTexture2D::CreateTransient(2, 2, PF_B8G8R8A8);
    Texture->SRGB = false;
    const uint8 Bytes[] = {0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255, 255, 255, 255, 255};
    std::memcpy(Texture->GetPlatformData()->Mips[0].BulkData.Lock(LOCK_READ_WRITE), Bytes, sizeof(Bytes));
    Texture->GetPlatformData()->Mips[0].BulkData.Unlock();
    Texture->UpdateResource();
    Material->SetTextureParameterValue(TEXT("Source"), Texture);
    Material->SetVectorParameterValue(TEXT("Tint"), FLinearColor(0.5f, 0.5f, 0.5f, 1.0f));
    Place(Quad, FVector(100, 0, 0), Material);

    const TArray<FLinearColor> Pixels = View();
    struct FCase
    {
        int32 X, Y;
        FLinearColor Expected;
    };
    for (const FCase& Case : {FCase{24, 16, FLinearColor(0.5f, 0, 0)}, FCase{40, 16, FLinearColor(0, 0, 0.5f)},
                              FCase{24, 32, FLinearColor(0, 0.5f, 0)}, FCase{40, 32, FLinearColor(0.5f, 0.5f, 0.5f)}})
    {
        const FLinearColor& Pixel = At(Pixels, Case.X, Case.Y);
        EXPECT_NEAR(Pixel.R, Case.Expected.R, 1e-3f) << Case.X << ", " << Case.Y;
        EXPECT_NEAR(Pixel.G, Case.Expected.G, 1e-3f) << Case.X << ", " << Case.Y;
        EXPECT_NEAR(Pixel.B, Case.Expected.B, 1e-3f) << Case.X << ", " << Case.Y;
    }
    EXPECT_TRUE(IsSky(At(Pixels, 2, 2)));
}

TEST_F(WorldViewTest, TheNearerMeshHidesTheFartherWhateverTheirOrder)
{
    for (const bool bNearFirst : {true, false})
    {
        if (!bNearFirst)
        {
            World->DestroyWorld();
            World = UWorld::CreateWorld(EWorldType::Game, FName(TEXT("WorldViewTestAgain")));
        }
        const FVector Near(150, 0, 0);
        const FVector Far(400, 0, 0);
        if (bNearFirst)
        {
            PlaceBox(Near, FVector(10, 20, 20), FLinearColor(0, 1, 0, 1));
        }
        PlaceBox(Far, FVector(10, 300, 200), FLinearColor(1, 0, 0, 1));
        if (!bNearFirst)
        {
            PlaceBox(Near, FVector(10, 20, 20), FLinearColor(0, 1, 0, 1));
        }
        const TArray<FLinearColor> Pixels = View();
        const FLinearColor& Centre = At(Pixels, 32, 24);
        EXPECT_GT(Centre.G, 0.3f) << "near first: " << bNearFirst;
        EXPECT_NEAR(Centre.R, 0.0f, 1e-4f) << "near first: " << bNearFirst;
        const FLinearColor& Side = At(Pixels, 8, 24);
        EXPECT_GT(Side.R, 0.3f) << "the far box shows beside the near one";
        EXPECT_NEAR(Side.G, 0.0f, 1e-4f);
    }
}

// A scene capture in a world draws the world as a camera at its place sees it, over black; limited
// to some actors it draws only theirs.
TEST_F(WorldViewTest, ASceneCaptureDrawsTheWorldFromItsPlaceAndOnlyTheActorsItIsLimitedTo)
{
    const FLinearColor Black(0, 0, 0, 1);
    UStaticMeshComponent* Ahead = PlaceBox(FVector(200, 0, 0), FVector(10, 80, 60), FLinearColor(1, 0, 0, 1));
    PlaceBox(FVector(0, 200, 0), FVector(80, 10, 60), FLinearColor(0, 1, 0, 1));
    AActor* Camera = World->SpawnActor<AActor>();
    USceneCaptureComponent2D* Capture = NewObject<USceneCaptureComponent2D>(Camera);
    Camera->SetRootComponent(Capture);
    Capture->TextureTarget = Target;
    struct FCase
    {
        double Yaw;
        bool bOnlyTheBoxAhead;
        FLinearColor Centre;
    };
    // Turned right the box to the right fills the middle and the one ahead lies outside the 90
    // degrees; limited to the box ahead, turned right it sees nothing.
    for (const FCase& Case : {FCase{90.0, false, FLinearColor(0, 1, 0, 1)}, FCase{0.0, false, FLinearColor(1, 0, 0, 1)},
                              FCase{90.0, true, Black}, FCase{0.0, true, FLinearColor(1, 0, 0, 1)}})
    {
        Camera->SetActorRotation(FRotator(0.0, Case.Yaw, 0.0));
        Capture->ShowOnlyActors.Reset();
        if (Case.bOnlyTheBoxAhead)
        {
            Capture->ShowOnlyActorComponents(Ahead->GetOwner());
        }
        Capture->CaptureScene();
        const TArray<FLinearColor> Pixels = Read(Target);
        ASSERT_EQ(Pixels.Num(), Width * Height);
        const FLinearColor& Centre = At(Pixels, 32, 24);
        const auto Trace = [&Case] { return ::testing::Message() << "yaw " << Case.Yaw << ", limited " << Case.bOnlyTheBoxAhead; };
        EXPECT_EQ(Centre.R > 0.3f, Case.Centre.R > 0.5f) << Trace();
        EXPECT_EQ(Centre.G > 0.3f, Case.Centre.G > 0.5f) << Trace();
        EXPECT_TRUE(At(Pixels, 1, 1).Equals(Black, 1e-3f)) << "the background is black, not the sky of a view; " << Trace();
    }
}

TEST_F(WorldViewTest, MeshesBehindTheCameraOrHiddenDrawNothing)
{
    PlaceBox(FVector(-200, 0, 0), FVector(10, 80, 60), FLinearColor(1, 0, 0, 1));
    PlaceBox(FVector(200, 0, 0), FVector(10, 80, 60), FLinearColor(0, 1, 0, 1))->SetVisibility(false);
    for (const FLinearColor& Pixel : View())
    {
        ASSERT_TRUE(IsSky(Pixel));
    }
}

// Cameras and meshes no sensible level has: a field of view of 0 or not a number draws as the
// nearest view there is, a flattened or not-a-number mesh draws nothing, a target without pixels
// is refused.
TEST_F(WorldViewTest, HostileCamerasAndMeshesDrawWhatTheyCanAndNothingElse)
{
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    // A wall that fills the middle of the view even at the widest field of view (179 degrees).
    PlaceBox(FVector(200, 0, 0), FVector(10, 5000, 5000), FLinearColor(0, 1, 0, 1));
    for (const float FOV : {0.0f, -30.0f, NaN, 1000.0f})
    {
        FWorldViewCamera Camera;
        Camera.FOVDegrees = FOV;
        ASSERT_TRUE(FWorldViewRenderer::Render(World, Camera, Target, Sky));
        const TArray<FLinearColor> Pixels = Read(Target);
        EXPECT_GT(At(Pixels, Width / 2, Height / 2).G, 0.3f) << "field of view " << FOV;
    }
    // A far plane of 0 (none given) or not a number is the default far plane, not one just past the near.
    for (const float Far : {0.0f, -1.0f, NaN})
    {
        FWorldViewCamera Camera;
        Camera.FarClip = Far;
        ASSERT_TRUE(FWorldViewRenderer::Render(World, Camera, Target, Sky));
        const TArray<FLinearColor> Pixels = Read(Target);
        EXPECT_GT(At(Pixels, Width / 2, Height / 2).G, 0.3f) << "far plane " << Far;
    }

    World->DestroyWorld();
    World = UWorld::CreateWorld(EWorldType::Game, FName(TEXT("WorldViewTestBroken")));
    PlaceBox(FVector(200, 0, 0), FVector(10, 80, 60), FLinearColor(1, 0, 0, 1))->SetWorldScale3D(FVector(0, 0, 0));
    PlaceBox(FVector(300, 0, 0), FVector(10, 80, 60), FLinearColor(1, 0, 0, 1))->SetWorldScale3D(FVector(NaN, 1, 1));
    PlaceBox(FVector(400, 0, 0), FVector(0, 0, 0), FLinearColor(1, 0, 0, 1));
    for (const FLinearColor& Pixel : View())
    {
        ASSERT_TRUE(IsSky(Pixel));
    }

    FLogCapture Capture;
    Target->ResizeTarget(0, 0);
    EXPECT_FALSE(FWorldViewRenderer::Render(World, FWorldViewCamera(), Target, Sky));
    EXPECT_TRUE(Capture.Contains(TEXT("no float image")));
}

TEST(WorldViewWithoutGL, FailsWithAClearErrorInsteadOfDrawing)
{
    ASSERT_FALSE(FOpenGLDrv::IsRunning());
    UTextureRenderTarget2D* Target = MakeTarget(8, 8, FLinearColor(0.5f, 0.5f, 0.5f, 1.0f));
    FLogCapture Capture;
    EXPECT_FALSE(FWorldViewRenderer::Render(nullptr, FWorldViewCamera(), Target));
    EXPECT_TRUE(Capture.Contains(TEXT("needs the OpenGL renderer")));
}
} // namespace
