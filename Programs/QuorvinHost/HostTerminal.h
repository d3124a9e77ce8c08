#pragma once

// The demonstration terminal run inside the host: a terminal widget object owning the root screen
// (with its worker and renderer) and the scene, ticked once per engine frame at the pixel size the
// host shows it at. Until the terminal widget routes input itself, the host's keys reach the
// focused screen object through RouteKeyToFocusedScreenObject.

#include "CoreMinimal.h"
#include "Structs/QVKeyEvent.h"

class UQuorvinHostTerminalScreen;
class UQuorvinWidget;
class UTextureRenderTarget2D;
class UWorld;

/**
 * Hands a key going down or up, or a typed character, to Widget's focused screen object, from
 * which it bubbles up to the root. False when no object has the focus or none handled the event.
 */
bool RouteKeyToFocusedScreenObject(UQuorvinWidget& Widget, const FQVKeyEvent& KeyEvent, bool bKeyUp);

class FHostTerminal
{
public:
    FHostTerminal() = default;
    ~FHostTerminal();
    FHostTerminal(const FHostTerminal&) = delete;
    FHostTerminal& operator=(const FHostTerminal&) = delete;

    /** Makes the widget in World with the plugin's default themes and its root screen with the scene. */
    bool Start(UWorld* World, FString& OutError);

    /** One terminal frame: the root screen's tick (walks, frame submitted, effects, renderer). */
    void Tick(float DeltaSeconds, const FIntPoint& PixelSize);

    /** Routes the key; when a screen object handled it, the frame is remembered as the newest change. */
    bool HandleKey(const FQVKeyEvent& KeyEvent, bool bKeyUp);

    /** The image the renderer published last, or null before the first. */
    UTextureRenderTarget2D* GetPublishedImage() const;

    /** An image is published, it shows the cells of the newest change, and no render chain is in flight. */
    bool IsImageCurrent() const;

    /** Writes the published image as PNG; false (with the error logged) when there is none or it cannot be written. */
    bool WritePNG(const FString& Path) const;

    UQuorvinHostTerminalScreen* GetScreen() const { return Screen; }

    /** The focused box and what was typed in each box, for the host's closing line. */
    FString Describe() const;

private:
    UQuorvinWidget* Widget = nullptr;
    UQuorvinHostTerminalScreen* Screen = nullptr;
    /** The engine frame of the newest change the published image must show. */
    uint64 LastChangeFrame = 0;
};
