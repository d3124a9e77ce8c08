/*
 * Collects Blueprint helpers for colour blends and for placing a camera or scaling a mesh so one
 * side of the mesh fills the viewport. Others query mesh size and the side a hit landed on, size
 * and create render targets, help with input and widgets, send frame-rate console commands and
 * build point grids. The camera and mesh functions gather what they need through FMeshView: the
 * viewport aspect, the pawn's FOV, and the mesh or instance transform and size. When it fails they
 * return their defaults. Player, camera and viewport lookups fall back to zero or null values.
 */
#include "QuorvinBlueprintFunctionLibrary.h"

#include "Camera/PlayerCameraManager.h"
#include "Colors/QVColorUtils.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Components/StaticMeshComponent.h"
#include "CoreGlobals.h"
#include "Debug/QVLogUtils.h"
#include "Engine/GameViewportClient.h"
#include "Engine/StaticMesh.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "Kismet/GameplayStatics.h"
#include "RHI.h"

#include <cmath>
#include <cwctype>

namespace
{
// Half angle of a field of view in degrees, in radians.
constexpr float HalfAngleRadiansPerDegree = 0.008726646f;
// Used whenever the viewport reports no width or height.
constexpr float DefaultAspectRatio = 1.7777778f;
// Lower bound for half extents and divisors, so a flat or zero-scaled axis cannot divide by zero.
constexpr double MinHalfExtent = 0.0001;

APlayerCameraManager* CameraManagerOf(const APawn* Pawn)
{
    // Null when the pawn is null or is not controlled by a player controller.
    const APlayerController* Player = Pawn != nullptr ? Cast<APlayerController>(Pawn->GetController()) : nullptr;
    return Player != nullptr ? Player->PlayerCameraManager.Get() : nullptr;
}

// Rounds to the nearest integer, halves up, kept inside the int32 range.
int32 RoundHalfUp(double Value)
{
    // Halves go up: 2.5 gives 3 and -2.5 gives -2. Clamping before the cast keeps out-of-range
    // doubles from overflowing the conversion.
    const double Rounded = std::floor(Value + 0.5);
    return static_cast<int32>(FMath::Clamp(Rounded, static_cast<double>(MIN_int32), static_cast<double>(MAX_int32)));
}

// What the camera and mesh functions share: the world, the viewport's shape, the camera's half
// angle and where the mesh (or its instance) stands and how big it is.
struct FMeshView
{
    float Aspect = DefaultAspectRatio;
    // tan(FOV / 2) of the pawn's camera.
    double Tangent = 0.0;
    FTransform MeshTransform;
    // Half the mesh's world size on each axis, each at least MinHalfExtent.
    FVector HalfExtent;

    // False when the pawn, the mesh or a world is missing.
    bool Init(APawn* Pawn, UStaticMeshComponent* Mesh, int32 InstanceIndex)
    {
        if (Pawn == nullptr || Mesh == nullptr)
        {
            return false;
        }
        // The pawn's world is preferred, with the mesh's as the fallback.
        UWorld* World = Pawn->GetWorld() != nullptr ? Pawn->GetWorld() : Mesh->GetWorld();
        if (World == nullptr)
        {
            return false;
        }
        // A zero-sized viewport leaves Aspect at its default.
        const FVector2D Viewport = UQuorvinBPFL::GetViewportSize(World);
        if (Viewport.X > 0.0 && Viewport.Y > 0.0)
        {
            Aspect = static_cast<float>(Viewport.X / Viewport.Y);
        }
        // FOV is 0 without a player camera, which makes Tangent 0. An FOV of 90 gives tan(45°) =
        // 1.
        Tangent = FMath::Tan(UQuorvinBPFL::GetPawnFOV(Pawn) * HalfAngleRadiansPerDegree);
        MeshTransform = Mesh->GetComponentTransform();
        // For an instanced component, the instance's world transform (the true argument) replaces
        // the component's.
        if (const auto* Instanced = Cast<UInstancedStaticMeshComponent>(Mesh))
        {
            Instanced->GetInstanceTransform(InstanceIndex, MeshTransform, true);
        }
        const FVector Size = UQuorvinBPFL::GetAbsoluteMeshSize(Mesh, InstanceIndex);
        // A flat axis, such as a plane's zero depth, gets MinHalfExtent instead of 0.
        HalfExtent = FVector(FMath::Max(Size.X * 0.5, MinHalfExtent), FMath::Max(Size.Y * 0.5, MinHalfExtent),
                             FMath::Max(Size.Z * 0.5, MinHalfExtent));
        return true;
    }
};

// The axes a camera looking at Side sees across and upwards (0 X, 1 Y, 2 Z).
void SideAxes(EQuorvinSide Side, int32& OutAcross, int32& OutUp)
{
    // Left and Right give X across and Z up; Top and Bottom give Y across and X up. Front, Back
    // and any other value use Y across and Z up.
    switch (Side)
    {
    case EQuorvinSide::Left:
    case EQuorvinSide::Right:
        OutAcross = 0;
        OutUp = 2;
        break;
    case EQuorvinSide::Top:
    case EQuorvinSide::Bottom:
        OutAcross = 1;
        OutUp = 0;
        break;
    default:
        OutAcross = 1;
        OutUp = 2;
        break;
    }
}
} // namespace

// ---------------------------------------------------------------- colours

FLinearColor UQuorvinBPFL::BlendColors(FLinearColor ColorA, FLinearColor ColorB, float Alpha)
{
    return QVColorUtils::BlendColors(ColorA, ColorB, Alpha);
}

FLinearColor UQuorvinBPFL::InvertColor(FLinearColor Color)
{
    // Alpha is kept and only RGB is inverted, so R 0.25 becomes 0.75.
    return FLinearColor(1.0f - Color.R, 1.0f - Color.G, 1.0f - Color.B, Color.A);
}

FLinearColor UQuorvinBPFL::LerpColorWheel(FLinearColor Start, FLinearColor End, float Alpha, bool bClockwise)
{
    return QVColorUtils::LerpColorWheel(Start, End, Alpha, bClockwise);
}

FLinearColor UQuorvinBPFL::MakeRandomColor()
{
    return FLinearColor::MakeRandomColor();
}

FLinearColor UQuorvinBPFL::MakeRandomColorInGradient(FLinearColor StartColor, FLinearColor EndColor,
                                                     EQuorvinColorGradient GradientType)
{
    // One uniform alpha in [0, 1) picks the point on the chosen gradient. The two wheel types go
    // round the colour wheel, and anything else uses BlendColors.
    const float Alpha = FMath::FRand();
    switch (GradientType)
    {
    case EQuorvinColorGradient::ColorWheel_Clockwise:
        return QVColorUtils::LerpColorWheel(StartColor, EndColor, Alpha, true);
    case EQuorvinColorGradient::ColorWheel_Anticlockwise:
        return QVColorUtils::LerpColorWheel(StartColor, EndColor, Alpha, false);
    default:
        return QVColorUtils::BlendColors(StartColor, EndColor, Alpha);
    }
}

// ---------------------------------------------------------------- camera

void UQuorvinBPFL::CalcCameraLocAndRotToFillViewportWithMesh(APawn* Pawn, UStaticMeshComponent* Mesh,
                                                             EQuorvinSide MeshSide, int32 InstanceIndex, FVector& OutLoc,
                                                             FRotator& OutRot, FVector LocOffset, FRotator RotOffset)
{
    FMeshView View;
    if (!View.Init(Pawn, Mesh, InstanceIndex))
    {
        return;
    }
    int32 AcrossAxis = 0;
    int32 UpAxis = 0;
    SideAxes(MeshSide, AcrossAxis, UpAxis);
    const double Across = View.HalfExtent[AcrossAxis];
    const double Up = View.HalfExtent[UpAxis];

    // Far enough back that the side's wider dimension (relative to the viewport) just fits.
    const double MinDistance = static_cast<double>(GNearClippingPlane) + 0.01;
    // Starts just beyond the near clip plane and stays there when the tangent is 0, as happens
    // without a camera.
    double Distance = MinDistance;
    // The width bounds the distance when the side is wider than the viewport. Half extents of 100
    // across and 50 up give 2 > 1.78, so at FOV 90 (tangent 1) the distance is 100 / 1 = 100.
    if (Across / Up > View.Aspect)
    {
        if (View.Tangent != 0.0)
        {
            Distance = FMath::Abs(Across / View.Tangent);
        }
    }
    else
    {
        // This is the tangent of the vertical half angle, equal to Tangent / Aspect. At tangent 1
        // and aspect 2 it is 0.5, so 50 up needs distance 100.
        const double VerticalTangent = FMath::Tan(FMath::Atan(View.Tangent / View.Aspect));
        if (VerticalTangent != 0.0)
        {
            Distance = FMath::Abs(Up / VerticalTangent);
        }
    }
    Distance = FMath::Max(Distance, MinDistance);

    const FVector& Half = View.HalfExtent;
    FVector Offset;
    // The distance counts from the face, so half the mesh's depth on that axis is added. Back and
    // other values place the camera on the -X side.
    switch (MeshSide)
    {
    case EQuorvinSide::Front:
        Offset = FVector(Distance + Half.X, 0.0, 0.0);
        break;
    case EQuorvinSide::Left:
        Offset = FVector(0.0, -(Distance + Half.Y), 0.0);
        break;
    case EQuorvinSide::Right:
        Offset = FVector(0.0, Distance + Half.Y, 0.0);
        break;
    case EQuorvinSide::Top:
        Offset = FVector(0.0, 0.0, Distance + Half.Z);
        break;
    case EQuorvinSide::Bottom:
        Offset = FVector(0.0, 0.0, -(Distance + Half.Z));
        break;
    default:
        Offset = FVector(-(Distance + Half.X), 0.0, 0.0);
        break;
    }

    const FQuat MeshRotation = View.MeshTransform.GetRotation();
    // The side's look-at turns the camera back toward the mesh in mesh space. RotOffset is applied
    // last, in the camera's own frame.
    const FQuat CameraRotation = MeshRotation * GetLookAtRotationOfSide(MeshSide).Quaternion() * RotOffset.Quaternion();
    // LocOffset is rotated by the camera rotation, so (0, 0, 10) moves the camera 10 units along
    // its own up axis.
    OutLoc = View.MeshTransform.GetLocation() + MeshRotation.RotateVector(Offset) + CameraRotation.RotateVector(LocOffset);
    OutRot = CameraRotation.Rotator();
}

FVector UQuorvinBPFL::GetCameraLocation(UWorld* World, int32 PlayerIndex)
{
    const APlayerController* Player = UGameplayStatics::GetPlayerController(World, PlayerIndex);
    // Returns the zero vector when there is no such player or camera manager.
    if (Player == nullptr || Player->PlayerCameraManager == nullptr)
    {
        return FVector::ZeroVector;
    }
    return Player->PlayerCameraManager->GetCameraLocation();
}

FRotator UQuorvinBPFL::GetLookAtRotationOfSide(EQuorvinSide Side)
{
    // Each rotation turns a camera on that side back toward the mesh. Front sits on +X and yaws
    // -180 to face -X, and Top pitches -90 to look down. Back and other values keep zero rotation,
    // facing +X.
    switch (Side)
    {
    case EQuorvinSide::Front:
        return FRotator(0.0, -180.0, 0.0);
    case EQuorvinSide::Left:
        return FRotator(0.0, 90.0, 0.0);
    case EQuorvinSide::Right:
        return FRotator(0.0, -90.0, 0.0);
    case EQuorvinSide::Top:
        return FRotator(-90.0, 0.0, 0.0);
    case EQuorvinSide::Bottom:
        return FRotator(90.0, 0.0, 0.0);
    default:
        return FRotator(0.0, 0.0, 0.0);
    }
}

float UQuorvinBPFL::GetNearClipPlane()
{
    return GNearClippingPlane;
}

float UQuorvinBPFL::GetPawnFOV(APawn* Pawn)
{
    const APlayerCameraManager* Camera = CameraManagerOf(Pawn);
    // Returns 0 when the pawn has no player camera manager.
    return Camera != nullptr ? Camera->GetFOVAngle() : 0.0f;
}

float UQuorvinBPFL::GetPawnVerticalFOV(APawn* Pawn)
{
    if (Pawn == nullptr || Pawn->GetWorld() == nullptr || CameraManagerOf(Pawn) == nullptr)
    {
        return 0.0f;
    }
    const FVector2D Viewport = GetViewportSize(Pawn);
    if (Viewport.X <= 0.0 || Viewport.Y <= 0.0)
    {
        return 0.0f;
    }
    const double Aspect = Viewport.X / Viewport.Y;
    const double HalfHorizontal = FMath::DegreesToRadians(static_cast<double>(GetPawnFOV(Pawn))) * 0.5;
    // Vertical FOV = 2 atan(tan(horizontal / 2) / aspect), so 90 degrees at aspect 2 gives about
    // 53.13 degrees.
    return static_cast<float>(FMath::RadiansToDegrees(2.0 * FMath::Atan(FMath::Tan(HalfHorizontal) / Aspect)));
}

// ---------------------------------------------------------------- meshes

FVector UQuorvinBPFL::CalcMeshScaleToFillViewport(APawn* Pawn, UStaticMeshComponent* Mesh, EQuorvinSide MeshSide,
                                                  int32 InstanceIndex, FVector ScaleMultiplier, bool bMakeSquare)
{
    FMeshView View;
    if (!View.Init(Pawn, Mesh, InstanceIndex))
    {
        // Returns one for each axis when the pawn, mesh or world is missing.
        return FVector::OneVector;
    }
    // The camera position is the player camera manager's, else the pawn's root component's, else
    // the origin.
    FVector CameraLocation = Pawn->GetRootComponent() != nullptr ? Pawn->GetRootComponent()->GetComponentLocation()
                                                                  : FVector::ZeroVector;
    if (const APlayerCameraManager* Camera = CameraManagerOf(Pawn))
    {
        CameraLocation = Camera->GetCameraLocation();
    }
    // Measured centre to centre, unlike the camera placement, which measures from the face.
    const double Distance = FVector::Dist(CameraLocation, View.MeshTransform.GetLocation());

    const FVector Scale = View.MeshTransform.GetScale3D();
    FVector Unscaled;
    // Gives half the size the mesh would have at scale 1, so a half extent of 100 at scale 2 gives
    // 50.
    for (int32 Axis = 0; Axis < 3; ++Axis)
    {
        // A mirrored (negative) scale stretches the mesh as much as the positive one.
        Unscaled[Axis] = FMath::Max(View.HalfExtent[Axis] / FMath::Max(FMath::Abs(Scale[Axis]), MinHalfExtent), MinHalfExtent);
    }
    // These are half the visible width and height at Distance. With bMakeSquare, the across span
    // uses the vertical tangent so both spans match.
    const double VerticalTangent = View.Tangent / View.Aspect;
    const double VisibleAcross = (bMakeSquare ? VerticalTangent : View.Tangent) * Distance;
    const double VisibleUp = VerticalTangent * Distance;

    int32 AcrossAxis = 0;
    int32 UpAxis = 0;
    SideAxes(MeshSide, AcrossAxis, UpAxis);
    FVector Result = Scale;
    // Only the across and up axes change; the depth axis keeps its scale. At distance 200, tangent
    // 1, aspect 1 and unscaled half 50, across becomes 200 / 50 * (0 + 1) = 4.
    Result[AcrossAxis] = VisibleAcross / Unscaled[AcrossAxis] * (ScaleMultiplier[AcrossAxis] + 1.0);
    Result[UpAxis] = VisibleUp / Unscaled[UpAxis] * (ScaleMultiplier[UpAxis] + 1.0);
    return Result;
}

FVector UQuorvinBPFL::GetAbsoluteMeshSize(UStaticMeshComponent* Mesh, int32 InstanceIndex)
{
    // Returns zero for a missing mesh or static mesh. For an instanced component, it also returns
    // zero for an instance index with no transform.
    if (Mesh == nullptr || Mesh->GetStaticMesh() == nullptr)
    {
        return FVector::ZeroVector;
    }
    FVector WorldScale = Mesh->GetComponentScale();
    if (const auto* Instanced = Cast<UInstancedStaticMeshComponent>(Mesh))
    {
        FTransform Instance;
        if (!Instanced->GetInstanceTransform(InstanceIndex, Instance, true))
        {
            return FVector::ZeroVector;
        }
        WorldScale = Instance.GetScale3D();
    }
    // A size has no sign: a mirrored mesh is as big as the unmirrored one.
    return Mesh->GetStaticMesh()->GetBoundingBox().GetExtent() * 2.0 * WorldScale.GetAbs();
}

EQuorvinSide UQuorvinBPFL::GetSideHitOnMesh(UStaticMeshComponent* Mesh, const FHitResult& Hit)
{
    if (Mesh == nullptr)
    {
        return EQuorvinSide::Front;
    }
    // The hit's Item names the instance only on an instanced component; otherwise the index is
    // INDEX_NONE.
    const int32 Instance = Cast<UInstancedStaticMeshComponent>(Mesh) != nullptr ? Hit.Item : INDEX_NONE;
    const FVector Size = GetAbsoluteMeshSize(Mesh, Instance);
    FTransform Place = Mesh->GetComponentTransform();
    if (const auto* Instanced = Cast<UInstancedStaticMeshComponent>(Mesh))
    {
        Instanced->GetInstanceTransform(Instance, Place, true);
    }
    const FQuat Rotation = Place.GetRotation();
    const FVector LocalNormal = Rotation.UnrotateVector(Hit.Normal);

    // A flat mesh is hit on one face or the other; the normal tells which.
    constexpr double Thin = 0.001;
    // An axis below 0.001 counts as flat, so a 100 x 100 x 0 plane hit on its +Z face gives Top.
    if (Size.X < Thin)
    {
        return LocalNormal.X > 0.0 ? EQuorvinSide::Front : EQuorvinSide::Back;
    }
    if (Size.Y < Thin)
    {
        return LocalNormal.Y > 0.0 ? EQuorvinSide::Right : EQuorvinSide::Left;
    }
    if (Size.Z < Thin)
    {
        return LocalNormal.Z > 0.0 ? EQuorvinSide::Top : EQuorvinSide::Bottom;
    }

    // Otherwise the axis along which the hit lies furthest out, relative to the mesh's size.
    const FVector Local = Rotation.UnrotateVector(Hit.Location) - Rotation.UnrotateVector(Place.GetLocation());
    // Dividing by the size keeps long meshes from biasing the choice. Size (200, 100, 100) with
    // local hit (90, 45, 0) gives (45, 45, 0).
    const FVector P(Local.X * 100.0 / FMath::Max(Size.X, MinHalfExtent), Local.Y * 100.0 / FMath::Max(Size.Y, MinHalfExtent),
                    Local.Z * 100.0 / FMath::Max(Size.Z, MinHalfExtent));
    // Strict comparisons make ties fall to the later axis, so the (45, 45, 0) above is Right or
    // Left, not Front or Back.
    if (FMath::Abs(P.X) > FMath::Abs(P.Y) && FMath::Abs(P.X) > FMath::Abs(P.Z))
    {
        return P.X > 0.0 ? EQuorvinSide::Front : EQuorvinSide::Back;
    }
    if (FMath::Abs(P.Y) > FMath::Abs(P.Z))
    {
        return P.Y > 0.0 ? EQuorvinSide::Right : EQuorvinSide::Left;
    }
    return P.Z > 0.0 ? EQuorvinSide::Top : EQuorvinSide::Bottom;
}

// ---------------------------------------------------------------- render targets

FIntPoint UQuorvinBPFL::ClampAndMaintainAspectRatio(int32 Width, int32 Height, int32 ClampXMax, int32 ClampYMax)
{
    // Non-positive sizes or negative maxima give (0, 0).
    if (Width < 1 || Height < 1 || ClampXMax < 0 || ClampYMax < 0)
    {
        return FIntPoint(0, 0);
    }
    const int32 ClampedX = FMath::Min(Width, ClampXMax);
    const int32 ClampedY = FMath::Min(Height, ClampYMax);
    if (ClampedX == Width && ClampedY == Height)
    {
        // A size already within both maxima comes back unchanged.
        return FIntPoint(Width, Height);
    }
    // For 1920 x 1080 into 1280 x 1000, ByWidth is (1280, 720) and ByHeight is (1778, 1000). Width
    // lost 640 against 80, and 720 fits, so the result is (1280, 720).
    const FIntPoint ByWidth(ClampedX, RoundHalfUp(static_cast<double>(ClampedX) / Width * Height));
    const FIntPoint ByHeight(RoundHalfUp(static_cast<double>(ClampedY) / Height * Width), ClampedY);
    // The side that lost more pixels is the one to fit, unless fitting it leaves the other side
    // above its maximum: then the other side is fitted instead.
    if (static_cast<int64>(Width) - ClampedX > static_cast<int64>(Height) - ClampedY)
    {
        return ByWidth.Y <= ClampYMax ? ByWidth : ByHeight;
    }
    return ByHeight.X <= ClampXMax ? ByHeight : ByWidth;
}

FIntPoint UQuorvinBPFL::ConstrainedScaleAndClamp(int32 Width, int32 Height, float ScaleFactor, int32 ClampXMax,
                                                 int32 ClampYMax)
{
    // The negated comparison also rejects a NaN ScaleFactor.
    if (Width < 1 || Height < 1 || !(ScaleFactor > 0.0f) || ClampXMax < 0 || ClampYMax < 0)
    {
        return FIntPoint(0, 0);
    }
    const double Ratio = static_cast<double>(Width) / Height;
    // A scaled side beyond the integer range is only going to be clamped; stop it at the range.
    const auto ScaleSide = [ScaleFactor](int32 Side)
    {
        // Truncates, so 101 at 1.5 gives 151.
        return static_cast<int32>(FMath::Min(FMath::TruncToDouble(Side * static_cast<double>(ScaleFactor)),
                                             static_cast<double>(MAX_int32)));
    };
    int32 X = ScaleSide(Width);
    int32 Y = ScaleSide(Height);
    // X is clamped first and Y second, each time rebuilding the other side from the original
    // ratio. 100 x 50 at scale 3 into 200 x 200 gives 300 x 150, then (200, 100).
    if (X > ClampXMax)
    {
        X = ClampXMax;
        Y = RoundHalfUp(ClampXMax / Ratio);
    }
    if (Y > ClampYMax)
    {
        Y = ClampYMax;
        X = RoundHalfUp(ClampYMax * Ratio);
    }
    return FIntPoint(X, Y);
}

UTextureRenderTarget2D* UQuorvinBPFL::CreateRenderTarget(UObject* Parent, int32 Width, int32 Height,
                                                         TextureAddress TextureAddressX, TextureAddress TextureAddressY)
{
    const int32 MaxSide = GMaxTextureDimensions.load();
    // Both sides must lie between 1 and the current maximum texture dimension, and Parent must
    // exist; otherwise the result is null.
    if (Parent == nullptr || Width < 1 || Height < 1 || Width > MaxSide || Height > MaxSide)
    {
        return nullptr;
    }
    // Sides within the maximum can still make an image larger than the texture layer holds: such
    // a target would have no resource to draw into.
    if (!UTextureRenderTarget2D::CanHoldSize(Width, Height))
    {
        QVLogUtils::Error(FString::Printf(
            TEXT("ERROR :: UQuorvinBPFL::CreateRenderTarget() :: %d x %d pixels is more than a render target can hold (%lld pixels)."),
            Width, Height, static_cast<long long>(UTextureRenderTarget2D::MaxPixels)));
        return nullptr;
    }
    // Parent becomes the outer of the new target.
    UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>(Parent);
    Target->InitAutoFormat(static_cast<uint32>(Width), static_cast<uint32>(Height));
    // The target uses 16-bit float RGBA with the caller's addressing modes.
    Target->RenderTargetFormat = RTF_RGBA16f;
    Target->AddressX = TextureAddressX;
    Target->AddressY = TextureAddressY;
    return Target;
}

// ---------------------------------------------------------------- widgets and input

FVector2D UQuorvinBPFL::GetAbsolutePosition(const FGeometry& Geometry)
{
    // Returns the local origin, the top-left corner, in absolute space.
    return Geometry.LocalToAbsolute(FVector2D(0.0, 0.0));
}

FString UQuorvinBPFL::GetCharacter(const FCharacterEvent& CharacterEvent)
{
    const TCHAR Character = CharacterEvent.GetCharacter();
    // Control characters below 32, such as tab or backspace, give an empty string.
    return Character < 32 ? FString() : FString::Chr(Character);
}

bool UQuorvinBPFL::IsLeftMouseButton(const FKey& Key)
{
    // Compared by key name, so only the named mouse button matches.
    return Key.GetFName() == FName(TEXT("LeftMouseButton"));
}

bool UQuorvinBPFL::IsMiddleMouseButton(const FKey& Key)
{
    return Key.GetFName() == FName(TEXT("MiddleMouseButton"));
}

bool UQuorvinBPFL::IsRightMouseButton(const FKey& Key)
{
    return Key.GetFName() == FName(TEXT("RightMouseButton"));
}

APlayerController* UQuorvinBPFL::GetFirstPlayerController(const UObject* WorldContextObject)
{
    return UGameplayStatics::GetPlayerController(WorldContextObject, 0);
}

// ---------------------------------------------------------------- misc

FString UQuorvinBPFL::GetQuorvinVersion()
{
    return TEXT("1.2.6 alpha");
}

bool UQuorvinBPFL::IsEqual(const FQuorvinID& A, const FQuorvinID& B)
{
    return A.GetID() == B.GetID();
}

bool UQuorvinBPFL::IsWhitespace(const FString& String)
{
    // Each character is checked with std::iswspace, and an empty string counts as whitespace.
    for (int32 Index = 0; Index < String.Len(); ++Index)
    {
        if (!std::iswspace(static_cast<wint_t>(String[Index])))
        {
            return false;
        }
    }
    return true;
}

FString UQuorvinBPFL::MakeRandomGlyph(int32 RangeStart, int32 RangeEnd)
{
    // RandRange includes both ends, so any code from RangeStart to RangeEnd can come out.
    return FString::Chr(static_cast<TCHAR>(FMath::RandRange(RangeStart, RangeEnd)));
}

// ---------------------------------------------------------------- display

void UQuorvinBPFL::LimitGameFrameRateToMaxDisplayRefreshRate(APlayerController* PlayerCont)
{
    if (PlayerCont == nullptr)
    {
        return;
    }
    // Starts at 60, so the cap is never below 60, even when the mode query fails.
    uint32 HighestRate = 60;
    FScreenResolutionArray Modes;
    if (RHIGetAvailableResolutions(Modes, false))
    {
        for (const FScreenResolutionRHI& Mode : Modes)
        {
            HighestRate = FMath::Max(HighestRate, Mode.RefreshRate);
        }
    }
    PlayerCont->ConsoleCommand(FString::Printf(TEXT("t.MaxFPS %u"), HighestRate), true);
}

void UQuorvinBPFL::SetMaxFPS(APlayerController* PlayerCont, int32 MaxFPS)
{
    if (PlayerCont != nullptr)
    {
        // MaxFPS is passed as is, and 0 lifts the cap, which is the value UncapGameFrameRate
        // sends.
        PlayerCont->ConsoleCommand(FString::Printf(TEXT("t.MaxFPS %d"), MaxFPS), true);
    }
}

void UQuorvinBPFL::SetVSyncEnabled(APlayerController* PlayerCont, bool bEnabled)
{
    if (PlayerCont != nullptr)
    {
        PlayerCont->ConsoleCommand(bEnabled ? TEXT("r.VSync 1") : TEXT("r.VSync 0"), true);
    }
}

void UQuorvinBPFL::UncapGameFrameRate(APlayerController* PlayerCont)
{
    if (PlayerCont != nullptr)
    {
        PlayerCont->ConsoleCommand(TEXT("t.MaxFPS 0"), true);
    }
}

// ---------------------------------------------------------------- vectors

TArray<FVector> UQuorvinBPFL::Make3DVectorField(int32 Width, int32 Depth, int32 Height, FVector Spacing, FVector CenterPoint)
{
    TArray<FVector> Points;
    // Negated comparisons also reject NaN spacing, and any rejected input gives an empty array.
    if (Width < 1 || Depth < 1 || Height < 1 || !(Spacing.X > 0.0) || !(Spacing.Y > 0.0) || !(Spacing.Z > 0.0))
    {
        return Points;
    }
    // Uses a 64-bit product, since 2000 points on each axis make 8,000,000,000, more than an int32
    // holds.
    const int64 Count = static_cast<int64>(Width) * Depth * Height;
    if (Count > MAX_int32)
    {
        QVLogUtils::Error(FString::Printf(
            TEXT("ERROR :: UQuorvinBPFL::Make3DVectorField() :: %d x %d x %d points do not fit in one array"), Width,
            Depth, Height));
        return Points;
    }
    Points.Reserve(static_cast<int32>(Count));
    const float StepX = static_cast<float>(Spacing.X);
    const float StepY = static_cast<float>(Spacing.Y);
    const float StepZ = static_cast<float>(Spacing.Z);
    // Integer division centres odd counts exactly: Width 3, spacing 10 and centre 0 give -10, 0,
    // 10. Width 4 gives -20 to 10, one step off centre towards negative.
    const float StartX = static_cast<float>(CenterPoint.X - (Width / 2) * Spacing.X);
    const float StartY = static_cast<float>(CenterPoint.Y - (Depth / 2) * Spacing.Y);
    float Z = static_cast<float>(CenterPoint.Z - (Height / 2) * Spacing.Z);
    // X varies fastest, then Y, then Z, and positions accumulate by float addition.
    for (int32 K = 0; K < Height; ++K, Z += StepZ)
    {
        float Y = StartY;
        for (int32 J = 0; J < Depth; ++J, Y += StepY)
        {
            float X = StartX;
            for (int32 I = 0; I < Width; ++I, X += StepX)
            {
                Points.Add(FVector(X, Y, Z));
            }
        }
    }
    return Points;
}

// ---------------------------------------------------------------- debug switches

bool UQuorvinBPFL::Quorvin_DEBUG_FOO()
{
    return QVLogUtils::bFoo.load();
}

bool UQuorvinBPFL::Quorvin_DEBUG_BAR()
{
    return QVLogUtils::bBar.load();
}

bool UQuorvinBPFL::Quorvin_DEBUG_BAZ()
{
    return QVLogUtils::bBaz.load();
}

FVector2D UQuorvinBPFL::GetViewportSize(const UObject* WorldContextObject)
{
    const UWorld* World = WorldContextObject != nullptr ? WorldContextObject->GetWorld() : nullptr;
    const UGameViewportClient* Viewport = World != nullptr ? World->GetGameViewport() : nullptr;
    // Stays (0, 0) without a context object, world or game viewport, which FMeshView and
    // GetPawnVerticalFOV check for.
    FVector2D Size(0.0, 0.0);
    if (Viewport != nullptr)
    {
        Viewport->GetViewportSize(Size);
    }
    return Size;
}
