#pragma once

// What the host writes of a terminal at the end of a run: its published image (--terminal-png),
// the window's last painted frame (--png) and the visible cells (--cells-out). Each shows the
// terminal as it stands once it has nothing left to draw, and the cells and the pictures show the
// same screen: a program's output that arrives meanwhile makes the host look again.

#include "CoreMinimal.h"
#include "Templates/Function.h"

class FHostTerminal;
class FHostTerminalImage;

/**
 * The longest side, in pixels, of a terminal the host draws (--size, and --cells with the font's
 * cells). Memory and time grow with the pixels: at 8192 x 8192 a run takes about 2.5 GB, about a
 * second of CPU for each frame that draws on the CPU renderer, and 3 GB with its pictures.
 */
constexpr int32 MaxHostPixelSide = 8192;

/**
 * Why the renderer cannot draw the terminal's image at the size asked for (a render target that
 * would hold no pixels, as the glow of a terminal one pixel high, or more than a texture of this
 * renderer holds), naming the size; empty when it can.
 */
FString FindUndrawablePicture(const FHostTerminalImage& Image);

/**
 * Runs Frame until the terminal's image shows it as it stands: first until its worker holds
 * everything the screen drew (FramesUntilCaughtUp), then until the image shows what was drawn by
 * engine frame ChangeFrame, or by the frame the worker caught up in when that is later
 * (FHostTerminalImage::ShowsChangesOf), at the latest once the terminal has had nothing left to
 * draw for a few frames in a row (a screen that draws nothing after a change never publishes an
 * image of it). False when one of these does not happen in time, or at once when the renderer has
 * given the drawing up for a few frames in a row (FHostTerminalImage::IsDrawingBroken); OutWhy
 * then says which. Works for any terminal widget's image: the host's own and the world's.
 */
bool SettleTerminalImage(const FHostTerminalImage& Image, TFunctionRef<void()> Frame, uint64 ChangeFrame, FString& OutWhy);

/** What to write at the end of a run; empty paths are not written. */
struct FHostPictureRequest
{
    FString TerminalPngPath;
    FString CellsOutPath;
    /** The window's last painted frame is wanted (--png): it is painted after the terminal settled. */
    bool bPaintedPicture = false;
};

/**
 * Settles the terminal and writes what Request asks for. With the cells and a picture both asked
 * for, the cells are read twice around the settled image until both readings agree, so the
 * picture shows the cells written (a terminal that keeps changing is written as it is after a few
 * tries, and said). An image that cannot be settled writes no picture, and the cells are written
 * all the same. Frame runs one frame; Paint paints the window's frame once the terminal settled.
 * False (said) when something cannot be settled or written.
 */
bool WriteHostTerminalPictures(FHostTerminal& Terminal, const FHostPictureRequest& Request, TFunctionRef<void()> Frame,
                               TFunctionRef<void()> Paint);
