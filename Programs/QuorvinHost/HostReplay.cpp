#include "HostReplay.h"

#include "CellBuffer/QVCellSnapshot.h"
#include "HostFrameWaits.h"
#include "HostPictures.h"
#include "HostReplayScreen.h"
#include "HostTerminal.h"
#include "HostTerminalWidget.h"
#include "ScreenObjects/Apps/QVRunChildProcessApp.h"
#include "ScreenObjects/QVScreenWorker.h"
#include "ScreenObjects/QVVideoTerminalEmulator.h"

namespace
{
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

bool RunHostVTReplay(FHostTerminal& Terminal, const TArray<uint8>& Bytes, const FIntPoint& Cells,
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
        const FIntPoint CellSize = Screen->GetCellSize();
        ResizePixels(FIntPoint(Cells.X * CellSize.X, Cells.Y * CellSize.Y));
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
    Emulator->ParseUTF8(Bytes.GetData(), Bytes.Num());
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
