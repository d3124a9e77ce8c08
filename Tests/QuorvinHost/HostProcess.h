#pragma once

// Running programs from the host's tests: the host itself, the X server, the key sender.

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

struct FTestProcess
{
    /** Starts Args[0] (searched on PATH) with extra environment entries, output into OutputFile. -1 on failure. */
    static pid_t Start(const std::vector<std::string>& Args, const std::vector<std::string>& Environment, const std::string& OutputFile)
    {
        const pid_t Pid = fork();
        if (Pid != 0)
        {
            return Pid;
        }
        for (const std::string& Entry : Environment)
        {
            putenv(const_cast<char*>(Entry.c_str()));
        }
        FILE* Out = std::fopen(OutputFile.c_str(), "w");
        if (Out != nullptr)
        {
            dup2(fileno(Out), 1);
            dup2(fileno(Out), 2);
        }
        std::vector<char*> Argv;
        for (const std::string& Arg : Args)
        {
            Argv.push_back(const_cast<char*>(Arg.c_str()));
        }
        Argv.push_back(nullptr);
        execvp(Argv[0], Argv.data());
        _exit(127);
    }

    /** The exit status of Pid once it ends, or -1 when it runs past TimeoutSeconds (it is then killed). */
    static int Wait(pid_t Pid, double TimeoutSeconds)
    {
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(TimeoutSeconds);
        for (;;)
        {
            int Status = 0;
            if (waitpid(Pid, &Status, WNOHANG) == Pid)
            {
                return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
            }
            if (std::chrono::steady_clock::now() > Deadline)
            {
                kill(Pid, SIGKILL);
                waitpid(Pid, &Status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    static int Run(const std::vector<std::string>& Args, const std::vector<std::string>& Environment, const std::string& OutputFile,
                   double TimeoutSeconds)
    {
        const pid_t Pid = Start(Args, Environment, OutputFile);
        return Pid > 0 ? Wait(Pid, TimeoutSeconds) : -1;
    }

    static std::string ReadFile(const std::string& Path)
    {
        std::ifstream In(Path);
        std::stringstream Text;
        Text << In.rdbuf();
        return Text.str();
    }
};

/** A virtual X server (Xvfb) on a display of its own, for the tests that open real windows. */
struct FTestXServer
{
    std::string DisplayName;
    pid_t Pid = -1;
    /** Why the server is not up (Xvfb missing, or its log), when Start fails. */
    std::string Error;

    /** Stops the server and removes its log. */
    ~FTestXServer()
    {
        Stop();
        if (!LogFile.empty())
        {
            std::remove(LogFile.c_str());
        }
    }

    /** Starts Xvfb with one screen of ScreenSize ("WxHxDepth"), logging into LogPath; false when it does not come up. */
    bool Start(const std::string& ScreenSize, const std::string& LogPath)
    {
        LogFile = LogPath;
        if (access("/usr/bin/Xvfb", X_OK) != 0)
        {
            Error = "/usr/bin/Xvfb is not installed (Scripts/test.sh installs it)";
            return false;
        }
        // The server takes the first free display number itself and writes it to the pipe once it
        // accepts connections, so tests running side by side each get a server of their own.
        int Pipe[2] = {-1, -1};
        if (pipe2(Pipe, O_CLOEXEC) != 0)
        {
            Error = "no pipe for Xvfb's display number";
            return false;
        }
        fcntl(Pipe[1], F_SETFD, 0);
        // Without -noreset the server starts over each time its last client leaves; on a busy
        // machine a fresh server then now and then refused Mesa's EGL, the host's first client, on
        // every one of its tries (eglInitialize failed with EGL error 0x3001, about one start in
        // twenty beside four busy loops). With -noreset none was refused.
        Pid = FTestProcess::Start({"/usr/bin/Xvfb", "-displayfd", std::to_string(Pipe[1]), "-screen", "0", ScreenSize, "-nolisten", "tcp",
                                   "-noreset"},
                                  {}, LogPath);
        close(Pipe[1]);
        std::string Number;
        pollfd Ready = {Pipe[0], POLLIN, 0};
        char Byte = 0;
        while (Number.find('\n') == std::string::npos && poll(&Ready, 1, 120000) == 1 && read(Pipe[0], &Byte, 1) == 1)
        {
            Number += Byte;
        }
        close(Pipe[0]);
        if (Pid > 0 && !Number.empty() && Number.back() == '\n')
        {
            DisplayName = std::string(":").append(Number, 0, Number.size() - 1);
            return true;
        }
        Stop();
        Error = "Xvfb cannot start: " + FTestProcess::ReadFile(LogPath);
        return false;
    }

    void Stop()
    {
        if (Pid > 0)
        {
            kill(Pid, SIGTERM);
            if (FTestProcess::Wait(Pid, 30.0) < 0)
            {
                kill(Pid, SIGKILL);
            }
            Pid = -1;
        }
    }

private:
    std::string LogFile;
};

/**
 * The host in a real window on a virtual X server, typed into with xdotool. StartServer brings the server
 * up (false with Error when it cannot: the test then skips); StartHost starts the host and waits
 * for its window, which gets the keyboard focus (false with Error when no window came). Stop ends
 * the host as the desktop ends a program (SIGTERM) and returns its exit status. The logs go into
 * files named from Prefix, removed with the object.
 */
struct FTestWindowHost
{
    explicit FTestWindowHost(const std::string& Prefix)
        : XLog(Prefix + "xvfb.log"), HostLog(Prefix + "host.log"), ToolLog(Prefix + "xdotool.log")
    {
    }

    ~FTestWindowHost()
    {
        Stop();
        Server.Stop();
        for (const std::string& Path : {HostLog, ToolLog})
        {
            std::remove(Path.c_str());
        }
    }

    bool StartServer()
    {
        if (!Server.Start("1024x768x24", XLog))
        {
            Error = Server.Error;
            return false;
        }
        if (access("/usr/bin/xdotool", X_OK) != 0)
        {
            Error = "xdotool is missing (Scripts/test.sh installs it)";
            return false;
        }
        // The desktop libraries SDL loads leave blocks behind at exit that are not ours.
        Env = {"DISPLAY=" + Server.DisplayName, "SDL_RENDER_DRIVER=software", "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"};
        return true;
    }

    /** Args: the host program and its options. */
    bool StartHost(const std::vector<std::string>& Args)
    {
        Host = FTestProcess::Start(Args, Env, HostLog);
        if (FTestProcess::Run({"timeout", "120", "xdotool", "search", "--onlyvisible", "--sync", "--name", "^Quorvin$"}, Env, ToolLog,
                              130.0)
            != 0)
        {
            Error = "no window appeared: " + FTestProcess::ReadFile(HostLog);
            return false;
        }
        std::string WindowId = FTestProcess::ReadFile(ToolLog);
        WindowId = WindowId.substr(0, WindowId.find('\n'));
        return Tool({"windowfocus", "--sync", WindowId}) == 0;
    }

    /** Runs xdotool with Args on the server's display; its exit status. */
    int Tool(const std::vector<std::string>& Args)
    {
        std::vector<std::string> Command = {"xdotool"};
        Command.insert(Command.end(), Args.begin(), Args.end());
        return FTestProcess::Run(Command, Env, ToolLog, 120.0);
    }

    int Stop()
    {
        if (Host <= 0)
        {
            return Status;
        }
        kill(Host, SIGTERM);
        Status = FTestProcess::Wait(Host, 120.0);
        Host = -1;
        return Status;
    }

    std::string HostOutput() const { return FTestProcess::ReadFile(HostLog); }

    FTestXServer Server;
    std::vector<std::string> Env;
    std::string Error;

private:
    std::string XLog, HostLog, ToolLog;
    pid_t Host = -1;
    int Status = -1;
};

/** An RGBA image read from a PNG file. */
struct FTestImage
{
    int Width = 0;
    int Height = 0;
    std::vector<unsigned char> Rgba;

    bool Load(const std::string& Path)
    {
        png_image Image{};
        Image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&Image, Path.c_str()))
        {
            return false;
        }
        Image.format = PNG_FORMAT_RGBA;
        Rgba.resize(PNG_IMAGE_SIZE(Image));
        Width = static_cast<int>(Image.width);
        Height = static_cast<int>(Image.height);
        return png_image_finish_read(&Image, nullptr, Rgba.data(), 0, nullptr) != 0;
    }

    /** Red, green and blue of a pixel packed as 0xRRGGBB. */
    unsigned Pixel(int X, int Y) const
    {
        const unsigned char* P = &Rgba[(static_cast<size_t>(Y) * Width + X) * 4];
        return (unsigned(P[0]) << 16) | (unsigned(P[1]) << 8) | P[2];
    }

    /** The largest difference of one colour channel between this image and Other (of the same size). */
    int MaxDifference(const FTestImage& Other) const
    {
        int Largest = 0;
        for (size_t Index = 0; Index < Rgba.size() && Index < Other.Rgba.size(); ++Index)
        {
            if (Index % 4 != 3)
            {
                Largest = std::max(Largest, std::abs(int(Rgba[Index]) - int(Other.Rgba[Index])));
            }
        }
        return Largest;
    }

    /** Whether any pixel of the rectangle differs from Other's. */
    bool DiffersIn(const FTestImage& Other, int X0, int Y0, int X1, int Y1) const
    {
        for (int Y = Y0; Y < Y1; ++Y)
        {
            for (int X = X0; X < X1; ++X)
            {
                if (Pixel(X, Y) != Other.Pixel(X, Y))
                {
                    return true;
                }
            }
        }
        return false;
    }
};

/** The glyph codes of a --cells-out file's text, row by row, top row first. */
inline std::vector<std::vector<int>> ReadCellGlyphRows(const std::string& Json)
{
    int Columns = 0;
    std::sscanf(Json.c_str(), "{\"columns\":%d", &Columns);
    std::vector<std::vector<int>> Rows;
    std::vector<int> Row;
    for (size_t At = Json.find("\"cells\""); Columns > 0 && (At = Json.find('[', At + 1)) != std::string::npos;)
    {
        int Code = 0;
        if (std::sscanf(Json.c_str() + At, "[%d,\"", &Code) != 1)
        {
            continue;
        }
        Row.push_back(Code);
        if (static_cast<int>(Row.size()) == Columns)
        {
            Rows.push_back(Row);
            Row.clear();
        }
    }
    return Rows;
}
