#include "Common/QvScopedTempDir.h"
#include "Support/WindowsTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace WindowsTest;

// The command line is split by the Windows rules and reaches the program as an argument vector:
// nothing in it is run by a command interpreter.
TEST(WindowsProcessTest, CommandLineReachesTheProgramAsArguments)
{
    struct FCase
    {
        std::u16string Arguments;
        std::string Expected;
    };
    const FCase Cases[] = {
        {u"a b", "[a][b]"},
        {u"\"a b\"  c", "[a b][c]"},
        {u"a;echo pwned", "[a;echo][pwned]"},
        {u"'$(id)' `ls` *", "['$(id)'][`ls`][*]"},
        {u"a\\\\b \\\"q\\\"", "[a\\\\b][\"q\"]"},
        {u"\"x\"\"y\"", "[x\"y]"},
        {u"\"\"", "[]"},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(RunAndCapture(u"\"/usr/bin/printf\" [%s] " + Case.Arguments), Case.Expected)
            << std::string(Case.Arguments.begin(), Case.Arguments.end());
    }
}

TEST(WindowsProcessTest, ProgramsAreFoundOnThePathAndReportTheirExit)
{
    DWORD ExitCode = 99;
    EXPECT_EQ(RunAndCapture(u"echo found", &ExitCode), "found\n");
    EXPECT_EQ(ExitCode, 0u);
    RunAndCapture(u"sh -c \"exit 3\"", &ExitCode);
    EXPECT_EQ(ExitCode, 3u);
    RunAndCapture(u"sh -c \"kill -9 $$\"", &ExitCode);
    EXPECT_EQ(ExitCode, 128u + SIGKILL);
}

// Each failure gives the Windows error and, kept beside it, the errno it stands for here, which
// tells apart what the Windows number does not (a script's interpreter missing, a link loop).
TEST(WindowsProcessTest, StartFailuresGiveTheWindowsErrorsAndTheirErrno)
{
    const QvTest::FScopedTempDir Folder("qv-windows");
    ASSERT_FALSE(Folder.Get().empty());
    Folder.WriteFile("plain.txt", "text\n");
    Folder.WriteFile("orphan", "#!/qv-no-such-interpreter\n", 0755);
    Folder.WriteFile("noformat", "\x7f" "ELF\n", 0755);
    ASSERT_EQ(::symlink("loop", (Folder / "loop").c_str()), 0);
    const std::u16string Here(Folder.Get().begin(), Folder.Get().end());
    struct FCase
    {
        std::u16string CommandLine;
        std::u16string Directory;
        DWORD Error;
        int Errno;
    };
    const FCase Cases[] = {
        {u"qv-no-such-program-here", Here, ERROR_FILE_NOT_FOUND, ENOENT},
        {u"/tmp/qv-no-such-folder/program", Here, ERROR_PATH_NOT_FOUND, ENOENT},
        {u"./plain.txt/program", Here, ERROR_PATH_NOT_FOUND, ENOTDIR},
        {u"./loop", Here, ERROR_PATH_NOT_FOUND, ELOOP},
        {u"/tmp", Here, ERROR_ACCESS_DENIED, EACCES},
        {u"./plain.txt", Here, ERROR_ACCESS_DENIED, EACCES},
        {u"./orphan", Here, ERROR_FILE_NOT_FOUND, ENOENT},
        {u"./noformat", Here, ERROR_BAD_EXE_FORMAT, ENOEXEC},
        {u"true", u"/tmp/qv-no-such-folder", ERROR_DIRECTORY, ENOENT},
        {u"true", Here + u"/plain.txt", ERROR_DIRECTORY, ENOTDIR},
        {u"true", u"/tmp", 0u, 0},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(std::string(Case.CommandLine.begin(), Case.CommandLine.end()));
        EXPECT_EQ(StartError(Case.CommandLine, Case.Directory.c_str()), Case.Error);
        if (Case.Error != 0)
        {
            EXPECT_EQ(GetLastErrno(), Case.Errno);
        }
    }
    // An error of a call's own check stands for no errno.
    EXPECT_EQ(StartError(u"./loop", Here.c_str()), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(CloseHandle(nullptr));
    EXPECT_EQ(GetLastErrno(), 0);
}

// A file exec knows no format of runs through /bin/sh with its path and the arguments, as execvp
// runs it, unless it looks like a program file (an ELF header, a NUL byte on its first line): that
// one keeps its exec format error. A name may hold a quote, written twice inside the program's quotes.
TEST(WindowsProcessTest, ScriptsWithoutAnInterpreterLineRunThroughTheShell)
{
    const QvTest::FScopedTempDir Folder("qv-scripts");
    ASSERT_FALSE(Folder.Get().empty());
    Folder.WriteFile("plain-script", "printf '[%s]' \"$0\" \"$@\"\nexit 4\n", 0755);
    Folder.WriteFile("say\"hi", "printf 'quoted [%s]' \"$1\"\n", 0755);
    Folder.WriteFile("empty", "", 0755);
    Folder.WriteFile("binary", std::string("\x01\x02\0echo ran\n", 10), 0755);
    const std::u16string Here(Folder.Get().begin(), Folder.Get().end());
    DWORD ExitCode = 99;
    EXPECT_EQ(RunAndCapture(u"./plain-script a \"b c\"", &ExitCode, Here.c_str()), "[./plain-script][a][b c]");
    EXPECT_EQ(ExitCode, 4u);
    EXPECT_EQ(RunAndCapture(u"\"" + Here + u"/plain-script\"", &ExitCode, Here.c_str()), "[" + Folder.Get() + "/plain-script]");
    EXPECT_EQ(RunAndCapture(u"\"./say\"\"hi\" x", &ExitCode, Here.c_str()), "quoted [x]");
    EXPECT_EQ(RunAndCapture(u"./empty", &ExitCode, Here.c_str()), "");
    EXPECT_EQ(ExitCode, 0u);
    EXPECT_EQ(StartError(u"./binary", Here.c_str()), ERROR_BAD_EXE_FORMAT);
    EXPECT_EQ(GetLastErrno(), ENOEXEC);
}

TEST(WindowsProcessTest, TerminateEndsTheProcessWithTheGivenCode)
{
    STARTUPINFOW StartupInfo{};
    StartupInfo.cb = sizeof(StartupInfo);
    PROCESS_INFORMATION Process{};
    std::u16string Line = u"sleep 100";
    ASSERT_TRUE(CreateProcessW(nullptr, Line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &StartupInfo, &Process));
    DWORD ExitCode = 0;
    ASSERT_TRUE(GetExitCodeProcess(Process.hProcess, &ExitCode));
    EXPECT_EQ(ExitCode, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(Process.hProcess, 0), WAIT_TIMEOUT);

    ASSERT_TRUE(TerminateProcess(Process.hProcess, 7));
    EXPECT_EQ(WaitForSingleObject(Process.hProcess, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeProcess(Process.hProcess, &ExitCode));
    EXPECT_EQ(ExitCode, 7u);
    // Reaped: no process of that id is left, not even a zombie.
    EXPECT_EQ(::kill(static_cast<pid_t>(Process.dwProcessId), 0), -1);
    EXPECT_FALSE(TerminateProcess(Process.hProcess, 1));
    EXPECT_TRUE(CloseHandle(Process.hProcess));
    EXPECT_TRUE(CloseHandle(Process.hThread));
    EXPECT_FALSE(CloseHandle(Process.hProcess));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// Ending a process and its group gives it its time first: one that ends within it keeps its own
// exit, one that does not is killed with the code given. A process already waited for is left
// alone, as its group's id may be another group's by now.
TEST(WindowsProcessTest, EndProcessGroupWaitsThenKillsAndLeavesAWaitedForProcessAlone)
{
    struct FCase
    {
        const char16_t* CommandLine;
        DWORD WaitMilliseconds;
        DWORD ExitCode;
        int Signal;
    };
    const FCase Cases[] = {
        {u"sh -c \"exit 3\"", 60000, 3, 0},
        {u"sleep 100", 0, 7, SIGKILL},
    };
    for (const FCase& Case : Cases)
    {
        STARTUPINFOW StartupInfo{};
        StartupInfo.cb = sizeof(StartupInfo);
        PROCESS_INFORMATION Process{};
        std::u16string Line = Case.CommandLine;
        ASSERT_TRUE(CreateProcessW(nullptr, Line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &StartupInfo, &Process));
        // Nothing looks at the process first: a look that finds it ended waits for it, and the
        // call would then leave it alone.
        EXPECT_TRUE(EndProcessGroup(Process.hProcess, Case.WaitMilliseconds, 7));
        EXPECT_EQ(WaitForSingleObject(Process.hProcess, INFINITE), WAIT_OBJECT_0);
        DWORD ExitCode = 0;
        ASSERT_TRUE(GetExitCodeProcess(Process.hProcess, &ExitCode));
        EXPECT_EQ(ExitCode, Case.ExitCode);
        EXPECT_EQ(GetProcessEndingSignal(Process.hProcess), Case.Signal);
        EXPECT_FALSE(EndProcessGroup(Process.hProcess, 0, 7));
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        EXPECT_TRUE(CloseHandle(Process.hProcess));
        EXPECT_TRUE(CloseHandle(Process.hThread));
        EXPECT_FALSE(EndProcessGroup(Process.hProcess, 0, 7));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
}

TEST(WindowsProcessTest, EnvironmentBlockReplacesTheInheritedOne)
{
    HANDLE ReadEnd = nullptr;
    HANDLE WriteEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&ReadEnd, &WriteEnd, nullptr, 0));
    STARTUPINFOW StartupInfo{};
    StartupInfo.cb = sizeof(StartupInfo);
    StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    StartupInfo.hStdOutput = WriteEnd;
    PROCESS_INFORMATION Process{};
    std::u16string Line = u"/usr/bin/env";
    const std::u16string Block(u"QV_ONE=1\0QV_TWO=zwei\u00e9\0\0", 24);
    ASSERT_TRUE(CreateProcessW(nullptr, Line.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                               const_cast<char16_t*>(Block.data()), nullptr, &StartupInfo, &Process));
    CloseHandle(WriteEnd);
    EXPECT_EQ(ReadAll(ReadEnd), "QV_ONE=1\nQV_TWO=zwei\xC3\xA9\n");
    WaitForSingleObject(Process.hProcess, INFINITE);
    CloseHandle(ReadEnd);
    CloseHandle(Process.hProcess);
    CloseHandle(Process.hThread);
}

TEST(WindowsProcessTest, VersionAndModuleLookups)
{
    OSVERSIONINFOEXW Wanted{};
    Wanted.dwMajorVersion = 10;
    const DWORD Mask = VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR;
    ULONGLONG Conditions = 0;
    Conditions = VerSetConditionMask(Conditions, VER_MAJORVERSION, VER_GREATER_EQUAL);
    Conditions = VerSetConditionMask(Conditions, VER_MINORVERSION, VER_GREATER_EQUAL);
    Conditions = VerSetConditionMask(Conditions, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
    EXPECT_TRUE(VerifyVersionInfoW(&Wanted, Mask, Conditions));
    Wanted.dwMajorVersion = 11;
    EXPECT_FALSE(VerifyVersionInfoW(&Wanted, Mask, Conditions));
    EXPECT_EQ(GetLastError(), ERROR_OLD_WIN_VERSION);
    Wanted.dwMajorVersion = 6;
    Wanted.dwMinorVersion = 3;
    EXPECT_TRUE(VerifyVersionInfoW(&Wanted, Mask, Conditions));

    HMODULE Kernel = LoadLibraryW(u"KERNEL32.DLL");
    ASSERT_NE(Kernel, nullptr);
    EXPECT_EQ(GetProcAddress(Kernel, "CreatePseudoConsole"), reinterpret_cast<FARPROC>(&CreatePseudoConsole));
    EXPECT_EQ(GetProcAddress(Kernel, "ResizePseudoConsole"), reinterpret_cast<FARPROC>(&ResizePseudoConsole));
    EXPECT_EQ(GetProcAddress(Kernel, "ClosePseudoConsole"), reinterpret_cast<FARPROC>(&ClosePseudoConsole));
    EXPECT_EQ(GetProcAddress(Kernel, "CreateProcessA"), nullptr);
    EXPECT_EQ(LoadLibraryW(u"user32.dll"), nullptr);
    EXPECT_TRUE(FreeLibrary(Kernel));
}
