/*
 * These tests run real child programs on a pseudo console. FConsoleRun makes two pipes, builds a
 * console over their far ends and starts a command in it through a process-thread attribute list.
 * It then polls the output pipe until the expected text shows up, and its destructor stops a child
 * that is still running before closing everything. The last test uses a bare pipe to check no-wait
 * writes, per-call read limits and writes with no reader.
 */
#include "HAL/PlatformProcess.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Windows/WindowsHWrapper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace
{
// A pseudo console with its two caller-side pipe ends, and a process started in it.
struct FConsoleRun
{
    HANDLE InputWrite = nullptr;
    HANDLE OutputRead = nullptr;
    HPCON Console = nullptr;
    PROCESS_INFORMATION Process{};

    bool Start(std::u16string CommandLine, COORD Size)
    {
        HANDLE InputRead = nullptr;
        HANDLE OutputWrite = nullptr;
        if (!CreatePipe(&InputRead, &InputWrite, nullptr, 0) || !CreatePipe(&OutputRead, &OutputWrite, nullptr, 0)
            || FAILED(CreatePseudoConsole(Size, InputRead, OutputWrite, 0, &Console)))
        {
            return false;
        }
        // Once the console holds these ends, the caller keeps only InputWrite and OutputRead,
        // which the destructor closes.
        CloseHandle(InputRead);
        CloseHandle(OutputWrite);
        SIZE_T Bytes = 0;
        // Called first with no list only to learn in Bytes how large the list must be.
        InitializeProcThreadAttributeList(nullptr, 1, 0, &Bytes);
        STARTUPINFOEXW StartupInfo{};
        StartupInfo.StartupInfo.cb = sizeof(StartupInfo);
        StartupInfo.lpAttributeList = static_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(HeapAlloc(GetProcessHeap(), 0, Bytes));
        // The && chain stops at the first failing step, and the list is freed below whether or not
        // the process started.
        const bool bStarted = InitializeProcThreadAttributeList(StartupInfo.lpAttributeList, 1, 0, &Bytes)
                              && UpdateProcThreadAttribute(StartupInfo.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE,
                                                           Console, sizeof(HPCON), nullptr, nullptr)
                              && CreateProcessW(nullptr, CommandLine.data(), nullptr, nullptr, FALSE, EXTENDED_STARTUPINFO_PRESENT,
                                                nullptr, nullptr, &StartupInfo.StartupInfo, &Process);
        HeapFree(GetProcessHeap(), 0, StartupInfo.lpAttributeList);
        return bStarted;
    }

    // Reads the console's output until it holds Wanted or the process ended and nothing more comes.
    std::string ReadUntil(const std::string& Wanted)
    {
        std::string Text;
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool bEnded = false;
        while (Text.find(Wanted) == std::string::npos && std::chrono::steady_clock::now() < Deadline)
        {
            TArray<uint8> Bytes;
            // A false result means nothing to read right now; when data arrives it is appended
            // without sleeping, so a burst is drained at once.
            if (FPlatformProcess::ReadPipeToArray(OutputRead, Bytes))
            {
                Text.append(reinterpret_cast<const char*>(Bytes.GetData()), Bytes.Num());
                continue;
            }
            // One more read runs after the process is seen to have ended, so output written just
            // before it exited is not lost.
            if (bEnded)
            {
                break;
            }
            bEnded = WaitForSingleObject(Process.hProcess, 0) == WAIT_OBJECT_0;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return Text;
    }

    ~FConsoleRun()
    {
        // hProcess is set only once a process was started; it is killed and waited for before its
        // handles close.
        if (Process.hProcess)
        {
            TerminateProcess(Process.hProcess, 1);
            WaitForSingleObject(Process.hProcess, INFINITE);
            CloseHandle(Process.hProcess);
            CloseHandle(Process.hThread);
        }
        ClosePseudoConsole(Console);
        CloseHandle(InputWrite);
        CloseHandle(OutputRead);
    }
};
} // namespace

TEST(WindowsPseudoConsoleTest, ProgramRunsOnTheConsoleWithItsSizeAsControllingTerminal)
{
    FConsoleRun Run;
    ASSERT_TRUE(Run.Start(u"sh -c \"stty size; tty; printf 'a\\tb|'; : < /dev/tty && echo has-ctty\"", COORD{80, 25}));
    const std::string Text = Run.ReadUntil("has-ctty");
    // stty size prints rows then columns, so COORD{80, 25} (80 columns, 25 rows) reads back as "25
    // 80".
    EXPECT_NE(Text.find("25 80\r\n"), std::string::npos) << Text;
    // A tab reaches the reader as a tab: the terminal that shows the output keeps the tab stops.
    EXPECT_NE(Text.find("a\tb|"), std::string::npos) << Text;
    EXPECT_NE(Text.find("/dev/pts/"), std::string::npos) << Text;
    // /dev/tty opens only for a process that has a controlling terminal.
    EXPECT_NE(Text.find("has-ctty"), std::string::npos) << Text;
}

TEST(WindowsPseudoConsoleTest, InputIsTypedAndResizeSignalsTheProgram)
{
    FConsoleRun Run;
    // The WINCH trap prints the new size on each resize, and the endless loop keeps the shell
    // alive after the read so it can still receive one.
    ASSERT_TRUE(Run.Start(u"sh -c \"trap 'stty size' WINCH; echo ready; read Line; echo got:$Line; while :; do sleep 0.01; done\"",
                          COORD{40, 10}));
    ASSERT_NE(Run.ReadUntil("ready").find("ready"), std::string::npos);
    // The carriage return ends the line as Enter would on a terminal.
    const char Typed[] = "abc\r";
    DWORD Written = 0;
    ASSERT_TRUE(WriteFile(Run.InputWrite, Typed, 4, &Written, nullptr));
    EXPECT_EQ(Written, 4u);
    EXPECT_NE(Run.ReadUntil("got:abc").find("got:abc"), std::string::npos);

    // This is 100 columns by 30 rows, which the trap's stty size prints as "30 100".
    ASSERT_EQ(ResizePseudoConsole(Run.Console, COORD{100, 30}), S_OK);
    EXPECT_NE(Run.ReadUntil("30 100").find("30 100"), std::string::npos);
}

TEST(WindowsPseudoConsoleTest, RefusesWrongPipeEndsAndSizes)
{
    HANDLE ReadEnd = nullptr;
    HANDLE WriteEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&ReadEnd, &WriteEnd, nullptr, 0));
    HPCON Console = nullptr;
    // A width of 0 is refused even though the pipe ends are the right way round.
    EXPECT_TRUE(FAILED(CreatePseudoConsole(COORD{0, 25}, ReadEnd, WriteEnd, 0, &Console)));
    // The console reads the input pipe's read end and writes the output pipe's write end.
    EXPECT_TRUE(FAILED(CreatePseudoConsole(COORD{80, 25}, WriteEnd, ReadEnd, 0, &Console)));
    EXPECT_EQ(Console, nullptr);
    CloseHandle(ReadEnd);
    CloseHandle(WriteEnd);
}

TEST(WindowsPipeTest, NoWaitWritesTakeWhatFitsAndBrokenPipesFail)
{
    HANDLE ReadEnd = nullptr;
    HANDLE WriteEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&ReadEnd, &WriteEnd, nullptr, 0));
    DWORD Mode = PIPE_NOWAIT;
    // Only the write end is made non-blocking, so a write larger than the pipe can hold takes part
    // of the data instead of waiting for the reader.
    ASSERT_TRUE(SetNamedPipeHandleState(WriteEnd, &Mode, nullptr, nullptr));
    const std::string Big(4 * 1024 * 1024, 'x');
    DWORD Written = 0;
    ASSERT_TRUE(WriteFile(WriteEnd, Big.data(), static_cast<DWORD>(Big.size()), &Written, nullptr));
    EXPECT_GT(Written, 0u);
    EXPECT_LT(Written, Big.size());

    TArray<uint8> Bytes;
    ASSERT_TRUE(FPlatformProcess::ReadPipeToArray(ReadEnd, Bytes));
    // A single read returns at most MaxPipeReadBytes, however much is waiting.
    EXPECT_LE(Bytes.Num(), FPlatformProcess::MaxPipeReadBytes);

    // A pipe whose reader is gone fails the write; the program goes on (no SIGPIPE).
    CloseHandle(ReadEnd);
    EXPECT_FALSE(WriteFile(WriteEnd, "y", 1, &Written, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
    CloseHandle(WriteEnd);
    // A null handle reads as an empty string.
    EXPECT_EQ(FPlatformProcess::ReadPipe(nullptr), FString());
}
