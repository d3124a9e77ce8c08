/*
 * Starts, steps and ends the use of a screen on the actor. Use finds the widget behind the hit,
 * tracing for a screen mesh when the hit part isn't one, then records the using data, snapshots
 * and aims the lerpers, blocks the pawn's input when it will be moved, and focuses the widget.
 * Zoom moves between the settings' zoom steps, and EndUse aims the lerpers back at the start.
 * TickEndOfUse completes the end once all lerps and delayed actions are done, or at once when the
 * widget is gone. Input is given back and the using data cleared in CompleteEndOfUse.
 */
#include "Actors/QuorvinActor.h"

#include "Components/InstancedStaticMeshComponent.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "QuorvinBlueprintFunctionLibrary.h"
#include "Utils/QVInputUtils.h"

namespace
{
FVector AtLeast(const FVector& Value, double Minimum)
{
    return FVector(FMath::Max(Value.X, Minimum), FMath::Max(Value.Y, Minimum), FMath::Max(Value.Z, Minimum));
}

FHitResult WithFaceIndexAtLeastZero(const FHitResult& Hit)
{
    FHitResult Result = Hit;
    // A FaceIndex below 0 becomes 0, so the material lookup always gets a face to read.
    Result.FaceIndex = FMath::Max(Result.FaceIndex, 0);
    return Result;
}
} // namespace

const FQuorvinActorZoomTransform& AQuorvinActor::GetZoomTransform() const
{
    const FQuorvinActorSettings& Settings = GetSettings(UsingData.Widget.Get());
    if (Settings.ZoomTransforms.IsValidIndex(ZoomIndex))
    {
        return Settings.ZoomTransforms[ZoomIndex];
    }
    // An invalid ZoomIndex, as with no zoom steps, returns this one static default, rebuilt on
    // every such call with the current widget's defaults. A reference kept across calls can
    // therefore change, and the callers here copy it.
    static FQuorvinActorZoomTransform Default;
    Default = FQuorvinActorZoomTransform();
    Default.ScreenBrightness = Settings.DefaultScreenBrightness;
    Default.ScreenOpacity = Settings.DefaultScreenOpacity;
    return Default;
}

void AQuorvinActor::Use(APlayerController* PlayerCont, const FHitResult& InUsingHit)
{
    if (PlayerCont == nullptr)
    {
        return;
    }
    APawn* Pawn = PlayerCont->GetPawn();
    UStaticMeshComponent* HitMesh = Cast<UStaticMeshComponent>(InUsingHit.GetComponent());
    if (Pawn == nullptr || HitMesh == nullptr)
    {
        return;
    }
    FHitResult Hit = WithFaceIndexAtLeastZero(InUsingHit);
    int32 Section = INDEX_NONE;
    // The widget comes from the material on the hit face; if that face shows none, a trace looks
    // for the nearest screen mesh instead, and Use gives up when none is found.
    UQuorvinWidget* Widget = GetWidget(HitMesh->GetMaterialFromCollisionFaceIndex(Hit.FaceIndex, Section));
    UStaticMeshComponent* Mesh = Widget != nullptr ? HitMesh : nullptr;
    if (Widget == nullptr && !TraceForScreen(Hit, Widget, Mesh))
    {
        return;
    }

    // While the terminal holds the focus, the focus the player had before the use is already kept.
    const bool bFocusTaken = bTerminalInUse && !bEndUseRequested;
    // The lerps run only for the widget in use: a screen left for another would keep the look of
    // its use (or of the middle of a lerp) for good.
    if (UQuorvinWidget* Left = UsingData.Widget.Get(); Left != nullptr && Left != Widget)
    {
        PutScreenAtRest(Left);
    }
    bTerminalInUse = true;
    bEndUseRequested = false;
    ZoomIndex = 0;
    if (UsingData.Widget.IsValid() && UsingData.Pawn.IsValid() && UsingData.Mesh.IsValid())
    {
        // A use is running (perhaps ending): it keeps its start, so the end returns to where it began.
        // A pawn taken over by another player's pawn gets its input back now: the end of use
        // gives it back only to the pawn then in use.
        if (UsingData.Pawn.Get() != Pawn)
        {
            GiveBackInput();
        }
        UsingData.Widget = Widget;
        UsingData.Pawn = Pawn;
        UsingData.Mesh = Mesh;
    }
    else
    {
        BuildUsingData(Hit, Widget, PlayerCont, Pawn, Mesh);
    }
    UpdateZoomFromData();
    UpdateLerpers();
    // Kept for the end of use, which must know whether this use moved the pawn even after the
    // widget is gone.
    bUseMovesPawn = GetSettings(Widget).bMovePawnToViewScreen;
    if (bUseMovesPawn)
    {
        PlayerCont->SetIgnoreMoveInput(true);
        PlayerCont->SetIgnoreLookInput(true);
    }
    AddScreenImageToViewport();
    Widget->FocusTerminal(true, PlayerCont);
    // A second use (another screen) would otherwise give the focus back to the first screen.
    if (!bFocusTaken)
    {
        InputBeforeUse = Widget->GetCachedInputModeAndFocus();
    }
    // On a running use, the stored controller and hit stay those of the use that built the data.
    OnUse(UsingData.PlayerController.Get(), UsingData.Pawn.Get(), UsingData.UsingHit);
}

// Sweeps a box over the actor's bounds to collect other actors overlapping it; those, and this
// actor's non-screen parts, are ignored so the traces reach the screens through them. Each screen
// mesh is traced toward, ending 10 units past its centre, starting from the location of the best
// hit so far. The closest hit wins. Returns false when no screen is hit or the hit face shows no
// widget, though InOutHit is still updated in the latter case.
bool AQuorvinActor::TraceForScreen(FHitResult& InOutHit, UQuorvinWidget*& OutWidget, UStaticMeshComponent*& OutMesh) const
{
    UWorld* World = GetWorld();
    if (World == nullptr)
    {
        return false;
    }
    FVector Origin, Extent;
    GetActorBounds(false, Origin, Extent, true);
    const FQuat Rotation = GetRootComponent() != nullptr ? GetRootComponent()->GetComponentQuat() : FQuat::Identity;
    const FCollisionResponseParams AllBlock(ECR_Block);
    TArray<FHitResult> Overlaps;
    World->SweepMultiByChannel(Overlaps, Origin, Origin + FVector(0, 0, 1), Rotation, ECC_Visibility,
                               FCollisionShape::MakeBox(Extent), FCollisionQueryParams(TEXT("QuorvinActorUse"), true), AllBlock);
    FCollisionQueryParams Params(TEXT("QuorvinActorUse"), true);
    for (const FHitResult& Overlap : Overlaps)
    {
        if (Overlap.bBlockingHit && Overlap.GetActor() != this)
        {
            Params.AddIgnoredActor(Overlap.GetActor());
        }
    }
    TArray<UPrimitiveComponent*> Primitives;
    GetComponents(Primitives);
    for (UPrimitiveComponent* Primitive : Primitives)
    {
        if (!IsScreenMesh(Primitive))
        {
            Params.AddIgnoredComponent(Primitive);
        }
    }

    FHitResult Best = InOutHit;
    double BestDistance = 3.4028235e38;
    UStaticMeshComponent* BestMesh = nullptr;
    for (const FQVScreenMeshData& Record : ScreenMeshRecords)
    {
        UStaticMeshComponent* Mesh = Record.Mesh.Get();
        if (Mesh == nullptr)
        {
            continue;
        }
        FVector Direction = Mesh->GetComponentLocation() - Best.Location;
        // A near-zero direction is left unnormalized, so the trace ends at about the mesh centre.
        if (Direction.SizeSquared() > 0.001)
        {
            Direction.Normalize();
        }
        FHitResult Trace;
        if (World->LineTraceSingleByChannel(Trace, Best.Location, Mesh->GetComponentLocation() + Direction * 10.0, ECC_Visibility,
                                            Params, AllBlock) &&
            Trace.Distance < BestDistance)
        {
            Best = Trace;
            BestDistance = Trace.Distance;
            BestMesh = Cast<UStaticMeshComponent>(Trace.GetComponent());
        }
    }
    if (BestMesh == nullptr)
    {
        return false;
    }
    InOutHit = WithFaceIndexAtLeastZero(Best);
    int32 Section = INDEX_NONE;
    OutWidget = GetWidget(BestMesh->GetMaterialFromCollisionFaceIndex(InOutHit.FaceIndex, Section));
    OutMesh = BestMesh;
    return OutWidget != nullptr;
}

// For an instanced mesh, the size is the hit instance's scale times the static mesh's bounding box
// size. If either can't be read, the cleared defaults stay until the clamps below.
void AQuorvinActor::BuildUsingData(const FHitResult& Hit, UQuorvinWidget* Widget, APlayerController* PlayerCont, APawn* Pawn,
                                   UStaticMeshComponent* Mesh)
{
    UsingData = FQVActorUsingData();
    UsingData.UsingHit = Hit;
    UsingData.Widget = Widget;
    UsingData.PlayerController = PlayerCont;
    UsingData.Pawn = Pawn;
    UsingData.Mesh = Mesh;
    if (Pawn != nullptr)
    {
        if (const USceneComponent* Root = Pawn->GetRootComponent())
        {
            UsingData.PawnStartLocation = Root->GetComponentLocation();
            UsingData.PawnStartRotation = Root->GetComponentRotation();
        }
        if (const AController* Controller = Pawn->GetController())
        {
            UsingData.ControlStartRotation = Controller->GetControlRotation();
        }
    }
    if (Mesh != nullptr)
    {
        if (const auto* Instanced = Cast<UInstancedStaticMeshComponent>(Mesh))
        {
            FTransform Instance;
            if (Instanced->GetInstanceTransform(Hit.Item, Instance, true) && Mesh->GetStaticMesh() != nullptr)
            {
                UsingData.MeshWorldScale = Instance.GetScale3D();
                UsingData.MeshSize = Instance.GetScale3D() * 2.0 * Mesh->GetStaticMesh()->GetBoundingBox().GetExtent();
            }
        }
        else
        {
            UsingData.MeshWorldScale = Mesh->GetComponentScale();
            UsingData.MeshSize = UQuorvinBPFL::GetAbsoluteMeshSize(Mesh, -1);
        }
        UsingData.SideHit = UQuorvinBPFL::GetSideHitOnMesh(Mesh, Hit);
    }
    // The clamps keep LerpPawnAndMesh's division of size by scale, and its size ratios, away from
    // zero.
    UsingData.MeshWorldScale = ScaleAwayFromZero(UsingData.MeshWorldScale);
    UsingData.MeshSize = AtLeast(UsingData.MeshSize, 0.0001);
}

void AQuorvinActor::EndUse()
{
    // A use whose widget is gone can still end (in the next Tick, without lerps).
    if (!bTerminalInUse && !UsingData.Widget.IsValid())
    {
        return;
    }
    // Input mode and focus are reverted at once, the lerpers are aimed back at the start only when
    // the widget still owns them, and the present pose becomes the start of the return.
    // CompleteEndOfUse runs later from TickEndOfUse.
    bEndUseRequested = true;
    ZoomIndex = 0;
    QVInputUtils::RevertInputModeAndFocus(InputBeforeUse);
    if (UsingData.Widget.IsValid())
    {
        UpdateLerpers();
    }
    UpdateZoomFromData();
}

void AQuorvinActor::EndUseImmediately()
{
    // Gives input back at once and takes the pawn's present location as its start location, so the
    // return lerp leaves it where it stands while its rotation still returns.
    EndUse();
    APawn* Pawn = UsingData.Pawn.Get();
    if (Pawn == nullptr)
    {
        return;
    }
    if (AController* Controller = Pawn->GetController())
    {
        Controller->ResetIgnoreMoveInput();
        Controller->ResetIgnoreLookInput();
    }
    const USceneComponent* Root = Pawn->GetRootComponent();
    UsingData.PawnStartLocation = Root != nullptr ? Root->GetComponentLocation() : FVector::ZeroVector;
}

// Only the pawn in use can zoom. Example: with three zoom steps at index 2, zooming in asks for
// index 3 and fails, leaving everything as it was.
bool AQuorvinActor::Zoom(APlayerController* PlayerCont, bool bIn)
{
    if (!bTerminalInUse || bEndUseRequested || PlayerCont == nullptr || PlayerCont->GetPawn() == nullptr ||
        PlayerCont->GetPawn() != UsingData.Pawn.Get())
    {
        return false;
    }
    const int32 Next = bIn ? ZoomIndex + 1 : ZoomIndex - 1;
    if (!GetSettings(UsingData.Widget.Get()).ZoomTransforms.IsValidIndex(Next))
    {
        return false;
    }
    ZoomIndex = Next;
    UpdateLerpers();
    UpdateZoomFromData();
    return true;
}

void AQuorvinActor::TickEndOfUse()
{
    // A widget that is gone leaves no lerps to run and no Escape key to end the use with.
    if (bTerminalInUse && !UsingData.Widget.IsValid())
    {
        EndUseWithoutWidget();
        return;
    }
    // Waiting for the delayed actions lets the last mesh scale and pawn placement apply before the
    // use ends, since the lambdas do nothing once the terminal is no longer in use.
    if (!bEndUseRequested || !AllLerpsDone(UsingData.Widget.Get()) || DelayedActions.Num() > 0)
    {
        return;
    }
    CompleteEndOfUse();
}

void AQuorvinActor::CompleteEndOfUse()
{
    // The flags are cleared and input given back before OnEndUse, and the using data is cleared
    // only after it, so handlers still see the pawn, controller and hit.
    bTerminalInUse = false;
    bEndUseRequested = false;
    GiveBackInput();
    RemoveScreenImageFromViewport();
    OnEndUse(UsingData.PlayerController.Get(), UsingData.Pawn.Get(), UsingData.UsingHit);
    UsingData = FQVActorUsingData();
}

void AQuorvinActor::PutScreenAtRest(UQuorvinWidget* Widget)
{
    const FQuorvinActorSettings& Settings = GetSettings(Widget);
    FQVActorLerpers& Lerpers = GetLerpers(Widget);
    // Both ends at the default: the lerper reads the default wherever its counter stands.
    Lerpers.BrightnessLerper.LerpA = Lerpers.BrightnessLerper.LerpB = Settings.DefaultScreenBrightness;
    Lerpers.OpacityLerper.LerpA = Lerpers.OpacityLerper.LerpB = Settings.DefaultScreenOpacity;
    // The material is set directly, since the lerps of a widget no longer in use are not ticked.
    if (UMaterialInstanceDynamic* Material = FindDynMat(Widget))
    {
        Material->SetScalarParameterValue(TEXT("Brightness"), Settings.DefaultScreenBrightness);
        Material->SetScalarParameterValue(TEXT("Opacity"), Settings.DefaultScreenOpacity);
    }
}

void AQuorvinActor::EndUseWithoutWidget()
{
    // The lerpers belonged to the widget: the pawn, the screen mesh and the rest of the actor go
    // back to where the use found them at once, and the use ends.
    if (!bEndUseRequested)
    {
        EndUse();
    }
    // Only a use that moved the pawn changed the mesh scale and the actor opacity, so only such a
    // use restores them.
    if (bUseMovesPawn)
    {
        ApplyMeshScale(UsingData.MeshWorldScale);
        if (APawn* Pawn = UsingData.Pawn.Get())
        {
            Pawn->SetActorLocation(UsingData.PawnStartLocation);
            Pawn->SetActorRotation(UsingData.PawnStartRotation);
            if (AController* Controller = Pawn->GetController())
            {
                Controller->SetControlRotation(UsingData.PawnStartRotation);
            }
        }
        if (CurrentActorOpacity != 1.0f)
        {
            SetActorOpacity(1.0f);
        }
    }
    // Cleared so no later tick pins the pawn to the screen.
    bPinPawnToScreen = false;
    CompleteEndOfUse();
}

void AQuorvinActor::GiveBackInput()
{
    // The controller of the using pawn, or, when the pawn is gone, the controller the use began with.
    APawn* Pawn = UsingData.Pawn.Get();
    AController* Controller = Pawn != nullptr ? Pawn->GetController() : UsingData.PlayerController.Get();
    if (Controller != nullptr)
    {
        Controller->ResetIgnoreMoveInput();
        Controller->ResetIgnoreLookInput();
    }
}

APawn* AQuorvinActor::GetUsingPawn() const
{
    return UsingData.Pawn.Get();
}

APlayerController* AQuorvinActor::GetUsingPlayerController() const
{
    const APawn* Pawn = UsingData.Pawn.Get();
    // Reads the pawn's present controller rather than the stored one, so this is null when the
    // pawn is no longer player controlled.
    return Pawn != nullptr ? Cast<APlayerController>(Pawn->GetController()) : nullptr;
}

UQuorvinWidget* AQuorvinActor::GetUsingWidget() const
{
    return UsingData.Widget.Get();
}
