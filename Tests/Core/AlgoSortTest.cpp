/*
 * Checks Algo::Sort on arrays, plain C arrays and empty arrays, with the default less or a given
 * predicate, and Algo::SortBy through a member pointer or a projection with its own comparison.
 */
#include "Algo/Sort.h"
#include "CoreMinimal.h"

#include <gtest/gtest.h>

TEST(AlgoSort, SortsArraysAndPlainArraysByLessOrPredicate)
{
    TArray<int32> Values = {5, -2, 9, 0, 5, 3};
    Algo::Sort(Values);
    EXPECT_EQ(Values, (TArray<int32>{-2, 0, 3, 5, 5, 9}));

    // A greater-than predicate sorts descending, duplicates kept side by side.
    Algo::Sort(Values, [](int32 A, int32 B) { return A > B; });
    EXPECT_EQ(Values, (TArray<int32>{9, 5, 5, 3, 0, -2}));

    int32 Plain[] = {3, 1, 2};
    Algo::Sort(Plain);
    EXPECT_EQ(Plain[0], 1);
    EXPECT_EQ(Plain[2], 3);

    TArray<int32> Empty;
    Algo::Sort(Empty);
    EXPECT_EQ(Empty.Num(), 0);
}

TEST(AlgoSort, SortByProjectsThroughCallablesAndMembers)
{
    struct FItem
    {
        FString Name;
        int32 Rank = 0;
    };
    TArray<FItem> Items = {{TEXT("b"), 2}, {TEXT("c"), 0}, {TEXT("a"), 1}};

    // Ranks 0, 1 and 2 put c, a, b in that order.
    Algo::SortBy(Items, &FItem::Rank);
    EXPECT_EQ(Items[0].Name, TEXT("c"));
    EXPECT_EQ(Items[2].Name, TEXT("b"));

    // The projection yields names and the comparison is reversed, so names sort from c down to a.
    Algo::SortBy(Items, [](const FItem& Item) { return Item.Name; }, [](const FString& A, const FString& B) { return B < A; });
    EXPECT_EQ(Items[0].Name, TEXT("c"));
    EXPECT_EQ(Items[1].Name, TEXT("b"));
    EXPECT_EQ(Items[2].Name, TEXT("a"));
}
