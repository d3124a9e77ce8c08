#include "Utils/QVChildProcessPipeWorker.h"

#include "HAL/PlatformHandle.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"

#include <cerrno>
#include <poll.h>

namespace
{
// Length of Bytes without a last character whose bytes have not all come yet.
int32 CompleteUtf8Length(const uint8* Bytes, int32 Num)
{
    // The last lead byte within the longest sequence's reach decides.
    for (int32 Back = 1; Back <= 4 && Back <= Num; ++Back)
    {
        const uint8 Byte = Bytes[Num - Back];
        if ((Byte & 0xC0) == 0x80)
        {
            continue;
        }
        const int32 Needed = (Byte & 0xE0) == 0xC0 ? 2 : (Byte & 0xF0) == 0xE0 ? 3 : (Byte & 0xF8) == 0xF0 ? 4 : 1;
        return Needed > Back ? Num - Back : Num;
    }
    return Num;
}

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

bool FQVChildProcessPipeWorker::DequeueStandardOutput(FString& OutText)
{
    if (!StdOutQueue.Dequeue(OutText))
    {
        return false;
    }
    QueuedOutputChars.fetch_sub(OutText.Len());
    return true;
}

bool FQVChildProcessPipeWorker::DequeueStandardError(FString& OutText)
{
    return StdErrQueue.Dequeue(OutText);
}

bool FQVChildProcessPipeWorker::ReadText(void* Pipe, TArray<uint8>& Carry, FString& OutText)
{
    TArray<uint8> Bytes;
    if (!FPlatformProcess::ReadPipeToArray(Pipe, Bytes))
    {
        return false;
    }
    // A character split between two reads is decoded once its last byte came, however long the
    // program pauses in between; only the end of the output decodes an incomplete one as it is.
    Carry.Append(Bytes);
    const int32 Whole = CompleteUtf8Length(Carry.GetData(), Carry.Num());
    OutText = FString::FromUTF8(std::string_view(reinterpret_cast<const char*>(Carry.GetData()), Whole));
    Carry.RemoveAt(0, Whole);
    return true;
}

void FQVChildProcessPipeWorker::QueueOutput(FString&& Text)
{
    QueuedOutputChars.fetch_add(Text.Len());
    StdOutQueue.Enqueue(std::move(Text));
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
            FString Text;
            ReadText(StdOutPipe, StdOutCarry, Text);
            HeldOutput += Text;
            bDrained.exchange(1);
        }
        return;
    }

    if (!HeldOutput.IsEmpty())
    {
        QueueOutput(MoveTemp(HeldOutput));
        HeldOutput.Reset();
    }

    if (QueuedOutputChars.load() < MaxQueuedOutputChars)
    {
        FString Text;
        bool bRead = ReadText(StdOutPipe, StdOutCarry, Text);
        int32 StepChars = Text.Len();
        if (!Text.IsEmpty())
        {
            QueueOutput(MoveTemp(Text));
        }
        // A pseudo terminal hands over a few KiB per read, and its writer waits for room: while
        // output keeps coming (each next piece within BurstWaitSeconds), the step reads on instead
        // of sleeping through its loop's step, up to the queue's bound and one bound's worth.
        while (bRead && QueuedOutputChars.load() < MaxQueuedOutputChars && StepChars < MaxQueuedOutputChars &&
               bDrainRequested.load() == 0 && !IsStopRequested() && WaitForOutput(StdOutPipe, BurstWaitSeconds))
        {
            // A failed read leaves Text as it was: emptied here, as a moved-from string need not be.
            Text.Reset();
            bRead = ReadText(StdOutPipe, StdOutCarry, Text);
            StepChars += Text.Len();
            if (!Text.IsEmpty())
            {
                QueueOutput(MoveTemp(Text));
            }
        }
        if (!bRead && bProcessExitSeen.load() != 0 && FPlatformTime::Seconds() - ProcessExitTime > ExitGraceTime)
        {
            if (StdOutCarry.Num() > 0)
            {
                QueueOutput(FString::FromUTF8(std::string_view(reinterpret_cast<const char*>(StdOutCarry.GetData()), StdOutCarry.Num())));
                StdOutCarry.Reset();
            }
            Stop();
            return;
        }
    }

    if (StdErrPipe)
    {
        FString Text;
        ReadText(StdErrPipe, StdErrCarry, Text);
        if (!Text.IsEmpty())
        {
            StdErrQueue.Enqueue(MoveTemp(Text));
        }
    }
}
