// A free-running screen worker publishes the cell size a font size gives before it raises the
// notice of that size: the game thread that takes the notice lays the terminal out with the cells
// it reads then, and a terminal that sees the notice taken and no command in flight counts its
// size as settled. Here the command after the font size loads a font from a pipe no one writes to
// yet, which holds the worker inside that command, before anything later in its iteration.

#include "Debug/QVDebugStats.h"
#include "ScreenObjects/QVScreenWorker.h"
#include "Support/QVTestWorkers.h"
#include "Support/ScreenWorkerTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace QVScreenWorkerTest;

TEST(ScreenWorkerCellSize, TheNoticeOfAFontSizeComesWithItsCellSize)
{
    const std::string Fifo = testing::TempDir() + "qvfontpipe_" + std::to_string(getpid());
    ::unlink(Fifo.c_str());
    ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0) << "mkfifo: " << errno;

    const TSharedPtr<FQVScreenWorker> Worker = FQVScreenWorker::Create(FQuorvinID(RootID), TSharedPtr<FQVDebugStats>());
    Worker->SetTermTheme(MakeTheme(16), 1.0f, 1);
    ASSERT_TRUE(QVWaitFor([&Worker] { return Worker->GetAppliedThemeSequence() == 1 && !Worker->HasCommandsInFlight(); }));
    const FIntPoint Before = Worker->GetCellSize();
    Worker->ConsumeThemeChanged(true);
    Worker->ConsumeFontSizeChanged(true);

    Worker->SetFontSize(40, 1.0f, 2);
    Worker->LoadFont(FName(TEXT("Held")), FString(UTF8_TO_TCHAR(Fifo.c_str())));
    ASSERT_TRUE(QVWaitFor([&Worker] { return Worker->ConsumeFontSizeChanged(false); }));
    // The worker is still in that iteration's commands (held by the pipe's opening), or finishing
    // the font size's: nothing else has published a cell size since the notice went up.
    const FIntPoint WithNotice = Worker->GetCellSize();
    EXPECT_EQ(Worker->GetAppliedFontSizeSequence(), 2u);

    // Writing nothing and closing lets the font load fail, and the worker go on.
    const auto OpenWriter = [&Fifo, Fd = -1]() mutable
    {
        Fd = ::open(Fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (Fd < 0)
        {
            return false;
        }
        ::close(Fd);
        return true;
    };
    EXPECT_TRUE(QVWaitFor(OpenWriter)) << "the worker opened the pipe to read the font";
    ASSERT_TRUE(QVWaitFor([&Worker] { return !Worker->HasCommandsInFlight(); }));
    const FIntPoint After = Worker->GetCellSize();
    ::unlink(Fifo.c_str());

    ASSERT_NE(After, Before) << "the larger font has larger cells";
    EXPECT_EQ(WithNotice, After);
}
