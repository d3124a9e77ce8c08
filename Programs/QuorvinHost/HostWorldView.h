#pragma once

// The world mode's picture: each frame the world is drawn from the player's camera into a render
// target of the viewport's size (on the GPU), which an image filling the game viewport shows
// (read back by the window's painter), with a crosshair at its centre marking what the Use key
// aims at. Terminal overlays of a use lie above it.

#include "CoreMinimal.h"
#include "Styling/SlateBrush.h"
#include "Widgets/SCanvas.h"

class APlayerController;
class SWidget;
class UGameViewportClient;
class UTextureRenderTarget2D;
class UWorld;

class FHostWorldView
{
public:
    explicit FHostWorldView(UGameViewportClient* InViewportClient);
    ~FHostWorldView();
    FHostWorldView(const FHostWorldView&) = delete;
    FHostWorldView& operator=(const FHostWorldView&) = delete;

    /**
     * Queues the view of Player's camera, with the crosshair unless a terminal is in use; false
     * (logged by the renderer) when it cannot be drawn.
     */
    bool Draw(const UWorld* World, const APlayerController* Player, const FLinearColor& Sky, bool bCrosshair);
    UTextureRenderTarget2D* GetTarget() const { return Target; }

private:
    UGameViewportClient* ViewportClient = nullptr;
    UTextureRenderTarget2D* Target = nullptr;
    FSlateBrush Brush;
    TSharedPtr<SCanvas> Canvas;
    SCanvas::FSlot* ImageSlot = nullptr;
    SCanvas::FSlot* CrossAcross = nullptr;
    SCanvas::FSlot* CrossUp = nullptr;
};
