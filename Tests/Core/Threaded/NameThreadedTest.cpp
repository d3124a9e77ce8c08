/*
 * Checks the name table under concurrency. Two threads build the same numbered names in opposite
 * case at the same time and must agree on one entry and one stored spelling. Separately, one
 * thread keeps reading a fixed name while another adds thousands of new names.
 */
#include "UObject/NameTypes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// Two threads make the same names in different spellings at the same time. Every name must end
// up with one table entry, equal across threads, spelled as whichever thread made it first.
TEST(NameThreaded, ConcurrentCreationAgreesOnEntryAndSpelling)
{
    constexpr int32 NameCount = 2000;
    std::vector<FName> Lower(NameCount), Upper(NameCount);
    // Each thread bumps Ready and then spins until it reaches 2, so both creation loops start
    // together and race on the same indices; otherwise one thread could finish before the other
    // began.
    std::atomic<int32> Ready{ 0 };
    auto Make = [&](std::vector<FName>& Out, bool bUpper)
    {
        ++Ready;
        while (Ready.load() < 2) {}
        for (int32 I = 0; I < NameCount; ++I)
        {
            const FString Text = FString::Printf(bUpper ? TEXT("THREADEDNAME_%d_X") : TEXT("threadedname_%d_x"), I);
            Out[static_cast<size_t>(I)] = FName(*Text);
        }
    };
    std::thread A(Make, std::ref(Lower), false);
    std::thread B(Make, std::ref(Upper), true);
    A.join();
    B.join();

    for (int32 I = 0; I < NameCount; ++I)
    {
        const FName& L = Lower[static_cast<size_t>(I)];
        const FName& U = Upper[static_cast<size_t>(I)];
        ASSERT_EQ(L, U) << I;
        ASSERT_EQ(L.GetComparisonIndex(), U.GetComparisonIndex());
        const FString Spelling = L.ToString();
        ASSERT_TRUE(Spelling.Equals(U.ToString())) << I;
        const FString LowerText = FString::Printf(TEXT("threadedname_%d_x"), I);
        // Either spelling may be stored, depending on which thread reached that index first.
        ASSERT_TRUE(Spelling.Equals(LowerText) || Spelling.Equals(LowerText.ToUpper())) << Spelling.ToUTF8();
        // A later spelling does not change it.
        ASSERT_TRUE(FName(*LowerText.ToUpper()).ToString().Equals(Spelling));
    }
}

TEST(NameThreaded, ReadersAndWritersShareTheTable)
{
    const FName Stable(TEXT("ThreadedName_Stable"));
    std::atomic<bool> bStop{ false };
    std::thread Writer([&]
    {
        for (int32 I = 0; I < 5000; ++I) { FName(*FString::Printf(TEXT("ThreadedName_Writer_%d_w"), I)); }
        bStop = true;
    });
    int32 Reads = 0;
    // The Reads == 0 term forces at least one check even if the writer finishes before this loop
    // first runs.
    while (!bStop.load() || Reads == 0)
    {
        ASSERT_EQ(Stable.ToString().ToUTF8(), "ThreadedName_Stable");
        ASSERT_TRUE(FName(TEXT("threadedname_stable")) == Stable);
        ++Reads;
    }
    Writer.join();
    // The lookup ends in an uppercase W, but the stored spelling keeps the writer's lowercase w.
    // So lookup ignores case and keeps the first spelling.
    EXPECT_EQ(FName(TEXT("ThreadedName_Writer_4999_W"), FNAME_Find).ToString().ToUTF8(), "ThreadedName_Writer_4999_w");
}
