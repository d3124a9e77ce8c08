// Payloads recorded on one thread and let go on another, as the game thread and the screen worker
// do: the edit memory passes between them through the recycler, and no two live payloads ever
// record into the same array.

#include "ScreenObjects/QVVTEditStorageRecycler.h"
#include "ScreenObjects/QVVTEmulatorPayload.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

TEST(VTEditStorageRecyclerThreadTest, PayloadsLetGoOnAnotherThreadHandTheirMemoryBackUnshared)
{
    constexpr int32 NumPayloads = 3000;
    const TSharedRef<FQVVTEditStorageRecycler> Recycler = MakeShared<FQVVTEditStorageRecycler>();
    std::mutex QueueMutex;
    std::condition_variable QueueChanged;
    std::deque<TSharedPtr<FQVVTEmulatorPayload>> Queue;
    bool bDone = false;
    std::atomic<int32> NumWrong{0};

    // The worker's side: checks each payload's edits are its own, then lets it go.
    std::thread Worker(
        [&]
        {
            for (;;)
            {
                TSharedPtr<FQVVTEmulatorPayload> Payload;
                {
                    std::unique_lock<std::mutex> Lock(QueueMutex);
                    QueueChanged.wait(Lock, [&] { return bDone || !Queue.empty(); });
                    if (Queue.empty())
                    {
                        return;
                    }
                    Payload = Queue.front();
                    Queue.pop_front();
                }
                const TArray<FQVVTEmulatorEdit>& Edits = Payload->Operations.GetEdits();
                const int32 Mark = Edits.Num() > 0 ? Edits[0].Value : -1;
                for (const FQVVTEmulatorEdit& Edit : Edits)
                {
                    NumWrong += Edit.Value != Mark;
                }
                // Released here, outside the queue's lock: its edit array goes back from this thread.
                Payload.Reset();
            }
        });

    // The game thread's side: each payload takes kept memory when there is some and records.
    for (int32 Index = 0; Index < NumPayloads; ++Index)
    {
        TSharedRef<FQVVTEmulatorPayload> Payload = MakeShared<FQVVTEmulatorPayload>();
        Payload->EditRecycler = Recycler;
        TArray<FQVVTEmulatorEdit> Kept;
        if (Recycler->Take(Kept))
        {
            EXPECT_EQ(Kept.Num(), 0);
            Payload->Operations.AdoptEditStorage(MoveTemp(Kept));
        }
        const int32 Count = 1 + (Index * 7919) % 2000;
        for (int32 Edit = 0; Edit < Count; ++Edit)
        {
            Payload->Operations.AddSetCell(FQVCoord(Edit, 0), 1000 + Index, 0);
        }
        {
            std::lock_guard<std::mutex> Lock(QueueMutex);
            Queue.push_back(Payload);
        }
        QueueChanged.notify_one();
    }
    {
        std::lock_guard<std::mutex> Lock(QueueMutex);
        bDone = true;
    }
    QueueChanged.notify_one();
    Worker.join();
    EXPECT_EQ(NumWrong.load(), 0) << "a payload's edits were overwritten by another's";
    EXPECT_GT(Recycler->NumKept(), 0);
    EXPECT_LE(Recycler->NumKept(), FQVVTEditStorageRecycler::MaxKept);
}
