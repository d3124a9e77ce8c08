/*
 * Keeps the objects behind emulated Windows handles: pipe ends linked to their partner through a
 * shared FWindowsPipe, child processes reaped through waitpid, and pseudo terminals that close
 * their descriptors when destroyed. A process-wide set of registered pointers tells a live handle
 * from a stale one, and the header expects TableLock held around it. Pids of closed but running
 * children wait in a second list until ReapOrphans collects them.
 */
#include "WindowsKernelObjects.h"

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace
{
std::unordered_set<FPlatformHandle*>& Table()
{
    static std::unordered_set<FPlatformHandle*> Handles;
    return Handles;
}

std::vector<pid_t>& Orphans()
{
    static std::vector<pid_t> Pids;
    return Pids;
}
} // namespace

// Records this end in the shared pipe so the other end can find it; the destructor clears the same
// slot before closing the descriptor.
FWindowsPipeEnd::FWindowsPipeEnd(int32 InDescriptor, bool bInReadEnd, std::shared_ptr<FWindowsPipe> InPipe)
    : Descriptor(InDescriptor), bReadEnd(bInReadEnd), Pipe(std::move(InPipe))
{
    (bReadEnd ? Pipe->ReadEnd : Pipe->WriteEnd) = this;
}

FWindowsPipeEnd::~FWindowsPipeEnd()
{
    (bReadEnd ? Pipe->ReadEnd : Pipe->WriteEnd) = nullptr;
    if (Descriptor >= 0)
    {
        ::close(Descriptor);
    }
}

FWindowsProcess::~FWindowsProcess() = default;

bool FWindowsProcess::Reap(bool bBlock)
{
    std::lock_guard<std::mutex> Guard(Lock);
    // Loops only to retry a waitpid cut short by a signal; once bReaped is set, later calls return
    // true without calling waitpid again.
    while (!bReaped)
    {
        int Status = 0;
        const pid_t Result = ::waitpid(Pid, &Status, bBlock ? 0 : WNOHANG);
        if (Result == Pid)
        {
            bReaped = true;
            WaitStatus = Status;
        }
        else if (Result < 0 && errno == EINTR)
        {
            continue;
        }
        else
        {
            // Still running (0), or not our child any more (ECHILD): nothing to reap.
            break;
        }
    }
    return bReaped;
}

DWORD FWindowsProcess::ExitCode() const
{
    if (WIFEXITED(WaitStatus))
    {
        return static_cast<DWORD>(WEXITSTATUS(WaitStatus));
    }
    if (WIFSIGNALED(WaitStatus))
    {
        // A SIGKILL after a recorded termination reports the caller's code; other signals give 128
        // plus the signal number, e.g. SIGTERM (15) gives 143.
        if (bTerminated && WTERMSIG(WaitStatus) == SIGKILL)
        {
            return TerminationCode;
        }
        return 128u + static_cast<DWORD>(WTERMSIG(WaitStatus));
    }
    return STILL_ACTIVE;
}

int FWindowsProcess::EndingSignal() const
{
    return WIFSIGNALED(WaitStatus) ? WTERMSIG(WaitStatus) : 0;
}

FWindowsPseudoConsole::~FWindowsPseudoConsole()
{
    if (Slave >= 0)
    {
        ::close(Slave);
    }
    if (Master >= 0)
    {
        ::close(Master);
    }
}

std::mutex& WindowsHandles::TableLock()
{
    static std::mutex Lock;
    return Lock;
}

HANDLE WindowsHandles::Register(FPlatformHandle* Object)
{
    Table().insert(Object);
    // The object's own address is the handle, so FindAny checks a handle by looking the pointer up
    // in the set before anything uses it.
    return static_cast<HANDLE>(Object);
}

FPlatformHandle* WindowsHandles::FindAny(HANDLE Handle)
{
    if (!Handle || Handle == INVALID_HANDLE_VALUE)
    {
        return nullptr;
    }
    const auto Found = Table().find(static_cast<FPlatformHandle*>(Handle));
    return Found == Table().end() ? nullptr : *Found;
}

bool WindowsHandles::Unregister(HANDLE Handle)
{
    return FindAny(Handle) && Table().erase(static_cast<FPlatformHandle*>(Handle)) == 1;
}

void WindowsHandles::ReapOrphans()
{
    std::vector<pid_t>& Pids = Orphans();
    // Index advances only while a child still runs (waitpid gives 0); a reaped pid or an error
    // removes the entry by moving the last one into its slot, which is then checked again.
    for (size_t Index = 0; Index < Pids.size();)
    {
        int Status = 0;
        const pid_t Result = ::waitpid(Pids[Index], &Status, WNOHANG);
        if (Result == 0)
        {
            ++Index;
            continue;
        }
        Pids[Index] = Pids.back();
        Pids.pop_back();
    }
}

void WindowsHandles::AddOrphan(pid_t Pid)
{
    Orphans().push_back(Pid);
}

DWORD WindowsHandles::ErrorFromErrno(int Errno)
{
    switch (Errno)
    {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY: return ERROR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
    case E2BIG: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EPIPE:
    case EIO: return ERROR_BROKEN_PIPE;
    // Any errno not listed above, such as EINTR, maps to ERROR_GEN_FAILURE.
    default: return ERROR_GEN_FAILURE;
    }
}
