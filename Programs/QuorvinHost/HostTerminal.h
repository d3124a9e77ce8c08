#pragma once

// The demonstration terminal run inside the host: the terminal widget, shown in the game viewport,
// owns the root screen (with its worker and renderer) and the scene; it ticks itself with the
// viewport's Slate tick, paints the published image into its Slate tree and takes the keys Slate
// gives it. This class makes it and answers the host's questions about the image.

#include "CoreMinimal.h"

class APlayerController;
class UQuorvinHostTerminalScreen;
class UQuorvinHostTerminalWidget;
class UTextureRenderTarget2D;

class FHostTerminal
{
public:
    FHostTerminal() = default;
    ~FHostTerminal();
    FHostTerminal(const FHostTerminal&) = delete;
    FHostTerminal& operator=(const FHostTerminal&) = delete;

    /**
     * Makes the terminal widget for Player with the plugin's default themes and initialises it, which
     * makes its root screen with the scene; the caller puts it into the viewport.
     */
    bool Start(APlayerController* Player, const TArray<FString>& Apps, FString& OutError);

    UQuorvinHostTerminalWidget* GetWidget() const { return Widget; }

    /** The image the renderer published last, or null before the first. */
    UTextureRenderTarget2D* GetPublishedImage() const;

    /** An image is published, it shows the cells of the newest change, and no render chain is in flight. */
    bool IsImageCurrent() const;

    /** Writes the published image as PNG; false (with the error logged) when there is none or it cannot be written. */
    bool WritePNG(const FString& Path) const;

    UQuorvinHostTerminalScreen* GetScreen() const;

    /** The focused box and what was typed in each box, for the host's closing line. */
    FString Describe() const;

private:
    UQuorvinHostTerminalWidget* Widget = nullptr;
    /** The engine frame the terminal started in: the first image must show the scene of then on. */
    uint64 StartFrame = 0;
};
