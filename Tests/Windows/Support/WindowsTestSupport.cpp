/*
 * Helpers that start a program through CreateProcessW and return either its standard output and
 * exit code, or only its start error. RunAndCapture points the child's standard output at a pipe,
 * drains it with ReadAll, then waits for the child and reads its exit code; StartError starts the
 * program with no redirection and keeps only GetLastError.
 */
#include "Support/WindowsTestSupport.h"

#include "HAL/PlatformHandle.h"

#include <unistd.h>

std::string WindowsTest::ReadAll(HANDLE ReadEnd)
{
    // The HANDLE is treated as an FPlatformHandle and its descriptor is read directly; read
    // returns 0 once no writer is left, and an error also ends the loop.
    const int Descriptor = static_cast<FPlatformHandle*>(ReadEnd)->GetDescriptor();
    std::string Text;
    char Chunk[4096];
    ssize_t Got;
    while ((Got = ::read(Descriptor, Chunk, sizeof(Chunk))) > 0)
    {
        Text.append(Chunk, static_cast<size_t>(Got));
    }
    return Text;
}

std::string WindowsTest::RunAndCapture(const std::u16string& CommandLine, DWORD* OutExitCode, const char16_t* WorkingDirectory)
{
    HANDLE ReadEnd = nullptr;
    HANDLE WriteEnd = nullptr;
    if (!CreatePipe(&ReadEnd, &WriteEnd, nullptr, 0))
    {
        return "<no pipe>";
    }
    STARTUPINFOW StartupInfo{};
    StartupInfo.cb = sizeof(StartupInfo);
    StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    StartupInfo.hStdOutput = WriteEnd;
    PROCESS_INFORMATION Process{};
    // CreateProcessW takes a writable command-line buffer, so a copy is passed.
    std::u16string Line = CommandLine;
    if (!CreateProcessW(nullptr, Line.data(), nullptr, nullptr, FALSE, 0, nullptr, WorkingDirectory, &StartupInfo, &Process))
    {
        CloseHandle(ReadEnd);
        CloseHandle(WriteEnd);
        return "<not started " + std::to_string(GetLastError()) + ">";
    }
    // The parent's own write end must be closed before reading, or read would never see the end of
    // the output.
    CloseHandle(WriteEnd);
    const std::string Text = ReadAll(ReadEnd);
    CloseHandle(ReadEnd);
    WaitForSingleObject(Process.hProcess, INFINITE);
    DWORD ExitCode = 0;
    GetExitCodeProcess(Process.hProcess, &ExitCode);
    if (OutExitCode)
    {
        *OutExitCode = ExitCode;
    }
    CloseHandle(Process.hProcess);
    CloseHandle(Process.hThread);
    return Text;
}

DWORD WindowsTest::StartError(const std::u16string& CommandLine, const char16_t* WorkingDirectory)
{
    STARTUPINFOW StartupInfo{};
    StartupInfo.cb = sizeof(StartupInfo);
    PROCESS_INFORMATION Process{};
    std::u16string Line = CommandLine;
    if (CreateProcessW(nullptr, Line.data(), nullptr, nullptr, FALSE, 0, nullptr, WorkingDirectory, &StartupInfo, &Process))
    {
        WaitForSingleObject(Process.hProcess, INFINITE);
        CloseHandle(Process.hProcess);
        CloseHandle(Process.hThread);
        return 0;
    }
    return GetLastError();
}
