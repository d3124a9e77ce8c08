/*
 * Exercises Async, TFuture and TPromise. The cases cover each pooled or threaded execution kind,
 * game-thread work that waits for an explicit task-graph pump, timed waits on a held worker, and
 * consuming a move-only result. They also cover completion callbacks, handing a promise's value
 * across threads, and the fatal Get on a promise destroyed without a value.
 */
#include "Async/Async.h"
#include "Async/Future.h"
#include "CoreGlobals.h"
#include "HAL/Event.h"
#include "HAL/PlatformTLS.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

TEST(AsyncTest, EveryExecutionKindDeliversTheResultOffTheCallingThread)
{
    const uint32 Caller = FPlatformTLS::GetCurrentThreadId();
    for (const EAsyncExecution Execution :
         {EAsyncExecution::ThreadPool, EAsyncExecution::TaskGraph, EAsyncExecution::Thread,
          EAsyncExecution::LargeThreadPool})
    {
        TFuture<uint32> Future = Async(Execution, [] { return FPlatformTLS::GetCurrentThreadId(); });
        ASSERT_TRUE(Future.IsValid());
        // The worker reports its own thread id, so equality would mean the work ran on the calling
        // thread; the kind is printed as an integer on failure.
        EXPECT_NE(Future.Get(), Caller) << "execution " << static_cast<int32>(Execution);
        EXPECT_TRUE(Future.IsReady());
    }
}

TEST(AsyncTest, MainThreadExecutionWaitsForTheGameThreadPump)
{
    TFuture<int32> Future = Async(EAsyncExecution::TaskGraphMainThread, [] { return IsInGameThread() ? 7 : -1; });
    // The test thread is the game thread here, so the work stays queued until
    // ProcessThreadUntilIdle runs it, and IsInGameThread then yields 7.
    EXPECT_FALSE(Future.IsReady());
    FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
    ASSERT_TRUE(Future.IsReady());
    EXPECT_EQ(Future.Get(), 7);
}

TEST(AsyncTest, WaitForTimesOutUntilTheResultArrivesAndConsumeMovesIt)
{
    // The manual-reset event holds the worker, so the 20 ms WaitFor must time out; the 10 s bound
    // after Trigger only catches a hang.
    FEventRef Release(EEventMode::ManualReset);
    TFuture<std::unique_ptr<std::string>> Future = Async(EAsyncExecution::ThreadPool, [&] {
        Release->Wait();
        return std::make_unique<std::string>("payload");
    });
    EXPECT_FALSE(Future.WaitFor(FTimespan::FromMilliseconds(20)));
    EXPECT_FALSE(Future.IsReady());
    Release->Trigger();
    EXPECT_TRUE(Future.WaitFor(FTimespan::FromSeconds(10)));
    // Consume moves the unique_ptr out and leaves the future invalid.
    std::unique_ptr<std::string> Value = Future.Consume();
    ASSERT_NE(Value, nullptr);
    EXPECT_EQ(*Value, "payload");
    EXPECT_FALSE(Future.IsValid());
}

TEST(AsyncTest, VoidCallableAndCompletionCallbackRunAfterTheWork)
{
    std::atomic<int32> Step{0};
    FEventRef CallbackDone;
    TFuture<void> Future = Async(EAsyncExecution::ThreadPool, [&] { Step = 1; },
                                 [&] {
                                     // If this runs after the work, Step is 1*10+2 = 12; running
                                     // first would give 2, then be overwritten to 1.
                                     Step = Step * 10 + 2;
                                     CallbackDone->Trigger();
                                 });
    Future.Wait();
    // Future.Wait alone is not relied on to cover the callback, so the test waits on its event,
    // bounded at 10 s.
    ASSERT_TRUE(CallbackDone->Wait(10000));
    EXPECT_EQ(Step.load(), 12);
}

TEST(AsyncTest, PromiseHandsAValueToAnotherThread)
{
    TPromise<int32> Promise;
    TFuture<int32> Future = Promise.GetFuture();
    std::thread Setter([&] { Promise.SetValue(42); });
    EXPECT_EQ(Future.Get(), 42);
    Setter.join();
    // A default-constructed future has no shared state and is invalid.
    EXPECT_FALSE(TFuture<int32>().IsValid());
}

TEST(AsyncDeathTest, GetOnAnAbandonedPromiseIsFatal)
{
    // Threads already exist in the process, so the threadsafe style re-executes the test binary
    // for the death check.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TFuture<int32> Future;
    {
        TPromise<int32> Promise;
        Future = Promise.GetFuture();
    }
    // Destroying the promise makes the future ready, so Get dies with the message instead of
    // blocking.
    EXPECT_TRUE(Future.IsReady()); // waiting does not hang
    EXPECT_DEATH(Future.Get(), "destroyed without a value");
}
