#pragma once

// Helpers for the child-process tests: driving a child like the run applet does, and looking at
// the descriptors and children of the test process.

#include "CoreMinimal.h"
#include "Utils/QVUTF8TextDecoder.h"

class FQVWinChildProcess;

namespace QVChildProcessTest
{
/**
 * Takes a child's output as text: a character split between two pieces comes whole with the later
 * one, bytes that are not UTF-8 come as U+FFFD, and a character the output ended inside of comes as
 * it is before the end is reported.
 */
class FOutputTextReader
{
public:
    explicit FOutputTextReader(FQVWinChildProcess& InChild) : Child(InChild) {}

    /** One queued piece; bPipeClosed once the output has ended and everything was taken. */
    FString Dequeue(bool& bPipeClosed);
    /**
     * The queued pieces joined, taken one at a time as the run applet takes them until at least
     * MaxChars characters came or none is left; bPipeClosed as the last take reported it.
     */
    FString DequeueAtLeast(int32 MaxChars, bool& bPipeClosed);

private:
    FQVWinChildProcess& Child;
    FQVUTF8TextDecoder Decoder;
};

/**
 * Polls the child and takes its output, at most MaxCharsPerPoll characters per poll (0: one text
 * per poll), until Done holds for the output so far or the output ended; then returns the output
 * with "\r\n" as "\n". bOutEnded tells whether the output ended.
 */
FString PollUntil(FQVWinChildProcess& Child, const TFunction<bool(const FString&)>& Done, bool& bOutEnded,
                  int32 MaxCharsPerPoll = 65536);
/** PollUntil the output ended. */
FString PollToEnd(FQVWinChildProcess& Child, bool& bOutEnded);
/** Number of open file descriptors of this process. */
int32 CountOpenDescriptors();
/** True when this process has a child process, running or not yet reaped. */
bool HasChildProcesses();
/**
 * True while a process of that id runs: one that has ended counts as gone though nobody reaped it
 * yet (an orphan waits for the system's first process to do that, which may never come).
 */
bool IsProcessAlive(int32 Pid);
/** The first number written after Name and "=" in Text ("J1=4711"); 0 when there is none. */
int32 NumberAfter(const FString& Text, const FString& Name);

/**
 * Kills, when it goes, each of its processes that still runs: the jobs a test starts behind a
 * program, those it keeps on purpose (a nohup job) and those that should have ended with the
 * program, are never left behind.
 */
struct FEndSurvivors
{
    TArray<int32> Pids;
    ~FEndSurvivors();
};
} // namespace QVChildProcessTest
