/*
 * Emulates Windows handle calls over POSIX descriptors: a per-thread last error together with the
 * errno behind it, handle closing through the shared handle table, anonymous pipes, a no-wait pipe
 * mode, and writes. Every table lookup takes TableLock. WriteFile copies the descriptor and mode
 * out under the lock and releases it before writing, so a write that waits for room never holds
 * the table.
 */
#include "Windows/WindowsHandleApi.h"

#include "WindowsKernelObjects.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace
{
// Per thread, as the Windows last error is. LastErrno stays 0 when the error did not come from a
// POSIX call.
thread_local DWORD LastError = ERROR_SUCCESS;
thread_local int LastErrno = 0;

BOOL Fail(DWORD Error)
{
    SetLastError(Error);
    return FALSE;
}

// Writing to a pipe whose reader is gone raises SIGPIPE, which would end the whole program: the
// signal is blocked on this thread for the write and a pending one is taken before unblocking.
class FScopedNoSigPipe
{
public:
    FScopedNoSigPipe()
    {
        sigset_t PipeOnly;
        sigemptyset(&PipeOnly);
        sigaddset(&PipeOnly, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &PipeOnly, &Previous);
    }
    ~FScopedNoSigPipe()
    {
        sigset_t PipeOnly;
        sigemptyset(&PipeOnly);
        sigaddset(&PipeOnly, SIGPIPE);
        const timespec NoWait{0, 0};
        // A zero-timeout sigtimedwait removes each pending SIGPIPE until none remain. Otherwise
        // restoring the mask would deliver the signal and end the program.
        while (sigtimedwait(&PipeOnly, nullptr, &NoWait) > 0)
        {
        }
        pthread_sigmask(SIG_SETMASK, &Previous, nullptr);
    }

private:
    sigset_t Previous;
};
} // namespace

DWORD GetLastError()
{
    return LastError;
}

void SetLastError(DWORD ErrorCode)
{
    // Clears LastErrno, so GetLastErrno never reports the errno of an earlier failure.
    LastError = ErrorCode;
    LastErrno = 0;
}

int GetLastErrno()
{
    return LastErrno;
}

// Returns Error so that callers can return it in the same statement.
DWORD WindowsHandles::SetLastErrors(DWORD Error, int Errno)
{
    LastError = Error;
    LastErrno = Errno;
    return Error;
}

DWORD WindowsHandles::SetLastErrorFromErrno(int Errno)
{
    return SetLastErrors(ErrorFromErrno(Errno), Errno);
}

BOOL WindowsHandles::FailWithErrno(int Errno)
{
    SetLastErrorFromErrno(Errno);
    return FALSE;
}

BOOL CloseHandle(HANDLE Object)
{
    FPlatformHandle* Found = nullptr;
    {
        std::lock_guard<std::mutex> Guard(WindowsHandles::TableLock());
        Found = WindowsHandles::FindAny(Object);
        // Pseudo-console handles are refused by this call as invalid.
        if (!Found || dynamic_cast<FWindowsPseudoConsole*>(Found))
        {
            return Fail(ERROR_INVALID_HANDLE);
        }
        WindowsHandles::Unregister(Object);
        // When Reap(false) fails, the pid joins the orphan list. ReapOrphans runs on every close,
        // so each close also collects orphans left by earlier ones.
        if (FWindowsProcess* Process = dynamic_cast<FWindowsProcess*>(Found); Process && !Process->Reap(false))
        {
            WindowsHandles::AddOrphan(Process->Pid);
        }
        WindowsHandles::ReapOrphans();
        // Pipe ends unlink themselves from their pipe, which the table lock guards.
        delete Found;
    }
    return TRUE;
}

BOOL CreatePipe(PHANDLE ReadPipe, PHANDLE WritePipe, LPSECURITY_ATTRIBUTES PipeAttributes, DWORD Size)
{
    if (!ReadPipe || !WritePipe)
    {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    int Descriptors[2];
    // O_CLOEXEC keeps both descriptors out of programs this process starts.
    if (::pipe2(Descriptors, O_CLOEXEC) != 0)
    {
        return WindowsHandles::FailWithErrno(errno);
    }
    std::lock_guard<std::mutex> Guard(WindowsHandles::TableLock());
    // Both ends share one FWindowsPipe, created under the table lock that guards the ends
    // unlinking from it.
    auto Pipe = std::make_shared<FWindowsPipe>();
    *ReadPipe = WindowsHandles::Register(new FWindowsPipeEnd(Descriptors[0], true, Pipe));
    *WritePipe = WindowsHandles::Register(new FWindowsPipeEnd(Descriptors[1], false, Pipe));
    return TRUE;
}

BOOL SetNamedPipeHandleState(HANDLE Pipe, LPDWORD Mode, LPDWORD MaxCollectionCount, LPDWORD CollectDataTimeout)
{
    std::lock_guard<std::mutex> Guard(WindowsHandles::TableLock());
    FWindowsPipeEnd* End = WindowsHandles::Find<FWindowsPipeEnd>(Pipe);
    if (!End)
    {
        return Fail(ERROR_INVALID_HANDLE);
    }
    // PIPE_NOWAIT sets O_NONBLOCK. A later mode without it clears only bNoWait and leaves the
    // descriptor non-blocking; WriteFile then polls when the descriptor has no room. A null Mode
    // changes nothing.
    if (Mode && (*Mode & PIPE_NOWAIT) != 0)
    {
        // The descriptor itself must not wait; a waiting write then polls for room instead.
        End->bNoWait = true;
        ::fcntl(End->Descriptor, F_SETFL, ::fcntl(End->Descriptor, F_GETFL) | O_NONBLOCK);
    }
    else if (Mode)
    {
        End->bNoWait = false;
    }
    return TRUE;
}

BOOL WriteFile(HANDLE File, LPCVOID Buffer, DWORD NumberOfBytesToWrite, LPDWORD NumberOfBytesWritten,
               void* Overlapped)
{
    // Zeroed first, so a failure before any write reports 0 bytes.
    if (NumberOfBytesWritten)
    {
        *NumberOfBytesWritten = 0;
    }
    int32 Descriptor = -1;
    bool bNoWait = false;
    {
        std::lock_guard<std::mutex> Guard(WindowsHandles::TableLock());
        const FWindowsPipeEnd* End = WindowsHandles::Find<FWindowsPipeEnd>(File);
        // Only a write end accepts writes; a read end counts as an invalid handle.
        if (!End || End->bReadEnd)
        {
            return Fail(ERROR_INVALID_HANDLE);
        }
        Descriptor = End->Descriptor;
        bNoWait = End->bNoWait;
    }
    // Checked after the lookup, so a bad handle reports ERROR_INVALID_HANDLE before a bad buffer
    // is noticed. An Overlapped argument is refused as an invalid parameter.
    if (Overlapped || (!Buffer && NumberOfBytesToWrite > 0))
    {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    // The guard lasts until return and covers every write call in the loop.
    FScopedNoSigPipe NoSigPipe;
    const char* Bytes = static_cast<const char*>(Buffer);
    DWORD Written = 0;
    // Repeats until every byte is written; if 64 KiB of 100 KiB are accepted, the next call starts
    // at that offset.
    while (Written < NumberOfBytesToWrite)
    {
        const ssize_t Result = ::write(Descriptor, Bytes + Written, NumberOfBytesToWrite - Written);
        if (Result > 0)
        {
            Written += static_cast<DWORD>(Result);
            continue;
        }
        if (Result < 0 && errno == EINTR)
        {
            continue;
        }
        if (Result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            // In no-wait mode, returns TRUE with the count written so far, which may be 0.
            if (bNoWait)
            {
                break;
            }
            // Waits with no time limit for room. The result is not checked because the next write
            // attempt reports any error.
            pollfd Poll{Descriptor, POLLOUT, 0};
            ::poll(&Poll, 1, -1);
            continue;
        }
        if (NumberOfBytesWritten)
        {
            *NumberOfBytesWritten = Written;
        }
        // A write that returns 0 is reported as EIO. With SIGPIPE blocked, a pipe with no reader
        // fails here with EPIPE, after the partial count has been stored.
        return WindowsHandles::FailWithErrno(Result < 0 ? errno : EIO);
    }
    if (NumberOfBytesWritten)
    {
        *NumberOfBytesWritten = Written;
    }
    return TRUE;
}
