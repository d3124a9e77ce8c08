#pragma once

// UGameViewportClient: the game's viewport: the world it shows, its size in pixels, the DPI scale
// between pixels and slate units, how the game captures the mouse, and the user-interface widgets shown over the
// game, each at a Z order (higher in front). The Slate side that shows those widgets lives with
// the user-interface modules; this object only keeps the list.

#include "CoreMinimal.h"
#include "Templates/UniquePtr.h"
#include "UObject/Object.h"
#include "UnrealClient.h"
#include "Engine/World.h"
#include "GameViewportClient.generated.h"

class SWidget;

UENUM()
enum class EMouseCaptureMode : uint8
{
    NoCapture,
    CapturePermanently,
    CapturePermanently_IncludingInitialMouseDown,
    CaptureDuringMouseDown,
    CaptureDuringRightMouseDown,
};

/** One widget shown over the game. */
struct FViewportWidgetEntry
{
    TSharedRef<SWidget> Widget;
    int32 ZOrder = 0;
};

UCLASS()
class ENGINE_API UGameViewportClient : public UObject
{
    GENERATED_BODY()

public:
    UGameViewportClient();

    /** Shows World from now on. */
    void Init(UWorld* InWorld) { World = InWorld; }
    UWorld* GetWorld() const override { return World.Get(); }

    /** The viewport's size in pixels. */
    void GetViewportSize(FVector2D& OutViewportSize) const;
    FViewport* GetGameViewport() const { return Viewport.Get(); }
    /** Resizes the viewport (announcing the change when there is one). */
    void SetViewportSize(FIntPoint NewSize);

    float GetDPIScale() const { return DPIScale; }
    /** Non-positive scales are ignored. */
    void SetDPIScale(float InScale);

    EMouseCaptureMode GetMouseCaptureMode() const { return MouseCaptureMode; }
    void SetMouseCaptureMode(EMouseCaptureMode Mode) { MouseCaptureMode = Mode; }

    /** Whether the game ignores the player's input (the user interface alone takes it). */
    bool IgnoreInput() const { return bIgnoreInput; }
    void SetIgnoreInput(bool bInIgnoreInput) { bIgnoreInput = bInIgnoreInput; }

    /** Whether the cursor is hidden while the game has the mouse captured. */
    bool HideCursorDuringCapture() const { return bHideCursorDuringCapture; }
    void SetHideCursorDuringCapture(bool bInHideCursorDuringCapture) { bHideCursorDuringCapture = bInHideCursorDuringCapture; }

    /** Shows Content over the game at ZOrder; above the widgets of a lower or equal order. */
    void AddViewportWidgetContent(TSharedRef<SWidget> Content, const int32 ZOrder = 0);
    void RemoveViewportWidgetContent(TSharedRef<SWidget> Content);
    void RemoveAllViewportWidgets() { ViewportWidgets.Empty(); }
    /** Lowest Z order first. */
    const TArray<FViewportWidgetEntry>& GetViewportWidgets() const { return ViewportWidgets; }
    bool HasViewportWidgetContent(const TSharedRef<SWidget>& Content) const;

private:
    /** Weak: the world is kept by its own root reference and ends with DestroyWorld. */
    UPROPERTY()
    TWeakObjectPtr<UWorld> World;

    TUniquePtr<FViewport> Viewport;
    float DPIScale = 1.0f;
    EMouseCaptureMode MouseCaptureMode = EMouseCaptureMode::CapturePermanently_IncludingInitialMouseDown;
    bool bIgnoreInput = false;
    bool bHideCursorDuringCapture = false;
    TArray<FViewportWidgetEntry> ViewportWidgets;
};
