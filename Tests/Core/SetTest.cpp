/*
 * Checks TSet through Add, Remove, Find, set algebra and iteration, reading the contents back in
 * order with Elements. The expected arrays show that elements come back in insertion order and
 * that re-adding an equal element leaves it in place. They also show that an element removed and
 * then added again goes to the end.
 */
#include "Containers/Set.h"
#include "Containers/UnrealString.h"

#include <gtest/gtest.h>

namespace
{
    // Array() returns the elements in iteration order, so comparing the result with a TArray
    // checks order as well as content.
    TArray<int32> Elements(const TSet<int32>& Set) { return Set.Array(); }
}

TEST(SetTest, KeepsInsertionOrderAndUniqueness)
{
    TSet<int32> Set;
    bool bAlreadyInSet = true;
    // The optional out flag reports whether an equal element was already present. It starts as
    // true, so the first Add has to clear it.
    Set.Add(5, &bAlreadyInSet);
    EXPECT_FALSE(bAlreadyInSet);
    Set.Add(1);
    Set.Add(3);
    Set.Add(5, &bAlreadyInSet);
    EXPECT_TRUE(bAlreadyInSet);
    EXPECT_EQ(Elements(Set), (TArray<int32>{5, 1, 3}));

    EXPECT_EQ(Set.Remove(1), 1);
    EXPECT_EQ(Set.Remove(1), 0);
    Set.Emplace(1);
    EXPECT_EQ(Elements(Set), (TArray<int32>{5, 3, 1}));
    EXPECT_TRUE(Set.Contains(3));
    EXPECT_FALSE(Set.Contains(4));
    ASSERT_NE(Set.Find(3), nullptr);
    EXPECT_EQ(*Set.Find(3), 3);
    EXPECT_EQ(Set.Find(4), nullptr);

    Set.Reset();
    EXPECT_TRUE(Set.IsEmpty());
    EXPECT_EQ(Set.Num(), 0);
}

TEST(SetTest, Algebra)
{
    struct FCase
    {
        TArray<int32> A, B, Union, Intersect, Difference;
        bool bAIncludesB;
    };
    // Union lists A's elements first and then B's new ones in B's order, while Intersect and
    // Difference keep A's order. An empty B is included in any A, and an empty A does not include
    // a non-empty B.
    const FCase Cases[] = {
        {{1, 2, 3}, {3, 4}, {1, 2, 3, 4}, {3}, {1, 2}, false},
        {{1, 2, 3}, {2, 1}, {1, 2, 3}, {1, 2}, {3}, true},
        {{}, {7}, {7}, {}, {}, false},
        {{7}, {}, {7}, {}, {7}, true},
        {{4, 5}, {6}, {4, 5, 6}, {}, {4, 5}, false},
    };
    for (const FCase& Case : Cases)
    {
        const TSet<int32> A(Case.A), B(Case.B);
        EXPECT_EQ(Elements(A.Union(B)), Case.Union);
        EXPECT_EQ(Elements(A.Intersect(B)), Case.Intersect);
        EXPECT_EQ(Elements(A.Difference(B)), Case.Difference);
        EXPECT_EQ(A.Includes(B), Case.bAIncludesB);
    }
}

TEST(SetTest, IteratorRemoveCurrentAndAppend)
{
    TSet<int32> Set;
    for (int32 I = 0; I < 8; ++I) { Set.Add(I); }
    for (auto It = Set.CreateIterator(); It; ++It)
    {
        // RemoveCurrent drops the element under the iterator, and ++It still reaches the next
        // element, so no element is skipped.
        if (*It % 3 != 0) { It.RemoveCurrent(); }
    }
    EXPECT_EQ(Elements(Set), (TArray<int32>{0, 3, 6}));

    // Append skips elements that are already present, so 6 and 0 keep their places and only 9 and
    // 12 are added at the end.
    Set.Append(TArray<int32>{6, 9, 0, 12});
    EXPECT_EQ(Elements(Set), (TArray<int32>{0, 3, 6, 9, 12}));
    int32 Sum = 0;
    for (int32 Element : Set) { Sum += Element; }
    EXPECT_EQ(Sum, 30);
}

TEST(SetTest, FStringElementsIgnoreCaseAndKeepTheLatestSpelling)
{
    // FString elements hash and compare without case, so "ALPHA" finds the "Alpha" already in the
    // set.
    TSet<FString> Set;
    Set.Add(TEXT("Alpha"));
    Set.Add(TEXT("ALPHA"));
    EXPECT_EQ(Set.Num(), 1);
    EXPECT_TRUE(Set.Contains(TEXT("alpha")));
    // Adding an equal element replaces the stored one.
    EXPECT_TRUE(Set.Find(TEXT("alpha"))->Equals(TEXT("ALPHA"), ESearchCase::CaseSensitive));
}
