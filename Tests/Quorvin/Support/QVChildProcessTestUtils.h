#pragma once

// Helpers for the child-process tests: driving a child like the run applet does, and looking at
// the descriptors and children of the test process.

#include "CoreMinimal.h"

class FQVWinChildProcess;

namespace QVChildProcessTest
{
/**
 * Polls the child and takes its output, at most MaxCharsPerPoll characters per poll (0: one text
 * per poll), until Done holds for the output so far or the output ended; then returns the output
 * with "\r\n" as "\n". bOutEnded tells whether the output ended.
 */
FString PollUntil(FQVWinChildProcess& Child, const TFunction<bool(const FString&)>& Done, bool& bOutEnded,
                  int32 MaxCharsPerPoll = 65536);
/** PollUntil the output ended. */
FString PollToEnd(FQVWinChildProcess& Child, bool& bOutEnded);
/**
 * The child's queued output texts joined, taken one at a time as the run applet takes them until
 * at least MaxChars characters came or none is left; bPipeClosed as the last take reported it.
 */
FString DequeueOutput(FQVWinChildProcess& Child, bool& bPipeClosed, int32 MaxChars);
/** Number of open file descriptors of this process. */
int32 CountOpenDescriptors();
/** True when this process has a child process, running or not yet reaped. */
bool HasChildProcesses();
} // namespace QVChildProcessTest
