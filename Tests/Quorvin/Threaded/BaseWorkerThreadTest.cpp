#include "Support/QVTestWorkers.h"

#include "Common/QvThreadState.h"
#include "HAL/PlatformTLS.h"
#include "Misc/SingleThreadRunnable.h"

#include <gtest/gtest.h>

#include <memory>
#include <pthread.h>
#include <string>
#include <thread>
#include <time.h>

namespace
{
constexpr int Repeats = 20;

double CpuSeconds(std::thread& Thread)
{
    clockid_t Clock;
    timespec Time{};
    if (pthread_getcpuclockid(Thread.native_handle(), &Clock) != 0 || clock_gettime(Clock, &Time) != 0)
    {
        return -1.0;
    }
    return static_cast<double>(Time.tv_sec) + static_cast<double>(Time.tv_nsec) * 1e-9;
}

int64 NameSuffix(const FString& Name)
{
    int32 Underscore = INDEX_NONE;
    EXPECT_TRUE(Name.FindLastChar(TEXT('_'), Underscore));
    return std::stoll(TCHAR_TO_UTF8(*Name.Mid(Underscore + 1)));
}
} // namespace

TEST(QVBaseWorkerThreadTest, NoStepRunsBeforeTheObjectIsComplete)
{
    for (int Repeat = 0; Repeat < 3; ++Repeat)
    {
        TSharedPtr<FQVCountingWorker> Worker = FQVBaseWorker::MakeWorker<FQVCountingWorker>();
        ASSERT_TRUE(QVWaitFor([&] { return Worker->Steps.load() >= 3; }));
        EXPECT_FALSE(Worker->bSawPartlyBuilt.load());
        EXPECT_FALSE(Worker->bStepOutsideWorkerThread.load());
    }
}

TEST(QVBaseWorkerThreadTest, AWorkerThatWasNeverStartedRunsNothing)
{
    // Built but not started: it has no thread to run a step on.
    TSharedPtr<FQVCountingWorker> Worker = MakeShared<FQVCountingWorker>();
    EXPECT_FALSE(Worker->HasThread());
    EXPECT_EQ(Worker->Steps.load(), 0);
    EXPECT_FALSE(Worker->IsInWorkerThread());
}

TEST(QVBaseWorkerThreadTest, ThreadNamesCarryIncreasingCounterValues)
{
    TSharedPtr<FQVCountingWorker> A = FQVBaseWorker::MakeWorker<FQVCountingWorker>(true);
    TSharedPtr<FQVCountingWorker> B = FQVBaseWorker::MakeWorker<FQVCountingWorker>(true);
    TSharedPtr<FQVCountingWorker> C = FQVBaseWorker::MakeWorker<FQVCountingWorker>(true);
    EXPECT_TRUE(A->GetThreadName().StartsWith(TEXT("QuorvinWorker_")));
    EXPECT_LT(NameSuffix(A->GetThreadName()), NameSuffix(B->GetThreadName()));
    EXPECT_LT(NameSuffix(B->GetThreadName()), NameSuffix(C->GetThreadName()));
    EXPECT_FALSE(A->IsInWorkerThread());
}

TEST(QVBaseWorkerThreadTest, PauseBlocksAfterTheCurrentStepUntilWake)
{
    for (int Repeat = 0; Repeat < Repeats; ++Repeat)
    {
        TSharedPtr<FQVCountingWorker> Worker = FQVBaseWorker::MakeWorker<FQVCountingWorker>();
        ASSERT_TRUE(QVWaitFor([&] { return Worker->Steps.load() >= 1; }));
        Worker->Pause();
        // Blocked on its run event: no step runs until the wake.
        ASSERT_TRUE(QVWaitFor([&] { return Worker->IsWaiting(); }));
        const int32 StepsWhenPaused = Worker->Steps.load();
        EXPECT_FALSE(Worker->bInsideStep.load());

        Worker->Wake();
        ASSERT_TRUE(QVWaitFor([&] { return Worker->Steps.load() > StepsWhenPaused; }));
        EXPECT_FALSE(Worker->IsPauseRequested());
    }
}

TEST(QVBaseWorkerThreadTest, WakeRacingTheWorkersOwnPauseRunsOneStep)
{
    for (int Repeat = 0; Repeat < Repeats; ++Repeat)
    {
        TSharedPtr<FQVCountingWorker> Worker = FQVBaseWorker::MakeWorker<FQVCountingWorker>(true);
        Worker->bPauseAfterStep = true;
        ASSERT_TRUE(QVWaitFor([&] { return Worker->IsWaiting(); }));

        // Hold the next step open, wake the worker while it works: the wake lands before the
        // step's own Pause, so the event stays signalled and exactly one more step follows.
        Worker->StepGate.Close();
        Worker->Wake();
        ASSERT_TRUE(QVWaitFor([&] { return Worker->bInsideStep.load(); }));
        Worker->Wake();
        Worker->StepGate.Open();
        // Blocked again after the second step, with its own pause still asked for.
        ASSERT_TRUE(QVWaitFor([&] { return Worker->Steps.load() >= 2 && Worker->IsWaiting(); }));
        EXPECT_EQ(Worker->Steps.load(), 2);
        EXPECT_TRUE(Worker->IsPauseRequested());
    }
}

TEST(QVBaseWorkerThreadTest, DestroyingAPausedWorkerRunsNoFurtherStep)
{
    for (int Repeat = 0; Repeat < Repeats; ++Repeat)
    {
        const auto Steps = std::make_shared<std::atomic<int32>>(0);
        TSharedPtr<FQVCountingWorker> Worker = FQVBaseWorker::MakeWorker<FQVCountingWorker>(true, Steps);
        ASSERT_TRUE(QVWaitFor([&] { return Worker->IsWaiting(); }));
        EXPECT_EQ(Steps->load(), 0);
        Worker.Reset(); // returns only after the thread has ended
        // The stop request woke the thread; it left the loop without a step.
        EXPECT_EQ(Steps->load(), 0);
    }
}

TEST(QVBaseWorkerThreadTest, StopDuringAStepLetsItFinishAndStartsNoOther)
{
    for (int Repeat = 0; Repeat < Repeats; ++Repeat)
    {
        TSharedPtr<FQVCountingWorker> Worker = FQVBaseWorker::MakeWorker<FQVCountingWorker>(true);
        ASSERT_TRUE(QVWaitFor([&] { return Worker->IsWaiting(); }));
        Worker->StepGate.Close();
        Worker->Wake();
        ASSERT_TRUE(QVWaitFor([&] { return Worker->bInsideStep.load(); }));

        Worker->Stop();
        EXPECT_TRUE(Worker->IsStopRequested());
        Worker->StepGate.Open();
        ASSERT_TRUE(QVWaitFor([&] { return Worker->IsFinished(); }));
        EXPECT_EQ(Worker->Steps.load(), 1);
    }
}

TEST(QVBaseWorkerThreadTest, ShutdownWaitsWithoutSpinning)
{
    const auto Steps = std::make_shared<std::atomic<int32>>(0);
    TSharedPtr<FQVCountingWorker> Worker = FQVBaseWorker::MakeWorker<FQVCountingWorker>(true, Steps);
    ASSERT_TRUE(QVWaitFor([&] { return Worker->IsWaiting(); }));
    Worker->StepGate.Close();
    Worker->Wake();
    ASSERT_TRUE(QVWaitFor([&] { return Worker->bInsideStep.load(); }));

    // Another thread releases the worker while its step is held open. The step ends once that
    // thread is seen asleep in the kernel, waiting, and has stayed asleep while a yardstick thread
    // slept 1 ms fifty times: one that spun (or yielded in a loop) for the worker would never be
    // seen asleep, and spends CPU time instead; one that slept between looks would have woken for
    // each look. A wake or two is let pass (a thread first seen asleep on its way to the join, in
    // a lock of the thread start, wakes once more to go on); a poller wakes about fifty times.
    FQVTestGate* Gate = &Worker->StepGate; // lives until the release returns, which needs the gate
    std::atomic<uint32> ReleaserId{0};
    std::atomic<bool> bReleased{false};
    std::thread Releaser([&, Moved = std::move(Worker)]() mutable {
        ReleaserId = FPlatformTLS::GetCurrentThreadId();
        Moved.Reset();
        bReleased = true;
    });
    EXPECT_TRUE(QVWaitFor([&] { return ReleaserId.load() != 0; }));
    const double CpuAtStart = CpuSeconds(Releaser);
    const bool bSeenAsleep =
        QvTest::WaitUntilThreadSleeps(ReleaserId.load(), [&] { return bReleased.load() || CpuSeconds(Releaser) - CpuAtStart > 0.1; });
    const int64 Wakeups = bSeenAsleep ? QvTest::WakeupsOverYardstick(ReleaserId.load()) : -1;
    const double CpuSpent = CpuSeconds(Releaser) - CpuAtStart;
    EXPECT_FALSE(bReleased.load()) << "the release did not wait for the step";
    Gate->Open();
    Releaser.join();
    EXPECT_TRUE(bSeenAsleep) << "the releasing thread busy-waited for the worker";
    EXPECT_GE(Wakeups, 0) << "the releasing thread's context switches could not be read";
    EXPECT_LE(Wakeups, 2) << "the releasing thread woke " << Wakeups << " times while it had to stay blocked: it polled for the worker";
    EXPECT_LT(CpuSpent, 0.1);
    EXPECT_EQ(Steps->load(), 1);
}

TEST(QVBaseWorkerThreadTest, RepeatedStartAndShutdownWhileRunning)
{
    for (int Repeat = 0; Repeat < Repeats; ++Repeat)
    {
        TSharedPtr<FQVCountingWorker> Worker = FQVBaseWorker::MakeWorker<FQVCountingWorker>();
        if (Repeat % 2 == 0)
        {
            ASSERT_TRUE(QVWaitFor([&] { return Worker->Steps.load() >= 1; }));
        }
        std::thread Releaser([Moved = std::move(Worker)]() mutable { Moved.Reset(); });
        Releaser.join();
    }
}

TEST(QVBaseWorkerThreadTest, FirstCallsOfGetSingleThreadInterfaceFromTwoThreadsAgree)
{
    for (int Repeat = 0; Repeat < Repeats; ++Repeat)
    {
        TSharedPtr<FQVCountingWorker> Worker = MakeShared<FQVCountingWorker>();
        FSingleThreadRunnable* FromOther = nullptr;
        std::thread Other([&] { FromOther = Worker->GetSingleThreadInterface(); });
        FSingleThreadRunnable* FromHere = Worker->GetSingleThreadInterface();
        Other.join();
        ASSERT_NE(FromHere, nullptr);
        EXPECT_EQ(FromHere, FromOther);
    }
}
