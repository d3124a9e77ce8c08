/*
 * Each spawned actor takes its meshes from the static NextFrameMesh and NextScreenMesh slots in
 * its constructor, so a test fills those slots before spawning. The actor's widget class is
 * UQVActorTestWidget, whose constructor selects UQVActorTestScreen, reached back through
 * GetTestScreen. The remaining accessors forward protected members for assertions, and the overlay
 * wrappers drive the viewport code directly.
 */
#pragma once

// A terminal actor for tests: a frame mesh (the root) with a screen mesh in front of it (+X), made
// from meshes the test prepares before spawning; its widgets are test widgets whose root screens
// take render metrics from the test (a stepped worker, no rendering). It records OnUse and
// OnEndUse and opens its protected state to the tests.

#include "Actors/QuorvinActor.h"
#include "Support/QVTestRootScreen.h"
#include "Support/QVTestTerminalWidget.h"
#include "QVTestQuorvinActor.generated.h"

UCLASS()
class UQVActorTestScreen : public UQVTestRootScreen
{
    GENERATED_BODY()

public:
    // Writes LastRenderMetrics directly, standing in for the metrics a real render would produce.
    void SetRenderMetricsForTest(const FQVTermMetrics& Metrics) { LastRenderMetrics = Metrics; }
};

UCLASS()
class UQVActorTestWidget : public UQVTestTerminalWidget
{
    GENERATED_BODY()

public:
    UQVActorTestWidget()
    {
        SetScreenClass(UQVActorTestScreen::StaticClass());
        // An empty list, so the widget opens no applets at startup.
        SetStartupAppList({});
    }

    // Null when the widget's screen is not a UQVActorTestScreen, since the Cast fails.
    UQVActorTestScreen* GetTestScreen() const { return Cast<UQVActorTestScreen>(GetQuorvinScreen()); }
};

UCLASS()
class AQVTestQuorvinActor : public AQuorvinActor
{
    GENERATED_BODY()

public:
    /** The meshes the next actor's frame and screen components get. */
    static inline UStaticMesh* NextFrameMesh = nullptr;
    static inline UStaticMesh* NextScreenMesh = nullptr;

    AQVTestQuorvinActor()
    {
        Frame = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("Frame"));
        SetRootComponent(Frame);
        Screen = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("Screen"));
        Screen->SetupAttachment(Frame);
        // Six units along +X from the frame, which places the screen in front of it.
        Screen->SetRelativeLocation(FVector(6.0, 0.0, 0.0));
        // The class default object runs this constructor too; skipping it keeps the test's meshes
        // out of the class defaults.
        if (!HasAnyFlags(RF_ClassDefaultObject))
        {
            Frame->SetStaticMesh(NextFrameMesh);
            Screen->SetStaticMesh(NextScreenMesh);
        }
        QuorvinWidgetClass = UQVActorTestWidget::StaticClass();
    }

    UPROPERTY()
    TObjectPtr<UStaticMeshComponent> Frame;

    UPROPERTY()
    TObjectPtr<UStaticMeshComponent> Screen;

    int32 NumOnUse = 0;
    int32 NumOnEndUse = 0;
    FHitResult LastUseHit;

    int32 NumDynMats() const { return DynMatWidgetMap.Num(); }
    int32 NumRecords() const { return ScreenMeshRecords.Num(); }
    int32 NumCreatedWidgets() const { return ActorSettingsMap.Num(); }
    // Linear search over the map's values for the widget; null when the widget has no dynamic
    // material.
    UMaterialInstanceDynamic* MaterialOf(UQuorvinWidget* Widget) const
    {
        for (const auto& Entry : DynMatWidgetMap)
        {
            if (Entry.Value == Widget)
            {
                return Entry.Key;
            }
        }
        return nullptr;
    }
    FQVActorLerpers& LerpersOf(const UQuorvinWidget* Widget) { return GetLerpers(Widget); }
    bool IsInUse() const { return bTerminalInUse; }
    bool IsEnding() const { return bEndUseRequested; }
    int32 GetZoomIndex() const { return ZoomIndex; }
    bool IsOverlayInViewport() const { return bScreenImageInViewport; }
    // -1 marks a missing canvas, as (-1,-1) marks a missing slot below, so a test can tell absence
    // apart from a real zero.
    float GetOverlayOpacity() const { return ViewportCanvas.IsValid() ? ViewportCanvas->GetRenderOpacity() : -1.0f; }
    FVector2D GetImageSlotSize() const { return ViewportImageSlot != nullptr ? ViewportImageSlot->GetSize() : FVector2D(-1, -1); }
    FVector2D GetImageSlotPosition() const { return ViewportImageSlot != nullptr ? ViewportImageSlot->GetPosition() : FVector2D(-1, -1); }
    FVector2D GetBackgroundSlotSize() const { return ViewportBackgroundSlot != nullptr ? ViewportBackgroundSlot->GetSize() : FVector2D(-1, -1); }
    const FSlateBrush& GetOverlayBrush() const { return ViewportImageBrush; }
    float GetCurrentActorOpacity() const { return CurrentActorOpacity; }
    int32 NumPendingDelayedActions() const { return DelayedActions.Num(); }
    void AddOverlay() { AddScreenImageToViewport(); }
    void RemoveOverlay() { RemoveScreenImageFromViewport(); }
    void SizeOverlay(UTextureRenderTarget2D* Target) { UpdateViewportWidgets(Target); }

protected:
    // Counts the call and keeps the hit without calling the base version, so the actor's own use
    // handling does not run.
    void OnUse_Implementation(APlayerController* PlayerCont, APawn* Pawn, const FHitResult& UsingHit) override
    {
        ++NumOnUse;
        LastUseHit = UsingHit;
    }
    void OnEndUse_Implementation(APlayerController* PlayerCont, APawn* Pawn, const FHitResult& UsingHit) override { ++NumOnEndUse; }
};
