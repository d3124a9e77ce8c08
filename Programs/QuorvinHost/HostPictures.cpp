#include "HostPictures.h"

#include "CellBuffer/QVTextureUtils.h"
#include "CoreGlobals.h"
#include "Engine/TextureRenderTarget2D.h"
#include "HostFrameWaits.h"
#include "HostOutput.h"
#include "HostReplay.h"
#include "HostTerminal.h"
#include "Misc/FileHelper.h"
#include "Rendering/QVRenderSizes.h"
#include "ScreenObjects/QuorvinScreen.h"
#include "Structs/QVTermMetrics.h"

FString FindUndrawablePicture(const FHostTerminalImage& Image)
{
    const UQuorvinScreen* Screen = Image.GetRootScreen();
    if (Screen == nullptr)
    {
        return FString();
    }
    FQVTermMetrics Metrics = Screen->GetTermMetrics();
    Metrics.SizeInPixels = Image.GetAskedSize();
    const FQuorvinEffectsOptions& Effects = Screen->GetTermTheme().EffectsOptions;
    const int32 LargestSide = TextureUtils::GetMaxTextureDimension();
    FString Why;
    // The image and its glow are the render targets sized from the terminal's pixels; the glow is
    // a share of them.
    for (const auto& [Name, What] : {TPair<EQVTexName, const TCHAR*>(EQVTexName::MasterScreen, TEXT("the image")),
                                     TPair<EQVTexName, const TCHAR*>(EQVTexName::GlowCells, TEXT("its glow"))})
    {
        const FIntPoint Size = QVRenderSizes::GetRenderSize(Name, Metrics, Effects);
        if (Size.X < 1 || Size.Y < 1)
        {
            Why = FString::Printf(TEXT("%s would be %d x %d pixels"), What, Size.X, Size.Y);
        }
        else if (Size.X > LargestSide || Size.Y > LargestSide || !UTextureRenderTarget2D::CanHoldSize(Size.X, Size.Y))
        {
            Why = FString::Printf(TEXT("%s would be %d x %d pixels, more than a texture of this renderer holds (%d a side, %lld in all)"),
                                  What, Size.X, Size.Y, LargestSide, static_cast<long long>(UTextureRenderTarget2D::MaxPixels));
        }
        if (!Why.IsEmpty())
        {
            return FString::Printf(TEXT("the renderer cannot draw the terminal's image at %d x %d pixels (%s)"), Metrics.SizeInPixels.X,
                                   Metrics.SizeInPixels.Y, *Why);
        }
    }
    return FString();
}

namespace
{
/** Frames in a row with nothing left to draw after which the image shows the terminal as it stands. */
constexpr int32 DrawingDoneFrames = 3;
/** Readings of the cells around the settled image before a terminal that keeps changing is written as it is. */
constexpr int32 MaxCellReadings = 8;
} // namespace

bool SettleTerminalImage(const FHostTerminalImage& Image, TFunctionRef<void()> Frame, uint64 ChangeFrame, FString& OutWhy)
{
    // An image is of the worker's cells: it shows every key and frame only once the worker holds
    // all the screen drew. A worker that fell behind dropped the older frames' drawing and applied
    // the newest frame's, and an image of that frame would still lack what the screen drew again
    // after it: the image must be of the cells from here on.
    const UQuorvinScreen* Screen = Image.GetRootScreen();
    if (Screen == nullptr || !FramesUntilCaughtUp(*Screen, Frame))
    {
        OutWhy = TEXT("the terminal's worker did not catch up with its drawing in time");
        return false;
    }
    ChangeFrame = FMath::Max(ChangeFrame, GFrameCounter.load());
    int32 DoneFrames = 0;
    int32 BrokenFrames = 0;
    bool bDrawAsked = false;
    const bool bEnded = FramesUntil(Frame, [&Image, &DoneFrames, &BrokenFrames, &bDrawAsked, ChangeFrame]
    {
        // A drawing the renderer gave up stays undrawn: waiting longer shows nothing more.
        BrokenFrames = Image.IsDrawingBroken() ? BrokenFrames + 1 : 0;
        if (BrokenFrames >= DrawingDoneFrames)
        {
            return true;
        }
        DoneFrames = Image.IsDrawingDone() ? DoneFrames + 1 : 0;
        const bool bShown = Image.ShowsChangesOf(ChangeFrame);
        if (bShown || DoneFrames < DrawingDoneFrames)
        {
            return bShown;
        }
        // A terminal that never drew anything has no image at all: asking for its cells makes it
        // draw a frame of what it holds, once.
        if (Image.GetPublishedImage() == nullptr && !bDrawAsked)
        {
            bDrawAsked = Image.RequestCells().IsValid();
            DoneFrames = 0;
            return !bDrawAsked;
        }
        return true;
    });
    if (!bEnded)
    {
        OutWhy = TEXT("the terminal's image did not settle in time");
        return false;
    }
    if (BrokenFrames >= DrawingDoneFrames)
    {
        const FIntPoint Asked = Image.GetAskedSize();
        OutWhy = FString::Printf(TEXT("the renderer cannot draw the terminal's image at %d x %d pixels (its render chain broke; the log says why)"),
                                 Asked.X, Asked.Y);
        return false;
    }
    return true;
}

bool WriteHostTerminalPictures(FHostTerminal& Terminal, const FHostPictureRequest& Request, TFunctionRef<void()> Frame,
                               TFunctionRef<void()> Paint)
{
    const bool bWantsPicture = !Request.TerminalPngPath.IsEmpty() || Request.bPaintedPicture;
    const bool bWantsCells = !Request.CellsOutPath.IsEmpty();
    FString Cells;
    FString Error;
    // Any picture shows the terminal after the run's last frame: a key typed or a frame an applet
    // drew last may still be on its way through the worker, and an image published before it
    // arrives would show an earlier state on a machine that happens to be busy.
    const uint64 ChangeFrame = FMath::Max(Terminal.GetLastChangeFrame(), GFrameCounter.load());
    // Without a settled image no picture is written; the cells come from the worker, and are.
    FString Unsettled;
    const bool bPictureSettled = !bWantsPicture || SettleTerminalImage(Terminal.GetImage(), Frame, ChangeFrame, Unsettled);
    if (!bPictureSettled)
    {
        HostSayError(FString::Printf(TEXT("Quorvin host: %s; no picture written."), *Unsettled));
    }
    // The request for the cells is a change of its frame: an image settled on it shows them.
    uint64 CellsFrame = GFrameCounter.load();
    if (bWantsCells && !ReadHostCellsJson(Terminal, Frame, Cells, Error))
    {
        HostSayError(FString::Printf(TEXT("Quorvin host: --cells-out: %s."), *Error));
        return false;
    }
    // A program's output may come in between: the picture is settled again after the cells were
    // read, and the cells read again, until the two readings around it agree.
    bool bAgreed = !(bWantsPicture && bPictureSettled && bWantsCells);
    for (int32 Reading = 1; !bAgreed && Reading < MaxCellReadings; ++Reading)
    {
        const bool bSettled = SettleTerminalImage(Terminal.GetImage(), Frame, CellsFrame, Unsettled);
        CellsFrame = GFrameCounter.load();
        FString Again;
        if (!bSettled || !ReadHostCellsJson(Terminal, Frame, Again, Error))
        {
            HostSayError(FString::Printf(TEXT("Quorvin host: %s; no picture written."),
                                         bSettled ? TEXT("the terminal did not settle in time") : *Unsettled));
            return false;
        }
        bAgreed = Again == Cells;
        Cells = MoveTemp(Again);
    }
    if (!bAgreed)
    {
        HostSay(TEXT("Quorvin host: the terminal kept changing; its cells and pictures are written a few frames apart."));
    }
    // The window's frame is painted from the image about to be written: painting ticks the
    // terminal, which may publish a newer image still.
    if (bWantsPicture && bPictureSettled)
    {
        Paint();
    }
    bool bWritten = bPictureSettled;
    if (bWantsCells)
    {
        if (FFileHelper::SaveStringToFile(Cells, *Request.CellsOutPath))
        {
            HostSay(FString::Printf(TEXT("Quorvin host: wrote the visible cells to %s."), *Request.CellsOutPath));
        }
        else
        {
            HostSayError(FString::Printf(TEXT("Quorvin host: --cells-out: could not write %s."), *Request.CellsOutPath));
            bWritten = false;
        }
    }
    if (!Request.TerminalPngPath.IsEmpty() && bPictureSettled)
    {
        if (Terminal.GetImage().WritePNG(Request.TerminalPngPath))
        {
            const UTextureRenderTarget2D* Published = Terminal.GetImage().GetPublishedImage();
            HostSay(FString::Printf(TEXT("Quorvin host: wrote the terminal image %s (%d x %d)."), *Request.TerminalPngPath,
                                    Published->SizeX, Published->SizeY));
        }
        else
        {
            HostSayError(FString::Printf(TEXT("Quorvin host: could not write the terminal image %s%s."), *Request.TerminalPngPath,
                                         Terminal.GetImage().GetPublishedImage() == nullptr ? TEXT(": the terminal has drawn no image") : TEXT("")));
            bWritten = false;
        }
    }
    return bWritten;
}
