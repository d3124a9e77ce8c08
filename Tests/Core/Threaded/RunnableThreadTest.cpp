#include "Common/QvThreadState.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTLS.h"
#include "HAL/Runnable.h"
#include "HAL/RunnableThread.h"
#include "Logging/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <pthread.h>

namespace
{
// Records what ran on which thread. Made on the thread that creates and kills its thread, whose
// waits it holds up on purpose: Init ends only once that thread sleeps (in Create's wait), and Run
// only once it sleeps after the stop (in Kill's wait). A Create or a Kill that returned without
// waiting finds Init or Run unfinished, whatever the machine's load.
class FRecordingRunnable : public FRunnable
{
public:
    explicit FRecordingRunnable(bool bInInitSucceeds = true)
        : bInitSucceeds(bInInitSucceeds), OwnerThreadId(FPlatformTLS::GetCurrentThreadId())
    {
    }

    bool Init() override
    {
        QvTest::WaitUntilThreadSleeps(OwnerThreadId);
        InitThreadId = FPlatformTLS::GetCurrentThreadId();
        char Name[16] = {};
        pthread_getname_np(pthread_self(), Name, sizeof(Name));
        OsThreadName = Name;
        bInitRan = true;
        return bInitSucceeds;
    }

    uint32 Run() override
    {
        bRunStarted = true;
        while (!bStopRequested)
        {
            FPlatformProcess::Sleep(0.001f);
        }
        // Still busy after Stop until the stopping thread waits: Kill must wait for this.
        QvTest::WaitUntilThreadSleeps(OwnerThreadId);
        bRunEnded = true;
        return 0;
    }

    void Stop() override { bStopRequested = true; }
    void Exit() override { bExitRan = true; }

    const bool bInitSucceeds;
    const uint32 OwnerThreadId;
    uint32 InitThreadId = 0; // written in Init, read after Create returns
    std::string OsThreadName;
    bool bInitRan = false;
    std::atomic<bool> bRunStarted{false};
    std::atomic<bool> bStopRequested{false};
    std::atomic<bool> bRunEnded{false};
    std::atomic<bool> bExitRan{false};
};
} // namespace

TEST(RunnableThreadTest, CreateReturnsAfterInitAndKillJoins)
{
    FRecordingRunnable Runnable;
    std::unique_ptr<FRunnableThread> Thread(FRunnableThread::Create(&Runnable, TEXT("RecordingWorkerThread")));
    ASSERT_NE(Thread, nullptr);

    // Plain (non-atomic) fields: under ThreadSanitizer these reads also prove the handshake
    // orders Init before Create's return.
    EXPECT_TRUE(Runnable.bInitRan);
    EXPECT_EQ(Thread->GetThreadID(), Runnable.InitThreadId);
    EXPECT_NE(Thread->GetThreadID(), FPlatformTLS::GetCurrentThreadId());
    EXPECT_TRUE(Thread->GetThreadName().Equals(TEXT("RecordingWorkerThread")));
    EXPECT_EQ(Runnable.OsThreadName, "RecordingWorker"); // the OS keeps 15 bytes

    Thread->Kill(true);
    EXPECT_TRUE(Runnable.bStopRequested);
    EXPECT_TRUE(Runnable.bRunEnded);
    EXPECT_TRUE(Runnable.bExitRan);
}

TEST(RunnableThreadTest, DestructorStopsAndJoins)
{
    FRecordingRunnable Runnable;
    FRunnableThread* Thread = FRunnableThread::Create(&Runnable, TEXT("Destroyed"), 256 * 1024, TPri_BelowNormal);
    ASSERT_NE(Thread, nullptr);
    delete Thread;
    EXPECT_TRUE(Runnable.bRunEnded);
    EXPECT_TRUE(Runnable.bExitRan);
}

TEST(RunnableThreadTest, WaitForCompletionWaitsWithoutStopping)
{
    struct FCountingRunnable : FRunnable
    {
        std::atomic<int32> Count{0};
        std::atomic<bool> bStopCalled{false};
        uint32 Run() override
        {
            for (int32 Index = 0; Index < 100; ++Index)
            {
                ++Count;
            }
            return 0;
        }
        void Stop() override { bStopCalled = true; }
    } Runnable;

    std::unique_ptr<FRunnableThread> Thread(FRunnableThread::Create(&Runnable, TEXT("Counting")));
    ASSERT_NE(Thread, nullptr);
    Thread->WaitForCompletion();
    EXPECT_EQ(Runnable.Count.load(), 100);
    EXPECT_FALSE(Runnable.bStopCalled);
}

TEST(RunnableThreadTest, FailedInitSkipsRunAndExitAndCreateReturnsNull)
{
    FLogCapture Capture;
    FRecordingRunnable Runnable(/*bInitSucceeds=*/false);
    FRunnableThread* Thread = FRunnableThread::Create(&Runnable, TEXT("FailingInit"));
    EXPECT_EQ(Thread, nullptr);
    EXPECT_TRUE(Runnable.bInitRan);
    EXPECT_FALSE(Runnable.bRunStarted);
    EXPECT_FALSE(Runnable.bExitRan);
    EXPECT_TRUE(Capture.Contains(TEXT("Thread 'FailingInit' did not start")));
}
