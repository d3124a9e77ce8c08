#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/Apps/QuorvinApp.h"
#include "Utils/QVOutputBacklogRule.h"
#include "Utils/QVTimedOutputIntake.h"
#include "Utils/QVUTF8TextDecoder.h"
#include "QVRunChildProcessApp.generated.h"

class FQVWinChildProcess;
class UQVVideoTerminalEmulator;

/**
 * Runs a host console program inside the terminal ("run <program> <arguments>"): a video terminal
 * emulator shows the program's output, keys go back to it as text and xterm-style sequences, size
 * changes reach its pseudo console, and once its output has ended any key closes the applet, which
 * tells the parent shell the exit code.
 */
UCLASS()
class QUORVIN_API UQVRunChildProcessApp : public UQuorvinApp
{
    GENERATED_BODY()

public:
    UQVRunChildProcessApp();

    /**
     * Drawing payloads the screen worker may have left to take before the program's output waits:
     * the worker always has the next frame's drawing at hand, and output beyond that stays in the
     * reader's bounded queue rather than piling up as drawing (FQVOutputBacklogRule: the payloads
     * the last intake handed over early count as part of that frame's one).
     */
    static constexpr int64 MaxPayloadsAwaitingWorker = 2;
    /**
     * Edits the emulator records of the program's output before they go to the worker, mid-frame
     * if need be, checked after each slice of output: a flood's payloads then stay about this size
     * and record into the edit memory the emulator keeps for the next ones.
     */
    static constexpr int32 MaxEditsPerPayload = 1 << 15;
    /**
     * The share of a frame the program's output may take at most. Output is taken only in frames
     * that draw no new image, so such a frame can give it most of its time; its own overruns
     * shrink it (the intake blames its own time only: the worker's replay runs off the frame),
     * and frames late for other reasons (a loaded machine) give it back as frames on time do.
     */
    static constexpr double OutputFrameShare = 0.6;

    /**
     * Whether a tick holds the program's output back for the worker's image that waits to be
     * drawn or owed by the frame (bImageDue), given the renderer's count of frame results taken
     * and drawings deferred so far. Output waits once per image the renderer takes or defers: a
     * renderer that did neither since the last hold (a hidden terminal, whose images nobody
     * builds) never holds output back twice.
     */
    static bool ShouldHoldOutputForImage(bool bImageDue, int32 ResultsTaken, int32& ResultsTakenAtLastHold);

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ScreenObject",
              meta = (ExposeOnSpawn = "true", ToolTip = "If true, some default Quorvin keybindings will be available, such as CTRL + ALT + C to force quit the running process."))
    bool bEnableDefaultKeybindings = true;

    UPROPERTY(Transient)
    UQVVideoTerminalEmulator* TermEmu = nullptr;

    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (DisplayName = "Write to running process stdin"))
    void WriteToStandardInput(const FString& Write);
    // The same for native callers, named apart from the Blueprint function (reflection binds by name).
    void WriteUTF8ToStandardInput(const char* Write);
    void WriteCharToStandardInput(TCHAR Write);

    /**
     * The text of each slice of the program's output, raised after the emulator took the slice's
     * bytes (a character split between slices comes whole with the later one; bytes that are not
     * UTF-8 come as U+FFFD). The emulator is fed from the bytes, never from this text: the native
     * body does nothing, so an override may hand its parent the text, a copy or any other text and
     * the emulator still shows the program's output once. The text is decoded only for a subclass
     * (a Blueprint's class is one), as only an override can read it (HandlesOutputText).
     */
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Called each time data is read from the running process' stdout"))
    void OnReadStandardOutput(const FString& Read);
    virtual void OnReadStandardOutput_Implementation(const FString& Read) {}

    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Called each time data is read from the running process' stderr"))
    void OnReadStandardError(const FString& Read);
    virtual void OnReadStandardError_Implementation(const FString& Read);

    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Called once when the process terminates.\n\nExitCode will be int32_MIN if the process exit code cannot be read."))
    void OnProcessTerminated(int32 ExitCode);
    virtual void OnProcessTerminated_Implementation(int32 ExitCode) {}

    virtual FString GetWindowTitle() const override;
    virtual FString GetTabName() const override;

    /** The working directory programs start in: the user's home folder, else the current folder. */
    static FString GetDefaultWorkingDirectory();
    /**
     * Whether the command line's program (its first word, as "run" takes it) names something the
     * applet would try to start from GetDefaultWorkingDirectory: a program on the PATH, or a path
     * to a file or folder, runnable or not (the applet then says why it cannot run it). False
     * when nothing by that name is there.
     */
    static bool NamesProgram(const FString& CommandLine);
    /**
     * The text a key or character event sends to the program; empty for a key that sends nothing.
     * Alt without Ctrl puts ESC before a character, a function key's sequence and the control
     * character of Backspace, Enter, Tab and Escape (Alt+B sends ESC b, Alt+Backspace ESC and 8);
     * the arrows, Home and End with Shift, Alt or Ctrl send xterm's modified form instead (Ctrl+Left
     * ESC [1;5D). Insert, Delete, Page Up and Page Down send their one form with any modifiers
     * (Ctrl+Delete ESC [3~), the only one the terminal description declares.
     */
    static FString GetKeySequence(const struct FQVKeyEvent& KeyEvent);
    /**
     * The line the shell gets when the applet closes: "Process terminated with exit code 3" for a
     * program that exited, "Process terminated by signal SIGHUP" for one a signal (Signal, 0 when
     * none) ended.
     */
    static FString DescribeProcessEnd(int32 ExitCode, int32 Signal);

    const TSharedPtr<FQVWinChildProcess>& GetChildProcess() const { return ChildProcess; }
    bool IsProcessEnded() const { return bProcessEnded; }
    /**
     * Why the program could not start ("Error: No parameters." or the child process's creation
     * error); empty while none failed. Launched from a shell the applet prints it there and
     * closes; without one it shows it and closes on a key, as after a program's end.
     */
    virtual FString GetStartError() const override { return StartError; }
    const FQVTimedOutputIntake& GetOutputIntake() const { return OutputIntake; }
    /**
     * Whether the output is decoded to text for OnReadStandardOutput: for a subclass only. The
     * applet's own class leaves the event's body empty, and nothing else can read the text (there
     * is no binding to a native event), so decoding it would be work nobody sees.
     */
    bool HandlesOutputText() const;
    /** Payloads handed to the worker before the frame's render in the last (or running) intake. */
    int64 GetPayloadsHandedEarlyThisTick() const { return PayloadsHandedEarlyThisTick; }

protected:
    virtual void ReceiveSystemClipboardPaste_Implementation(const FString& PasteData) override;
    virtual void ExtraReleaseResources() override;
    virtual void ExtraScreenObjectInit_Implementation() override;
    virtual bool OnTickStart_Implementation(float DeltaTime) override;
    virtual bool OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent) override;
    virtual bool OnMouseWheel_Implementation(FIntPoint Location, const FPointerEvent& InMouseEvent) override;
    virtual void ProcessArguments_Implementation(const TArray<FString>& Args) override;
    virtual void ExtraOnClosed_Implementation() override;

    /**
     * One slice of the program's output, as it wrote the bytes: the emulator takes them (and hands
     * its edits to the worker once more than MaxEditsPerPayload wait), then OnReadStandardOutput
     * gets their text where HandlesOutputText.
     */
    void ReadStandardOutput(const uint8* Bytes, int32 Count);
    /**
     * The end of the program's output: a character it ended inside of shows as U+FFFD on the
     * emulator (EndUTF8Input) and goes to OnReadStandardOutput as such, then OnReadPipeShutdown.
     */
    void EndStandardOutput();
    /** The end of the program's output: reports the exit and shows the termination message, once. */
    void OnReadPipeShutdown();
    void OnTerminalEmulatorTermSizeChanged(int32 Columns, int32 Rows);
    /** The draw rectangle the program starts with: the one the applet has, or is about to get. */
    FQVIntRect GetStartDrawRect();
    /** The program could not start, for the reason Why: the parent shell prints it, or the applet shows it. */
    void FailStart(const FString& Why);
    /** Shows StartError, then that the program could not start and a key closes the applet. */
    void ShowStartError();
    /** Two lines down, then Message in bright cyan at the start of the line. */
    void ShowClosingMessage(const TCHAR* Message);

private:
    bool bProcessEnded = false;
    bool bCloseRequested = false;
    /** Why the program could not start; empty while none failed. */
    FString StartError;
    /** The renderer's count of frame results taken when output last waited for an image; -1: never. */
    int32 ResultsTakenAtLastHold = -1;
    FQVOutputBacklogRule Backlog{MaxPayloadsAwaitingWorker};
    /** Payloads handed to the worker before the frame's render in the running tick's intake. */
    int64 PayloadsHandedEarlyThisTick = 0;
    FString SavedWindowTitle;
    TSharedPtr<FQVWinChildProcess> ChildProcess;
    /** Decodes the output for OnReadStandardOutput, keeping a split character between slices. */
    FQVUTF8TextDecoder OutputDecoder;
    /** The text of the slice being read; kept, so that slices reuse its memory. */
    FString OutputSliceText;
    /** Hands the program's output to the emulator within a time budget per frame. */
    FQVTimedOutputIntake OutputIntake{OutputFrameShare};
};
