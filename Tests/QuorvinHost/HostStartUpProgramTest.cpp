// A program the host opens at start-up (--app "run PROGRAM") starts at the terminal's size, offscreen
// and in a window: the terminal lays itself out before the program starts, so a program that reads
// the size once sees the one it keeps.

#include "HostProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
std::string TempPath(const std::string& Name)
{
    return testing::TempDir() + "qvstartup_" + std::to_string(getpid()) + "_" + Name;
}

struct FSizedRun
{
    int Status = -1;
    std::string Output;
    int Columns = 0;
    int Rows = 0;
    /** The screen's rows as text, trailing blanks dropped. */
    std::vector<std::string> Screen;
};

/**
 * The host run with a program opened at start-up that prints LINES and COLUMNS (given when it
 * starts), then what stty reads of its pseudo terminal, offscreen or in a window on the X display
 * Display: the terminal's size in cells and its rows as written by --cells-out. The program's
 * output comes on its own time: a run that ends before it ended is made again with more frames.
 */
FSizedRun RunSizeReport(const std::string& Name, const std::string& Display)
{
    const std::string Cells = TempPath(Name + ".json"), Log = TempPath(Name + ".log");
    std::vector<std::string> Environment;
    std::vector<std::string> Args = {QV_HOST_EXE, "--plain", "--size", "1000x400", "--max-fps", "60", "--app",
                                     "run sh -c \"echo $LINES $COLUMNS; stty size\"", "--cells-out", Cells};
    if (Display.empty())
    {
        Args.push_back("--offscreen");
    }
    else
    {
        // The desktop libraries keep blocks until the process ends, which are not ours.
        Environment = {"DISPLAY=" + Display, "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1", "SDL_RENDER_DRIVER=software"};
    }
    FSizedRun Run;
    for (const int Frames : {60, 240, 960})
    {
        std::vector<std::string> Framed = Args;
        Framed.insert(Framed.end(), {"--frames", std::to_string(Frames)});
        Run.Status = FTestProcess::Run(Framed, Environment, Log, 600.0);
        Run.Output = FTestProcess::ReadFile(Log);
        const std::string Json = FTestProcess::ReadFile(Cells);
        std::sscanf(Json.c_str(), "{\"columns\":%d,\"rows\":%d", &Run.Columns, &Run.Rows);
        Run.Screen.clear();
        std::string Joined;
        for (const std::vector<int>& Codes : ReadCellGlyphRows(Json))
        {
            std::string Row;
            for (const int Code : Codes)
            {
                Row += Code >= 32 && Code < 127 ? static_cast<char>(Code) : '?';
            }
            Run.Screen.push_back(Row.substr(0, Row.find_last_not_of(' ') + 1));
            Joined += Run.Screen.back() + "\n";
        }
        if (Run.Status != 0 || Joined.find("PROCESS TERMINATED") != std::string::npos)
        {
            break;
        }
    }
    std::remove(Cells.c_str());
    std::remove(Log.c_str());
    return Run;
}
} // namespace

TEST(HostStartUpProgramTest, AStartUpProgramStartsAtTheTerminalsSize)
{
    const auto Check = [](const FSizedRun& Run)
    {
        ASSERT_EQ(Run.Status, 0) << Run.Output;
        ASSERT_GE(Run.Screen.size(), 2u) << Run.Output;
        EXPECT_FALSE(Run.Columns == 80 && Run.Rows == 25) << "the test needs a size other than the fallback";
        // Both give the rows, then the columns.
        const std::string Size = std::to_string(Run.Rows) + " " + std::to_string(Run.Columns);
        EXPECT_EQ(Run.Screen[0], Size) << "LINES and COLUMNS";
        EXPECT_EQ(Run.Screen[1], Size) << "stty size";
    };
    {
        SCOPED_TRACE("offscreen");
        Check(RunSizeReport("offscreen", ""));
    }
    {
        SCOPED_TRACE("in a window");
        const std::string XLog = TempPath("xvfb.log");
        FTestXServer Server;
        const bool bStarted = Server.Start("1280x800x24", XLog);
        if (bStarted)
        {
            Check(RunSizeReport("window", Server.DisplayName));
        }
        Server.Stop();
        std::remove(XLog.c_str());
        if (!bStarted)
        {
            GTEST_SKIP() << Server.Error;
        }
    }
}
