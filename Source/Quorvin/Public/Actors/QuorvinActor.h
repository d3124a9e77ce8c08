#pragma once

// AQuorvinActor: puts terminals into the 3D world. Each AddTerminalToMesh_* call shows a terminal
// widget on material slots of one of the actor's static meshes, through a dynamic instance of a
// screen material that the actor feeds with the widget's render products every frame. A player
// uses a terminal with Use (keyboard focus, optional glide of the pawn to the screen, zoom stops,
// an overlay of the image over the viewport) and leaves it with EndUse.

#include "Actors/QVActorLerpers.h"
#include "Actors/QVActorUsingData.h"
#include "Actors/QVScreenMeshData.h"
#include "Actors/QuorvinActorSettings.h"
#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Styling/SlateBrush.h"
#include "UserWidgets/QVTerminalWidgetHost.h"
#include "UserWidgets/QuorvinWidget.h"
#include "Utils/QVFrameDelayedActions.h"
#include "Widgets/SCanvas.h"
#include "QuorvinActor.generated.h"

class APawn;
class APlayerController;
class SImage;
class SWeakWidget;
class UTextureRenderTarget2D;

UCLASS()
class QUORVIN_API AQuorvinActor : public AActor, public IQVTerminalWidgetHost
{
    GENERATED_BODY()

public:
    AQuorvinActor();

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;
    void PreInitializeComponents() override;
    void Destroyed() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    /** Class passed to UQuorvinWidget::Create for new terminals; none falls back to the plugin's widget blueprint. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Actor")
    TSubclassOf<UQuorvinWidget> QuorvinWidgetClass;

    // ---------------------------------------------------------------- terminals on meshes
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Actor",
              meta = (ToolTip = "Puts the terminal on every slot of the mesh; a new widget when none is given."))
    UQuorvinWidget* AddTerminalToMesh_AllSlots(UStaticMeshComponent* Mesh, const FQuorvinActorSettings& Settings,
                                               UQuorvinWidget* QuorvinWidget = nullptr);

    UFUNCTION(BlueprintCallable, Category = "Quorvin|Actor", meta = (ToolTip = "Puts the terminal on the slot at an index."))
    UQuorvinWidget* AddTerminalToMesh_SlotIndex(UStaticMeshComponent* Mesh, int32 SlotIndex, const FQuorvinActorSettings& Settings,
                                                UQuorvinWidget* QuorvinWidget = nullptr);

    UFUNCTION(BlueprintCallable, Category = "Quorvin|Actor", meta = (ToolTip = "Puts the terminal on the slots at several indices."))
    UQuorvinWidget* AddTerminalToMesh_SlotIndices(UStaticMeshComponent* Mesh, const TArray<int32>& SlotIndices,
                                                  const FQuorvinActorSettings& Settings, UQuorvinWidget* QuorvinWidget = nullptr);

    UFUNCTION(BlueprintCallable, Category = "Quorvin|Actor", meta = (ToolTip = "Puts the terminal on the slot of a name."))
    UQuorvinWidget* AddTerminalToMesh_SlotName(UStaticMeshComponent* Mesh, FName SlotName, const FQuorvinActorSettings& Settings,
                                               UQuorvinWidget* QuorvinWidget = nullptr);

    UFUNCTION(BlueprintCallable, Category = "Quorvin|Actor", meta = (ToolTip = "Puts the terminal on the slots of several names."))
    UQuorvinWidget* AddTerminalToMesh_SlotNames(UStaticMeshComponent* Mesh, const TArray<FName>& SlotNames,
                                                const FQuorvinActorSettings& Settings, UQuorvinWidget* QuorvinWidget = nullptr);

    UFUNCTION(BlueprintPure, Category = "Quorvin|Actor", meta = (ToolTip = "Returns the screen resolution for the given widget in pixels."))
    FIntPoint GetScreenResolution(const UQuorvinWidget* QuorvinWidget) const;

    UFUNCTION(BlueprintPure, Category = "Quorvin|Actor")
    float GetScreenBrightness(UQuorvinWidget* QuorvinWidget) const;

    UFUNCTION(BlueprintPure, Category = "Quorvin|Actor")
    float GetScreenOpacity(UQuorvinWidget* QuorvinWidget) const;

    UFUNCTION(BlueprintCallable, Category = "Quorvin|Actor",
              meta = (ToolTip = "Set screen brightness on dynamic material instance (1.0 is default brightness)"))
    void SetScreenBrightness(UQuorvinWidget* QuorvinWidget, float Brightness);

    UFUNCTION(BlueprintCallable, Category = "Quorvin|Actor",
              meta = (ToolTip = "Set screen opacity on dynamic material instance (1.0 is default opacity)"))
    void SetScreenOpacity(UQuorvinWidget* QuorvinWidget, float Opacity);

    UFUNCTION(BlueprintPure, Category = "Quorvin|Actor")
    TArray<UStaticMeshComponent*> GetScreenMeshes() const;

    UFUNCTION(BlueprintPure, Category = "Quorvin|Actor", meta = (ToolTip = "Returns the first widget of the actor (useful when it has only one)."))
    UQuorvinWidget* GetQuorvinWidget() const;

    UFUNCTION(BlueprintPure, Category = "Quorvin|Actor", meta = (ToolTip = "Returns all widgets of the actor."))
    TArray<UQuorvinWidget*> GetQuorvinWidgets() const;

    // ---------------------------------------------------------------- use, zoom and end of use
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Actor",
              meta = (ToolTip = "Begin using the terminal (route controller input to the widget). UsingHit is the hit that located the actor."))
    void Use(APlayerController* PlayerCont, const FHitResult& UsingHit);

    UFUNCTION(BlueprintCallable, Category = "Quorvin|Actor", meta = (ToolTip = "End using the terminal."))
    void EndUse();

    UFUNCTION(BlueprintCallable, Category = "Quorvin|Actor", meta = (ToolTip = "End using the terminal immediately (i.e. skips zoom out)."))
    void EndUseImmediately();

    UFUNCTION(BlueprintCallable, Category = "Quorvin|Actor", meta = (ToolTip = "If bIn is true, zoom in, otherwise zoom out."))
    bool Zoom(APlayerController* PlayerCont, bool bIn);

    UFUNCTION(BlueprintPure, Category = "Quorvin|Actor")
    APawn* GetUsingPawn() const;

    UFUNCTION(BlueprintPure, Category = "Quorvin|Actor")
    APlayerController* GetUsingPlayerController() const;

    UFUNCTION(BlueprintPure, Category = "Quorvin|Actor")
    UQuorvinWidget* GetUsingWidget() const;

    /** At the start of a use. */
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|Actor")
    void OnUse(APlayerController* PlayerCont, APawn* Pawn, const FHitResult& UsingHit);
    virtual void OnUse_Implementation(APlayerController* PlayerCont, APawn* Pawn, const FHitResult& UsingHit) {}

    /** Fired when the end of use completes. */
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|Actor", meta = (ToolTip = "Called when EndUse() is called."))
    void OnEndUse(APlayerController* PlayerCont, APawn* Pawn, const FHitResult& UsingHit);
    virtual void OnEndUse_Implementation(APlayerController* PlayerCont, APawn* Pawn, const FHitResult& UsingHit) {}

    // ---------------------------------------------------------------- viewport overlay
    UFUNCTION(BlueprintPure, Category = "Quorvin|Actor")
    FVector2D GetScreenSpaceLocationOfTopLeftCornerOfScreenMesh() const;

    // ---------------------------------------------------------------- terminal host
    /** Sets "bShow" to 0 on every screen material until the next frame with a render. */
    void OnViewportResized() override;
    FVector2D GetTerminalRenderSize(const UQuorvinWidget* Widget) const override;

protected:
    /** One entry per terminal: its screen material and its widget. */
    UPROPERTY(Transient, Instanced)
    TMap<TObjectPtr<UMaterialInstanceDynamic>, TObjectPtr<UQuorvinWidget>> DynMatWidgetMap;

    /** Settings of every widget this actor created. */
    UPROPERTY(Transient)
    TMap<TObjectPtr<UQuorvinWidget>, FQuorvinActorSettings> ActorSettingsMap;

    /** The four lerpers of every widget this actor created. */
    UPROPERTY(Transient)
    TMap<TObjectPtr<UQuorvinWidget>, FQVActorLerpers> LerperMap;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|Actor")
    bool bTerminalInUse = false;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|Actor")
    bool bEndUseRequested = false;

    UMaterialInstanceDynamic* AddDynMatWidgetPair(const FQuorvinActorSettings& Settings, UQuorvinWidget*& Widget);
    UQuorvinWidget* CreateWidget(const FQuorvinActorSettings& Settings);
    UMaterialInstanceDynamic* CreateDynMat(const FQuorvinActorSettings& Settings);
    UQuorvinWidget* GetWidget(const UMaterialInterface* Material) const;
    const FQuorvinActorSettings& GetSettings(const UQuorvinWidget* Widget) const;
    /** The widget's lerpers; a widget without an entry gets a record of its own, kept beside the map. */
    FQVActorLerpers& GetLerpers(const UQuorvinWidget* Widget);
    const FQVScreenMeshData* GetScreenMeshData(const UQuorvinWidget* Widget) const;
    bool WasAnyMeshRecentlyRendered() const { return ScreenMeshRecords.Num() > 0; }

    /** The frame-delayed actions of the actor, ticked first in every Tick. */
    FQVFrameDelayedActions DelayedActions;
    TArray<FQVScreenMeshData> ScreenMeshRecords;

    FQVActorUsingData UsingData;
    float CurrentActorOpacity = 1.0f;
    FVector ZoomFromPawnLocation = FVector::ZeroVector;
    FRotator ZoomFromPawnRotation = FRotator::ZeroRotator;
    FRotator ZoomFromControlRotation = FRotator::ZeroRotator;
    FVector ZoomFromMeshScale = FVector::ZeroVector;
    float ZoomFromActorOpacity = 0.0f;
    int32 ZoomIndex = 0;
    bool bPinPawnToScreen = false;
    FVector PinnedZoomLoc = FVector::ZeroVector;
    FRotator PinnedZoomRot = FRotator::ZeroRotator;

    bool bScreenImageInViewport = false;
    TSharedPtr<SCanvas> ViewportCanvas;
    TSharedPtr<SWeakWidget> ViewportWeakWidget;
    TSharedPtr<SImage> ViewportImage;
    FSlateBrush ViewportImageBrush;
    SCanvas::FSlot* ViewportBackgroundSlot = nullptr;
    SCanvas::FSlot* ViewportImageSlot = nullptr;

    // Viewport overlay.
    void BuildViewportWidgets();
    void AddScreenImageToViewport();
    void RemoveScreenImageFromViewport();
    void UpdateViewportWidgets(UTextureRenderTarget2D* RenderTarget);

private:
    /** Shared steps of the AddTerminalToMesh_* calls once the slot argument passed its check. */
    UQuorvinWidget* AddTerminalToSlots(UStaticMeshComponent* Mesh, const TArray<int32>& Slots, const FQuorvinActorSettings& Settings,
                                       UQuorvinWidget* QuorvinWidget);
    /** Whether Component is the mesh of a screen record. */
    bool IsScreenMesh(const UPrimitiveComponent* Component) const;
    /** The first material entry of Widget; null when it has none. */
    UMaterialInstanceDynamic* FindDynMat(const UQuorvinWidget* Widget) const;
    FVector2D GetScreenMeshSize2D(const FQVScreenMeshData& Record) const;
    /** The material update of one terminal, then the use steps for the widget in use. */
    void UpdateScreen(UMaterialInstanceDynamic* Material, UQuorvinWidget* Widget, float DeltaSeconds);
    void TickEndOfUse();
    /** Leaves the use: input back, overlay removed, OnEndUse, the using record cleared. */
    void CompleteEndOfUse();
    void BuildUsingData(const FHitResult& Hit, UQuorvinWidget* Widget, APlayerController* PlayerCont, APawn* Pawn,
                        UStaticMeshComponent* Mesh);
    /** The screen under a hit on the actor's frame, found by tracing toward each screen mesh. */
    bool TraceForScreen(FHitResult& InOutHit, UQuorvinWidget*& OutWidget, UStaticMeshComponent*& OutMesh) const;
    const FQuorvinActorZoomTransform& GetZoomTransform() const;

    // Lerps (the pawn, the screen and the rest of the actor).
    void UpdateZoomFromData();
    void UpdateLerpers();
    bool AllLerpsDone(const UQuorvinWidget* Widget);
    void TickUseSteps(UMaterialInstanceDynamic* Material, UQuorvinWidget* Widget, float DeltaSeconds);
    void LerpPawnAndMesh();
    void LerpActorOpacity();
    void LerpPawnLocAndRot(const FVector& TargetScale);
    void PinPawnToScreen();
    float GetPawnAlpha();
    /** The using mesh's scale (or its hit instance's) at the pawn alpha of now, toward TargetScale. */
    void ApplyMeshScale(const FVector& Scale);
    /** Scale with every axis at least 0.0001 across, keeping its sign: a mirrored screen stays mirrored. */
    static FVector ScaleAwayFromZero(const FVector& Scale);

    /** The player's input before the current use, recorded by the first Use that took the focus. */
    FQVCachedInputModeAndFocus InputBeforeUse;
    /** Whether the current use moves the pawn, kept for an end of use whose widget is gone. */
    bool bUseMovesPawn = false;
    /** A screen's brightness and opacity back at its defaults at once, its lerpers resting there. */
    void PutScreenAtRest(UQuorvinWidget* Widget);
    /** Ends the current use at once when its widget is gone: nothing is left to play the lerps back. */
    void EndUseWithoutWidget();
    /** Ends the ignoring of move and look input that a use began. */
    void GiveBackInput();
    /** Sets "Opacity" on the dynamic materials of every mesh of the actor that is not a screen. */
    void SetActorOpacity(float Value);

    /** Lerpers of widgets that have no entry in LerperMap, one record per widget. */
    TMap<TWeakObjectPtr<const UQuorvinWidget>, FQVActorLerpers> UnlistedLerpers;
};
