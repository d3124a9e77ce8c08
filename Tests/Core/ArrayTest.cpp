/*
 * Checks TArray behaviour tests depend on: adding an element taken from the same array while it
 * grows, removal with and without keeping order, insert, find and resize, stable sorting, holding
 * move-only elements, and a fatal check on an out-of-range index.
 */
#include "CoreMinimal.h"

#include <gtest/gtest.h>
#include <memory>

TEST(Array, AddingAnElementOfTheSameArrayWhileGrowing)
{
    TArray<FString> Names;
    Names.Add(TEXT("first"));
    for (int32 I = 0; I < 40; ++I)
    {
        // Each add may reallocate while its argument points inside the array.
        Names.Add_GetRef(Names.Last()) += TEXT("!");
    }
    for (int32 I = 0; I < 40; ++I)
    {
        // Names[0] is passed by reference into the array it is added to, while the add may grow
        // it.
        Names.Add(Names[0]);
    }
    EXPECT_EQ(Names.Num(), 81);
    // The growing loop gives index 40 first with 40 exclamation marks appended, so 45 characters.
    EXPECT_EQ(Names[40].Len(), 5 + 40);
    // The last add copied Names[0], which stayed unchanged.
    EXPECT_TRUE(Names.Last().Equals(TEXT("first")));

    TArray<int32> Empty;
    Empty.Add_GetRef(7) = 9;           // first add on an empty array
    EXPECT_EQ(Empty[0], 9);
    Empty.Append(Empty);               // appending itself
    EXPECT_EQ(Empty, (TArray<int32>{9, 9}));
}

TEST(Array, RemovalKeepsOrderUnlessSwapped)
{
    TArray<int32> Values{0, 1, 2, 3, 4, 5};
    // Removes two elements from index 1, the values 1 and 2, closing the gap in order.
    Values.RemoveAt(1, 2);
    EXPECT_EQ(Values, (TArray<int32>{0, 3, 4, 5}));
    // Swap removal moves the last element, 5, into the freed slot at the front.
    Values.RemoveAtSwap(0);
    EXPECT_EQ(Values, (TArray<int32>{5, 3, 4}));

    TArray<int32> Repeats{1, 2, 1, 3, 1};
    // Remove deletes every match and returns how many it removed.
    EXPECT_EQ(Repeats.Remove(1), 3);
    EXPECT_EQ(Repeats, (TArray<int32>{2, 3}));
    EXPECT_EQ(Repeats.RemoveSingle(9), 0);
    // Pop removes the last element and returns it.
    EXPECT_EQ(Repeats.Pop(), 3);

    TArray<int32> Evens{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(Evens.RemoveAll([](int32 V) { return V % 2 == 1; }), 3);
    EXPECT_EQ(Evens, (TArray<int32>{2, 4, 6}));

    TArray<int32> Iterated{1, 2, 3, 4};
    for (auto It = Iterated.CreateIterator(); It; ++It)
    {
        if (*It % 2 == 0) { It.RemoveCurrent(); }
    }
    EXPECT_EQ(Iterated, (TArray<int32>{1, 3}));
}

TEST(Array, InsertFindAndSize)
{
    TArray<int32> Values{1, 4};
    Values.Insert(2, 1);
    Values.Insert(TArray<int32>{3, 3}, 2);
    EXPECT_EQ(Values, (TArray<int32>{1, 2, 3, 3, 4}));
    EXPECT_EQ(Values.Find(3), 2);
    EXPECT_EQ(Values.FindLast(3), 3);
    EXPECT_EQ(Values.Find(7), INDEX_NONE);
    // AddUnique returns the index of an equal element already present, 4 here, and adds 5 only
    // because it is new.
    EXPECT_EQ(Values.AddUnique(4), 4);
    EXPECT_EQ(Values.AddUnique(5), 5);
    EXPECT_TRUE(Values.ContainsByPredicate([](int32 V) { return V > 4; }));

    // Shrinking keeps the first two elements; growing with SetNumZeroed fills the new ones with
    // zero.
    Values.SetNum(2);
    EXPECT_EQ(Values, (TArray<int32>{1, 2}));
    Values.SetNumZeroed(4);
    EXPECT_EQ(Values, (TArray<int32>{1, 2, 0, 0}));
    // Init replaces the whole content with three sevens.
    Values.Init(7, 3);
    EXPECT_EQ(Values, (TArray<int32>{7, 7, 7}));
    EXPECT_FALSE(Values.IsValidIndex(3));
    EXPECT_FALSE(Values.IsValidIndex(-1));
}

TEST(Array, SortAndStableSort)
{
    struct FItem { int32 Key; int32 Order; };
    TArray<FItem> Items{{2, 0}, {1, 1}, {2, 2}, {1, 3}};
    // Equal keys keep their old order: key 1 holds orders 1 then 3, key 2 holds 0 then 2.
    Items.StableSort([](const FItem& A, const FItem& B) { return A.Key < B.Key; });
    EXPECT_EQ(Items[0].Order, 1);
    EXPECT_EQ(Items[1].Order, 3);
    EXPECT_EQ(Items[2].Order, 0);
    EXPECT_EQ(Items[3].Order, 2);

    TArray<int32> Values{5, 1, 4};
    Values.Sort();
    EXPECT_EQ(Values, (TArray<int32>{1, 4, 5}));
}

TEST(Array, OwnsMoveOnlyElements)
{
    TArray<std::unique_ptr<int32>> Owned;
    for (int32 I = 0; I < 20; ++I)
    {
        Owned.Emplace(std::make_unique<int32>(I));
    }
    // Removing the first element and inserting -1 at the front keeps 20 elements, with 19 still
    // last.
    Owned.RemoveAt(0);
    Owned.Insert(std::make_unique<int32>(-1), 0);
    EXPECT_EQ(*Owned[0], -1);
    EXPECT_EQ(*Owned[19], 19);
    TArray<std::unique_ptr<int32>> Moved = MoveTemp(Owned);
    // Moving the array leaves the source empty and the target holding all twenty.
    EXPECT_EQ(Owned.Num(), 0);
    EXPECT_EQ(Moved.Num(), 20);
}

TEST(ArrayDeathTest, OutOfBoundsIndexIsFatal)
{
    TArray<int32> Values{1};
    // Index 1 in a one-element array must end the process with an out-of-bounds message.
    EXPECT_DEATH((void)Values[1], "out of bounds");
}
