// FReferenceCollector's container helpers: arrays, sets and maps of object pointers held outside
// the reflection keep their objects alive, and lose the ones marked as garbage.

#include "Support/GarbageTestObjects.h"

#include "UObject/GCObject.h"

#include <gtest/gtest.h>

namespace
{
// This referencer holds six containers outside the reflection and reports each one to the
// collector on every collection. Between them the containers cover array elements, set elements as
// raw pointers and as TObjectPtr, map keys, map values, and a map with pointers on both sides.
class FQvContainerReferencer : public FGCObject
{
public:
    void AddReferencedObjects(FReferenceCollector& Collector) override
    {
        Collector.AddReferencedObjects(Array);
        Collector.AddReferencedObjects(Set);
        Collector.AddReferencedObjects(PtrSet);
        Collector.AddReferencedObjects(ByKey);
        Collector.AddReferencedObjects(ByValue);
        Collector.AddReferencedObjects(Both);
    }
    FString GetReferencerName() const override { return TEXT("FQvContainerReferencer"); }

    TArray<UQvGcTracked*> Array;
    TSet<UQvGcTracked*> Set;
    TSet<TObjectPtr<UQvGcTracked>> PtrSet;
    TMap<UQvGcTracked*, int32> ByKey;
    TMap<FString, TObjectPtr<UQvGcTracked>> ByValue;
    TMap<UQvGcTracked*, UQvGcTracked*> Both;
};

// SetUp collects first so that objects left over from earlier tests are not counted in
// NumDestructed, then zeroes the counter. TearDown collects whatever this test left behind.
class ReferenceCollectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CollectGarbage();
        UQvGcTracked::NumDestructed = 0;
    }
    void TearDown() override { CollectGarbage(); }
};
} // namespace

TEST_F(ReferenceCollectorTest, ContainerHelpersKeepLiveObjectsAndNullGarbage)
{
    // Twelve objects are made: each container gets one kept object and one dropped object, with
    // indices matching the container order used below.
    UQvGcTracked* Kept[6];
    UQvGcTracked* Dropped[6];
    for (int32 Index = 0; Index < 6; ++Index)
    {
        Kept[Index] = NewObject<UQvGcTracked>();
        Dropped[Index] = NewObject<UQvGcTracked>();
    }
    TArray<TWeakObjectPtr<UQvGcTracked>> WeakKept;
    // These weak pointers watch the kept objects without holding them, so their validity shows
    // only what the referencer itself kept alive.
    for (UQvGcTracked* Object : Kept) { WeakKept.Add(Object); }

    FQvContainerReferencer Referencer;
    Referencer.Array = {Kept[0], Dropped[0]};
    Referencer.Set.Add(Kept[1]);
    Referencer.Set.Add(Dropped[1]);
    Referencer.PtrSet.Add(Kept[2]);
    Referencer.PtrSet.Add(Dropped[2]);
    Referencer.ByKey.Add(Dropped[3], 30);
    Referencer.ByKey.Add(Kept[3], 31);
    Referencer.ByValue.Add(TEXT("kept"), Kept[4]);
    Referencer.ByValue.Add(TEXT("dropped"), Dropped[4]);
    // Both maps a kept key to a dropped value, so only the value slot should be nulled.
    Referencer.Both.Add(Kept[5], Dropped[5]);

    // Garbage-marked objects are freed even though the referencer still points at them, and their
    // slots are nulled. That gives 6 destructions, one per container.
    for (UQvGcTracked* Object : Dropped) { Object->MarkAsGarbage(); }
    CollectGarbage();

    EXPECT_EQ(UQvGcTracked::NumDestructed, 6);
    for (const TWeakObjectPtr<UQvGcTracked>& Weak : WeakKept) { EXPECT_TRUE(Weak.IsValid()); }

    // The array keeps its length and holds null where the dropped object was.
    EXPECT_EQ(Referencer.Array, (TArray<UQvGcTracked*>{Kept[0], nullptr}));
    // Nulled elements and keys are found under their new value: the containers were rehashed.
    EXPECT_TRUE(Referencer.Set.Contains(Kept[1]));
    EXPECT_TRUE(Referencer.Set.Contains(nullptr));
    // Kept[1] and the nulled element make two set entries, so nulling added no duplicate and lost
    // no entry.
    EXPECT_EQ(Referencer.Set.Num(), 2);
    EXPECT_TRUE(Referencer.PtrSet.Contains(TObjectPtr<UQvGcTracked>(Kept[2])));
    EXPECT_TRUE(Referencer.PtrSet.Contains(TObjectPtr<UQvGcTracked>()));
    ASSERT_NE(Referencer.ByKey.Find(nullptr), nullptr);
    // The dropped key became the null key, and its value 30 stays with it.
    EXPECT_EQ(*Referencer.ByKey.Find(nullptr), 30);
    EXPECT_EQ(Referencer.ByKey.FindRef(Kept[3]), 31);
    EXPECT_EQ(Referencer.ByValue.FindRef(TEXT("kept")), Kept[4]);
    EXPECT_EQ(Referencer.ByValue.FindRef(TEXT("dropped")), nullptr);
    EXPECT_EQ(Referencer.ByValue.Num(), 2);
    // The kept key stays in the map and only its dropped value is nulled, so FindRef returns null
    // for it.
    EXPECT_EQ(Referencer.Both.FindRef(Kept[5]), nullptr);

    // Everything the referencer let go is freed by the next collection.
    Referencer.Array.Empty();
    Referencer.Set.Empty();
    Referencer.PtrSet.Empty();
    Referencer.ByKey.Empty();
    Referencer.ByValue.Empty();
    Referencer.Both.Empty();
    CollectGarbage();
    // Emptying the containers releases the six kept objects, and the collection destroys them: 6
    // plus 6 makes 12.
    EXPECT_EQ(UQvGcTracked::NumDestructed, 12);
}
