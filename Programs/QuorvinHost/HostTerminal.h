#pragma once

// The terminal run inside the host: the terminal widget, shown in the game viewport, owns the root
// screen (with its worker and renderer) and what it shows (the command shell, or the demonstration
// scene); it ticks itself with the
// viewport's Slate tick, paints the published image into its Slate tree and takes the keys Slate
// gives it. This class makes it, says what it shows and when it last changed, and hands out its
// image's answers (FHostTerminalImage).

#include "CoreMinimal.h"
#include "HostTerminalImage.h"
#include "Templates/Function.h"

class APlayerController;
class UClass;
class UQuorvinHostTerminalScreen;
class UQuorvinScreen;
class UQuorvinHostTerminalWidget;
class UQVANSICatApp;
class UQVANSIFileRenderer;

class FHostTerminal
{
public:
    FHostTerminal() = default;
    ~FHostTerminal();
    FHostTerminal(const FHostTerminal&) = delete;
    FHostTerminal& operator=(const FHostTerminal&) = delete;

    /**
     * Makes the terminal widget for Player with the plugin's default themes and initialises it, which
     * makes its root screen and opens the start-up applets (the shell), or with bDemoScene makes the
     * demonstration scene's root screen instead; the widget goes into the viewport. ScreenClass, when
     * given, is the root screen class instead, without start-up applets.
     */
    bool Start(APlayerController* Player, bool bDemoScene, const TArray<FString>& Apps, FString& OutError,
               UClass* ScreenClass = nullptr);

    UQuorvinHostTerminalWidget* GetWidget() const { return Widget; }

    /** What the host asks of the terminal's published image. */
    FHostTerminalImage GetImage() const;

    /** The engine frame of the newest change: the start, a key, or MarkChanged. */
    uint64 GetLastChangeFrame() const;

    /** The demonstration scene's root screen; null in another root screen class. */
    UQuorvinHostTerminalScreen* GetScreen() const;
    /** Hides the scene and opens the ANSICat applet on Path (a file or an http/https URL). */
    bool ShowAnsiFile(const FString& Path) const;
    /** An ANSICat applet of the terminal still draws its file (a redraw is due or paced output waits). */
    bool IsAnsiDrawing() const;
    /** An ANSICat applet of the terminal waits for the answer to its URL. */
    bool IsAnsiFetching() const;
    /** Why an ANSICat applet of the terminal could not fetch its URL; empty when none failed. */
    FString GetAnsiFetchError() const;
    /**
     * An ANSICat applet of the terminal shows its picture: the file was read (or a URL's request
     * started). After a load that failed the applet shows its dialog instead.
     */
    bool IsAnsiFileLoaded() const;
    /** The root screen, whatever its class. */
    UQuorvinScreen* GetRootScreen() const;
    /**
     * The terminal has nothing left to show: its screen is empty and every start-up applet could
     * not start, so none opens again.
     */
    bool HasNothingLeftToShow() const;

    /**
     * While held, the widget's ticks are the terminal's frames in which no time passes
     * (UQuorvinWidget::TermSettleTick).
     */
    void SetTimeHeld(bool bHeld) const;

    /** Switches every screen effect on: static, glow, afterimage, jitter, scan lines, barrel distortion, roll and flicker. */
    void EnableAllEffects() const;

    /** The terminal changed now (not by a key): the image is current once it shows this frame (FHostTerminalImage::ShowsChangesOf). */
    void MarkChanged();

    /**
     * The terminal's size and, for the demonstration scene, the focused box and what was typed in
     * each box (for the shell, the focused object), for the host's closing line.
     */
    FString Describe() const;

private:
    /** Predicate holds for an ANSICat applet of the terminal and its renderer. */
    bool AnyAnsiRenderer(TFunctionRef<bool(const UQVANSICatApp&, const UQVANSIFileRenderer&)> Predicate) const;

    UQuorvinHostTerminalWidget* Widget = nullptr;
    /** The engine frame the terminal started in: the first image must show the scene of then on. */
    uint64 StartFrame = 0;
    /** The engine frame of the newest change made by MarkChanged. */
    uint64 ChangeFrame = 0;
};
