#include "Utils/QVWinChildProcess.h"

#include "Debug/QVLogUtils.h"
#include "Engine/AssetLoading.h"
#include "Misc/Paths.h"
#include "Utils/QVChildProcessPipeWorker.h"
#include "Utils/QVPseudoConsoleApi.h"
#include "Windows/ProgramSearch.h"
#include "Windows/WindowsHWrapper.h"

#include <cerrno>
#include <climits>
#include <cstring>

namespace
{
const TCHAR* const ClassPrefix = TEXT("FQVWinChildProcess::CreateChildProcess_WithPseudoConsole() :: ");

// The process environment with the terminal's variables in place of any inherited ones.
std::u16string MakeEnvironmentBlock(int32 Columns, int32 Rows)
{
    std::u16string Block;
    LPWSTR Inherited = GetEnvironmentStringsW();
    for (LPCWSTR Variable = Inherited; Variable && *Variable;)
    {
        const std::u16string Entry(Variable);
        Variable += Entry.size() + 1;
        if (Entry.starts_with(u"TERM=") || Entry.starts_with(u"TERMINFO=") || Entry.starts_with(u"COLUMNS=")
            || Entry.starts_with(u"LINES="))
        {
            continue;
        }
        Block += Entry;
        Block += u'\0';
    }
    FreeEnvironmentStringsW(Inherited);
    for (const FString& Entry : FQVWinChildProcess::MakeTerminalVariables(Columns, Rows))
    {
        Block.append(*Entry, Entry.Len());
        Block += u'\0';
    }
    Block += u'\0';
    return Block;
}

FString CannotRun(const FString& Program, const FString& Reason)
{
    return FString::Printf(TEXT("cannot run %s: %s"), *Program, *Reason);
}

// Why the file a search found could not be run.
FString DescribeSearchFault(const FString& Program, const FProgramSearch& Search)
{
    const FString Found = FString::FromUTF8(Search.Path);
    switch (Search.Fault)
    {
    case EProgramFault::NotFound:
        return Program.Contains(TEXT("/")) ? CannotRun(Program, TEXT("no such file"))
                                           : Program + TEXT(": no such program on the PATH");
    case EProgramFault::NoSuchFolder: return CannotRun(Program, TEXT("no such directory"));
    case EProgramFault::IsFolder: return CannotRun(Found, TEXT("is a directory"));
    case EProgramFault::NotExecutable: return CannotRun(Found, TEXT("not executable"));
    case EProgramFault::AccessDenied: return CannotRun(Found, TEXT("permission denied"));
    case EProgramFault::Other: return CannotRun(Found, FString::FromUTF8(std::strerror(Search.Errno)).ToLower());
    case EProgramFault::None: break;
    }
    return FString();
}

// An errno value as this system names it: "EACCES: Permission denied".
FString NameErrno(int Errno)
{
    const char* Name = ::strerrorname_np(Errno);
    return FString::Printf(TEXT("%s: %s"), *FString::FromUTF8(Name ? Name : "unknown"), *FString::FromUTF8(std::strerror(Errno)));
}

// The number of a failed call's error and its name, this system's ("13 (EACCES: Permission
// denied)"); a failure of the call's own check has no system error, only its Windows number.
FString DescribeLastError(DWORD Error, int Errno)
{
    if (Errno == 0)
    {
        return FString::Printf(TEXT("%u (a Windows error of the call's own check; no system error)"), Error);
    }
    return FString::Printf(TEXT("%d (%s)"), Errno, *NameErrno(Errno));
}

// Why the start refused a program it found, by a check of its own that no system error stands
// behind: the errors those checks give, in words.
FString DescribeRefusal(DWORD StartError)
{
    switch (StartError)
    {
    case ERROR_INVALID_HANDLE: return TEXT("its pseudo terminal or a standard handle is not open");
    case ERROR_INVALID_PARAMETER: return TEXT("the start was asked with an invalid parameter");
    case ERROR_NOT_SUPPORTED: return TEXT("the start was asked for what this system does not offer");
    default: return TEXT("the start was refused");
    }
}

HRESULT LastErrorAsHResult()
{
    const DWORD Error = GetLastError();
    return Error > 0 ? HRESULT_FROM_WIN32(Error) : static_cast<HRESULT>(Error);
}
} // namespace

FQVWinChildProcess::FQVWinChildProcess(int32 Columns, int32 Rows, const FString& WorkingDirectory, const FString& Program,
                                       const FString& Arguments)
{
    OSVERSIONINFOEXW Version{};
    Version.dwOSVersionInfoSize = sizeof(Version);
    Version.dwMajorVersion = 10;
    Version.dwMinorVersion = 0;
    Version.wServicePackMajor = 0;
    ULONGLONG Conditions = 0;
    Conditions = VerSetConditionMask(Conditions, VER_MAJORVERSION, VER_GREATER_EQUAL);
    Conditions = VerSetConditionMask(Conditions, VER_MINORVERSION, VER_GREATER_EQUAL);
    Conditions = VerSetConditionMask(Conditions, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
    if (!VerifyVersionInfoW(&Version, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, Conditions))
    {
        LogCreationError(TEXT("ERROR :: FQVWinChildProcess::FQVWinChildProcess() :: Creating pseudoconsoles is not supported by this version of Windows. Windows 10 October 2018 Update (version 1809) or higher is required. Child process not launched."),
                         CannotRun(Program, TEXT("this system offers no pseudo terminals")));
        return;
    }
    CreateChildProcess_WithPseudoConsole(Columns, Rows, WorkingDirectory, Program, Arguments);
}

FQVWinChildProcess::~FQVWinChildProcess()
{
    Terminate();
    CloseHandleIfValid(ProcessInformation.hProcess);
    CloseHandleIfValid(ProcessInformation.hThread);
    CloseHandleIfValid(StdErrRead);
    CloseHandleIfValid(StdErrWrite);
    PipeWorker.Reset();
}

void FQVWinChildProcess::HangUp()
{
    // The reader ends before the handles it reads are closed, so it never reads a reused descriptor.
    if (PipeWorker)
    {
        PipeWorker->Stop();
        PipeWorker->RequestShutdownAndWait();
    }
    const FQVPseudoConsoleApi& Api = GetPseudoConsoleApi();
    if (Api.IsPresent() && PseudoConsole)
    {
        Api.ClosePseudoConsole(PseudoConsole);
        PseudoConsole = nullptr;
    }
    // The console's other ends: with the last of them closed the terminal hangs up.
    CloseHandleIfValid(StdOutRead);
    CloseHandleIfValid(StdInWrite);
}

void FQVWinChildProcess::LogCreationError(const FString& Message, const FString& Why, bool bWarning)
{
    CreationError = Message;
    StartFailure = Why;
    if (bWarning)
    {
        QVLogUtils::Warning(Message);
    }
    else
    {
        QVLogUtils::Error(Message);
    }
}

FString FQVWinChildProcess::GetTerminalInfoDir()
{
    // Compiled descriptions live in a folder named by the first letter of the terminal type.
    const FString Dir = FPaths::Combine(FContentMount::GetContentDir(), TEXT("Terminfo"));
    const FString Type(TerminalType);
    return FPaths::FileExists(FPaths::Combine(Dir, Type.Left(1), Type)) ? FPaths::ConvertRelativePathToFull(Dir) : FString();
}

TArray<FString> FQVWinChildProcess::MakeTerminalVariables(int32 Columns, int32 Rows)
{
    TArray<FString> Variables;
    const FString InfoDir = GetTerminalInfoDir();
    if (InfoDir.IsEmpty())
    {
        Variables.Add(FString(TEXT("TERM=")) + FallbackTerminalType);
    }
    else
    {
        Variables.Add(FString(TEXT("TERM=")) + TerminalType);
        Variables.Add(TEXT("TERMINFO=") + InfoDir);
    }
    Variables.Add(FString::Printf(TEXT("COLUMNS=%d"), Columns));
    Variables.Add(FString::Printf(TEXT("LINES=%d"), Rows));
    return Variables;
}

FString FQVWinChildProcess::MakeCommandLine(const FString& Program, const FString& Arguments)
{
    // The name is read back plain (only the quotes delimit it), so it goes in as it is: a
    // backslash here is a character of the file's name, and a doubled one would name another file.
    // A quote in the name is written twice, which reads back as one.
    return FString::Printf(TEXT("\"%s\" %s"), *Program.Replace(TEXT("\""), TEXT("\"\"")), *Arguments);
}

FProgramSearch FQVWinChildProcess::SearchAfterStart(const FString& Program, const FString& WorkingDirectory, DWORD StartError)
{
    // Without its working directory the start looked for no program.
    return StartError == ERROR_DIRECTORY ? FProgramSearch() : FProgramSearch::Find(Program.ToUTF8(), WorkingDirectory.ToUTF8());
}

FString FQVWinChildProcess::DescribeStartFailure(const FString& Program, const FString& WorkingDirectory, DWORD StartError,
                                                 int StartErrno, const FProgramSearch& Search)
{
    if (StartError == ERROR_DIRECTORY)
    {
        return FString::Printf(TEXT("cannot start %s in %s: %s"), *Program, *WorkingDirectory,
                               StartErrno == ENOTDIR ? TEXT("not a directory") : TEXT("no such directory"));
    }
    if (!Search.IsFound())
    {
        return DescribeSearchFault(Program, Search);
    }
    // The file is there and may be executed: the start itself failed, for exec's reason.
    const FString Found = FString::FromUTF8(Search.Path);
    switch (StartErrno)
    {
    case ENOENT:
    case ENOTDIR: return CannotRun(Found, TEXT("the interpreter it names was not found"));
    case ENOEXEC: return CannotRun(Found, TEXT("exec format error"));
    case EACCES: return CannotRun(Found, TEXT("permission denied"));
    case 0: return CannotRun(Found, DescribeRefusal(StartError));
    default: return CannotRun(Found, FString::FromUTF8(std::strerror(StartErrno)).ToLower());
    }
}

void FQVWinChildProcess::LogStartFailure(const FString& Program, const FString& WorkingDirectory)
{
    const DWORD StartError = GetLastError();
    const int StartErrno = GetLastErrno();
    const FProgramSearch Search = SearchAfterStart(Program, WorkingDirectory, StartError);
    const FString Why = DescribeStartFailure(Program, WorkingDirectory, StartError, StartErrno, Search);
    // No pseudo console failed here: the line says what did, in the words the user reads. A name
    // that leads to nothing is a warning, as a mistyped name is; anything else is an error.
    const bool bNothingThere = StartError != ERROR_DIRECTORY && !Search.NamesSomething();
    LogCreationError(FString(ClassPrefix) + Why, Why, bNothingThere);
}

bool FQVWinChildProcess::CreateChildProcess_WithPseudoConsole(int32 Columns, int32 Rows, const FString& WorkingDirectory,
                                                              const FString& Program, const FString& Arguments)
{
    const FString Error = TEXT("ERROR :: ");
    if (Columns < 1 || Rows < 1)
    {
        LogCreationError(Error + ClassPrefix + TEXT("Invalid term size (TermW < 1 || TermH < 1). Child process not launched."),
                         CannotRun(Program, FString::Printf(TEXT("the terminal has no room (%d x %d cells)"), Columns, Rows)));
        return false;
    }
    const FString CommandLine = MakeCommandLine(Program, Arguments);
    const FQVPseudoConsoleApi& Api = GetPseudoConsoleApi();
    if (!Api.IsPresent())
    {
        LogCreationError(Error + ClassPrefix + TEXT("Creating pseudoconsoles is not supported by this installation of Windows. Windows 10 October 2018 Update (version 1809) or higher is required. Child process not launched."),
                         CannotRun(Program, TEXT("this system offers no pseudo terminals")));
        return false;
    }
    if (PseudoConsole || StdOutRead || StdInWrite)
    {
        LogCreationError(Error + ClassPrefix + TEXT("Child process already created."),
                         CannotRun(Program, TEXT("a program was already started here")));
        return false;
    }
    Size = COORD{static_cast<SHORT>(Columns), static_cast<SHORT>(Rows)};

    HANDLE InputRead = nullptr;
    HANDLE OutputWrite = nullptr;
    SECURITY_ATTRIBUTES ErrorPipeAttributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    const bool bPipes = CreatePipe(&InputRead, &StdInWrite, nullptr, 0) && CreatePipe(&StdOutRead, &OutputWrite, nullptr, 0)
                        && CreatePipe(&StdErrRead, &StdErrWrite, &ErrorPipeAttributes, 0);
    auto CloseLocalEnds = [&]()
    {
        CloseHandleIfValid(InputRead);
        CloseHandleIfValid(OutputWrite);
        CloseHandleIfValid(StdErrWrite);
    };
    if (!bPipes)
    {
        LogCreationError(Error + ClassPrefix + TEXT("Could not create pipe."), CannotRun(Program, TEXT("no pipe could be made")));
        CloseLocalEnds();
        return false;
    }

    if (FAILED(Api.CreatePseudoConsole(Size, InputRead, OutputWrite, 0, &PseudoConsole)))
    {
        const FString Why = CannotRun(Program, TEXT("no pseudo terminal could be opened"));
        if (const DWORD LastError = GetLastError())
        {
            LogCreationError(Error + ClassPrefix + TEXT("Failed to create Windows pseudoconsole. Child process not launched. Error number: ")
                                 + DescribeLastError(LastError, GetLastErrno()),
                             Why);
        }
        else
        {
            StartFailure = Why;
        }
        PseudoConsole = nullptr;
        CloseLocalEnds();
        return false;
    }

    STARTUPINFOEXW StartupInfo{};
    void* AttributeBlock = nullptr;
    if (PrepareStartupInfo(&StartupInfo, AttributeBlock) != 0)
    {
        LogCreationError(Error + ClassPrefix + TEXT("Could not prepare startup information."), CannotRun(Program, TEXT("not enough memory")));
        if (AttributeBlock)
        {
            HeapFree(GetProcessHeap(), 0, AttributeBlock);
        }
        CloseLocalEnds();
        return false;
    }

    if (LaunchProcess(CommandLine, WorkingDirectory, &StartupInfo) != 0)
    {
        LogStartFailure(Program, WorkingDirectory);
        CloseLocalEnds();
        DeleteProcThreadAttributeList(StartupInfo.lpAttributeList);
        HeapFree(GetProcessHeap(), 0, AttributeBlock);
        return false;
    }

    CloseHandleIfValid(InputRead);
    CloseHandleIfValid(OutputWrite);
    DeleteProcThreadAttributeList(StartupInfo.lpAttributeList);
    HeapFree(GetProcessHeap(), 0, AttributeBlock);
    // Input the console cannot take at once is kept and written later (FlushStandardInput).
    DWORD NoWait = PIPE_NOWAIT;
    SetNamedPipeHandleState(StdInWrite, &NoWait, nullptr, nullptr);
    StartPipeWorker();
    return true;
}

HRESULT FQVWinChildProcess::PrepareStartupInfo(void* StartupInfoEx, void*& AttributeBlock)
{
    STARTUPINFOEXW& StartupInfo = *static_cast<STARTUPINFOEXW*>(StartupInfoEx);
    StartupInfo = STARTUPINFOEXW{};
    StartupInfo.StartupInfo.cb = sizeof(STARTUPINFOEXW);
    SIZE_T AttributeSize = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &AttributeSize);
    AttributeBlock = HeapAlloc(GetProcessHeap(), 0, AttributeSize);
    if (!AttributeBlock)
    {
        return E_OUTOFMEMORY;
    }
    StartupInfo.lpAttributeList = static_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(AttributeBlock);
    if (!InitializeProcThreadAttributeList(StartupInfo.lpAttributeList, 1, 0, &AttributeSize)
        || !UpdateProcThreadAttribute(StartupInfo.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, PseudoConsole,
                                      sizeof(HPCON), nullptr, nullptr))
    {
        return LastErrorAsHResult();
    }
    // Standard error stays on the console with input and output: interactive programs (shells,
    // Python) write their prompts and echo there. The standard-error pipe is still made and read.
    return 0;
}

HRESULT FQVWinChildProcess::LaunchProcess(const FString& CommandLine, const FString& WorkingDirectory, void* StartupInfoEx)
{
    std::u16string CommandLineBuffer(*CommandLine, CommandLine.Len());
    const std::u16string Environment = MakeEnvironmentBlock(Size.X, Size.Y);
    const BOOL bCreated = CreateProcessW(nullptr, CommandLineBuffer.data(), nullptr, nullptr, FALSE,
                                         EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT,
                                         const_cast<char16_t*>(Environment.data()),
                                         WorkingDirectory.IsEmpty() ? nullptr : *WorkingDirectory,
                                         &static_cast<STARTUPINFOEXW*>(StartupInfoEx)->StartupInfo, &ProcessInformation);
    if (!bCreated)
    {
        ProcessInformation = PROCESS_INFORMATION{};
        return LastErrorAsHResult();
    }
    return 0;
}

void FQVWinChildProcess::StartPipeWorker()
{
    if (!PipeWorker)
    {
        PipeWorker = FQVBaseWorker::MakeWorker<FQVChildProcessPipeWorker>(StdOutRead, StdErrRead);
    }
}

void FQVWinChildProcess::NotifyProcessExited()
{
    if (PipeWorker)
    {
        PipeWorker->NotifyProcessExited();
    }
}

void FQVWinChildProcess::CloseHandleIfValid(HANDLE& Handle)
{
    if (Handle && Handle != INVALID_HANDLE_VALUE)
    {
        CloseHandle(Handle);
    }
    Handle = nullptr;
}

void FQVWinChildProcess::WriteToStandardInput(const FString& Text)
{
    if (!GetPseudoConsoleApi().IsPresent() || Text.IsEmpty() || !StdInWrite)
    {
        return;
    }
    // Typed one character event at a time, a character beyond 16 bits comes as two calls of one
    // half each: the halves are joined before encoding.
    std::string Bytes;
    for (const TCHAR Unit : Text)
    {
        uint32 Characters[2];
        const int32 Count = InputJoiner.Feed(Unit, Characters);
        for (int32 Index = 0; Index < Count; ++Index)
        {
            StringConv::AppendUtf8(Characters[Index], Bytes);
        }
    }
    PendingInput.Append(reinterpret_cast<const uint8*>(Bytes.data()), static_cast<int32>(Bytes.size()));
    FlushStandardInput();
}

void FQVWinChildProcess::FlushStandardInput()
{
    if (PendingInput.Num() == 0 || !StdInWrite)
    {
        return;
    }
    DWORD Written = 0;
    if (!WriteFile(StdInWrite, PendingInput.GetData(), static_cast<DWORD>(PendingInput.Num()), &Written, nullptr))
    {
        QVLogUtils::Error(TEXT("FQVWinChildProcess::WriteToStandardInput() :: WriteFile() failed."));
        PendingInput.Reset();
        return;
    }
    PendingInput.RemoveAt(0, static_cast<int32>(Written));
}

bool FQVWinChildProcess::DequeueStandardOutputBytes(TArray<uint8>& OutBytes, bool& bPipeClosed)
{
    bPipeClosed = false;
    OutBytes.Reset();
    if (!PipeWorker)
    {
        return false;
    }
    if (PipeWorker->IsStopRequested() && PipeWorker->IsStandardOutputQueueEmpty())
    {
        bPipeClosed = true;
        return false;
    }
    return PipeWorker->DequeueStandardOutputBytes(OutBytes);
}

FString FQVWinChildProcess::DequeueStandardError()
{
    FString Text;
    if (PipeWorker)
    {
        PipeWorker->DequeueStandardError(Text);
    }
    return Text;
}

void FQVWinChildProcess::RequestResize(int16 Columns, int16 Rows)
{
    if (PipeWorker && !PipeWorker->IsInWorkerThread())
    {
        PipeWorker->RequestDrain();
    }
    PendingResizeCount = 1;
    Size = COORD{Columns, Rows};
}

void FQVWinChildProcess::Poll()
{
    if (IsRunning())
    {
        FlushStandardInput();
        if (PipeWorker && PipeWorker->ResumeAfterDrain())
        {
            const FQVPseudoConsoleApi& Api = GetPseudoConsoleApi();
            if (Api.IsPresent() && PseudoConsole)
            {
                Api.ResizePseudoConsole(PseudoConsole, Size);
            }
            if (PendingResizeCount > 0)
            {
                PipeWorker->RequestDrain();
            }
            --PendingResizeCount;
        }
        return;
    }
    // A drain that the ended process can no longer finish would keep the reader from ever
    // reporting the end of the output.
    if (PipeWorker)
    {
        PipeWorker->CancelDrain();
    }
    NotifyProcessExited();
}

bool FQVWinChildProcess::IsRunning() const
{
    return ProcessInformation.hProcess && WaitForSingleObject(ProcessInformation.hProcess, 0) != WAIT_OBJECT_0;
}

int32 FQVWinChildProcess::GetExitCode() const
{
    DWORD ExitCode = 0;
    if (!ProcessInformation.hProcess || !GetExitCodeProcess(ProcessInformation.hProcess, &ExitCode))
    {
        return INT32_MIN;
    }
    return static_cast<int32>(ExitCode);
}

int32 FQVWinChildProcess::GetEndingSignal() const
{
    return ProcessInformation.hProcess ? GetProcessEndingSignal(ProcessInformation.hProcess) : 0;
}

void FQVWinChildProcess::Terminate()
{
    // A terminal that closes hangs up: the program and those it runs get SIGHUP (a shell passes it
    // on to its jobs) and may end as they choose; what is left of the program's own group after a
    // moment is killed. A program that has ended and was noticed before is left to itself.
    HangUp();
    if (ProcessInformation.hProcess && EndProcessGroup(ProcessInformation.hProcess, HangUpWaitMilliseconds, 1))
    {
        // Ending is not instant: waiting makes the exit code final and leaves no process behind.
        WaitForSingleObject(ProcessInformation.hProcess, TerminateWaitMilliseconds);
    }
}
