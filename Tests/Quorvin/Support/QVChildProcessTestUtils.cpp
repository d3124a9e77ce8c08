#include "Support/QVChildProcessTestUtils.h"

#include "HAL/PlatformProcess.h"
#include "Utils/QVWinChildProcess.h"

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/wait.h>

FString QVChildProcessTest::PollUntil(FQVWinChildProcess& Child, const TFunction<bool(const FString&)>& Done,
                                      bool& bOutEnded, int32 MaxCharsPerPoll)
{
    FOutputTextReader Reader(Child);
    FString Output;
    bOutEnded = false;
    // A deadline only ends a run that hangs; every run waits for its condition, not for a time.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!Done(Output.Replace(TEXT("\r\n"), TEXT("\n"))) && std::chrono::steady_clock::now() < Deadline)
    {
        Child.Poll();
        bool bClosed = false;
        const FString Text = MaxCharsPerPoll > 0 ? Reader.DequeueAtLeast(MaxCharsPerPoll, bClosed) : Reader.Dequeue(bClosed);
        Output += Text;
        if (bClosed)
        {
            bOutEnded = true;
            break;
        }
        if (Text.IsEmpty())
        {
            FPlatformProcess::Sleep(0.001f);
        }
    }
    return Output.Replace(TEXT("\r\n"), TEXT("\n"));
}

FString QVChildProcessTest::FOutputTextReader::Dequeue(bool& bPipeClosed)
{
    FString Text;
    TArray<uint8> Piece;
    if (Child.DequeueStandardOutputBytes(Piece, bPipeClosed))
    {
        Decoder.Decode(Piece.GetData(), Piece.Num(), Text);
    }
    // A character the output ended inside of comes as it is, before the end is reported.
    if (bPipeClosed && Decoder.Finish(Text))
    {
        bPipeClosed = false;
    }
    return Text;
}

FString QVChildProcessTest::FOutputTextReader::DequeueAtLeast(int32 MaxChars, bool& bPipeClosed)
{
    FString Taken;
    do
    {
        const FString Text = Dequeue(bPipeClosed);
        if (Text.IsEmpty())
        {
            break;
        }
        Taken += Text;
    } while (Taken.Len() < MaxChars);
    return Taken;
}

FString QVChildProcessTest::PollToEnd(FQVWinChildProcess& Child, bool& bOutEnded)
{
    return PollUntil(Child, [](const FString&) { return false; }, bOutEnded);
}

int32 QVChildProcessTest::CountOpenDescriptors()
{
    int32 Count = 0;
    if (DIR* Folder = ::opendir("/proc/self/fd"))
    {
        while (::readdir(Folder))
        {
            ++Count;
        }
        ::closedir(Folder);
    }
    return Count;
}

bool QVChildProcessTest::HasChildProcesses()
{
    // Looking without reaping: a zombie stays a zombie for the next look.
    siginfo_t Info{};
    const int Result = ::waitid(P_ALL, 0, &Info, WEXITED | WNOHANG | WNOWAIT);
    return !(Result < 0 && errno == ECHILD);
}

bool QVChildProcessTest::IsProcessAlive(int32 Pid)
{
    FILE* Stat = std::fopen(("/proc/" + std::to_string(Pid) + "/stat").c_str(), "r");
    if (Stat == nullptr)
    {
        return false;
    }
    // "pid (name) state ...": the name may hold blanks and parentheses, the state follows the last ")".
    char Line[1024] = {};
    const size_t Length = std::fread(Line, 1, sizeof(Line) - 1, Stat);
    std::fclose(Stat);
    const char* Close = std::strrchr(Line, ')');
    return Length > 0 && Close != nullptr && Close[1] == ' ' && Close[2] != 'Z' && Close[2] != 'X';
}

int32 QVChildProcessTest::NumberAfter(const FString& Text, const FString& Name)
{
    // The first place a number follows: a shell echoes the line that prints it ("J1=$!") first.
    const FString Key = Name + TEXT("=");
    for (int32 At = Text.Find(Key, ESearchCase::CaseSensitive); At != INDEX_NONE;
         At = Text.Find(Key, ESearchCase::CaseSensitive, ESearchDir::FromStart, At + 1))
    {
        int32 Number = 0;
        int32 Index = At + Key.Len();
        for (; Index < Text.Len() && FChar::IsDigit(Text[Index]); ++Index)
        {
            Number = Number * 10 + (Text[Index] - TEXT('0'));
        }
        if (Index > At + Key.Len())
        {
            return Number;
        }
    }
    return 0;
}

QVChildProcessTest::FEndSurvivors::~FEndSurvivors()
{
    for (const int32 Pid : Pids)
    {
        if (Pid > 0 && IsProcessAlive(Pid))
        {
            ::kill(Pid, SIGKILL);
        }
    }
}
