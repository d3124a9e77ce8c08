#include "HostReplay.h"

#include "CellBuffer/QVCellSnapshot.h"
#include "HostFrameWaits.h"
#include "HostPictures.h"
#include "HostReplayFile.h"
#include "HostReplayScreen.h"
#include "HostTerminal.h"
#include "HostTerminalWidget.h"
#include "ScreenObjects/Apps/QVRunChildProcessApp.h"
#include "ScreenObjects/QVScreenWorker.h"
#include "ScreenObjects/QVVideoTerminalEmulator.h"

namespace
{
/**
 * The drawing a replay lets wait for the worker before it reads on, in payloads of at most
 * UQVRunChildProcessApp::MaxEditsPerPayload edits (16 bytes each): two megabytes. A larger
 * backlog runs fewer frames but holds more memory (eight: a tenth faster, ten megabytes more).
 */
constexpr int64 MaxReplayPayloadsAwaitingWorker = 4;

UQVVideoTerminalEmulator* FindReplayEmulator(const FHostTerminal& Terminal)
{
    const UQuorvinHostReplayScreen* Screen = Cast<UQuorvinHostReplayScreen>(Terminal.GetRootScreen());
    return Screen != nullptr ? Screen->GetEmulator() : nullptr;
}

/** The emulator on screen: the replay's, else that of the program run from the shell that has the keyboard. */
const UQVVideoTerminalEmulator* FindEmulatorOnScreen(const FHostTerminal& Terminal)
{
    if (const UQVVideoTerminalEmulator* Replay = FindReplayEmulator(Terminal))
    {
        return Replay;
    }
    const UQVRunChildProcessApp* Program =
        Terminal.GetWidget() != nullptr ? Cast<UQVRunChildProcessApp>(Terminal.GetWidget()->GetFocusedApplet()) : nullptr;
    return Program != nullptr ? Program->TermEmu : nullptr;
}
} // namespace

bool RunHostVTReplay(FHostTerminal& Terminal, FHostReplayFile& Input, const FIntPoint& Cells,
                     TFunctionRef<void()> Frame, TFunctionRef<void(const FIntPoint&)> ResizePixels, FString& OutError)
{
    UQVVideoTerminalEmulator* Emulator = FindReplayEmulator(Terminal);
    const UQuorvinScreen* Screen = Terminal.GetRootScreen();
    if (Emulator == nullptr || Screen == nullptr)
    {
        OutError = TEXT("the replay terminal has no emulator");
        return false;
    }
    // The pixel size for the cells asked for follows from the cell size of the font the worker
    // applied: the cell size it reports before that (a placeholder, then whatever the theme set
    // at start-up brings) would size the window wrongly, and the size in cells would change again
    // once the font arrives.
    if (!FramesUntilSteady(Frame, [Screen] { return IsFontApplied(*Screen); }))
    {
        OutError = TEXT("the terminal's font did not settle");
        return false;
    }
    if (Cells.X > 0 && Cells.Y > 0)
    {
        // A terminal larger than the host draws is refused before it is made: its drawing would
        // take gigabytes and minutes, and its picture could not be made.
        const FIntPoint CellSize = Screen->GetCellSize();
        const FIntPoint Pixels(Cells.X * CellSize.X, Cells.Y * CellSize.Y);
        if (Pixels.X > MaxHostPixelSide || Pixels.Y > MaxHostPixelSide)
        {
            OutError = FString::Printf(TEXT("--cells %dx%d makes a terminal of %d x %d pixels with the font's cells of %d x %d, more than "
                                            "the %d x %d the host draws (at most %d x %d cells)"),
                                       Cells.X, Cells.Y, Pixels.X, Pixels.Y, CellSize.X, CellSize.Y, MaxHostPixelSide, MaxHostPixelSide,
                                       MaxHostPixelSide / CellSize.X, MaxHostPixelSide / CellSize.Y);
            return false;
        }
        ResizePixels(Pixels);
    }
    // The emulator must have the terminal's size, with the font applied, for several frames in a
    // row before the bytes go in: a later size change would reset its cursor and margins.
    const auto Settled = [Emulator, Screen, Cells]
    {
        const FIntPoint Size = Emulator->GetTermSize();
        return IsFontApplied(*Screen) && Size.X > 0 && Size.Y > 0 &&
               Size == FIntPoint(Screen->GetTermWidth(), Screen->GetTermHeight()) && (Cells.X <= 0 || Size == Cells);
    };
    if (!FramesUntilSteady(Frame, Settled))
    {
        OutError = FString::Printf(TEXT("the terminal did not settle at %d x %d cells (it has %d x %d)"), Cells.X, Cells.Y,
                                   Emulator->GetTermSize().X, Emulator->GetTermSize().Y);
        return false;
    }
    // The replay ends once its image shows: one the renderer cannot draw at this size is refused
    // before any byte goes in, saying why.
    if (const FString Why = FindUndrawablePicture(Terminal.GetImage()); !Why.IsEmpty())
    {
        OutError = Why;
        return false;
    }
    // The input goes in piece by piece, each piece's drawing handed to the worker before the next
    // is read: the edits recorded for the whole input at once would hold many times its size.
    const TSharedPtr<FQVScreenWorker> Worker = Screen->GetWorker();
    const auto HasRoom = [&Worker] { return Worker->GetNumQueuedPayloads() <= MaxReplayPayloadsAwaitingWorker; };
    TArray<uint8> Piece;
    do
    {
        if (!Input.ReadPiece(Piece, OutError))
        {
            return false;
        }
        // A character or a sequence split between two pieces waits in the emulator for the rest.
        Emulator->ParseUTF8(Piece.GetData(), Piece.Num());
        Emulator->DispatchEditsBeyond(UQVRunChildProcessApp::MaxEditsPerPayload);
        if (!FramesUntil(Frame, HasRoom))
        {
            OutError = FString::Printf(TEXT("the terminal's worker fell behind the replay after %lld bytes"),
                                       static_cast<long long>(Input.GetBytesRead()));
            return false;
        }
    } while (!Piece.IsEmpty());
    // The file is the whole stream: a character it ends inside of is broken.
    Emulator->EndUTF8Input();
    Terminal.MarkChanged();
    // A stream that draws nothing ("ESC [ H") leaves the image as it was: it shows the result too.
    return SettleTerminalImage(Terminal.GetImage(), Frame, Terminal.GetLastChangeFrame(), OutError);
}

bool ReadHostCellsJson(FHostTerminal& Terminal, TFunctionRef<void()> Frame, FString& OutJson, FString& OutError)
{
    const UQuorvinScreen* Screen = Terminal.GetRootScreen();
    if (Screen == nullptr || !Screen->GetWorker().IsValid())
    {
        OutError = TEXT("the terminal has no worker");
        return false;
    }
    // A request queued while the worker is behind could be served in the iteration that drops the
    // older frames' drawing, before the screen has drawn it again: it would read an earlier screen.
    if (!FramesUntilCaughtUp(*Screen, Frame))
    {
        OutError = TEXT("the terminal's worker did not catch up with its drawing in time");
        return false;
    }
    const TSharedPtr<FQVCellSnapshot> Snapshot = Terminal.GetImage().RequestCells();
    if (!Snapshot.IsValid() || !FramesUntil(Frame, [&Snapshot] { return Snapshot->bReady.load(); }))
    {
        OutError = TEXT("the worker did not hand over the cells in time");
        return false;
    }
    const UQVVideoTerminalEmulator* Emulator = FindEmulatorOnScreen(Terminal);
    const FIntPoint Cursor = Emulator != nullptr ? FIntPoint(Emulator->GetCursorPos().X, Emulator->GetCursorPos().Y) : FIntPoint(0, 0);
    OutJson = Snapshot->ToJson(Cursor);
    return true;
}
