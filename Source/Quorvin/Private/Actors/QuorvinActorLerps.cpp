/*
 * Drives the animated part of using a screen. It keeps a snapshot of where the pawn, screen mesh
 * and actor opacity stand, plus a set of float lerpers per widget, and a per-frame step turns
 * lerper values into material parameters, viewport overlay opacity, mesh scale and pawn pose.
 * UpdateZoomFromData records the start of a lerp, and UpdateLerpers aims the lerpers at the
 * current zoom step or, once the use is ending, back at the defaults; TickUseSteps then advances
 * them each frame. The pawn and the viewport fade take turns: the fade in waits for the pawn to
 * arrive, and the pawn's return waits for the fade out. Once the pawn arrives on a use, it is
 * pinned to the screen every frame until it moves again.
 */
#include "Actors/QuorvinActor.h"

#include "Components/InstancedStaticMeshComponent.h"
#include "FloatLerper/QVFloatLerperBlueprintInterface.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "QuorvinBlueprintFunctionLibrary.h"
#include "ScreenObjects/QuorvinScreen.h"
#include "Widgets/SCanvas.h"

namespace
{
using FLerp = UQVFloatLerperBlueprintInterface;

// Each component of Target - From brought into (-180, 180], so that a turn takes the shorter way.
FRotator ShortestDelta(const FRotator& Target, const FRotator& From)
{
    // Example: a Target yaw of 170 and a From yaw of -170 give a delta of 340, which wraps to -20,
    // so the turn goes 20 degrees the other way instead of 340.
    const auto Axis = [](double Delta)
    {
        // fmod keeps the sign of Delta, so a negative remainder is lifted into [0, 360) before
        // anything above 180 is turned negative.
        double Wrapped = std::fmod(Delta, 360.0);
        Wrapped = Wrapped < 0.0 ? Wrapped + 360.0 : Wrapped;
        return Wrapped > 180.0 ? Wrapped - 360.0 : Wrapped;
    };
    return FRotator(Axis(Target.Pitch - From.Pitch), Axis(Target.Yaw - From.Yaw), Axis(Target.Roll - From.Roll));
}

// The value a screen lerper has left its parameter at. A lerper with no time to run never sets its
// parameter, so the parameter still holds the value the lerp began from (LerpB); the engine-wide
// value reads 0 there, which the getters and the start of the next lerp must not take up.
float ScreenParameterValue(FQVFloatLerper& Lerper)
{
    return Lerper.LerpTime > 0.0f ? FLerp::GetVal(Lerper) : Lerper.LerpB;
}

// Weighted so that the end of a lerp is its target exactly, however far apart the two lie (From
// + (To - From) * 1 loses a small To beside a huge From).
FVector LerpVector(const FVector& From, const FVector& To, double Alpha)
{
    return From * (1.0 - Alpha) + To * Alpha;
}

// The screen's width and height axes (0 X, 1 Y, 2 Z) seen from a side.
void SideAxes(EQuorvinSide Side, int32& OutWidth, int32& OutHeight)
{
    // Left and Right faces span X and Z, Top and Bottom span Y and X, and every other side falls
    // to Y and Z.
    switch (Side)
    {
    case EQuorvinSide::Left:
    case EQuorvinSide::Right:
        OutWidth = 0;
        OutHeight = 2;
        break;
    case EQuorvinSide::Top:
    case EQuorvinSide::Bottom:
        OutWidth = 1;
        OutHeight = 0;
        break;
    default:
        OutWidth = 1;
        OutHeight = 2;
        break;
    }
}
} // namespace

// Mesh scale, pawn pose and actor opacity all interpolate by this one alpha, so they arrive
// together.
float AQuorvinActor::GetPawnAlpha()
{
    return FLerp::GetAlpha(GetLerpers(UsingData.Widget.Get()).PawnLerper);
}

// Called at each use, zoom step and end of use, because every new lerp starts from wherever the
// previous one left things, not from the pose the use began at.
void AQuorvinActor::UpdateZoomFromData()
{
    APawn* Pawn = UsingData.Pawn.Get();
    UStaticMeshComponent* Mesh = UsingData.Mesh.Get();
    if (Pawn == nullptr || Mesh == nullptr)
    {
        return;
    }
    const USceneComponent* Root = Pawn->GetRootComponent();
    // A pawn without a root component is taken to stand at the origin with no rotation.
    ZoomFromPawnLocation = Root != nullptr ? Root->GetComponentLocation() : FVector::ZeroVector;
    ZoomFromPawnRotation = Root != nullptr ? Root->GetComponentRotation() : FRotator::ZeroRotator;
    // Only a player controller's rotation is read; for any other controller, the previous
    // ZoomFromControlRotation stays.
    if (const APlayerController* Player = Cast<APlayerController>(Pawn->GetController()))
    {
        ZoomFromControlRotation = Player->GetControlRotation();
    }
    FVector Scale = Mesh->GetComponentScale();
    if (const auto* Instanced = Cast<UInstancedStaticMeshComponent>(Mesh))
    {
        FTransform Instance;
        // For an instanced mesh, the scale of the hit instance counts, and if that instance can't
        // be read the previous From scale is kept.
        Scale = Instanced->GetInstanceTransform(UsingData.UsingHit.Item, Instance, true) ? Instance.GetScale3D() : ZoomFromMeshScale;
    }
    ZoomFromMeshScale = ScaleAwayFromZero(Scale);
    ZoomFromActorOpacity = CurrentActorOpacity;
}

// The pawn lerper restarts from 0 on each call, which matches the fresh From snapshot taken
// alongside it, while the screen lerpers continue from wherever their parameters stand.
void AQuorvinActor::UpdateLerpers()
{
    const FQuorvinActorZoomTransform Zoom = GetZoomTransform();
    const FQuorvinActorSettings& Settings = GetSettings(UsingData.Widget.Get());
    FQVActorLerpers& Lerpers = GetLerpers(UsingData.Widget.Get());
    Lerpers.PawnLerper.LerpTime = Zoom.PawnLerpTime;
    // LerpB takes the value the screen shows now, so a lerp begun in the middle of another
    // continues from there without a jump.
    Lerpers.BrightnessLerper.LerpB = ScreenParameterValue(Lerpers.BrightnessLerper);
    Lerpers.BrightnessLerper.LerpTime = Zoom.ScreenBrightnessLerpTime;
    Lerpers.OpacityLerper.LerpB = ScreenParameterValue(Lerpers.OpacityLerper);
    Lerpers.OpacityLerper.LerpTime = Zoom.ScreenOpacityLerpTime;
    if (!bEndUseRequested)
    {
        Lerpers.BrightnessLerper.LerpA = Zoom.ScreenBrightness;
        Lerpers.OpacityLerper.LerpA = Zoom.ScreenOpacity;
        if (Zoom.bFadeToViewport)
        {
            // Only a fade in sets the fade lerper's time; a fade out runs with the time the last
            // fade in left.
            Lerpers.FadeLerper.LerpTime = Zoom.FadeToViewportLerpTime;
            FLerp::LerpToB(Lerpers.FadeLerper);
        }
        else
        {
            FLerp::LerpToA(Lerpers.FadeLerper);
        }
    }
    else
    {
        // An end of use returns the screen to its defaults and always fades the overlay out.
        Lerpers.BrightnessLerper.LerpA = Settings.DefaultScreenBrightness;
        Lerpers.OpacityLerper.LerpA = Settings.DefaultScreenOpacity;
        FLerp::LerpToA(Lerpers.FadeLerper);
    }
    Lerpers.PawnLerper.Counter = 0.0f;
    FLerp::LerpToB(Lerpers.PawnLerper);
    // Unlike the pawn lerper, whose counter starts at 0 and lerps toward B, the screen lerpers
    // start with the counter at their full time and lerp toward A, the target end.
    Lerpers.BrightnessLerper.Counter = Lerpers.BrightnessLerper.LerpTime;
    FLerp::LerpToA(Lerpers.BrightnessLerper);
    Lerpers.OpacityLerper.Counter = Lerpers.OpacityLerper.LerpTime;
    FLerp::LerpToA(Lerpers.OpacityLerper);
}

bool AQuorvinActor::AllLerpsDone(const UQuorvinWidget* Widget)
{
    FQVActorLerpers& Lerpers = GetLerpers(Widget);
    // The pawn lerper counts only when the settings move the pawn, since otherwise TickUseSteps
    // never ticks it.
    return (!GetSettings(Widget).bMovePawnToViewScreen || FLerp::IsDone(Lerpers.PawnLerper)) &&
           FLerp::IsDone(Lerpers.BrightnessLerper) && FLerp::IsDone(Lerpers.OpacityLerper) && FLerp::IsDone(Lerpers.FadeLerper);
}

void AQuorvinActor::TickUseSteps(UMaterialInstanceDynamic* Material, UQuorvinWidget* Widget, float DeltaSeconds)
{
    const FQuorvinActorSettings& Settings = GetSettings(Widget);
    FQVActorLerpers& Lerpers = GetLerpers(Widget);
    const FQuorvinActorZoomTransform Zoom = GetZoomTransform();
    // Parameters are written only while their lerper runs, so a finished lerp leaves the material
    // as it is.
    if (!FLerp::IsDone(Lerpers.BrightnessLerper))
    {
        FLerp::Tick(Lerpers.BrightnessLerper, DeltaSeconds);
        Material->SetScalarParameterValue(TEXT("Brightness"), FLerp::GetVal(Lerpers.BrightnessLerper));
    }
    if (!FLerp::IsDone(Lerpers.OpacityLerper))
    {
        FLerp::Tick(Lerpers.OpacityLerper, DeltaSeconds);
        Material->SetScalarParameterValue(TEXT("Opacity"), FLerp::GetVal(Lerpers.OpacityLerper));
    }
    if (Zoom.bFadeToViewport)
    {
        UQuorvinScreen* Screen = Widget->GetQuorvinScreen();
        // While fading to the viewport, the overlay widgets get the master screen texture each
        // frame, or null if the widget has no screen.
        UpdateViewportWidgets(Screen != nullptr ? Screen->GetMasterScreenTexture() : nullptr);
    }
    // A fade in waits for the pawn to arrive; a fade out starts at once.
    const bool bOverlayVisible = Lerpers.FadeLerper.LerpTime > 0.0f && FLerp::GetVal(Lerpers.FadeLerper) != 0.0f;
    if (!FLerp::IsDone(Lerpers.FadeLerper) && ViewportCanvas.IsValid() && (FLerp::IsDone(Lerpers.PawnLerper) || bOverlayVisible))
    {
        FLerp::Tick(Lerpers.FadeLerper, DeltaSeconds);
        const float Fade = FLerp::GetVal(Lerpers.FadeLerper);
        if (ViewportCanvas->GetRenderOpacity() != Fade)
        {
            ViewportCanvas->SetRenderOpacity(Fade);
        }
    }
    // Without pawn movement, the pawn lerper, mesh scale, actor opacity and pinning are all left
    // alone.
    if (!Settings.bMovePawnToViewScreen)
    {
        return;
    }
    // The pawn moves only while the overlay is hidden, meaning there is no fade time or the fade
    // value is 0.
    const bool bOverlayHidden = Lerpers.FadeLerper.LerpTime <= 0.0f || FLerp::GetVal(Lerpers.FadeLerper) == 0.0f;
    if (!FLerp::IsDone(Lerpers.PawnLerper) && bOverlayHidden)
    {
        // Unpinned while moving, so PinPawnToScreen doesn't overwrite the lerped pose.
        bPinPawnToScreen = false;
        FLerp::Tick(Lerpers.PawnLerper, DeltaSeconds);
        if (UsingData.Mesh.IsValid())
        {
            LerpPawnAndMesh();
        }
        LerpActorOpacity();
        // When the pawn arrives on a use rather than an end, the zoom step's offsets are kept so
        // the pin holds the pawn there on every later frame.
        if (FLerp::IsDone(Lerpers.PawnLerper) && !bEndUseRequested)
        {
            bPinPawnToScreen = true;
            PinnedZoomLoc = Zoom.Loc;
            PinnedZoomRot = Zoom.Rot;
        }
    }
    if (bPinPawnToScreen && UsingData.Pawn.IsValid())
    {
        PinPawnToScreen();
    }
}

void AQuorvinActor::LerpPawnAndMesh()
{
    UStaticMeshComponent* Mesh = UsingData.Mesh.Get();
    FVector2D Viewport = UQuorvinBPFL::GetViewportSize(this);
    if (Viewport.X < 1.0 || Viewport.Y < 1.0)
    {
        // A viewport not yet sized falls back to 1920 by 1080, so Aspect stays finite.
        Viewport = FVector2D(1920.0, 1080.0);
    }
    const double Aspect = static_cast<float>(Viewport.X / Viewport.Y);
    const FVector Scale = UsingData.MeshWorldScale;
    const FVector Size = UsingData.MeshSize;
    // Unscaled is the mesh's size at scale 1 on each axis.
    const FVector Unscaled = Size / Scale;
    FVector Target = Scale;
    const FQuorvinActorZoomTransform Zoom = GetZoomTransform();
    // On an end of use, Target stays at the scale the use found, so the mesh goes back to it.
    if (Zoom.bScaleScreenToFitViewport && !bEndUseRequested)
    {
        int32 WidthAxis = 1;
        int32 HeightAxis = 2;
        SideAxes(UsingData.SideHit, WidthAxis, HeightAxis);
        const double Width = Size[WidthAxis];
        const double Height = Size[HeightAxis];
        // Gives the face the viewport's aspect. With aspect 1.778: a 100 by 100 face at scale 1
        // gets a width scale of 1.778, giving 177.8 by 100. A 200 by 100 face gets a height scale
        // of 200/100 = 2 and a width scale of 1.778, giving 355.6 by 200.
        if (Width <= Height)
        {
            Target[WidthAxis] = Height / Unscaled[WidthAxis] * Aspect;
        }
        else
        {
            Target[HeightAxis] = Width / Unscaled[HeightAxis];
            Target[WidthAxis] = Scale[WidthAxis] * Aspect;
        }
    }
    const FVector NewScale = LerpVector(ZoomFromMeshScale, Target, GetPawnAlpha());
    // A tolerance of 0 makes any difference in size, however small, count as a change.
    const bool bChanged = !(NewScale * Unscaled).Equals(UQuorvinBPFL::GetAbsoluteMeshSize(Mesh, -1), 0.0);
    if (!bChanged)
    {
        ApplyMeshScale(NewScale);
        LerpPawnLocAndRot(Target);
        return;
    }
    // The mesh changes size: scale it next frame, with the alpha of then, and place the pawn after.
    TWeakObjectPtr<AQuorvinActor> WeakThis(this);
    // The scale is queued before the pawn placement, so the pawn is placed against the new size.
    // Both lambdas hold a weak pointer and check that the terminal is still in use, because the
    // actor or the use may be gone by then.
    DelayedActions.Add(1, [WeakThis, Target]()
    {
        AQuorvinActor* Actor = WeakThis.Get();
        if (Actor != nullptr && Actor->UsingData.Mesh.IsValid() && Actor->bTerminalInUse)
        {
            Actor->ApplyMeshScale(LerpVector(Actor->ZoomFromMeshScale, Target, Actor->GetPawnAlpha()));
        }
    });
    DelayedActions.Add(1, [WeakThis, Target]()
    {
        AQuorvinActor* Actor = WeakThis.Get();
        if (Actor != nullptr && Actor->bTerminalInUse)
        {
            Actor->LerpPawnLocAndRot(Target);
        }
    });
}

FVector AQuorvinActor::ScaleAwayFromZero(const FVector& Scale)
{
    // A scale at least 0.0001 (the engine's smallest) would turn a mirrored mesh flat; its size is
    // divided by the scale, so only the distance from 0 matters. Not a number becomes 0.0001.
    const auto Axis = [](double Value) { return Value <= -0.0001 ? Value : FMath::Max(Value, 0.0001); };
    return FVector(Axis(Scale.X), Axis(Scale.Y), Axis(Scale.Z));
}

// For an instanced mesh, only the hit instance is rescaled, and nothing happens if its transform
// can't be read.
void AQuorvinActor::ApplyMeshScale(const FVector& Scale)
{
    UStaticMeshComponent* Mesh = UsingData.Mesh.Get();
    if (Mesh == nullptr)
    {
        return;
    }
    auto* Instanced = Cast<UInstancedStaticMeshComponent>(Mesh);
    if (Instanced == nullptr)
    {
        Mesh->SetWorldScale3D(Scale);
        return;
    }
    FTransform Instance;
    if (Instanced->GetInstanceTransform(UsingData.UsingHit.Item, Instance, true))
    {
        Instance.SetScale3D(Scale);
        Instanced->UpdateInstanceTransform(UsingData.UsingHit.Item, Instance, true, false, false);
    }
}

// Moves the pawn and its controller from the From snapshot toward the pose that fills the viewport
// with the mesh at TargetScale, by the pawn alpha; on an end of use, the target is the pose the
// use began at.
void AQuorvinActor::LerpPawnLocAndRot(const FVector& TargetScale)
{
    APawn* Pawn = UsingData.Pawn.Get();
    UStaticMeshComponent* Mesh = UsingData.Mesh.Get();
    if (Pawn == nullptr || Mesh == nullptr)
    {
        return;
    }
    const float Alpha = GetPawnAlpha();
    const FQuorvinActorZoomTransform Zoom = GetZoomTransform();
    FVector Location = UsingData.PawnStartLocation;
    FRotator Rotation = UsingData.PawnStartRotation;
    if (!bEndUseRequested)
    {
        // The camera calculation reads the mesh's current scale, so the mesh is set to its final
        // scale for the call and put back afterwards. The mesh's actual scale is left to
        // ApplyMeshScale.
        const FVector Remembered = Mesh->GetComponentScale();
        Mesh->SetWorldScale3D(TargetScale);
        UQuorvinBPFL::CalcCameraLocAndRotToFillViewportWithMesh(Pawn, Mesh, UsingData.SideHit, UsingData.UsingHit.Item, Location,
                                                                Rotation, Zoom.Loc, Zoom.Rot);
        Mesh->SetWorldScale3D(Remembered);
    }
    Pawn->SetActorLocation(LerpVector(ZoomFromPawnLocation, Location, Alpha));
    // Each axis turns the shorter way; at alpha 0.5 from yaw -170 toward 170, the delta is -20 and
    // the yaw becomes -180.
    Pawn->SetActorRotation(ZoomFromPawnRotation + ShortestDelta(Rotation, ZoomFromPawnRotation) * Alpha);
    if (AController* Controller = Pawn->GetController())
    {
        Controller->SetControlRotation(ZoomFromControlRotation + ShortestDelta(Rotation, ZoomFromControlRotation) * Alpha);
    }
}

// Blends from the From opacity toward the zoom step's opacity, or toward 1 when ending or when the
// step doesn't lerp opacity. Skips the material writes when the value hasn't moved.
void AQuorvinActor::LerpActorOpacity()
{
    const FQuorvinActorZoomTransform Zoom = GetZoomTransform();
    const float Target = !bEndUseRequested && Zoom.bLerpOpacityOfActor ? Zoom.ActorOpacity : 1.0f;
    const float Value = ZoomFromActorOpacity + (Target - ZoomFromActorOpacity) * GetPawnAlpha();
    if (Value == CurrentActorOpacity)
    {
        return;
    }
    SetActorOpacity(Value);
}

// Only dynamic material instances on non-screen meshes take the value; other materials keep their
// look. CurrentActorOpacity records it so the next snapshot starts from it.
void AQuorvinActor::SetActorOpacity(float Value)
{
    CurrentActorOpacity = Value;
    TArray<UMeshComponent*> Meshes;
    GetComponents(Meshes);
    for (UMeshComponent* Mesh : Meshes)
    {
        if (IsScreenMesh(Mesh) || Mesh->IsGarbage())
        {
            continue;
        }
        for (UMaterialInterface* Material : Mesh->GetMaterials())
        {
            if (auto* Dynamic = Cast<UMaterialInstanceDynamic>(Material))
            {
                Dynamic->SetScalarParameterValue(TEXT("Opacity"), Value);
            }
        }
    }
}

// Recomputes the pose each frame from the pinned offsets, so the pawn follows a moving screen; the
// caller has checked the pawn. The result becomes the From snapshot, so a zoom or an end of use
// starts from the pinned pose.
void AQuorvinActor::PinPawnToScreen()
{
    APawn* Pawn = UsingData.Pawn.Get();
    FVector Location = UsingData.PawnStartLocation;
    FRotator Rotation = UsingData.PawnStartRotation;
    UQuorvinBPFL::CalcCameraLocAndRotToFillViewportWithMesh(Pawn, UsingData.Mesh.Get(), UsingData.SideHit, UsingData.UsingHit.Item,
                                                            Location, Rotation, PinnedZoomLoc, PinnedZoomRot);
    Pawn->SetActorLocation(Location);
    Pawn->SetActorRotation(Rotation);
    if (AController* Controller = Pawn->GetController())
    {
        Controller->SetControlRotation(Rotation);
    }
    ZoomFromPawnLocation = Location;
    ZoomFromPawnRotation = Rotation;
    ZoomFromControlRotation = Rotation;
}
