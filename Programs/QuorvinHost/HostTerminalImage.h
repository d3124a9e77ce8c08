#pragma once

// What the host asks of a terminal's published image, for any terminal widget: the host's own
// terminal (FHostTerminal) and each terminal of the world mode. The root screen's renderer draws
// the image from its worker's frame results; these say which frame the image shows, whether more
// is on its way, and whether the renderer gave a drawing up.

#include "CoreMinimal.h"

struct FQVCellSnapshot;
class UQuorvinScreen;
class UQuorvinWidget;
class UTextureRenderTarget2D;

class FHostTerminalImage
{
public:
    /** The image of Widget's terminal; a null widget has none. */
    explicit FHostTerminalImage(const UQuorvinWidget* InWidget)
        : Widget(InWidget)
    {
    }

    /** The widget's root screen, whatever its class; null without one. */
    UQuorvinScreen* GetRootScreen() const;

    /** The size in pixels the terminal was last asked to draw at (its parent's). */
    FIntPoint GetAskedSize() const;

    /** The image the renderer published last, or null before the first. */
    UTextureRenderTarget2D* GetPublishedImage() const;

    /** The engine frame whose data the published image was drawn from; false before the first image. */
    bool GetPublishedDataFrame(uint64& OutFrame) const;

    /** An image is published and it shows what was drawn by engine frame Frame (see the code for animated screens). */
    bool ShowsChangesOf(uint64 Frame) const;

    /**
     * Nothing is left to draw at the moment: the worker took, applied and published everything
     * queued, the renderer took its newest result, and no render chain is in flight. A frame may
     * still be on its way to the worker, so this has to hold for a few frames in a row before the
     * image shows the terminal as it stands (which may be no image at all, for a screen that never
     * drew).
     */
    bool IsDrawingDone() const;

    /**
     * The renderer gave the newest drawing up: nothing is left to draw and no render chain is in
     * flight, yet every chain holding data newer than the published image broke (the renderer logs
     * why: a render target it cannot make at the terminal's size, for one). Without a change no
     * image of that data comes.
     */
    bool IsDrawingBroken() const;

    /**
     * Queues a request for the visible cells on the worker, behind everything drawn before it; the
     * worker fills it and sets its ready flag. Like a draw command it makes the terminal draw a
     * frame. Null without a worker.
     */
    TSharedPtr<FQVCellSnapshot> RequestCells() const;

    /** Writes the published image as PNG; false (with the error logged) when there is none or it cannot be written. */
    bool WritePNG(const FString& Path) const;

private:
    const UQuorvinWidget* Widget = nullptr;
};
