#include "Common/QvScopedTempDir.h"
#include "Support/QVChildProcessTestUtils.h"
#include "Support/QVTestWorkers.h"
#include "Engine/AssetLoading.h"
#include "Utils/QVChildProcessPipeWorker.h"
#include "Utils/QVWinChildProcess.h"
#include "HAL/PlatformHandle.h"
#include "HAL/PlatformProcess.h"
#include "Logging/LogCapture.h"
#include "Misc/Paths.h"
#include "Misc/SingleThreadRunnable.h"
#include "Templates/UniquePtr.h"
#include "Windows/WindowsHWrapper.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <climits>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <sys/types.h>

using namespace QVChildProcessTest;

namespace
{
const FString Home = TEXT("/tmp");

TUniquePtr<FQVWinChildProcess> Start(const FString& Program, const FString& Arguments, int32 Columns = 80, int32 Rows = 25)
{
    return MakeUnique<FQVWinChildProcess>(Columns, Rows, Home, Program, Arguments);
}

bool Contains(const FString& Text, const TCHAR* Part)
{
    return Text.Contains(Part);
}
} // namespace

TEST(ChildProcessThreadTest, OutputExitCodeAndTerminalSettingsReachTheOwner)
{
    struct FCase
    {
        const TCHAR* Program;
        const TCHAR* Arguments;
        const TCHAR* Output;
        int32 ExitCode;
    };
    const FCase Cases[] = {
        {TEXT("/bin/echo"), TEXT("hello world"), TEXT("hello world\n"), 0},
        {TEXT("sh"), TEXT("-c \"echo $TERM $COLUMNS $LINES; pwd; stty size\""), TEXT("quorvin-color 80 25\n/tmp\n25 80\n"), 0},
        // The terminal description is found and asks only for sequences the emulator carries out;
        // a tab arrives as a tab, which the emulator moves by.
        {TEXT("sh"), TEXT("-c \"tput cup 2 3; tput clear; tput il1 || printf '\\n\\tx'\""), TEXT("\x1b[3;4H\x1b[H\x1b[2J\n\tx"), 0},
        {TEXT("sh"), TEXT("-c \"printf out; exit 3\""), TEXT("out"), 3},
        {TEXT("sh"), TEXT("-c \"kill -9 $$\""), TEXT(""), 128 + SIGKILL},
        // Ends before anyone looks: still a started process whose output and exit are reported.
        {TEXT("true"), TEXT(""), TEXT(""), 0},
    };
    for (const FCase& Case : Cases)
    {
        TUniquePtr<FQVWinChildProcess> Child = Start(Case.Program, Case.Arguments);
        ASSERT_TRUE(Child->WasStarted()) << Child->GetCreationError().ToUTF8();
        bool bEnded = false;
        EXPECT_EQ(PollToEnd(*Child, bEnded), FString(Case.Output)) << FString(Case.Arguments).ToUTF8();
        EXPECT_TRUE(bEnded);
        EXPECT_FALSE(Child->IsRunning());
        EXPECT_EQ(Child->GetExitCode(), Case.ExitCode) << FString(Case.Arguments).ToUTF8();
    }
}

TEST(ChildProcessThreadTest, WithoutTheShippedTerminalDescriptionProgramsGetAPlainTerminalType)
{
    // A content folder without Terminfo (a game that did not package it): TERM names a type every
    // system knows, and a TERMINFO inherited from the host does not point the program elsewhere.
    const FString Saved = FContentMount::GetContentDir();
    const char* SavedInfo = std::getenv("TERMINFO");
    const std::string KeptInfo = SavedInfo ? SavedInfo : "";
    ::setenv("TERMINFO", "/qv-not-a-terminfo-folder", 1);
    FContentMount::SetContentDir(TEXT("/qv-no-such-content-folder"));
    EXPECT_TRUE(FQVWinChildProcess::GetTerminalInfoDir().IsEmpty());
    TUniquePtr<FQVWinChildProcess> Child = Start(TEXT("sh"), TEXT("-c \"echo $TERM ${TERMINFO-none} $COLUMNS\""), 40, 12);
    FContentMount::SetContentDir(Saved);
    if (SavedInfo)
    {
        ::setenv("TERMINFO", KeptInfo.c_str(), 1);
    }
    else
    {
        ::unsetenv("TERMINFO");
    }
    ASSERT_TRUE(Child->WasStarted());
    bool bEnded = false;
    const FString Said = PollToEnd(*Child, bEnded);
    ASSERT_TRUE(bEnded);
    EXPECT_EQ(Said.Replace(TEXT("\r"), TEXT("")), FString(TEXT("vt100 none 40\n")));
}

TEST(ChildProcessThreadTest, TheShippedTerminalDescriptionIsTheCompiledSource)
{
    const FString InfoDir = FQVWinChildProcess::GetTerminalInfoDir();
    ASSERT_FALSE(InfoDir.IsEmpty()) << "Content/Terminfo/q/quorvin-color is missing";
    const QvTest::FScopedTempDir Dir("qv-terminfo");
    const FString OutDir = FString::FromUTF8(Dir.Get());
    TUniquePtr<FQVWinChildProcess> Tic = Start(TEXT("tic"), FString::Printf(TEXT("-o %s %s/quorvin.terminfo"), *OutDir, *InfoDir));
    if (!Tic->WasStarted())
    {
        GTEST_SKIP() << "tic is not installed";
    }
    bool bEnded = false;
    const FString Said = PollToEnd(*Tic, bEnded);
    ASSERT_EQ(Tic->GetExitCode(), 0) << Said.ToUTF8();
    const auto ReadBytes = [](const FString& Path)
    {
        std::ifstream File(Path.ToUTF8(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
    };
    const std::string Built = ReadBytes(OutDir + TEXT("/q/quorvin-color"));
    EXPECT_FALSE(Built.empty());
    EXPECT_EQ(Built, ReadBytes(InfoDir + TEXT("/q/quorvin-color"))) << "recompile Content/Terminfo/quorvin.terminfo with tic";
}

TEST(ChildProcessThreadTest, ArgumentsAreNeverRunByACommandInterpreter)
{
    TUniquePtr<FQVWinChildProcess> Child = Start(TEXT("printf"), TEXT("[%s] a;touch /tmp/qv-pwned \"q r\" $(id)"));
    bool bEnded = false;
    EXPECT_EQ(PollToEnd(*Child, bEnded), FString(TEXT("[a;touch][/tmp/qv-pwned][q r][$(id)]")));
    EXPECT_FALSE(std::ifstream("/tmp/qv-pwned").good());
    EXPECT_EQ(FQVWinChildProcess::MakeCommandLine(TEXT("C:\\Tools\\a b.exe"), TEXT("-x y")),
              FString(TEXT("\"C:\\Tools\\a b.exe\" -x y")));
    EXPECT_EQ(FQVWinChildProcess::MakeCommandLine(TEXT("ls"), TEXT("")), FString(TEXT("\"ls\" ")));
}

TEST(ChildProcessThreadTest, LargeOutputArrivesWholeAndInOrder)
{
    // About 1 MB of numbered lines, taken in per-tick portions as the run applet takes them.
    TUniquePtr<FQVWinChildProcess> Child = Start(TEXT("seq"), TEXT("1 150000"));
    bool bEnded = false;
    const FString Output = PollUntil(*Child, [](const FString&) { return false; }, bEnded, 32768);
    ASSERT_TRUE(bEnded);
    FString Expected;
    for (int32 Number = 1; Number <= 150000; ++Number)
    {
        Expected += FString::Printf(TEXT("%d\n"), Number);
    }
    ASSERT_EQ(Output.Len(), Expected.Len());
    EXPECT_TRUE(Output == Expected);
}

TEST(ChildProcessThreadTest, InputIsTypedIntoTheProgram)
{
    TUniquePtr<FQVWinChildProcess> Child = Start(TEXT("sh"), TEXT("-c \"while read Line; do echo got:$Line; done; echo bye\""));
    Child->WriteToStandardInput(TEXT(""));
    Child->WriteToStandardInput(TEXT("abc \u00e9\r"));
    bool bEnded = false;
    FString Output = PollUntil(*Child, [](const FString& Text) { return Text.Contains(TEXT("got:abc \u00e9\n")); }, bEnded);
    EXPECT_TRUE(Contains(Output, TEXT("got:abc \u00e9\n"))) << Output.ToUTF8();
    // End of input (Ctrl+D on an empty line) ends the loop.
    Child->WriteToStandardInput(TEXT("\x04"));
    Output = PollToEnd(*Child, bEnded);
    EXPECT_TRUE(bEnded);
    EXPECT_TRUE(Contains(Output, TEXT("bye"))) << Output.ToUTF8();
    EXPECT_EQ(Child->GetExitCode(), 0);
}

TEST(ChildProcessThreadTest, ResizeReachesTheProgramWithoutLosingOutput)
{
    TUniquePtr<FQVWinChildProcess> Child =
        Start(TEXT("sh"), TEXT("-c \"trap 'echo size; stty size' WINCH; echo ready; while :; do sleep 0.01; done\""));
    bool bEnded = false;
    PollUntil(*Child, [](const FString& Text) { return Text.Contains(TEXT("ready")); }, bEnded);
    Child->RequestResize(100, 30);
    EXPECT_EQ(Child->GetSize().X, 100);
    const FString Output = PollUntil(*Child, [](const FString& Text) { return Text.Contains(TEXT("30 100\n")); }, bEnded);
    EXPECT_TRUE(Contains(Output, TEXT("size\n30 100\n"))) << Output.ToUTF8();
    EXPECT_FALSE(Child->GetPipeWorker()->IsDrainRequested());
    Child->Terminate();
}

// The process ends while a resize still waits for its drain: the end of the output is reported.
TEST(ChildProcessThreadTest, ExitDuringAPendingDrainStillEndsTheOutput)
{
    TUniquePtr<FQVWinChildProcess> Child = Start(TEXT("/bin/echo"), TEXT("late"));
    Child->RequestResize(60, 20);
    ASSERT_TRUE(QVWaitFor([&]() { return !Child->IsRunning(); }, 60.0));
    bool bEnded = false;
    const FString Output = PollToEnd(*Child, bEnded);
    EXPECT_TRUE(bEnded);
    EXPECT_EQ(Output, FString(TEXT("late\n")));
}

// Terminating closes the terminal as a terminal closes: it hangs up. A program that takes the
// hang-up as its end ends by its SIGHUP; one that ignores it is killed after a moment, together
// with what it started in its own group (a shell without job control runs its background programs
// there, and they ignore the hang-up with it). Nothing is left, and the output ends.
TEST(ChildProcessThreadTest, TerminateHangsUpAndKillsWhatIgnoresIt)
{
    struct FCase
    {
        const TCHAR* Program;
        const TCHAR* Arguments;
        int32 Signal;
        int32 ExitCode;
    };
    const FCase Cases[] = {
        {TEXT("sleep"), TEXT("100"), SIGHUP, 128 + SIGHUP},
        // Ready once it said its job's number (J1 plus the sum, so that the echo of the line is not it).
        {TEXT("sh"), TEXT("-c \"trap '' HUP; sleep 100 & echo J1=$(($! + 0)); wait\""), SIGKILL, 1},
    };
    for (const FCase& Case : Cases)
    {
        TUniquePtr<FQVWinChildProcess> Child = Start(Case.Program, Case.Arguments);
        bool bEnded = false;
        const bool bHasJob = FString(Case.Arguments).Contains(TEXT("J1="));
        const FString Said = bHasJob ? PollUntil(*Child, [](const FString& Text) { return NumberAfter(Text, TEXT("J1")) > 0; }, bEnded)
                                     : FString();
        const int32 Job = NumberAfter(Said, TEXT("J1"));
        const FEndSurvivors Survivors{{Job}};
        ASSERT_EQ(bHasJob, Job > 0) << Said.ToUTF8();
        ASSERT_TRUE(Child->IsRunning());
        Child->Terminate();
        EXPECT_FALSE(Child->IsRunning());
        EXPECT_EQ(Child->GetEndingSignal(), Case.Signal) << FString(Case.Arguments).ToUTF8();
        EXPECT_EQ(Child->GetExitCode(), Case.ExitCode) << FString(Case.Arguments).ToUTF8();
        EXPECT_FALSE(HasChildProcesses());
        if (Job > 0)
        {
            EXPECT_TRUE(QVWaitFor([Job]() { return !IsProcessAlive(Job); })) << "the job that ignored the hang-up is still there";
        }
        PollToEnd(*Child, bEnded);
        EXPECT_TRUE(bEnded);
    }
}

// An interactive shell passes the hang-up on to its jobs, each in a group of its own, as under any
// terminal: a background job ends by it (one that traps it runs its trap first), a job started
// with nohup ignores it and stays. The shell itself ends by the SIGHUP.
TEST(ChildProcessThreadTest, TerminateHangsUpOnAShellWhoseJobsEndButANohupJob)
{
    const QvTest::FScopedTempDir Dir("qv-hangup");
    const FString Heard = FString::FromUTF8(Dir.Get()) + TEXT("/heard");
    TUniquePtr<FQVWinChildProcess> Child = Start(TEXT("bash"), TEXT("--norc --noprofile -i"));
    // Each job says its number once it is ready (the nohup job once nohup ignores the hang-up, the
    // trapping one once its trap is set); a sum, so that the shell's echo of the line is not taken.
    Child->WriteToStandardInput(TEXT("sleep 7791 & echo J1=$(($! + 0))\r"));
    Child->WriteToStandardInput(TEXT("nohup sh -c 'echo J2=$(($$ + 0)) > /dev/tty; exec sleep 7792' > /dev/null 2>&1 &\r"));
    Child->WriteToStandardInput(
        FString::Printf(TEXT("sh -c 'trap \"echo hup > %s; exit\" HUP; echo J3=$(($$ + 0)); while :; do sleep 1; done' &\r"), *Heard));
    bool bEnded = false;
    const FString Said = PollUntil(
        *Child, [](const FString& Text) { return NumberAfter(Text, TEXT("J1")) > 0 && NumberAfter(Text, TEXT("J2")) > 0 && NumberAfter(Text, TEXT("J3")) > 0; },
        bEnded);
    const int32 Job = NumberAfter(Said, TEXT("J1")), Nohup = NumberAfter(Said, TEXT("J2")), Trapping = NumberAfter(Said, TEXT("J3"));
    const FEndSurvivors Survivors{{Job, Nohup, Trapping}};
    ASSERT_TRUE(Job > 0 && Nohup > 0 && Trapping > 0) << Said.ToUTF8();

    Child->Terminate();
    EXPECT_EQ(Child->GetEndingSignal(), SIGHUP);
    EXPECT_EQ(Child->GetExitCode(), 128 + SIGHUP);
    EXPECT_TRUE(QVWaitFor([&]() { return !IsProcessAlive(Job) && !IsProcessAlive(Trapping); })) << Said.ToUTF8();
    EXPECT_TRUE(QVWaitFor([&]() { return FPaths::FileExists(Heard); })) << "the trapping job heard no hang-up";
    EXPECT_TRUE(IsProcessAlive(Nohup)) << "the nohup job did not survive";
}

// The moment after the hang-up is the program's group's, not only the program's: a shell without
// job control runs its programs in its own group, and once the shell has ended by the hang-up they
// hear it too. One that takes a little while to end (its trap sleeps a twentieth of a second
// before it writes its file) ends as it chose, unkilled. It waits with wait, which a trapped
// signal ends at once (a foreground program would hold its trap back until it ended).
TEST(ChildProcessThreadTest, TerminateGivesTheProgramsOfItsGroupTheirMoment)
{
    const QvTest::FScopedTempDir Dir("qv-group-moment");
    const FString Heard = FString::FromUTF8(Dir.Get()) + TEXT("/heard");
    // Ready once it said its number (a sum, so that the echo of the line is not it).
    TUniquePtr<FQVWinChildProcess> Child = Start(
        TEXT("sh"), FString::Printf(TEXT("-c \"sh -c 'trap \\\"sleep 0.05; echo hup > %s; exit 0\\\" HUP; sleep 100 & "
                                         "echo J1=$(($$ + 0)); wait'; echo after\""),
                                    *Heard));
    bool bEnded = false;
    const FString Said = PollUntil(*Child, [](const FString& Text) { return NumberAfter(Text, TEXT("J1")) > 0; }, bEnded);
    const int32 Member = NumberAfter(Said, TEXT("J1"));
    const FEndSurvivors Survivors{{Member}};
    ASSERT_GT(Member, 0) << Said.ToUTF8();

    Child->Terminate();
    EXPECT_EQ(Child->GetEndingSignal(), SIGHUP);
    EXPECT_TRUE(QVWaitFor([Member]() { return !IsProcessAlive(Member); })) << "the shell's program outlived the terminal";
    EXPECT_TRUE(FPaths::FileExists(Heard)) << "the shell's program was killed before it could end on the hang-up";
}

TEST(ChildProcessThreadTest, DestroyingARunningProcessEndsIt)
{
    TUniquePtr<FQVWinChildProcess> Child = Start(TEXT("sleep"), TEXT("100"));
    ASSERT_TRUE(Child->IsRunning());
    Child.Reset();
    EXPECT_FALSE(HasChildProcesses());
}

// A paste the program does not read is kept, not written with a wait that would stall the game.
TEST(ChildProcessThreadTest, WritingToAProgramThatDoesNotReadNeverBlocks)
{
    TUniquePtr<FQVWinChildProcess> Child = Start(TEXT("sleep"), TEXT("100"));
    FString Paste;
    for (int32 Line = 0; Line < 20000; ++Line)
    {
        Paste += TEXT("0123456789012345678901234567890123456789\r");
    }
    Child->WriteToStandardInput(Paste);
    Child->Poll();
    EXPECT_GT(Child->GetPendingInputBytes(), 0);
    EXPECT_LT(Child->GetPendingInputBytes(), Paste.Len());
    EXPECT_TRUE(Child->IsRunning());
}

// A program that prints without pause is held back by its terminal while its output waits.
TEST(ChildProcessThreadTest, ContinuousOutputIsBoundedByBackPressure)
{
    TUniquePtr<FQVWinChildProcess> Child = Start(TEXT("yes"), TEXT(""));
    const TSharedPtr<FQVChildProcessPipeWorker>& Worker = Child->GetPipeWorker();
    ASSERT_TRUE(QVWaitFor([&]() { return Worker->GetQueuedOutputBytes() >= FQVChildProcessPipeWorker::MaxQueuedOutputBytes; }, 60.0));
    // The program blocks on its full terminal: its state turns to sleeping.
    const FString StatPath = FString::Printf(TEXT("/proc/%u/stat"), static_cast<uint32>(Child->GetProcessId()));
    auto IsSleeping = [&]()
    {
        std::ifstream Stat(StatPath.ToUTF8());
        std::string Pid, Name, State;
        Stat >> Pid >> Name >> State;
        return State == "S";
    };
    EXPECT_TRUE(QVWaitFor(IsSleeping, 60.0));
    EXPECT_LE(Worker->GetQueuedOutputBytes(), FQVChildProcessPipeWorker::MaxQueuedOutputBytes + FPlatformProcess::MaxPipeReadBytes);
    bool bClosed = false;
    const FString Taken = FOutputTextReader(*Child).DequeueAtLeast(32768, bClosed);
    EXPECT_GE(Taken.Len(), 32768);
    EXPECT_LT(Taken.Len(), 32768 + FPlatformProcess::MaxPipeReadBytes + 1);
    EXPECT_TRUE(Taken.StartsWith(TEXT("y\r\ny\r\n")));
    Child->Terminate();
}

// A backslash is a character of a file's name here: the file of that very name starts, not one
// whose name doubles it (as sh runs it).
TEST(ChildProcessThreadTest, ANameWithABackslashStartsTheFileOfThatName)
{
    const QvTest::FScopedTempDir Dir("qv-backslash");
    ASSERT_FALSE(Dir.Get().empty());
    Dir.WriteFile("a\\b", "#!/bin/sh\necho single\n", 0755);
    Dir.WriteFile("a\\\\b", "#!/bin/sh\necho doubled\n", 0755);
    FQVWinChildProcess Child(80, 25, FString::FromUTF8(Dir.Get()), TEXT("./a\\b"), TEXT(""));
    ASSERT_TRUE(Child.WasStarted()) << Child.GetCreationError().ToUTF8();
    bool bEnded = false;
    EXPECT_EQ(PollToEnd(Child, bEnded), FString(TEXT("single\n")));
}

// A failed start is described one way, from where its name leads: there is no form that takes
// only the start's errors and searches again on its own.
template <typename T>
concept DescribesAStartFromItsErrorsAlone = requires(const FString& Text, DWORD Error, int Errno) {
    T::DescribeStartFailure(Text, Text, Error, Errno);
};
static_assert(!DescribesAStartFromItsErrorsAlone<FQVWinChildProcess>);

TEST(ChildProcessThreadTest, FailedStartsSayWhyAndLeaveNothingOpen)
{
    const QvTest::FScopedTempDir Dir("qv-failed-starts");
    ASSERT_FALSE(Dir.Get().empty());
    Dir.WriteFile("plain", "#!/bin/sh\n", 0644);
    Dir.WriteFile("orphan", "#!/qv-no-such-interpreter\n", 0755);
    Dir.WriteFile("noformat", "\x7f" "ELF\n", 0755);
    Dir.WriteFile("c\\\\d", "#!/bin/sh\necho doubled\n", 0755);
    ASSERT_EQ(::symlink("loop", (Dir / "loop").c_str()), 0);
    const FString Folder = FString::FromUTF8(Dir.Get());
    const FString Missing = Folder + TEXT("/no-folder/x");
    const int32 OpenBefore = CountOpenDescriptors();
    // A failed start says why alone, in this system's terms, on its log line as to the user (no
    // pseudo console failed): a warning when nothing is there by the name, an error otherwise.
    // The invalid size keeps its own words.
    struct FCase
    {
        int32 Columns;
        FString Program;
        FString Directory;
        FString Why;
        ELogVerbosity::Type Level;
        FString Logged;
    };
    const FString Size = TEXT("ERROR :: FQVWinChildProcess::CreateChildProcess_WithPseudoConsole() :: Invalid term size (TermW < 1 || TermH < 1). Child process not launched.");
    const FCase Cases[] = {
        {0, TEXT("true"), Folder, TEXT("cannot run true: the terminal has no room (0 x 25 cells)"), ELogVerbosity::Error, Size},
        {80, TEXT("qv-no-such-program"), Folder, TEXT("qv-no-such-program: no such program on the PATH"), ELogVerbosity::Warning},
        // The file beside it whose name doubles the backslash is not the one.
        {80, TEXT("./c\\d"), Folder, TEXT("cannot run ./c\\d: no such file"), ELogVerbosity::Warning},
        {80, Missing, Folder, TEXT("cannot run ") + Missing + TEXT(": no such directory"), ELogVerbosity::Warning},
        {80, TEXT("./plain"), Folder, TEXT("cannot run ./plain: not executable"), ELogVerbosity::Error},
        {80, Folder, Folder, TEXT("cannot run ") + Folder + TEXT(": is a directory"), ELogVerbosity::Error},
        // The script is there: what is missing is the interpreter its first line names.
        {80, TEXT("./orphan"), Folder, TEXT("cannot run ./orphan: the interpreter it names was not found"), ELogVerbosity::Error},
        {80, TEXT("./noformat"), Folder, TEXT("cannot run ./noformat: exec format error"), ELogVerbosity::Error},
        {80, TEXT("./loop"), Folder, TEXT("cannot run ./loop: too many levels of symbolic links"), ELogVerbosity::Error},
        {80, TEXT("true"), Missing, TEXT("cannot start true in ") + Missing + TEXT(": no such directory"), ELogVerbosity::Error},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Program.ToUTF8());
        const FLogCapture Log;
        FQVWinChildProcess Child(Case.Columns, 25, Case.Directory, Case.Program, TEXT(""));
        EXPECT_FALSE(Child.WasStarted());
        EXPECT_FALSE(Child.IsRunning());
        EXPECT_EQ(Child.GetExitCode(), INT32_MIN);
        EXPECT_EQ(Child.GetStartFailure(), Case.Why);
        const FString Logged =
            Case.Logged.IsEmpty() ? TEXT("FQVWinChildProcess::CreateChildProcess_WithPseudoConsole() :: ") + Case.Why : Case.Logged;
        EXPECT_EQ(Child.GetCreationError(), Logged);
        const TArray<FCapturedLogLine> Lines = Log.Lines();
        ASSERT_EQ(Lines.Num(), 1);
        EXPECT_EQ(Lines[0].Text, Logged);
        EXPECT_EQ(Lines[0].Verbosity, Case.Level);
        bool bClosed = true;
        TArray<uint8> Bytes;
        EXPECT_FALSE(Child.DequeueStandardOutputBytes(Bytes, bClosed));
        EXPECT_EQ(Bytes.Num(), 0);
        EXPECT_FALSE(bClosed);
    }
    EXPECT_EQ(CountOpenDescriptors(), OpenBefore);
}

// A file's name may hold a double quote: the program runs, with its arguments as given.
TEST(ChildProcessThreadTest, AProgramWhoseNameHoldsADoubleQuoteRuns)
{
    const QvTest::FScopedTempDir Dir("qv-quoted-name");
    ASSERT_FALSE(Dir.Get().empty());
    Dir.WriteFile("say\"hi", "#!/bin/sh\nprintf '[%s]' \"$0\" \"$@\"\n", 0755);
    Dir.WriteFile("say", "#!/bin/sh\necho wrong program\n", 0755);
    const FString Folder = FString::FromUTF8(Dir.Get());
    for (const FString& Program : {FString(TEXT("./say\"hi")), Folder + TEXT("/say\"hi")})
    {
        SCOPED_TRACE(Program.ToUTF8());
        FQVWinChildProcess Child(80, 25, Folder, Program, TEXT("a \"b c\""));
        ASSERT_TRUE(Child.WasStarted()) << Child.GetCreationError().ToUTF8();
        bool bEnded = false;
        EXPECT_EQ(PollToEnd(Child, bEnded), TEXT("[") + Program + TEXT("][a][b c]"));
        EXPECT_EQ(Child.GetExitCode(), 0);
    }
    EXPECT_EQ(FQVWinChildProcess::MakeCommandLine(TEXT("a\"b"), TEXT("x")), FString(TEXT("\"a\"\"b\" x")));
}

TEST(ChildProcessThreadTest, ManyRunsInARowLeaveNoDescriptorsOrProcesses)
{
    const int32 OpenBefore = CountOpenDescriptors();
    for (int32 Run = 0; Run < 20; ++Run)
    {
        TUniquePtr<FQVWinChildProcess> Child = Start(TEXT("/bin/echo"), FString::Printf(TEXT("run %d"), Run));
        bool bEnded = false;
        EXPECT_EQ(PollToEnd(*Child, bEnded), FString::Printf(TEXT("run %d\n"), Run));
    }
    EXPECT_EQ(CountOpenDescriptors(), OpenBefore);
    EXPECT_FALSE(HasChildProcesses());
}

// The reader driven one pass at a time: output is queued as the program wrote its bytes, a
// character split between two reads and bytes that are not UTF-8 included; standard error has its
// own queue, as text whose split characters come whole.
TEST(ChildProcessThreadTest, OutputIsQueuedAsWrittenAndStandardErrorAsWholeCharacters)
{
    HANDLE OutRead = nullptr, OutWrite = nullptr, ErrRead = nullptr, ErrWrite = nullptr;
    ASSERT_TRUE(CreatePipe(&OutRead, &OutWrite, nullptr, 0));
    ASSERT_TRUE(CreatePipe(&ErrRead, &ErrWrite, nullptr, 0));
    {
        FQVChildProcessPipeWorker Worker(OutRead, ErrRead);
        FSingleThreadRunnable* Pass = Worker.GetSingleThreadInterface();
        DWORD Written = 0;
        auto Write = [&](HANDLE Pipe, const char* Bytes) { WriteFile(Pipe, Bytes, static_cast<DWORD>(std::strlen(Bytes)), &Written, nullptr); };
        auto Next = [&Worker]()
        {
            TArray<uint8> Bytes;
            return Worker.DequeueStandardOutputBytes(Bytes) ? std::string(reinterpret_cast<const char*>(Bytes.GetData()), Bytes.Num())
                                                            : std::string("(none)");
        };
        FString Text;

        Write(OutWrite, "a\xFF\xE2\x82");
        Write(ErrWrite, "oops\xC3");
        Pass->Tick();
        EXPECT_EQ(Next(), "a\xFF\xE2\x82");
        Write(OutWrite, "\xAC" "b");
        Write(ErrWrite, "\xA9");
        Pass->Tick();
        EXPECT_EQ(Next(), "\xAC" "b");
        EXPECT_EQ(Worker.GetQueuedOutputBytes(), 0);
        ASSERT_TRUE(Worker.DequeueStandardError(Text));
        EXPECT_EQ(Text, FString(TEXT("oops")));
        ASSERT_TRUE(Worker.DequeueStandardError(Text));
        EXPECT_EQ(Text, FString(TEXT("\u00e9")));
        EXPECT_EQ(Next(), "(none)");

        // Output around a resize is held until the resize is done, then queued in order.
        Write(OutWrite, "before");
        Worker.RequestDrain();
        Pass->Tick();
        EXPECT_TRUE(Worker.IsDrained());
        EXPECT_EQ(Next(), "(none)");
        Write(OutWrite, "-after");
        EXPECT_TRUE(Worker.ResumeAfterDrain());
        Pass->Tick();
        EXPECT_EQ(Next(), "before");
        EXPECT_EQ(Next(), "-after");

        // After the exit notice, an empty read past the grace time stops the reader; the last bytes,
        // an incomplete character's among them, are queued as they came.
        Write(OutWrite, "z\xE2");
        Worker.ExitGraceTime = 0.0f;
        Worker.NotifyProcessExited();
        ASSERT_TRUE(QVWaitFor([&]() { Pass->Tick(); return Worker.IsStopRequested(); }, 60.0));
        EXPECT_EQ(Next(), "z\xE2");
        EXPECT_EQ(Next(), "(none)");
    }
    for (HANDLE Handle : {OutRead, OutWrite, ErrRead, ErrWrite})
    {
        CloseHandle(Handle);
    }
}

// Taken as text, the output of a process is decoded with its split characters whole, and one it
// ended inside of comes as it is before the end is reported.
TEST(ChildProcessThreadTest, OutputTakenAsTextEndsWithAnIncompleteCharacterAsItIs)
{
    TUniquePtr<FQVWinChildProcess> Child = Start(TEXT("printf"), TEXT("caf\\303\\251_\\342"));
    bool bEnded = false;
    EXPECT_EQ(PollToEnd(*Child, bEnded), FString(TEXT("caf\u00e9_\ufffd")));
    EXPECT_TRUE(bEnded);
}

// The reader driven one pass at a time: once the queued output reaches the bound, the pipe is left
// unread, so the program feels its full terminal; reading resumes when the owner takes output.
TEST(ChildProcessThreadTest, AFullQueueLeavesThePipeUnread)
{
    HANDLE OutRead = nullptr, OutWrite = nullptr;
    ASSERT_TRUE(CreatePipe(&OutRead, &OutWrite, nullptr, 0));
    {
        FQVChildProcessPipeWorker Worker(OutRead, nullptr);
        FSingleThreadRunnable* Pass = Worker.GetSingleThreadInterface();
        const std::string Chunk(16384, 'y');
        DWORD Written = 0;
        while (Worker.GetQueuedOutputBytes() < FQVChildProcessPipeWorker::MaxQueuedOutputBytes)
        {
            ASSERT_TRUE(WriteFile(OutWrite, Chunk.data(), static_cast<DWORD>(Chunk.size()), &Written, nullptr));
            Pass->Tick();
        }
        const int32 Full = Worker.GetQueuedOutputBytes();
        ASSERT_TRUE(WriteFile(OutWrite, "more", 4, &Written, nullptr));
        Pass->Tick();
        EXPECT_EQ(Worker.GetQueuedOutputBytes(), Full);

        TArray<uint8> Taken;
        ASSERT_TRUE(Worker.DequeueStandardOutputBytes(Taken));
        Pass->Tick();
        EXPECT_EQ(Worker.GetQueuedOutputBytes(), Full - Taken.Num() + 4);
    }
    CloseHandle(OutRead);
    CloseHandle(OutWrite);
}

TEST(ChildProcessThreadTest, OneStepReadsOnWhileOutputIsThere)
{
    // Output waiting in a pipe far wider than one read: a step reads on while more is there,
    // instead of one read per step (a flood on a pseudo terminal comes a few KiB at a time).
    HANDLE OutRead = nullptr, OutWrite = nullptr;
    ASSERT_TRUE(CreatePipe(&OutRead, &OutWrite, nullptr, 0));
    constexpr int32 PipeBytes = 1024 * 1024;
    if (::fcntl(static_cast<FPlatformHandle*>(OutWrite)->GetDescriptor(), F_SETPIPE_SZ, PipeBytes) < PipeBytes)
    {
        CloseHandle(OutRead);
        CloseHandle(OutWrite);
        GTEST_SKIP() << "pipes cannot hold " << PipeBytes << " bytes here";
    }
    {
        FQVChildProcessPipeWorker Worker(OutRead, nullptr);
        FSingleThreadRunnable* Pass = Worker.GetSingleThreadInterface();
        std::string Output;
        for (int32 Line = 0; Output.size() < 900 * 1024; ++Line)
        {
            Output += std::to_string(Line) + "\r\n";
        }
        ASSERT_GT(Output.size(), 8u * FPlatformProcess::MaxPipeReadBytes);
        DWORD Written = 0;
        ASSERT_TRUE(WriteFile(OutWrite, Output.data(), static_cast<DWORD>(Output.size()), &Written, nullptr));
        ASSERT_EQ(Written, Output.size());

        Pass->Tick();
        EXPECT_EQ(Worker.GetQueuedOutputBytes(), static_cast<int32>(Output.size()));
        std::string Taken;
        for (TArray<uint8> Bytes; Worker.DequeueStandardOutputBytes(Bytes);)
        {
            Taken.append(reinterpret_cast<const char*>(Bytes.GetData()), Bytes.Num());
        }
        EXPECT_TRUE(Taken == Output) << "the output arrives whole and in order";
    }
    CloseHandle(OutRead);
    CloseHandle(OutWrite);
}
