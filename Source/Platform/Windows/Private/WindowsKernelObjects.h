#pragma once

#include "HAL/PlatformHandle.h"
#include "Windows/WindowsTypes.h"

#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>

// The objects behind the handles of the Windows calls, and the table that tells a live handle from
// a stale one. Every object is made and destroyed through the table, under its lock.

struct FWindowsPipe;

/** One end of an anonymous pipe, or, once a pseudo console took over its pipe, its master side. */
class FWindowsPipeEnd final : public FPlatformHandle
{
public:
    FWindowsPipeEnd(int32 InDescriptor, bool bInReadEnd, std::shared_ptr<FWindowsPipe> InPipe);
    virtual ~FWindowsPipeEnd() override;
    virtual int32 GetDescriptor() const override { return Descriptor; }

    int32 Descriptor = -1;
    bool bReadEnd = false;
    /** PIPE_NOWAIT: WriteFile takes what fits and returns. */
    bool bNoWait = false;
    /** Links the two ends so that one can be found from the other. */
    std::shared_ptr<FWindowsPipe> Pipe;
};

struct FWindowsPipe
{
    FWindowsPipeEnd* ReadEnd = nullptr;
    FWindowsPipeEnd* WriteEnd = nullptr;
};

/** A child process, reaped by the first wait that sees it ended. */
class FWindowsProcess final : public FPlatformHandle
{
public:
    explicit FWindowsProcess(pid_t InPid) : Pid(InPid) {}
    virtual ~FWindowsProcess() override;

    /** Reaps the process if it has ended (waiting for that when bBlock); true once it is reaped. */
    bool Reap(bool bBlock);
    /** The exit code of a reaped process. */
    DWORD ExitCode() const;
    /** The signal that ended a reaped process; 0 when it exited. */
    int EndingSignal() const;

    const pid_t Pid;
    /** Started with a pseudo console: it leads a session and a process group of its own. */
    bool bLeadsGroup = false;
    std::mutex Lock;
    bool bReaped = false;
    int WaitStatus = 0;
    bool bTerminated = false;
    DWORD TerminationCode = 0;
};

/** A process's main thread: no separate object on this platform, only a handle to close. */
class FWindowsThread final : public FPlatformHandle
{
};

/** A pseudo terminal: its master side and the path of its slave side. */
class FWindowsPseudoConsole final : public FPlatformHandle
{
public:
    virtual ~FWindowsPseudoConsole() override;
    virtual int32 GetDescriptor() const override { return Master; }

    int32 Master = -1;
    /** Kept open so that the master side stays usable before and between the console's processes. */
    int32 Slave = -1;
    std::string SlavePath;
};

namespace WindowsHandles
{
/** Guards the handle table and the links between pipe ends. */
std::mutex& TableLock();
/** Adds an object to the table (lock held) and returns it as a handle. */
HANDLE Register(FPlatformHandle* Object);
/** The object of a live handle of type T, null otherwise (lock held). */
template <typename T>
T* Find(HANDLE Handle);
FPlatformHandle* FindAny(HANDLE Handle);
/** Removes a live handle from the table (lock held); the caller deletes the object. */
bool Unregister(HANDLE Handle);

/** Reaps processes whose handles were closed while they ran (lock held). */
void ReapOrphans();
/** Remembers a closed process that still runs, to be reaped later (lock held). */
void AddOrphan(pid_t Pid);

/** The Windows error number for an errno value. */
DWORD ErrorFromErrno(int Errno);
/** Sets this thread's last error and the errno it stands for (GetLastErrno); returns Error. */
DWORD SetLastErrors(DWORD Error, int Errno);
/** SetLastErrors with the Windows error ErrorFromErrno gives. */
DWORD SetLastErrorFromErrno(int Errno);
/** SetLastErrorFromErrno, then FALSE: a failing call's return. */
BOOL FailWithErrno(int Errno);
} // namespace WindowsHandles

template <typename T>
T* WindowsHandles::Find(HANDLE Handle)
{
    return dynamic_cast<T*>(FindAny(Handle));
}
