#include "Utils/QVChildProcessPipeWorker.h"

#include "HAL/PlatformHandle.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"

#include <cerrno>
#include <poll.h>

namespace
{
// Waits up to Seconds for Pipe to have output (or its end); false when the time ran out first.
bool WaitForOutput(void* Pipe, double Seconds)
{
    const int32 Descriptor = Pipe ? static_cast<FPlatformHandle*>(Pipe)->GetDescriptor() : -1;
    if (Descriptor < 0 || Seconds <= 0.0)
    {
        return false;
    }
    pollfd Poll{Descriptor, POLLIN, 0};
    const int TimeoutMilliseconds = FMath::Max(1, static_cast<int>(Seconds * 1000.0 + 0.5));
    int Result;
    do
    {
        Result = ::poll(&Poll, 1, TimeoutMilliseconds);
    } while (Result < 0 && errno == EINTR);
    return Result > 0 && (Poll.revents & POLLIN) != 0;
}
} // namespace

FQVChildProcessPipeWorker::FQVChildProcessPipeWorker(void* InStdOutPipe, void* InStdErrPipe)
    : StdOutPipe(InStdOutPipe), StdErrPipe(InStdErrPipe)
{
}

FQVChildProcessPipeWorker::~FQVChildProcessPipeWorker()
{
    RequestShutdownAndWait();
}

void FQVChildProcessPipeWorker::RequestDrain()
{
    if (IsInWorkerThread())
    {
        return;
    }
    bDrained.exchange(0);
    bDrainRequested.exchange(1);
}

bool FQVChildProcessPipeWorker::ResumeAfterDrain()
{
    if (IsInWorkerThread() || bDrainRequested.load() == 0 || bDrained.load() == 0)
    {
        return false;
    }
    bDrained.exchange(0);
    bDrainRequested.exchange(0);
    return true;
}

void FQVChildProcessPipeWorker::CancelDrain()
{
    if (IsInWorkerThread())
    {
        return;
    }
    bDrainRequested.exchange(0);
    bDrained.exchange(0);
}

void FQVChildProcessPipeWorker::NotifyProcessExited()
{
    if (IsInWorkerThread() || bProcessExitSeen.load() != 0)
    {
        return;
    }
    ProcessExitTime = FPlatformTime::Seconds();
    bProcessExitSeen.exchange(1);
}

bool FQVChildProcessPipeWorker::DequeueStandardOutputBytes(TArray<uint8>& OutBytes)
{
    if (!StdOutQueue.Dequeue(OutBytes))
    {
        return false;
    }
    QueuedOutputBytes.fetch_sub(OutBytes.Num());
    return true;
}

bool FQVChildProcessPipeWorker::DequeueStandardError(FString& OutText)
{
    return StdErrQueue.Dequeue(OutText);
}

void FQVChildProcessPipeWorker::QueueOutput(TArray<uint8>&& Bytes)
{
    QueuedOutputBytes.fetch_add(Bytes.Num());
    StdOutQueue.Enqueue(std::move(Bytes));
}

void FQVChildProcessPipeWorker::DoWork()
{
    if (!StdOutPipe)
    {
        return;
    }

    if (bDrainRequested.load() != 0)
    {
        // Output around a resize is held, not queued, until the resize is done; nothing is lost,
        // as a terminal here does not repaint after a resize. One read keeps a busy program from
        // holding the drain open.
        if (bDrained.load() == 0)
        {
            TArray<uint8> Bytes;
            FPlatformProcess::ReadPipeToArray(StdOutPipe, Bytes);
            HeldOutput.Append(Bytes);
            bDrained.exchange(1);
        }
        return;
    }

    if (HeldOutput.Num() > 0)
    {
        QueueOutput(MoveTemp(HeldOutput));
        HeldOutput.Reset();
    }

    if (QueuedOutputBytes.load() < MaxQueuedOutputBytes)
    {
        // Each read's bytes are queued as they came: a character split between two reads is put
        // together by the emulator, which keeps an incomplete sequence for its next input.
        TArray<uint8> Bytes;
        bool bRead = FPlatformProcess::ReadPipeToArray(StdOutPipe, Bytes);
        int32 StepBytes = Bytes.Num();
        if (bRead)
        {
            QueueOutput(MoveTemp(Bytes));
        }
        // A pseudo terminal hands over a few KiB per read, and its writer waits for room: while
        // output keeps coming (each next piece within BurstWaitSeconds), the step reads on instead
        // of sleeping through its loop's step, up to the queue's bound and one bound's worth.
        while (bRead && QueuedOutputBytes.load() < MaxQueuedOutputBytes && StepBytes < MaxQueuedOutputBytes &&
               bDrainRequested.load() == 0 && !IsStopRequested() && WaitForOutput(StdOutPipe, BurstWaitSeconds))
        {
            bRead = FPlatformProcess::ReadPipeToArray(StdOutPipe, Bytes);
            StepBytes += Bytes.Num();
            if (bRead)
            {
                QueueOutput(MoveTemp(Bytes));
            }
        }
        if (!bRead && bProcessExitSeen.load() != 0 && FPlatformTime::Seconds() - ProcessExitTime > ExitGraceTime)
        {
            Stop();
            return;
        }
    }

    if (StdErrPipe)
    {
        TArray<uint8> Bytes;
        if (FPlatformProcess::ReadPipeToArray(StdErrPipe, Bytes))
        {
            FString Text;
            StdErrDecoder.Decode(Bytes.GetData(), Bytes.Num(), Text);
            if (!Text.IsEmpty())
            {
                StdErrQueue.Enqueue(MoveTemp(Text));
            }
        }
    }
}
