#pragma once

#include "Containers/Queue.h"
#include "CoreMinimal.h"
#include "Utils/QVBaseWorker.h"
#include "Utils/QVUTF8TextDecoder.h"

#include <atomic>

/**
 * The reader thread of one child process: about every millisecond it reads, without blocking, the
 * pseudo console's output pipe and the standard-error pipe and queues what came for the game
 * thread: the output as the program wrote its bytes (the terminal emulator decodes them itself),
 * standard error decoded from UTF-8 into text. Queues are single-producer (this thread) and
 * single-consumer (the game thread); the flags are atomic; no lock is taken.
 *
 * Around a resize of the pseudo console the owner asks for a drain (RequestDrain): the next pass
 * reads what the terminal holds into a held piece instead of the queue and reports bDrained; once
 * the owner resized the console and resumed (ResumeAfterDrain), the held piece is queued first, so
 * no output is lost or reordered. Output is queued only while less than MaxQueuedOutputBytes wait, so
 * a program that prints without pause is held back by its terminal instead of filling memory. A
 * step reads on for as long as output keeps coming, waiting on the pipe between reads, so that a
 * flood is not read one pseudo-terminal buffer per step. After
 * the exit notice, the first read that finds nothing more than ExitGraceTime seconds later stops the
 * thread: the output has ended.
 */
class QUORVIN_API FQVChildProcessPipeWorker : public FQVBaseWorker
{
public:
    /** Output waiting in the queue above which the pipe is not read. */
    static constexpr int32 MaxQueuedOutputBytes = 1024 * 1024;
    /** How long a step that read output waits on the pipe for the next piece before it ends. */
    static constexpr double BurstWaitSeconds = 0.001;

    FQVChildProcessPipeWorker(void* InStdOutPipe, void* InStdErrPipe);
    virtual ~FQVChildProcessPipeWorker() override;

    /** Asks the next pass to drain the output pipe; refused on the worker's own thread. */
    void RequestDrain();
    /**
     * Once the drain was done (both flags set): clears both flags and returns true, so that reading
     * resumes; false otherwise or on the worker's own thread.
     */
    bool ResumeAfterDrain();
    /** Clears a drain that is no longer wanted (the process ended), done or not. */
    void CancelDrain();
    bool IsDrainRequested() const { return bDrainRequested.load() != 0; }
    bool IsDrained() const { return bDrained.load() != 0; }

    /** The process has ended: the time is kept the first time. */
    void NotifyProcessExited();

    /** One queued piece of output, as the program wrote its bytes; false when none. */
    bool DequeueStandardOutputBytes(TArray<uint8>& OutBytes);
    /** One queued standard-error text, or false when none. */
    bool DequeueStandardError(FString& OutText);
    bool IsStandardOutputQueueEmpty() const { return StdOutQueue.IsEmpty(); }
    /** Output bytes queued and not yet taken. */
    int32 GetQueuedOutputBytes() const { return QueuedOutputBytes.load(); }

    float ExitGraceTime = 0.01f;

protected:
    virtual void DoWork() override;

private:
    void QueueOutput(TArray<uint8>&& Bytes);

    TQueue<TArray<uint8>, EQueueMode::Spsc> StdOutQueue;
    TQueue<FString, EQueueMode::Spsc> StdErrQueue;
    std::atomic<int32> bDrainRequested{0};
    std::atomic<int32> bDrained{0};
    std::atomic<int32> bProcessExitSeen{0};
    /** Written once before bProcessExitSeen is raised, read only after it was seen raised. */
    double ProcessExitTime = 0.0;
    std::atomic<int32> QueuedOutputBytes{0};

    void* StdOutPipe = nullptr;
    void* StdErrPipe = nullptr;

    // Worker thread only.
    /** Keeps a character split between two reads of standard error for the next one. */
    FQVUTF8TextDecoder StdErrDecoder;
    TArray<uint8> HeldOutput;
};
