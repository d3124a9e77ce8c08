/*
 * Tests TMap and TMultiMap. The map iterates in insertion order: removing a key keeps the order of
 * the others, replacing a value keeps the key's place, and re-adding a removed key appends it. The
 * random test mirrors every add and remove in a vector of pairs that follows those same rules,
 * then compares both order and contents. PairsOf flattens a map in iteration order, so one
 * comparison checks order and values together. The other tests cover the lookup and removal calls,
 * fatal checked lookups, removal while iterating, case-insensitive FString and FName keys, fully
 * colliding hashes, sorting, appending, move-only values, copies and multi-value keys.
 */
#include "Containers/Map.h"
#include "Containers/UnrealString.h"
#include "Templates/UniquePtr.h"
#include "UObject/NameTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace
{
    template <typename K, typename V>
    std::vector<std::pair<K, V>> PairsOf(const TMap<K, V>& Map)
    {
        std::vector<std::pair<K, V>> Pairs;
        // Copies each pair in the map's iteration order.
        for (const auto& Pair : Map) { Pairs.emplace_back(Pair.Key, Pair.Value); }
        return Pairs;
    }

    using FIntPairs = std::vector<std::pair<int32, int32>>;

    // A key whose hash is the same for every value, so every lookup walks one long chain.
    struct FCollidingKey
    {
        int32 Value;
        bool operator==(const FCollidingKey& Other) const { return Value == Other.Value; }
        // Every key hashes to 7, so only operator== can tell keys apart.
        friend uint32 GetTypeHash(const FCollidingKey&) { return 7; }
    };
}

TEST(MapTest, IteratesInInsertionOrderAcrossRemovalsAndReAdds)
{
    TMap<int32, int32> Map;
    for (int32 Key : {50, 10, 40, 20, 30}) { Map.Add(Key, Key * 2); }
    EXPECT_EQ(Map.Remove(10), 1);
    // Remove returns the number of pairs removed, so a second removal of the same key gives 0.
    EXPECT_EQ(Map.Remove(10), 0);
    EXPECT_EQ(PairsOf(Map), (FIntPairs{{50, 100}, {40, 80}, {20, 40}, {30, 60}}));

    Map.Add(10, 1);  // a re-added key goes to the end
    Map.Add(40, 99); // replacing a value keeps the key's place
    EXPECT_EQ(PairsOf(Map), (FIntPairs{{50, 100}, {40, 99}, {20, 40}, {30, 60}, {10, 1}}));
    EXPECT_EQ(Map.Num(), 5);
}

TEST(MapTest, MatchesAReferenceModelUnderRandomAddsAndRemoves)
{
    // Exercises growth, squeezing out removed slots and hash chains against an ordered list.
    std::mt19937 Random(1234);
    TMap<int32, int32> Map;
    FIntPairs Model;
    for (int32 Step = 0; Step < 20000; ++Step)
    {
        // Keys lie in 0..499, so across 20000 steps keys repeat often and removals usually hit a
        // present key.
        const int32 Key = static_cast<int32>(Random() % 500);
        auto Found = std::find_if(Model.begin(), Model.end(), [Key](const auto& P) { return P.first == Key; });
        // About one step in three removes, and the rest add or replace.
        if (Random() % 3 == 0)
        {
            const int32 Expected = Found == Model.end() ? 0 : 1;
            if (Found != Model.end()) { Model.erase(Found); }
            ASSERT_EQ(Map.Remove(Key), Expected) << "step " << Step;
        }
        else
        {
            // An existing key is updated in place and a new key is appended, matching the order
            // rule tested above.
            if (Found != Model.end()) { Found->second = Step; } else { Model.emplace_back(Key, Step); }
            Map.Add(Key, Step);
        }
        // The count is checked after every step, so a divergence is reported at the step where it
        // starts.
        ASSERT_EQ(Map.Num(), static_cast<int32>(Model.size()));
    }
    EXPECT_EQ(PairsOf(Map), Model);
    for (const auto& [Key, Value] : Model)
    {
        const int32* Found = Map.Find(Key);
        ASSERT_NE(Found, nullptr);
        EXPECT_EQ(*Found, Value);
    }
}

TEST(MapTest, LookupAndRemovalFunctions)
{
    TMap<int32, FString> Map;
    Map.Add(1, TEXT("one"));
    Map.Emplace(2, TEXT("two"));
    // FindOrAdd default-constructs a missing value and returns a reference to it, so the
    // assignment below changes the stored string.
    FString& Added = Map.FindOrAdd(3);
    EXPECT_TRUE(Added.IsEmpty());
    Added = TEXT("three");
    EXPECT_EQ(Map.FindOrAdd(3), TEXT("three")); // an existing key is not reset

    EXPECT_TRUE(Map.Contains(2));
    EXPECT_FALSE(Map.Contains(4));
    EXPECT_EQ(Map.Find(4), nullptr);
    EXPECT_EQ(*Map.Find(1), TEXT("one"));
    // FindRef returns a copy, or a default value for a missing key (an empty string for 9).
    EXPECT_EQ(Map.FindRef(2), TEXT("two"));
    EXPECT_TRUE(Map.FindRef(9).IsEmpty());
    EXPECT_EQ(Map.FindChecked(3), TEXT("three"));
    EXPECT_EQ(Map[1], TEXT("one"));
    // FindKey scans by value and returns a pointer to the matching key, or null if no value
    // matches.
    ASSERT_NE(Map.FindKey(TEXT("two")), nullptr);
    EXPECT_EQ(*Map.FindKey(TEXT("two")), 2);
    EXPECT_EQ(Map.FindKey(TEXT("nine")), nullptr);

    // Returns the removed value and is fatal if the key is missing, as the next test shows for
    // FindChecked.
    EXPECT_EQ(Map.FindAndRemoveChecked(1), TEXT("one"));
    FString Removed;
    EXPECT_TRUE(Map.RemoveAndCopyValue(2, Removed));
    EXPECT_EQ(Removed, TEXT("two"));
    EXPECT_FALSE(Map.RemoveAndCopyValue(2, Removed));
    EXPECT_EQ(Map.Num(), 1);

    Map.Empty();
    EXPECT_TRUE(Map.IsEmpty());
    // The map is usable again after Empty.
    Map.Add(5, TEXT("five"));
    EXPECT_EQ(Map.Num(), 1);
}

TEST(MapTest, FindCheckedOnAMissingKeyIsFatal)
{
    TMap<int32, int32> Map;
    Map.Add(1, 1);
    EXPECT_DEATH(Map.FindChecked(2), "key not found");
    // operator[] with a missing key fails the same way as FindChecked and does not insert.
    EXPECT_DEATH(Map[2], "key not found");
}

TEST(MapTest, IteratorRemoveCurrentKeepsTheRestInOrder)
{
    TMap<int32, int32> Map;
    for (int32 Key = 0; Key < 10; ++Key) { Map.Add(Key, Key * Key); }
    int32 Visited = 0;
    for (auto It = Map.CreateIterator(); It; ++It)
    {
        ++Visited;
        // RemoveCurrent does not make the loop skip the next entry, as Visited reaching 10 shows.
        // Odd keys get their square plus one, for example 3→10.
        if (It.Key() % 2 == 0) { It.RemoveCurrent(); }
        else { It.Value() += 1; }
    }
    EXPECT_EQ(Visited, 10);
    EXPECT_EQ(PairsOf(Map), (FIntPairs{{1, 2}, {3, 10}, {5, 26}, {7, 50}, {9, 82}}));

    int32 KeySum = 0;
    for (auto It = Map.CreateConstIterator(); It; ++It) { KeySum += It.Key(); }
    // The remaining keys are 1+3+5+7+9 = 25.
    EXPECT_EQ(KeySum, 25);
}

TEST(MapTest, FStringKeysIgnoreCase)
{
    TMap<FString, int32> Map;
    Map.Add(TEXT("Speed"), 1);
    // A key differing only in case is the same key, so the value is replaced and Num stays 1.
    Map.Add(TEXT("SPEED"), 2);
    EXPECT_EQ(Map.Num(), 1);
    EXPECT_EQ(Map.FindRef(TEXT("speed")), 2);
    EXPECT_TRUE(Map.Contains(TEXT("sPeEd")));
    EXPECT_EQ(Map.Remove(TEXT("speed")), 1);
    EXPECT_TRUE(Map.IsEmpty());
}

TEST(MapTest, FNameKeysIgnoreCase)
{
    TMap<FName, int32> Map;
    Map.Add(FName(TEXT("Mesh")), 3);
    EXPECT_EQ(Map.FindRef(FName(TEXT("MESH"))), 3);
    EXPECT_EQ(Map.Find(FName(TEXT("Other"))), nullptr);
}

TEST(MapTest, CollidingHashesStillFindEveryKey)
{
    TMap<FCollidingKey, int32> Map;
    for (int32 I = 0; I < 100; ++I) { Map.Add(FCollidingKey{I}, I); }
    // Removing every other key out of the one shared chain must not cut off the keys after each
    // removed one.
    for (int32 I = 0; I < 100; I += 2) { Map.Remove(FCollidingKey{I}); }
    EXPECT_EQ(Map.Num(), 50);
    for (int32 I = 0; I < 100; ++I)
    {
        EXPECT_EQ(Map.Contains(FCollidingKey{I}), I % 2 == 1) << I;
    }
}

TEST(MapTest, KeyArraysSortsAndAppend)
{
    TMap<int32, int32> Map;
    Map.Add(3, 30);
    Map.Add(1, 50);
    Map.Add(2, 10);

    TArray<int32> Keys;
    EXPECT_EQ(Map.GetKeys(Keys), 3);
    // GetKeys returns the key count and lists the keys in insertion order.
    EXPECT_EQ(Keys, (TArray<int32>{3, 1, 2}));
    TArray<int32> Values;
    Map.GenerateValueArray(Values);
    EXPECT_EQ(Values, (TArray<int32>{30, 50, 10}));

    // KeySort reorders the entries themselves, and the next lines show that lookups still find
    // them.
    Map.KeySort([](int32 A, int32 B) { return A < B; });
    Map.GenerateKeyArray(Keys);
    EXPECT_EQ(Keys, (TArray<int32>{1, 2, 3}));
    EXPECT_EQ(Map.FindRef(3), 30); // lookups still work after reordering

    Map.ValueSort([](int32 A, int32 B) { return A < B; });
    // Sorting by value gives 10, 30, 50, which brings their keys along as 2, 3, 1.
    EXPECT_EQ(PairsOf(Map), (FIntPairs{{2, 10}, {3, 30}, {1, 50}}));

    TMap<int32, int32> Other;
    Other.Add(1, 7);
    Other.Add(9, 90);
    // Key 1 already exists, so its value becomes 7 in place, and the new key 9 goes to the end.
    Map.Append(Other);
    EXPECT_EQ(PairsOf(Map), (FIntPairs{{2, 10}, {3, 30}, {1, 7}, {9, 90}}));
}

TEST(MapTest, HoldsMoveOnlyValuesAndCopiesIndependently)
{
    TMap<int32, TUniquePtr<int32>> Owners;
    Owners.Add(1, MakeUnique<int32>(10));
    Owners.Emplace(2, MakeUnique<int32>(20));
    // Growth from 2 to 49 entries moves every TUniquePtr to new storage.
    for (int32 Key = 3; Key < 50; ++Key) { Owners.Add(Key, MakeUnique<int32>(Key)); } // forces moves on growth
    EXPECT_EQ(*Owners.FindChecked(2), 20);
    TUniquePtr<int32> Taken = Owners.FindAndRemoveChecked(1);
    EXPECT_EQ(*Taken, 10);

    TMap<int32, int32> Original;
    Original.Add(1, 1);
    TMap<int32, int32> Copy = Original;
    // Changes to Copy leave Original untouched.
    Copy.Add(1, 2);
    Copy.Add(2, 2);
    EXPECT_EQ(Original.FindRef(1), 1);
    EXPECT_EQ(Original.Num(), 1);
}

TEST(MapTest, MultiMapKeepsEveryValue)
{
    TMultiMap<FString, int32> Map;
    Map.Add(TEXT("a"), 1);
    Map.Add(TEXT("b"), 2);
    // "A" matches "a" without regard to case, but a multimap keeps both values under it.
    Map.Add(TEXT("A"), 3);
    // AddUnique skips a pair that is already present, so Num stays 3.
    Map.AddUnique(TEXT("a"), 1);
    TArray<int32> Values;
    Map.MultiFind(TEXT("a"), Values);
    EXPECT_EQ(Values, (TArray<int32>{1, 3}));
    EXPECT_EQ(Map.Num(), 3);
    EXPECT_EQ(Map.Num(TEXT("a")), 2);
    // RemoveSingle drops one pair matching both key and value. Remove then drops the one "a" pair
    // left.
    EXPECT_EQ(Map.RemoveSingle(TEXT("a"), 3), 1);
    EXPECT_EQ(Map.Remove(TEXT("a")), 1);
    EXPECT_EQ(Map.Num(), 1);
}
