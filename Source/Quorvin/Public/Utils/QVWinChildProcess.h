#pragma once

#include "CoreMinimal.h"
#include "Utils/QVSurrogateJoiner.h"
#include "Windows/WindowsTypes.h"

class FQVChildProcessPipeWorker;
struct FProgramSearch;

/**
 * A host console program running inside a pseudo console of a given size. Its output is read by a
 * pipe worker thread and taken here on the game thread as the bytes the program wrote (whoever
 * wants text decodes them, FQVUTF8TextDecoder keeping a character split between pieces); text
 * written to it is typed into the console.
 * Poll, once per game tick, finishes resizes and notices the end of the process.
 *
 * The program and its arguments make one command line, which the platform splits into an argument
 * vector and starts directly: no command interpreter sees it, so quotes group words and every
 * other character, semicolons included, reaches the program as it is.
 */
class QUORVIN_API FQVWinChildProcess
{
public:
    /**
     * The TERM given to programs: the plugin's own terminal description (Content/Terminfo), which
     * lists only what the emulator carries out: cursor placement, erases and scrolls that fill with
     * the current background (bce), a scrolling region, a save and restore of the cursor with its
     * colours and attributes, and a full reset, which reset and tput reset send. Full-screen
     * programs redraw rather than use line insertion or reverse index, which it ignores. TERMINFO
     * points the program at it.
     */
    static constexpr const TCHAR* TerminalType = TEXT("quorvin-color");
    /** The TERM given when the plugin's terminal description cannot be found. */
    static constexpr const TCHAR* FallbackTerminalType = TEXT("vt100");
    /**
     * How long Terminate gives the program and the programs of its process group, after the
     * terminal hung up, to end on their own before what remains of the group is killed, in
     * milliseconds. The game thread waits that long only for programs that ignore the hang-up.
     */
    static constexpr DWORD HangUpWaitMilliseconds = 300;
    /** How long Terminate then waits for the killed process to end, in milliseconds. */
    static constexpr DWORD TerminateWaitMilliseconds = 5000;

    FQVWinChildProcess(int32 Columns, int32 Rows, const FString& WorkingDirectory, const FString& Program,
                       const FString& Arguments);
    virtual ~FQVWinChildProcess();

    FQVWinChildProcess(const FQVWinChildProcess&) = delete;
    FQVWinChildProcess& operator=(const FQVWinChildProcess&) = delete;

    /** Creates the pipes, the pseudo console and the process; true on success. */
    bool CreateChildProcess_WithPseudoConsole(int32 Columns, int32 Rows, const FString& WorkingDirectory,
                                              const FString& Program, const FString& Arguments);

    /**
     * Types text into the console. What the console does not take at once is kept, in order, and
     * written by later calls and by Poll, so a program that does not read never blocks the caller.
     * A text ending in the first half of a character beyond 16 bits keeps that half for the next
     * call, which brings the second.
     */
    void WriteToStandardInput(const FString& Text);
    /**
     * One queued piece of output into OutBytes, as the program wrote it (a character may be split
     * between two pieces); false when none waits. bPipeClosed once the output has ended and
     * everything was taken.
     */
    bool DequeueStandardOutputBytes(TArray<uint8>& OutBytes, bool& bPipeClosed);
    FString DequeueStandardError();

    void RequestResize(int16 Columns, int16 Rows);
    /** Once per game tick: finishes a resize, writes kept input, or notices that the process ended. */
    void Poll();

    bool IsRunning() const;
    /** True once a process was started, whether it still runs or has ended. */
    bool WasStarted() const { return ProcessInformation.hProcess != nullptr; }
    /** The exit code; INT32_MIN when it cannot be read. */
    int32 GetExitCode() const;
    /** The signal that ended the process (SIGHUP, SIGKILL, ...); 0 while it runs or when it exited. */
    int32 GetEndingSignal() const;
    /**
     * Closes the terminal as a terminal closes: it hangs up, which sends SIGHUP to the program (a
     * shell passes it on to its jobs; a job started with nohup ignores it), gives the program and
     * its group HangUpWaitMilliseconds to end, then kills what remains of the program's own group,
     * the program too when it still runs (exit code 1), and waits until it has ended, so its exit
     * code is final. Output and input end with the terminal. A program that had ended and was
     * noticed before (IsRunning, Poll) is left alone with its group.
     */
    void Terminate();

    /** The log message of the last failed creation, empty when none failed. */
    const FString& GetCreationError() const { return CreationError; }
    /**
     * Why the last creation failed, in this system's terms, for the user ("ls2: no such program on
     * the PATH", "cannot run /etc/passwd: not executable"); empty when none failed.
     */
    const FString& GetStartFailure() const { return StartFailure; }
    /** Input kept because the console did not take it yet, in bytes. */
    int32 GetPendingInputBytes() const { return PendingInput.Num(); }
    COORD GetSize() const { return Size; }
    DWORD GetProcessId() const { return ProcessInformation.dwProcessId; }
    const TSharedPtr<FQVChildProcessPipeWorker>& GetPipeWorker() const { return PipeWorker; }

    /** The folder holding the compiled terminal description of TerminalType; empty when it is missing. */
    static FString GetTerminalInfoDir();
    /** The terminal variables given to programs: TERM (and TERMINFO when found), COLUMNS and LINES. */
    static TArray<FString> MakeTerminalVariables(int32 Columns, int32 Rows);

    /**
     * The command line of a program and its arguments: the program quoted as it is (the start
     * reads it back plain, backslashes and all; a quote in it is written twice), a blank, then
     * the arguments.
     */
    static FString MakeCommandLine(const FString& Program, const FString& Arguments);

protected:
    /** 0, E_OUTOFMEMORY, or the last error as an HRESULT. */
    HRESULT PrepareStartupInfo(void* StartupInfoEx, void*& AttributeBlock);
    /** 0 or the last error as an HRESULT. */
    HRESULT LaunchProcess(const FString& CommandLine, const FString& WorkingDirectory, void* StartupInfoEx);
    void StartPipeWorker();
    void NotifyProcessExited();
    static void CloseHandleIfValid(HANDLE& Handle);
    void FlushStandardInput();
    /** Stops the reader and closes the pseudo console and the pipe ends leading to it: the terminal hangs up. */
    void HangUp();

    COORD Size{0, 0};
    int32 PendingResizeCount = 0;
    PROCESS_INFORMATION ProcessInformation{};
    HPCON PseudoConsole = nullptr;
    HANDLE StdOutRead = nullptr;
    HANDLE StdInWrite = nullptr;
    HANDLE StdErrRead = nullptr;
    HANDLE StdErrWrite = nullptr;
    TSharedPtr<FQVChildProcessPipeWorker> PipeWorker;

private:
    /** Where Program leads after a start that failed with StartError (nothing when the folder was missing). */
    static FProgramSearch SearchAfterStart(const FString& Program, const FString& WorkingDirectory, DWORD StartError);
    /**
     * Why Program did not start in WorkingDirectory, for the user, given the start's error, the
     * errno behind it (GetLastErrno) and Search, where the name leads (the start follows the same
     * search): what is missing or may not run; for a program that was there, exec's error.
     */
    static FString DescribeStartFailure(const FString& Program, const FString& WorkingDirectory, DWORD StartError, int StartErrno,
                                        const FProgramSearch& Search);
    /**
     * Logs why the start just failed, in the words of DescribeStartFailure: a warning when nothing
     * is there by the program's name, otherwise an error.
     */
    void LogStartFailure(const FString& Program, const FString& WorkingDirectory);
    /** Logs Message and keeps it with Why, the words the user reads. */
    void LogCreationError(const FString& Message, const FString& Why, bool bWarning = false);

    FString CreationError;
    FString StartFailure;
    TArray<uint8> PendingInput;
    /** Holds the first half of a character whose second half the next write brings. */
    FQVSurrogateJoiner InputJoiner;
};
