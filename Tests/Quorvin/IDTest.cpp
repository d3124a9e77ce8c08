/*
 * Tests the wrapping counter behind FQuorvinID and the single counter whose value
 * QVUtils::GenUniqueName appends to any prefix. The fixture puts the ID counter back to a fixed
 * value after each test that moves it.
 */
#include "ID/QuorvinID.h"
#include "Utils/QVUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Keeps the counter where the test left it from leaking into other tests' expectations.
class FQuorvinIDTest : public ::testing::Test
{
protected:
    void TearDown() override { FQuorvinID::SetNextIDForTesting(1000000); }
};

// The number after the last "_" of a generated name.
int64 SuffixOf(const FName& Name)
{
    const FString Text = Name.ToString();
    int32 Underscore = INDEX_NONE;
    // Fails the test if there is no underscore; std::stoll throws if the suffix has no digits.
    EXPECT_TRUE(Text.FindLastChar(TEXT('_'), Underscore));
    return std::stoll(TCHAR_TO_UTF8(*Text.Mid(Underscore + 1)));
}
} // namespace

TEST_F(FQuorvinIDTest, CounterRestartsAtZeroAndNeverHandsOutMinusOne)
{
    // 0xFFFFFFFF is -1 as a signed ID, the invalid value, so the counter skips it and wraps from
    // 0xFFFFFFFE straight to 0.
    FQuorvinID::SetNextIDForTesting(0xFFFFFFFDu);
    EXPECT_EQ(FQuorvinID::NextID(), 0xFFFFFFFDu);
    EXPECT_EQ(FQuorvinID::NextID(), 0xFFFFFFFEu);
    EXPECT_EQ(FQuorvinID::NextID(), 0u);
    EXPECT_EQ(FQuorvinID::NextID(), 1u);

    FQuorvinID::SetNextIDForTesting(0xFFFFFFFFu);
    EXPECT_EQ(FQuorvinID::NextID(), 0u);
}

TEST_F(FQuorvinIDTest, DefaultConstructedIdentifiersAreFreshAndValid)
{
    // Each default-constructed ID takes the next counter value: First gets 0xFFFFFFFE and Second
    // gets 0 after the skip.
    FQuorvinID::SetNextIDForTesting(0xFFFFFFFEu);
    const FQuorvinID First;
    const FQuorvinID Second;
    EXPECT_TRUE(First.IsValid());
    EXPECT_TRUE(Second.IsValid());
    EXPECT_NE(First, Second);
    EXPECT_EQ(Second.GetID(), 0);

    const FQuorvinID None(-1);
    EXPECT_FALSE(None.IsValid());
    EXPECT_EQ(None, FQuorvinID(-1));
    EXPECT_EQ(GetTypeHash(FQuorvinID(7)), GetTypeHash(FQuorvinID(7)));
}

TEST(QVUtilsTest, UniqueNamesShareOneCounterAcrossPrefixes)
{
    // Consecutive suffixes across two different prefixes show that one counter serves every
    // prefix.
    const FName Filter = QVUtils::GenUniqueName(TEXT("QuorvinFilter"));
    const FName Gadget = QVUtils::GenUniqueName(TEXT("QuorvinGadget"));
    const int64 FilterSuffix = SuffixOf(Filter);
    EXPECT_EQ(Filter.ToString(), FString::Printf(TEXT("QuorvinFilter_%lld"), static_cast<long long>(FilterSuffix)));
    EXPECT_EQ(Gadget.ToString(), FString::Printf(TEXT("QuorvinGadget_%lld"), static_cast<long long>(FilterSuffix + 1)));
}
