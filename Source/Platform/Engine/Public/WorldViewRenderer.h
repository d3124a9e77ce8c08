#pragma once

// Draws the world as a camera sees it into a render target, on the GPU: every visible static mesh
// component of the world's living actors at its world transform (engine axes: X forward, Y right,
// Z up), with a perspective camera of a horizontal field of view whose aspect follows the target,
// depth tested, each material slot shaded by its material (WorldRenderBackend.h).

#include "CoreMinimal.h"
#include "WorldRenderBackend.h"

class AActor;
class APlayerController;
class UTextureRenderTarget2D;
class UWorld;

struct FWorldViewCamera
{
    FVector Location = FVector::ZeroVector;
    FRotator Rotation = FRotator::ZeroRotator;
    // Horizontal, in degrees.
    float FOVDegrees = 90.0f;
    // Nothing nearer or further is drawn; a non-positive near plane takes GNearClippingPlane, a
    // far plane that is not positive the default far plane.
    float NearClip = 0.0f;
    float FarClip = 100000.0f;
};

class ENGINE_API FWorldViewRenderer
{
public:
    // The view of a player's camera manager (its last update): false without one.
    static bool GetPlayerCamera(const APlayerController* Player, FWorldViewCamera& OutCamera);

    // World space to clip space for an image of Aspect (width / height) whose top row is the
    // view's top: a point straight ahead lands in the middle, as UGameplayStatics::ProjectWorldToScreen
    // places it.
    static FWorldViewMatrix MakeViewProjection(const FWorldViewCamera& Camera, double Aspect);

    // Game thread. Captures what the view draws: the triangles of every visible static mesh
    // component (instances of instanced ones included) and each slot's material parameters. With
    // ShowOnlyActors, only the components of the actors it lists.
    static void Gather(const UWorld* World, const FWorldViewCamera& Camera, double Aspect, FWorldViewDraw& OutView,
                       const TArray<const AActor*>* ShowOnlyActors = nullptr);

    // Game thread. Gathers the view and queues its draw into Target. False, with the reason logged,
    // when no GPU world backend runs or the target has no image; a draw the backend refuses on the
    // render thread is logged there.
    static bool Render(const UWorld* World, const FWorldViewCamera& Camera, UTextureRenderTarget2D* Target,
                       const FLinearColor& Background = FLinearColor::Black, const TArray<const AActor*>* ShowOnlyActors = nullptr);
};
