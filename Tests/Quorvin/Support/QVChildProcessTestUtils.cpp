#include "Support/QVChildProcessTestUtils.h"

#include "HAL/PlatformProcess.h"
#include "Utils/QVWinChildProcess.h"

#include <cerrno>
#include <chrono>
#include <dirent.h>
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
