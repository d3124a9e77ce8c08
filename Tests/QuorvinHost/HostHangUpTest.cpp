// Ending a program run in the terminal hangs up, as closing any terminal does: the shell passes the
// hang-up on to its background job, which ends, while a job started with nohup stays. Offscreen the
// host ends after its frames; in a real window under a virtual X server Ctrl+Alt+C ends the
// program, and the shell says which signal ended it.

#include "HostProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::string TempPath(const std::string& Name)
{
    return testing::TempDir() + "qvhangup_" + std::to_string(getpid()) + "_" + Name;
}

/** The process id a job wrote into Path; 0 while there is none. */
pid_t PidIn(const std::string& Path)
{
    return static_cast<pid_t>(std::atoi(FTestProcess::ReadFile(Path).c_str()));
}

/** Whether a process of that id runs: one that ended is gone though nobody reaped it yet. */
bool IsAlive(pid_t Pid)
{
    const std::string Stat = FTestProcess::ReadFile("/proc/" + std::to_string(Pid) + "/stat");
    const size_t Close = Stat.rfind(')');
    return Pid > 0 && Close != std::string::npos && Close + 2 < Stat.size() && Stat[Close + 2] != 'Z' && Stat[Close + 2] != 'X';
}

bool WaitUntil(const std::function<bool()>& Done)
{
    // A limit only ends a hang: the condition is what is waited for.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!Done())
    {
        if (std::chrono::steady_clock::now() > Deadline)
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

/**
 * The two lines typed into bash: a background job, and a job under nohup, each writing its
 * process id into a file once it is what it will be (the nohup job once nohup ignores the
 * hang-up).
 */
std::string JobLines(const std::string& JobFile, const std::string& NohupFile)
{
    return "sleep 7795 & echo $! > " + JobFile + "\r" + "nohup sh -c 'echo $$ > " + NohupFile + "; exec sleep 7796' > /dev/null 2>&1 &\r";
}

/**
 * Ends the jobs whose process ids the files hold (the nohup job, kept on purpose; any other only
 * when it should have ended and did not) and removes the files.
 */
void CleanUp(const std::vector<std::string>& PidFiles, const std::vector<std::string>& Files)
{
    for (const std::string& Path : PidFiles)
    {
        if (IsAlive(PidIn(Path)))
        {
            kill(PidIn(Path), SIGKILL);
        }
    }
    for (const std::string& Path : Files)
    {
        std::remove(Path.c_str());
    }
}
} // namespace

TEST(HostHangUpTest, EndingTheHostHangsUpOnABashWhoseJobEndsButANohupJob)
{
    std::vector<std::string> PidFiles, Files;
    pid_t Job = 0, Nohup = 0;
    int Status = -1;
    std::string Output;
    // The jobs start on the shell's own time: a run that ends before both said they were there is
    // made again with more frames.
    for (const int Frames : {240, 960, 2400})
    {
        const std::string Tag = std::to_string(Frames), JobFile = TempPath("job" + Tag), NohupFile = TempPath("nohup" + Tag),
                          Log = TempPath("host" + Tag + ".log");
        PidFiles.insert(PidFiles.end(), {JobFile, NohupFile});
        Files.insert(Files.end(), {JobFile, NohupFile, Log});
        std::string Keys;
        for (char Character : JobLines(JobFile, NohupFile))
        {
            Keys += Character == '\r' ? std::string("{Enter}") : std::string(1, Character);
        }
        Status = FTestProcess::Run({QV_HOST_EXE, "--offscreen", "--plain", "--size", "800x480", "--max-fps", "60", "--frames",
                                    std::to_string(Frames), "--app", "run bash --norc --noprofile -i", "--keys", Keys},
                                   {}, Log, 600.0);
        Output = FTestProcess::ReadFile(Log);
        Job = PidIn(JobFile);
        Nohup = PidIn(NohupFile);
        if (Status != 0 || (Job > 0 && Nohup > 0))
        {
            break;
        }
    }
    EXPECT_EQ(Status, 0) << Output;
    EXPECT_TRUE(Job > 0 && Nohup > 0) << Output;
    if (Job > 0 && Nohup > 0)
    {
        EXPECT_TRUE(WaitUntil([Job]() { return !IsAlive(Job); })) << "the background job outlived the host";
        EXPECT_TRUE(IsAlive(Nohup)) << "the nohup job did not survive";
    }
    CleanUp(PidFiles, Files);
}

TEST(HostHangUpTest, CtrlAltCInAWindowHangsUpAndTheShellNamesTheSignal)
{
    FTestWindowHost Window(TempPath("win_"));
    if (!Window.StartServer())
    {
        GTEST_SKIP() << Window.Error;
    }
    const std::string JobFile = TempPath("winjob"), NohupFile = TempPath("winnohup"), RcFile = TempPath("winrc"),
                      Ready = TempPath("winready"), Cells = TempPath("win.json");
    // bash says it is ready for the keys through a file its start-up file writes.
    {
        std::FILE* Rc = std::fopen(RcFile.c_str(), "w");
        ASSERT_NE(Rc, nullptr);
        std::fputs(("touch " + Ready + "\n").c_str(), Rc);
        std::fclose(Rc);
    }
    // The shell's terminal: bash is typed as a command of the shell, which shows the closing line.
    const bool bShown = Window.StartHost({QV_HOST_EXE, "--plain", "--size", "800x480", "--cells-out", Cells});
    EXPECT_TRUE(bShown) << Window.Error;
    pid_t Job = 0, Nohup = 0;
    if (bShown)
    {
        // Each line typed, then Return pressed.
        const auto Type = [&Window](const std::string& Lines)
        {
            int Failed = 0;
            for (size_t Start = 0, End; (End = Lines.find('\r', Start)) != std::string::npos; Start = End + 1)
            {
                Failed += Window.Tool({"type", "--delay", "20", Lines.substr(Start, End - Start)}) != 0;
                Failed += Window.Tool({"key", "Return"}) != 0;
            }
            return Failed;
        };
        EXPECT_EQ(Type("run bash --rcfile " + RcFile + " -i\r"), 0);
        EXPECT_TRUE(WaitUntil([&]() { return access(Ready.c_str(), F_OK) == 0; })) << Window.HostOutput();
        EXPECT_EQ(Type(JobLines(JobFile, NohupFile)), 0);
        EXPECT_TRUE(WaitUntil([&]() { return (Job = PidIn(JobFile)) > 0 && (Nohup = PidIn(NohupFile)) > 0; })) << Window.HostOutput();
        EXPECT_EQ(Window.Tool({"key", "ctrl+alt+c"}), 0);
        EXPECT_TRUE(Job > 0 && WaitUntil([Job]() { return !IsAlive(Job); })) << "the background job outlived the terminal";
        EXPECT_TRUE(IsAlive(Nohup)) << "the nohup job did not survive";
    }
    EXPECT_EQ(Window.Stop(), 0) << Window.HostOutput();
    std::string Screen;
    for (const std::vector<int>& Row : ReadCellGlyphRows(FTestProcess::ReadFile(Cells)))
    {
        for (const int Code : Row)
        {
            Screen += Code >= 32 && Code < 127 ? static_cast<char>(Code) : '?';
        }
        Screen += "\n";
    }
    EXPECT_NE(Screen.find("Process terminated by signal SIGHUP"), std::string::npos) << Screen;
    CleanUp({JobFile, NohupFile}, {JobFile, NohupFile, RcFile, Ready, Cells});
}
