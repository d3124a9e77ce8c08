/*
 * Builds a description of a world's visible static meshes and hands it to a pluggable GPU backend,
 * which draws it into a float render target on the render thread. Gather walks every level and
 * actor, and GatherComponent flattens each mesh into one shared array of five-float vertices. Each
 * stretch of that array becomes a section per material slot and placement, carrying material
 * parameters, an optional surface shader and a model matrix. MakeViewProjection supplies the clip
 * transform. Render must run on the game thread: it checks the backend and target, gathers, then
 * queues the draw.
 */
#include "WorldViewRenderer.h"

#include "Camera/PlayerCameraManager.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Components/StaticMeshComponent.h"
#include "CoreGlobals.h"
#include "Engine/Level.h"
#include "Engine/StaticMesh.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "Materials/Material.h"
#include "RenderingThread.h"
#include "TextureResource.h"

#include <atomic>
#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogWorldView, Log, All)

namespace
{
// Process-wide backend pointer: the release store and acquire load make a backend set on one
// thread visible, with whatever was written before the store, to the game and render threads that
// read it.
std::atomic<IWorldRenderBackend*> GWorldBackend{nullptr};

// Column-major 4x4: columns 0-2 are the unit axes put through the transform's rotation and scale
// (TransformVector adds no translation), and column 3 is the translation. Example: a pure move by
// (10, 20, 30) gives an identity 3x3 block with M[12]=10, M[13]=20, M[14]=30.
FWorldViewMatrix ModelMatrix(const FTransform& Transform)
{
    const FVector Axes[3] = {Transform.TransformVector(FVector(1, 0, 0)), Transform.TransformVector(FVector(0, 1, 0)),
                             Transform.TransformVector(FVector(0, 0, 1))};
    const FVector Origin = Transform.GetTranslation();
    FWorldViewMatrix Out;
    for (int32 Column = 0; Column < 3; ++Column)
    {
        Out.M[Column * 4 + 0] = static_cast<float>(Axes[Column].X);
        Out.M[Column * 4 + 1] = static_cast<float>(Axes[Column].Y);
        Out.M[Column * 4 + 2] = static_cast<float>(Axes[Column].Z);
        Out.M[Column * 4 + 3] = 0.0f;
    }
    Out.M[12] = static_cast<float>(Origin.X);
    Out.M[13] = static_cast<float>(Origin.Y);
    Out.M[14] = static_cast<float>(Origin.Z);
    Out.M[15] = 1.0f;
    return Out;
}

bool FindScalar(const FMaterialParameterSnapshot& Parameters, FName Name, float& OutValue)
{
    // When the name is absent this returns false and leaves OutValue as it was, so callers preset
    // the default they want.
    bool bFound = false;
    // Later entries of a name replace earlier ones.
    for (const auto& Entry : Parameters.Scalars)
    {
        if (Entry.Key == Name)
        {
            OutValue = Entry.Value;
            bFound = true;
        }
    }
    return bFound;
}

// Appends the triangles of Mesh drawn with slot Slot; returns how many vertices were added.
int32 AppendSlotVertices(const UStaticMesh& Mesh, int32 Slot, std::vector<float>& OutVertices)
{
    const TArray<FVector>& Positions = Mesh.GetVertexPositions();
    const TArray<FVector2D>& UVs = Mesh.GetVertexUVs();
    const TArray<int32>& Indices = Mesh.GetTriangleIndices();
    int32 Added = 0;
    for (int32 Triangle = 0; Triangle < Mesh.GetNumTriangles(); ++Triangle)
    {
        if (Mesh.GetTriangleMaterialIndex(Triangle) != Slot)
        {
            continue;
        }
        for (int32 Corner = 0; Corner < 3; ++Corner)
        {
            // Corners are not shared between triangles: every corner is written out, so each slot
            // adds a multiple of three vertices.
            const int32 Index = Indices[Triangle * 3 + Corner];
            const FVector& P = Positions[Index];
            // A mesh with fewer UVs than positions gets (0, 0) for the corners past the end of its
            // UV list.
            const FVector2D UV = UVs.IsValidIndex(Index) ? UVs[Index] : FVector2D(0.0, 0.0);
            // Five floats per vertex, x y z u v; GatherComponent divides the array size by 5 to
            // turn it into a vertex index.
            OutVertices.insert(OutVertices.end(), {static_cast<float>(P.X), static_cast<float>(P.Y), static_cast<float>(P.Z),
                                                   static_cast<float>(UV.X), static_cast<float>(UV.Y)});
            ++Added;
        }
    }
    return Added;
}

// One section per material slot of the component (in slot order) for each placement.
void GatherComponent(UStaticMeshComponent& Component, FWorldViewDraw& OutView)
{
    const UStaticMesh* Mesh = Component.GetStaticMesh();
    if (Mesh == nullptr || Mesh->GetNumTriangles() == 0)
    {
        return;
    }
    TArray<FTransform> Placements;
    // For an instanced component each instance is one placement, and instances whose transform
    // cannot be read are skipped; any other component has its own transform as its only placement.
    if (const auto* Instanced = Cast<UInstancedStaticMeshComponent>(&Component))
    {
        for (int32 Instance = 0; Instance < Instanced->GetInstanceCount(); ++Instance)
        {
            FTransform Placement;
            if (Instanced->GetInstanceTransform(Instance, Placement, true))
            {
                Placements.Add(Placement);
            }
        }
    }
    else
    {
        Placements.Add(Component.GetComponentTransform());
    }
    // At least one slot, so a component that reports no materials still draws the triangles tagged
    // with slot 0.
    const int32 NumSlots = FMath::Max(Component.GetNumMaterials(), 1);
    for (int32 Slot = 0; Slot < NumSlots; ++Slot)
    {
        // Vertex index where this slot's vertices will start; e.g. 60 floats already present gives
        // First = 12.
        const int32 First = static_cast<int32>(OutView.Vertices.size() / 5);
        const int32 Count = AppendSlotVertices(*Mesh, Slot, OutView.Vertices);
        // A slot that no triangle uses adds no vertices and gets no section.
        if (Count == 0)
        {
            continue;
        }
        FWorldDrawSection Section;
        Section.FirstVertex = First;
        Section.NumVertices = Count;
        // With no material the parameters stay empty and SurfaceShader stays null, so the defaults
        // below make the section plain grey and opaque.
        if (UMaterialInterface* Material = Component.GetMaterial(Slot))
        {
            Material->GatherParameters(Section.Parameters);
            if (const UMaterial* Base = Material->GetMaterial())
            {
                Section.SurfaceShader = Base->SurfaceShader;
            }
        }
        float Opacity = 1.0f;
        const bool bHasOpacity = FindScalar(Section.Parameters, TEXT("Opacity"), Opacity);
        // Only sections drawn with the lit default shading get default parameters; a section with
        // its own surface shader keeps exactly what the material gathered.
        if (Section.SurfaceShader == nullptr)
        {
            // The lit base colour: grey and opaque unless the material says otherwise.
            if (!Section.Parameters.Vectors.ContainsByPredicate([](const TPair<FName, FLinearColor>& Entry)
                                                                { return Entry.Key == FName(TEXT("BaseColor")); }))
            {
                Section.Parameters.SetVector(TEXT("BaseColor"), FLinearColor(0.5f, 0.5f, 0.5f, 1.0f));
            }
            if (!bHasOpacity)
            {
                Section.Parameters.SetScalar(TEXT("Opacity"), 1.0f);
            }
        }
        // Translucent only when the material itself sets Opacity below 1: the default written
        // above leaves bHasOpacity false.
        Section.bTranslucent = bHasOpacity && Opacity < 1.0f;
        // Every placement reuses the same vertex range and differs only in Model; e.g. three
        // instances of a two-slot mesh give six sections over two vertex ranges.
        for (const FTransform& Placement : Placements)
        {
            Section.Model = ModelMatrix(Placement);
            OutView.Sections.Add(Section);
        }
    }
}
} // namespace

IWorldRenderBackend* GetWorldRenderBackend()
{
    return GWorldBackend.load(std::memory_order_acquire);
}

void SetWorldRenderBackend(IWorldRenderBackend* Backend)
{
    GWorldBackend.store(Backend, std::memory_order_release);
}

// Returns false and leaves OutCamera untouched when there is no player or no camera manager; the
// clip distances are not touched.
bool FWorldViewRenderer::GetPlayerCamera(const APlayerController* Player, FWorldViewCamera& OutCamera)
{
    const APlayerCameraManager* Camera = Player != nullptr ? Player->PlayerCameraManager.Get() : nullptr;
    if (Camera == nullptr)
    {
        return false;
    }
    OutCamera.Location = Camera->GetCameraLocation();
    OutCamera.Rotation = Camera->GetCameraRotation();
    OutCamera.FOVDegrees = Camera->GetFOVAngle();
    return true;
}

// Row 0 gives clip X from the distance right, row 1 clip Y from the distance down scaled by
// Aspect, and row 3 clip W from the distance ahead. Each offset subtracts the camera location's
// share, so the rows act on the point minus the camera. FOVDegrees therefore spans the horizontal
// extent. Depth maps to -1 at Near and +1 at Far: at distance d, clip Z / W = (A*d + B) / d, which
// is -1 for d = Near and +1 for d = Far.
FWorldViewMatrix FWorldViewRenderer::MakeViewProjection(const FWorldViewCamera& Camera, double Aspect)
{
    const FQuat Rotation(Camera.Rotation);
    const FVector Forward = Rotation.GetAxisX();
    const FVector Right = Rotation.GetAxisY();
    const FVector Up = Rotation.GetAxisZ();
    const FVector& L = Camera.Location;
    // The field of view is clamped to 1..179 degrees so the half-angle tangent stays finite and
    // positive; 90 degrees gives TanHalf = 1.
    const double TanHalf = std::tan(FMath::DegreesToRadians(static_cast<double>(FMath::Clamp(Camera.FOVDegrees, 1.0f, 179.0f)) * 0.5));
    // A near clip of zero or less falls back to the global near plane, floored at 0.01.
    const double Near = Camera.NearClip > 0.0f ? Camera.NearClip : FMath::Max(static_cast<double>(GNearClippingPlane), 0.01);
    // A far plane not given (0, negative, not a number) is the default one: read as given it would
    // put the far plane just past the near one and leave the view empty.
    const double GivenFar = Camera.FarClip > 0.0f ? Camera.FarClip : FWorldViewCamera().FarClip;
    // Far is forced to at least twice Near, so Far - Near is never zero; e.g. Near 10 and a given
    // Far of 5 give Far = 20.
    const double Far = FMath::Max(GivenFar, Near * 2.0);
    const double A = (Far + Near) / (Far - Near);
    const double B = -2.0 * Far * Near / (Far - Near);
    // Clip X is the distance right, clip Y the distance down (the image's first row is the view's
    // top), clip W the distance ahead.
    const FVector Rows[4] = {Right / TanHalf, -Up * (Aspect / TanHalf), Forward * A, Forward};
    const double Offsets[4] = {-FVector::DotProduct(Right, L) / TanHalf, FVector::DotProduct(Up, L) * Aspect / TanHalf,
                               -A * FVector::DotProduct(Forward, L) + B, -FVector::DotProduct(Forward, L)};
    FWorldViewMatrix Out;
    // Stored column-major, M[column * 4 + row], with the offsets in column 3 to match ModelMatrix.
    for (int32 Row = 0; Row < 4; ++Row)
    {
        Out.M[0 * 4 + Row] = static_cast<float>(Rows[Row].X);
        Out.M[1 * 4 + Row] = static_cast<float>(Rows[Row].Y);
        Out.M[2 * 4 + Row] = static_cast<float>(Rows[Row].Z);
        Out.M[3 * 4 + Row] = static_cast<float>(Offsets[Row]);
    }
    return Out;
}

void FWorldViewRenderer::Gather(const UWorld* World, const FWorldViewCamera& Camera, double Aspect, FWorldViewDraw& OutView,
                                const TArray<const AActor*>* ShowOnlyActors)
{
    // The matrix and camera location are set before the world check, so a null world still yields
    // a valid view with no sections.
    OutView.ViewProjection = MakeViewProjection(Camera, Aspect);
    OutView.CameraLocation = FVector3f(Camera.Location);
    if (World == nullptr)
    {
        return;
    }
    for (const ULevel* Level : World->GetLevels())
    {
        if (Level == nullptr)
        {
            continue;
        }
        for (const AActor* Actor : Level->Actors)
        {
            // A null ShowOnlyActors admits every actor; a non-null but empty list admits none.
            if (!IsValid(Actor) || Actor->IsActorBeingDestroyed() || (ShowOnlyActors != nullptr && !ShowOnlyActors->Contains(Actor)))
            {
                continue;
            }
            TArray<UStaticMeshComponent*> Meshes;
            Actor->GetComponents(Meshes);
            for (UStaticMeshComponent* Mesh : Meshes)
            {
                if (IsValid(Mesh) && Mesh->IsVisible())
                {
                    GatherComponent(*Mesh, OutView);
                }
            }
        }
    }
}

bool FWorldViewRenderer::Render(const UWorld* World, const FWorldViewCamera& Camera, UTextureRenderTarget2D* Target,
                                const FLinearColor& Background, const TArray<const AActor*>* ShowOnlyActors)
{
    // Must run on the game thread, because it reads the target's game-thread resource and walks
    // world objects.
    check(IsInGameThread());
    IWorldRenderBackend* Backend = GetWorldRenderBackend();
    if (Backend == nullptr)
    {
        UE_LOG(LogWorldView, Error,
               TEXT("FWorldViewRenderer::Render: no GPU renderer draws the world (the world view needs the OpenGL renderer; "
                    "there is no CPU path)"));
        return false;
    }
    const FTextureRenderTargetResource* Resource = Target != nullptr ? Target->GameThread_GetRenderTargetResource() : nullptr;
    TSharedPtr<FTextureImage> Image = Resource != nullptr ? Resource->GetImage() : nullptr;
    if (!Image.IsValid() || !Image->IsFloat())
    {
        UE_LOG(LogWorldView, Error, TEXT("FWorldViewRenderer::Render: the target has no float image to draw into"));
        return false;
    }
    auto View = MakeShared<FWorldViewDraw>();
    View->Background = Background;
    // The aspect is the target's width over its height, which feeds the clip Y scaling in
    // MakeViewProjection.
    Gather(World, Camera, static_cast<double>(Image->SizeX) / static_cast<double>(Image->SizeY), *View, ShowOnlyActors);
    // Image and View are shared pointers captured by value, so both outlive this call until the
    // command runs. The backend is read again because it can be cleared between queuing and
    // drawing.
    ENQUEUE_RENDER_COMMAND(DrawWorldView)([Image, View](FRHICommandListImmediate&) {
        IWorldRenderBackend* RenderBackend = GetWorldRenderBackend();
        FString Error;
        if (RenderBackend == nullptr || !RenderBackend->DrawWorld(*Image, *View, Error))
        {
            UE_LOG(LogWorldView, Error, TEXT("FWorldViewRenderer::Render: the world view was not drawn: %s"),
                   RenderBackend == nullptr ? TEXT("the GPU renderer stopped") : *Error);
        }
    });
    // True means the draw was queued, not that it succeeded; a failure on the render thread is
    // only logged.
    return true;
}
