// The plugin's random numbers: a seed replays a sequence, values stay in range.

#include "Utils/QVRandom.h"

#include <gtest/gtest.h>

TEST(QVRandomTest, ASeedReplaysItsSequenceAndValuesStayInRange)
{
    QVRandom::Seed(42);
    TArray<int32> First;
    for (int32 Index = 0; Index < 64; ++Index)
    {
        First.Add(QVRandom::Rand15());
    }
    // Reseeding with the same value must restart the sequence, so the next 64 draws match the
    // recorded ones index by index; the streamed Index names the first mismatch.
    QVRandom::Seed(42);
    for (int32 Index = 0; Index < 64; ++Index)
    {
        EXPECT_EQ(QVRandom::Rand15(), First[Index]) << Index;
    }
    TSet<int32> Seen;
    for (int32 Index = 0; Index < 2000; ++Index)
    {
        const int32 Value = QVRandom::RandBelow(3);
        ASSERT_GE(Value, 0);
        ASSERT_LE(Value, 2);
        Seen.Add(Value);
        const float Unit = QVRandom::Rand01();
        ASSERT_GE(Unit, 0.0f);
        ASSERT_LE(Unit, 1.0f);
    }
    // Over 2000 draws below 3, a value that never appears points to a skewed or stuck generator
    // rather than chance.
    EXPECT_EQ(Seen.Num(), 3) << "every value below 3 comes up";
    // A bound of zero leaves no value below it; the call returns 0.
    EXPECT_EQ(QVRandom::RandBelow(0), 0);
}
