#include "Windows/WindowsProcessApi.h"

#include "Containers/StringConv.h"
#include "Windows/ProgramSearch.h"
#include "Windows/WindowsHandleApi.h"
#include "WindowsCommandLine.h"
#include "WindowsKernelObjects.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <chrono>
#include <new>
#include <thread>
#include <unistd.h>

extern char** environ;

struct _PROC_THREAD_ATTRIBUTE_LIST
{
    DWORD Capacity = 0;
    HPCON PseudoConsole = nullptr;
};

namespace
{
// The shell that runs a script exec does not know.
constexpr const char* ShellPath = "/bin/sh";

BOOL FailProcessCall(DWORD Error)
{
    SetLastError(Error);
    return FALSE;
}

std::string ToUtf8(const std::u16string& Text)
{
    return StringConv::Utf16ToUtf8(Text.data(), static_cast<int32>(Text.size()));
}

std::u16string ToUtf16(const char* Text)
{
    return StringConv::Utf8ToUtf16(Text, static_cast<int32>(std::strlen(Text)));
}

size_t Length16(LPCWSTR Text)
{
    size_t Length = 0;
    while (Text[Length])
    {
        ++Length;
    }
    return Length;
}

// "name=value" strings of a UTF-16 environment block, which ends with an empty string.
std::vector<std::string> EnvironmentFromBlock(LPCWSTR Block)
{
    std::vector<std::string> Variables;
    while (*Block)
    {
        const size_t Length = Length16(Block);
        Variables.push_back(ToUtf8(std::u16string(Block, Length)));
        Block += Length + 1;
    }
    return Variables;
}

std::vector<char*> PointerVector(std::vector<std::string>& Strings)
{
    std::vector<char*> Pointers;
    for (std::string& String : Strings)
    {
        Pointers.push_back(String.data());
    }
    Pointers.push_back(nullptr);
    return Pointers;
}

// Spawn settings: a child process starts with no blocked signals and default signal actions, a
// new session when it gets a terminal, and no descriptors but its standard ones.
class FSpawnSettings
{
public:
    FSpawnSettings()
    {
        posix_spawnattr_init(&Attributes);
        posix_spawn_file_actions_init(&Actions);
    }
    ~FSpawnSettings()
    {
        posix_spawn_file_actions_destroy(&Actions);
        posix_spawnattr_destroy(&Attributes);
    }

    posix_spawnattr_t Attributes;
    posix_spawn_file_actions_t Actions;
};

// Fails with the Windows error of a program name that leads to nothing that can be run, and the
// errno exec gives for it.
BOOL FailSearch(const FProgramSearch& Search)
{
    DWORD Error = WindowsHandles::ErrorFromErrno(Search.Errno);
    switch (Search.Fault)
    {
    case EProgramFault::NotFound: Error = ERROR_FILE_NOT_FOUND; break;
    case EProgramFault::NoSuchFolder: Error = ERROR_PATH_NOT_FOUND; break;
    case EProgramFault::IsFolder:
    case EProgramFault::NotExecutable:
    case EProgramFault::AccessDenied: Error = ERROR_ACCESS_DENIED; break;
    case EProgramFault::None:
    case EProgramFault::Other: break;
    }
    WindowsHandles::SetLastErrors(Error, Search.Errno);
    return FALSE;
}

// Whether a file exec refused as of no format it knows is a program all the same, as the shells
// judge it from its first bytes: an ELF header, or a NUL byte on its first line (on its first two
// when it starts with "#!"). Anything else, an unreadable or empty file too, is a script.
bool LooksLikeProgramFile(const std::string& Path)
{
    char Sample[80];
    ssize_t Length = -1;
    const int File = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (File >= 0)
    {
        Length = ::read(File, Sample, sizeof(Sample));
        ::close(File);
    }
    if (Length >= 4 && std::memcmp(Sample, "\x7f" "ELF", 4) == 0)
    {
        return true;
    }
    int32 Lines = Length >= 2 && Sample[0] == '#' && Sample[1] == '!' ? 2 : 1;
    for (ssize_t Index = 0; Index < Length; ++Index)
    {
        if (Sample[Index] == '\n' && --Lines == 0)
        {
            return false;
        }
        if (Sample[Index] == '\0')
        {
            return true;
        }
    }
    return false;
}

// Whether a child has ended, without reaping it: until it is reaped its id, and with it the id of
// the group it leads, stays its own. A process that is not our child any more counts as ended.
bool HasEnded(pid_t Pid)
{
    siginfo_t Info{};
    while (::waitid(P_PID, static_cast<id_t>(Pid), &Info, WEXITED | WNOHANG | WNOWAIT) != 0)
    {
        if (errno != EINTR)
        {
            return true;
        }
    }
    return Info.si_pid == Pid;
}

// Whether a process of the group runs (one that has ended and waits to be reaped does not). The
// group's other members are no children of ours: only the system's list of processes tells.
bool GroupHasRunningProcess(pid_t Group)
{
    DIR* Processes = ::opendir("/proc");
    if (!Processes)
    {
        return false;
    }
    bool bFound = false;
    for (const dirent* Entry = ::readdir(Processes); Entry && !bFound; Entry = ::readdir(Processes))
    {
        char* End = nullptr;
        const long Pid = std::strtol(Entry->d_name, &End, 10);
        if (Pid <= 0 || *End != '\0')
        {
            continue;
        }
        char Path[64];
        std::snprintf(Path, sizeof(Path), "/proc/%ld/stat", Pid);
        const int File = ::open(Path, O_RDONLY | O_CLOEXEC);
        if (File < 0)
        {
            continue;
        }
        char Stat[512];
        const ssize_t Length = ::read(File, Stat, sizeof(Stat) - 1);
        ::close(File);
        Stat[Length > 0 ? Length : 0] = '\0';
        // "pid (name) state ppid pgrp ...": the name may hold anything, the fields follow its last ")".
        const char* Fields = std::strrchr(Stat, ')');
        char State = 0;
        long ProcessGroup = 0;
        bFound = Fields && std::sscanf(Fields + 1, " %c %*d %ld", &State, &ProcessGroup) == 2 && ProcessGroup == Group && State != 'Z'
                 && State != 'X';
    }
    ::closedir(Processes);
    return bFound;
}

// Runs Act on the process of a handle that has not been waited for yet, under the table's lock
// and the process's; FALSE with the last error set otherwise.
template <typename TAct>
BOOL WithProcessNotWaitedFor(HANDLE Process, TAct&& Act)
{
    std::lock_guard<std::mutex> Guard(WindowsHandles::TableLock());
    FWindowsProcess* Found = WindowsHandles::Find<FWindowsProcess>(Process);
    if (!Found)
    {
        return FailProcessCall(ERROR_INVALID_HANDLE);
    }
    std::lock_guard<std::mutex> ProcessGuard(Found->Lock);
    if (Found->bReaped)
    {
        return FailProcessCall(ERROR_ACCESS_DENIED);
    }
    Act(*Found);
    return TRUE;
}

int32 StandardHandleDescriptor(HANDLE Handle)
{
    const FPlatformHandle* Object = WindowsHandles::FindAny(Handle);
    return Object ? Object->GetDescriptor() : -1;
}
} // namespace

HANDLE GetProcessHeap()
{
    static int Heap = 0;
    return &Heap;
}

LPVOID HeapAlloc(HANDLE Heap, DWORD Flags, SIZE_T Bytes)
{
    return (Flags & HEAP_ZERO_MEMORY) ? std::calloc(1, Bytes ? Bytes : 1) : std::malloc(Bytes ? Bytes : 1);
}

BOOL HeapFree(HANDLE Heap, DWORD Flags, LPVOID Memory)
{
    std::free(Memory);
    return TRUE;
}

BOOL InitializeProcThreadAttributeList(LPPROC_THREAD_ATTRIBUTE_LIST AttributeList, DWORD AttributeCount,
                                       DWORD Flags, PSIZE_T Size)
{
    if (!Size || Flags != 0)
    {
        return FailProcessCall(ERROR_INVALID_PARAMETER);
    }
    const SIZE_T Needed = sizeof(_PROC_THREAD_ATTRIBUTE_LIST);
    if (!AttributeList || *Size < Needed)
    {
        *Size = Needed;
        return FailProcessCall(ERROR_INSUFFICIENT_BUFFER);
    }
    new (AttributeList) _PROC_THREAD_ATTRIBUTE_LIST{AttributeCount, nullptr};
    return TRUE;
}

BOOL UpdateProcThreadAttribute(LPPROC_THREAD_ATTRIBUTE_LIST AttributeList, DWORD Flags, DWORD_PTR Attribute,
                               LPVOID Value, SIZE_T Size, LPVOID PreviousValue, PSIZE_T ReturnSize)
{
    if (!AttributeList || AttributeList->Capacity == 0)
    {
        return FailProcessCall(ERROR_INVALID_PARAMETER);
    }
    if (Attribute != PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE)
    {
        return FailProcessCall(ERROR_NOT_SUPPORTED);
    }
    if (Size != sizeof(HPCON))
    {
        return FailProcessCall(ERROR_INVALID_PARAMETER);
    }
    AttributeList->PseudoConsole = static_cast<HPCON>(Value);
    return TRUE;
}

void DeleteProcThreadAttributeList(LPPROC_THREAD_ATTRIBUTE_LIST AttributeList)
{
}

BOOL CreateProcessW(LPCWSTR ApplicationName, LPWSTR CommandLine, LPSECURITY_ATTRIBUTES ProcessAttributes,
                    LPSECURITY_ATTRIBUTES ThreadAttributes, BOOL bInheritHandles, DWORD CreationFlags,
                    LPVOID Environment, LPCWSTR CurrentDirectory, LPSTARTUPINFOW StartupInfo,
                    LPPROCESS_INFORMATION ProcessInformation)
{
    if (!StartupInfo || !ProcessInformation || (!ApplicationName && !CommandLine))
    {
        return FailProcessCall(ERROR_INVALID_PARAMETER);
    }
    std::vector<std::u16string> Words = WindowsCommandLine::Split(CommandLine ? std::u16string(CommandLine) : std::u16string());
    const std::u16string Program = ApplicationName ? std::u16string(ApplicationName) : Words[0];
    if (Program.empty())
    {
        return FailProcessCall(ERROR_FILE_NOT_FOUND);
    }
    std::vector<std::string> Arguments;
    for (const std::u16string& Word : Words)
    {
        Arguments.push_back(ToUtf8(Word));
    }
    std::vector<char*> ArgumentPointers = PointerVector(Arguments);

    std::vector<std::string> Variables;
    if (Environment && (CreationFlags & CREATE_UNICODE_ENVIRONMENT))
    {
        Variables = EnvironmentFromBlock(static_cast<LPCWSTR>(Environment));
    }
    else if (Environment)
    {
        return FailProcessCall(ERROR_NOT_SUPPORTED);
    }
    std::vector<char*> VariablePointers = PointerVector(Variables);

    FSpawnSettings Spawn;
    std::string Directory;
    if (CurrentDirectory)
    {
        Directory = ToUtf8(std::u16string(CurrentDirectory));
        struct stat Status;
        const int Errno = ::stat(Directory.c_str(), &Status) != 0 ? errno : (S_ISDIR(Status.st_mode) ? 0 : ENOTDIR);
        if (Errno != 0)
        {
            WindowsHandles::SetLastErrors(ERROR_DIRECTORY, Errno);
            return FALSE;
        }
        posix_spawn_file_actions_addchdir_np(&Spawn.Actions, Directory.c_str());
    }
    // The file is found here and started as found, so a caller that asks FProgramSearch first
    // learns exactly what starts (or why nothing does).
    const FProgramSearch Search = FProgramSearch::Find(ToUtf8(Program), Directory);
    if (!Search.IsFound())
    {
        return FailSearch(Search);
    }

    std::lock_guard<std::mutex> Guard(WindowsHandles::TableLock());
    WindowsHandles::ReapOrphans();
    short SpawnFlags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    const FWindowsPseudoConsole* Console = nullptr;
    if (CreationFlags & EXTENDED_STARTUPINFO_PRESENT)
    {
        const auto* Extended = reinterpret_cast<const STARTUPINFOEXW*>(StartupInfo);
        if (Extended->lpAttributeList && Extended->lpAttributeList->PseudoConsole)
        {
            Console = WindowsHandles::Find<FWindowsPseudoConsole>(Extended->lpAttributeList->PseudoConsole);
            if (!Console)
            {
                return FailProcessCall(ERROR_INVALID_HANDLE);
            }
        }
    }
    if (Console)
    {
        // Opened after the new session starts, the terminal becomes its controlling terminal.
        SpawnFlags |= POSIX_SPAWN_SETSID;
        posix_spawn_file_actions_addopen(&Spawn.Actions, 0, Console->SlavePath.c_str(), O_RDWR, 0);
        posix_spawn_file_actions_adddup2(&Spawn.Actions, 0, 1);
        posix_spawn_file_actions_adddup2(&Spawn.Actions, 0, 2);
    }
    if (StartupInfo->dwFlags & STARTF_USESTDHANDLES)
    {
        const HANDLE Standard[3] = {StartupInfo->hStdInput, StartupInfo->hStdOutput, StartupInfo->hStdError};
        for (int Slot = 0; Slot < 3; ++Slot)
        {
            if (!Standard[Slot])
            {
                continue;
            }
            const int32 Descriptor = StandardHandleDescriptor(Standard[Slot]);
            if (Descriptor < 0)
            {
                return FailProcessCall(ERROR_INVALID_HANDLE);
            }
            posix_spawn_file_actions_adddup2(&Spawn.Actions, Descriptor, Slot);
        }
    }
    posix_spawn_file_actions_addclosefrom_np(&Spawn.Actions, 3);
    sigset_t NoSignals;
    sigemptyset(&NoSignals);
    posix_spawnattr_setsigmask(&Spawn.Attributes, &NoSignals);
    sigset_t AllSignals;
    sigfillset(&AllSignals);
    sigdelset(&AllSignals, SIGKILL);
    sigdelset(&AllSignals, SIGSTOP);
    posix_spawnattr_setsigdefault(&Spawn.Attributes, &AllSignals);
    posix_spawnattr_setflags(&Spawn.Attributes, SpawnFlags);

    pid_t Pid = 0;
    char** const ChildEnvironment = Environment ? VariablePointers.data() : environ;
    int Result = ::posix_spawn(&Pid, Search.Path.c_str(), &Spawn.Actions, &Spawn.Attributes, ArgumentPointers.data(),
                               ChildEnvironment);
    if (Result == ENOEXEC && !LooksLikeProgramFile(Search.PathSeenFrom(Directory)))
    {
        // A script without "#!" runs through /bin/sh, as execvp and the shells run it: the shell
        // gets the file's path, then the arguments after the program's name.
        std::string Shell = ShellPath;
        std::vector<char*> ShellArguments = {Shell.data(), const_cast<char*>(Search.Path.c_str())};
        ShellArguments.insert(ShellArguments.end(), ArgumentPointers.begin() + 1, ArgumentPointers.end());
        Result = ::posix_spawn(&Pid, ShellPath, &Spawn.Actions, &Spawn.Attributes, ShellArguments.data(), ChildEnvironment);
    }
    if (Result != 0)
    {
        // The file was there and executable: a missing file now is a script's missing interpreter
        // (or the file went in the meantime); GetLastErrno keeps exec's own error.
        return WindowsHandles::FailWithErrno(Result);
    }
    auto* Started = new FWindowsProcess(Pid);
    Started->bLeadsGroup = Console != nullptr;
    ProcessInformation->hProcess = WindowsHandles::Register(Started);
    ProcessInformation->hThread = WindowsHandles::Register(new FWindowsThread());
    ProcessInformation->dwProcessId = static_cast<DWORD>(Pid);
    ProcessInformation->dwThreadId = static_cast<DWORD>(Pid);
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE Handle, DWORD Milliseconds)
{
    FWindowsProcess* Process = nullptr;
    {
        std::lock_guard<std::mutex> Guard(WindowsHandles::TableLock());
        Process = WindowsHandles::Find<FWindowsProcess>(Handle);
    }
    if (!Process)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    if (Milliseconds == INFINITE)
    {
        return Process->Reap(true) ? WAIT_OBJECT_0 : WAIT_FAILED;
    }
    // A bounded wait polls every millisecond: a child's end has no descriptor to wait on.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds);
    while (!Process->Reap(false))
    {
        if (std::chrono::steady_clock::now() >= Deadline)
        {
            return WAIT_TIMEOUT;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return WAIT_OBJECT_0;
}

BOOL GetExitCodeProcess(HANDLE Process, LPDWORD ExitCode)
{
    std::lock_guard<std::mutex> Guard(WindowsHandles::TableLock());
    FWindowsProcess* Found = WindowsHandles::Find<FWindowsProcess>(Process);
    if (!Found || !ExitCode)
    {
        return FailProcessCall(ERROR_INVALID_HANDLE);
    }
    *ExitCode = Found->Reap(false) ? Found->ExitCode() : STILL_ACTIVE;
    return TRUE;
}

BOOL TerminateProcess(HANDLE Process, DWORD ExitCode)
{
    std::lock_guard<std::mutex> Guard(WindowsHandles::TableLock());
    FWindowsProcess* Found = WindowsHandles::Find<FWindowsProcess>(Process);
    if (!Found)
    {
        return FailProcessCall(ERROR_INVALID_HANDLE);
    }
    if (Found->Reap(false))
    {
        return FailProcessCall(ERROR_ACCESS_DENIED);
    }
    {
        std::lock_guard<std::mutex> ProcessGuard(Found->Lock);
        Found->bTerminated = true;
        Found->TerminationCode = ExitCode;
    }
    // The child leads its own process group when it has a terminal; its group goes with it.
    ::kill(-Found->Pid, SIGKILL);
    ::kill(Found->Pid, SIGKILL);
    return TRUE;
}

BOOL EndProcessGroup(HANDLE Process, DWORD Milliseconds, DWORD ExitCode)
{
    pid_t Pid = 0;
    bool bLeadsGroup = false;
    if (!WithProcessNotWaitedFor(Process, [&](FWindowsProcess& Found)
                                 {
                                     Pid = Found.Pid;
                                     bLeadsGroup = Found.bLeadsGroup;
                                 }))
    {
        return FALSE;
    }
    // A bounded wait polls every millisecond, as WaitForSingleObject does; the table stays free
    // meanwhile for the other handles' calls. The moment is the group's: its other programs hear
    // the hang-up only once their leader has ended, and may need a while to end too.
    const auto HaveEnded = [Pid, bLeadsGroup] { return HasEnded(Pid) && !(bLeadsGroup && GroupHasRunningProcess(Pid)); };
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds);
    while (!HaveEnded() && std::chrono::steady_clock::now() < Deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return WithProcessNotWaitedFor(
        Process,
        [Pid, ExitCode](FWindowsProcess& Found)
        {
            // Whether the process is the one killed here is known before the kill: the group's
            // SIGKILL reaches the process too, and it may have ended by the next look.
            if (!HasEnded(Pid))
            {
                Found.bTerminated = true;
                Found.TerminationCode = ExitCode;
                ::kill(Pid, SIGKILL);
            }
            if (Found.bLeadsGroup)
            {
                ::kill(-Pid, SIGKILL);
            }
        });
}

int GetProcessEndingSignal(HANDLE Process)
{
    std::lock_guard<std::mutex> Guard(WindowsHandles::TableLock());
    FWindowsProcess* Found = WindowsHandles::Find<FWindowsProcess>(Process);
    return Found && Found->Reap(false) ? Found->EndingSignal() : 0;
}

LPWSTR GetEnvironmentStringsW()
{
    std::u16string Block;
    for (char** Variable = environ; Variable && *Variable; ++Variable)
    {
        Block += ToUtf16(*Variable);
        Block += u'\0';
    }
    Block += u'\0';
    auto* Copy = static_cast<LPWSTR>(std::malloc(Block.size() * sizeof(WCHAR)));
    std::memcpy(Copy, Block.data(), Block.size() * sizeof(WCHAR));
    return Copy;
}

BOOL FreeEnvironmentStringsW(LPWSTR Block)
{
    std::free(Block);
    return TRUE;
}
