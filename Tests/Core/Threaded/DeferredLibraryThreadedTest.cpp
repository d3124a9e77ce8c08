#include "HAL/DeferredLibrary.h"
#include "Logging/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// First use of a deferred library from several threads at once: the library is opened once and
// every caller gets the same answer (the function, or the one logged failure).

namespace
{
const void* InCore()
{
    return reinterpret_cast<const void*>(&FDeferredLibrary::FolderOf);
}

// Each thread waits until all are ready, then asks at once.
std::vector<void*> AskTogether(FDeferredLibrary& Library, std::vector<FString>& Errors)
{
    constexpr int32 NumThreads = 6;
    std::vector<void*> Results(NumThreads, nullptr);
    Errors.assign(NumThreads, FString());
    std::atomic<int32> Ready{0};
    std::vector<std::thread> Threads;
    for (int32 Index = 0; Index < NumThreads; ++Index)
    {
        Threads.emplace_back([&, Index] {
            Ready.fetch_add(1);
            while (Ready.load() < NumThreads)
            {
                std::this_thread::yield();
            }
            Results[Index] = Library.GetFunction(Errors[Index]);
        });
    }
    for (std::thread& Thread : Threads)
    {
        Thread.join();
    }
    return Results;
}
} // namespace

TEST(DeferredLibraryThreaded, ThreadsAskingAtOnceAllGetTheOneFunctionOrTheOneFailure)
{
    // libCore opened next to itself; FolderOf's own symbol is the function looked up.
    FDeferredLibrary Found(TEXT("libCore.so"), "_ZN16FDeferredLibrary8FolderOfEPKv", InCore(), TEXT("nothing works"));
    std::vector<FString> Errors;
    for (void* Function : AskTogether(Found, Errors))
    {
        EXPECT_EQ(Function, InCore());
    }
    FLogCapture Log;
    FDeferredLibrary Missing(TEXT("libQvNoSuchLibrary.so"), "Anything", InCore(), TEXT("nothing works"));
    for (void* Function : AskTogether(Missing, Errors))
    {
        EXPECT_EQ(Function, nullptr);
    }
    for (const FString& Error : Errors)
    {
        EXPECT_TRUE(Error.Contains(TEXT("libQvNoSuchLibrary.so"))) << Error.ToUTF8();
    }
    EXPECT_EQ(Log.Count(TEXT("nothing works")), 1);
}
