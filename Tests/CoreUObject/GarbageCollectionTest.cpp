// Garbage collection: what keeps objects alive, what gets freed, and what happens to the
// references and weak pointers around them.

#include "Support/GarbageTestObjects.h"

#include "UObject/GCObject.h"
#include "UObject/StrongObjectPtr.h"
#include "UObject/UObjectIterator.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <utility>

namespace
{
    // Collects first so objects left by earlier tests are gone before the counters are zeroed. It
    // then roots a holder whose fields are the references under test, so every count afterwards
    // reflects only this test's objects.
    class GarbageCollectionTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            CollectGarbage();
            UQvGcTracked::NumBeginDestroy = 0;
            UQvGcTracked::NumFinishDestroy = 0;
            UQvGcTracked::NumDestructed = 0;
            Holder = NewObject<UQvGcHolder>();
            Holder->AddToRoot();
        }
        void TearDown() override
        {
            // Unrooting lets the final collection free the holder and anything it still
            // references, leaving later tests a clean start.
            Holder->RemoveFromRoot();
            CollectGarbage();
        }

        static UQvGcTracked* MakeTracked() { return NewObject<UQvGcTracked>(); }

        UQvGcHolder* Holder = nullptr;
    };

    // Runs OnWalk from inside its first walk; the hook may delete referencers, this one too.
    class FQvHookedReferencer : public FQvTestReferencer
    {
    public:
        // Reports the base class's references first so Held stays alive, then runs the hook.
        // Swapping OnWalk into a local leaves it empty, so later walks never run the hook again;
        // and because the function being run lives in a local, the hook may delete this referencer
        // without destroying the code it is running.
        void AddReferencedObjects(FReferenceCollector& Collector) override
        {
            FQvTestReferencer::AddReferencedObjects(Collector);
            std::function<void()> Hook;
            std::swap(Hook, OnWalk);
            if (Hook)
            {
                Hook();
            }
        }

        std::function<void()> OnWalk;
    };
}

TEST_F(GarbageCollectionTest, UnreachableObjectsAreFreedWhileReflectedReferencesKeepTheirs)
{
    UQvGcTracked* InDirect = MakeTracked();
    UQvGcTracked* InArray = MakeTracked();
    UQvGcTracked* InMapValue = MakeTracked();
    UQvGcTracked* InMapKey = MakeTracked();
    UQvGcTracked* InSet = MakeTracked();
    UQvGcTracked* InNestedStruct = MakeTracked();
    UQvGcTracked* InStructMap = MakeTracked();
    UQvGcTracked* InNestedArray = MakeTracked();
    UQvGcTracked* InManual = MakeTracked();
    // OnlyHidden is reachable only through Hidden, and the expected counts below show that the
    // collector does not follow that field.
    UQvGcTracked* OnlyHidden = MakeTracked();
    UQvGcTracked* Unreferenced = MakeTracked();

    Holder->Direct = InDirect;
    Holder->ArrayRefs.Add(InArray);
    Holder->MapValueRefs.Add(TEXT("value"), InMapValue);
    Holder->MapKeyRefs.Add(InMapKey, 1);
    Holder->SetRefs.Add(InSet);
    Holder->Branch.Leaves.AddDefaulted(2);
    Holder->Branch.Leaves[1].Ref = InNestedStruct;
    Holder->Branch.LeavesByKey.Add(5, FQvGcLeaf{InStructMap});
    Holder->NestedArrays.AddDefaulted();
    Holder->NestedArrays[0].Add(InNestedArray);
    Holder->Manual = InManual;
    Holder->Hidden = OnlyHidden;

    const TWeakObjectPtr<UQvGcTracked> WeakHidden(OnlyHidden);
    const TWeakObjectPtr<UQvGcTracked> WeakUnreferenced(Unreferenced);
    const TWeakObjectPtr<UQvGcTracked> WeakKept(InNestedStruct);

    CollectGarbage();

    // Exactly two are freed: OnlyHidden and Unreferenced. Everything else is reachable from the
    // rooted holder.
    EXPECT_EQ(UQvGcTracked::NumBeginDestroy, 2);
    EXPECT_EQ(UQvGcTracked::NumFinishDestroy, 2);
    EXPECT_EQ(UQvGcTracked::NumDestructed, 2);
    EXPECT_FALSE(WeakHidden.IsValid());
    EXPECT_FALSE(WeakUnreferenced.IsValid());
    EXPECT_EQ(WeakUnreferenced.Get(), nullptr);
    // A weak pointer whose object has been freed returns null and reports itself stale.
    EXPECT_TRUE(WeakUnreferenced.IsStale());
    EXPECT_EQ(WeakKept.Get(), InNestedStruct);
    // Each of these is reached by a different kind of field (plain, array, map value, map key,
    // set, nested struct, struct map, nested array, Manual), and every one must survive.
    for (UQvGcTracked* Kept : {InDirect, InArray, InMapValue, InMapKey, InSet, InNestedStruct, InStructMap, InNestedArray, InManual})
    {
        EXPECT_TRUE(Kept->IsValidLowLevel());
        EXPECT_TRUE(IsValid(Kept));
    }

    // Once the holder lets go, the next collection frees them.
    Holder->Direct = nullptr;
    Holder->ArrayRefs.Empty();
    Holder->Branch.Leaves.Empty();
    CollectGarbage();
    EXPECT_EQ(UQvGcTracked::NumDestructed, 5);
    EXPECT_EQ(WeakKept.Get(), nullptr);
}

TEST_F(GarbageCollectionTest, GarbageIsCollectedAndReflectedReferencesToItAreNulled)
{
    UQvGcTracked* Doomed = MakeTracked();
    UQvGcTracked* Survivor = MakeTracked();
    Holder->Direct = Doomed;
    Holder->ArrayRefs = {Doomed, Survivor};
    Holder->MapValueRefs.Add(TEXT("doomed"), Doomed);
    Holder->MapKeyRefs.Add(Doomed, 7);
    Holder->SetRefs.Add(Doomed);
    Holder->Branch.Leaves.AddDefaulted();
    Holder->Branch.Leaves[0].Ref = Doomed;
    const TWeakObjectPtr<UQvGcTracked> Weak(Doomed);

    // Garbage marking is immediate, but the memory is freed only at the next collection, which is
    // why the low-level checks below still pass.
    Doomed->MarkAsGarbage();
    // Marked, not yet collected: the object stays in memory, but is no longer valid.
    EXPECT_FALSE(IsValid(Doomed));
    EXPECT_EQ(Weak.Get(), nullptr);
    EXPECT_EQ(Weak.Get(/*bEvenIfGarbage*/ true), Doomed);
    EXPECT_TRUE(Doomed->IsValidLowLevel());
    EXPECT_TRUE(Doomed->HasAnyFlags(RF_MirroredGarbage));

    // The collection frees Doomed even though the holder still points at it, and nulls each of
    // those references in place.
    CollectGarbage();

    EXPECT_EQ(UQvGcTracked::NumDestructed, 1);
    EXPECT_EQ(Holder->Direct, nullptr);
    // Array slots are nulled rather than removed, so the length stays 2 and Survivor keeps index
    // 1; map keys and set elements likewise stay as null entries.
    ASSERT_EQ(Holder->ArrayRefs.Num(), 2);
    EXPECT_EQ(Holder->ArrayRefs[0], nullptr);
    EXPECT_EQ(Holder->ArrayRefs[1], Survivor);
    EXPECT_EQ(*Holder->MapValueRefs.Find(TEXT("doomed")), nullptr);
    EXPECT_TRUE(Holder->MapKeyRefs.Contains(nullptr));
    EXPECT_TRUE(Holder->SetRefs.Contains(nullptr));
    EXPECT_EQ(Holder->Branch.Leaves[0].Ref, nullptr);
    EXPECT_FALSE(Weak.Get(true));
}

TEST_F(GarbageCollectionTest, RootSetAndExternalReferencersKeepObjects)
{
    UQvGcTracked* Rooted = MakeTracked();
    // Rooted has no other reference, so only the root set keeps it.
    Rooted->AddToRoot();
    EXPECT_TRUE(Rooted->IsRooted());
    UQvGcTracked* RootedGarbage = MakeTracked();
    RootedGarbage->AddToRoot();
    // Rooted and marked as garbage at once: the root wins, so Direct keeps pointing at it.
    RootedGarbage->MarkAsGarbage();
    Holder->Direct = RootedGarbage;

    // Held is referenced only from this object, outside the reflected graph.
    std::unique_ptr<FQvTestReferencer> Referencer = std::make_unique<FQvTestReferencer>();
    Referencer->Held = MakeTracked();
    const TWeakObjectPtr<UQvGcTracked> WeakHeld(Referencer->Held);

    CollectGarbage();
    EXPECT_EQ(UQvGcTracked::NumDestructed, 0);
    // A rooted object stays even when marked as garbage, and so do references to it.
    EXPECT_EQ(Holder->Direct, RootedGarbage);
    EXPECT_TRUE(WeakHeld.IsValid());

    // Destroying the referencer and unrooting both objects leaves three unreachable: Rooted,
    // RootedGarbage (still marked, so Direct is nulled) and Held.
    Referencer.reset();
    Rooted->RemoveFromRoot();
    RootedGarbage->RemoveFromRoot();
    CollectGarbage();
    EXPECT_EQ(UQvGcTracked::NumDestructed, 3);
    EXPECT_FALSE(WeakHeld.IsValid());
    EXPECT_EQ(Holder->Direct, nullptr);
}

TEST_F(GarbageCollectionTest, ExternalReferencesToGarbageAreNulled)
{
    FQvTestReferencer Referencer;
    Referencer.Held = MakeTracked();
    // A garbage object is freed even though an external referencer holds it, and the referencer's
    // pointer is nulled.
    Referencer.Held->MarkAsGarbage();
    CollectGarbage();
    EXPECT_EQ(Referencer.Held, nullptr);
    EXPECT_EQ(UQvGcTracked::NumDestructed, 1);
}

TEST_F(GarbageCollectionTest, ObjectRemovingItselfDuringACallStaysValidUntilTheCollection)
{
    UQvGcSelfRemover* Remover = NewObject<UQvGcSelfRemover>();
    Remover->Owner = Holder;
    Holder->ArrayRefs.Add(Remover);
    const TWeakObjectPtr<UQvGcSelfRemover> Weak(Remover);

    // The call removes the object from its owner's array and still returns 42, so the object is
    // not freed during its own call; it goes only at the next collection.
    EXPECT_EQ(Remover->RemoveSelfAndReport(), 42);
    EXPECT_EQ(Holder->ArrayRefs.Num(), 0);
    EXPECT_TRUE(Weak.IsValid());
    EXPECT_TRUE(Remover->IsValidLowLevel());

    CollectGarbage();
    EXPECT_FALSE(Weak.IsValid());
}

TEST_F(GarbageCollectionTest, ClassDefaultObjectsAndOutersSurvive)
{
    UQvGcTracked* Outer = MakeTracked();
    // Inner's outer is Outer, so keeping Inner through Direct also keeps Outer.
    UQvGcTracked* Inner = NewObject<UQvGcTracked>(Outer, FName(TEXT("Inner")));
    Holder->Direct = Inner;
    const UQvGcTracked* Default = GetDefault<UQvGcTracked>();
    CollectGarbage();
    EXPECT_TRUE(IsValid(Outer)); // kept by its inner
    EXPECT_EQ(GetDefault<UQvGcTracked>(), Default);
    EXPECT_TRUE(Default->IsValidLowLevel());
    Holder->Direct = nullptr;
    CollectGarbage();
    // Two are destroyed, Inner and Outer; the class default object is never counted.
    EXPECT_EQ(UQvGcTracked::NumDestructed, 2);
}

TEST_F(GarbageCollectionTest, ClearGarbageRestoresAnObject)
{
    UQvGcTracked* Object = MakeTracked();
    Holder->Direct = Object;
    Object->MarkAsGarbage();
    // ClearGarbage undoes the mark, so the collection keeps both the object and the holder's
    // reference to it.
    Object->ClearGarbage();
    EXPECT_TRUE(IsValid(Object));
    CollectGarbage();
    EXPECT_EQ(Holder->Direct, Object);
    EXPECT_EQ(UQvGcTracked::NumDestructed, 0);
}

TEST_F(GarbageCollectionTest, ObjectIteratorSkipsGarbageAndDefaults)
{
    UQvGcTracked* Live = MakeTracked();
    UQvGcTracked* Garbage = MakeTracked();
    // Garbage is still held by ArrayRefs, so only its mark can make the iterator skip it.
    Holder->ArrayRefs = {Live, Garbage};
    Garbage->MarkAsGarbage();
    // Makes sure the class default object exists, so skipping it is actually tested.
    GetDefault<UQvGcTracked>();
    TArray<UQvGcTracked*> Seen;
    for (TObjectIterator<UQvGcTracked> It; It; ++It)
    {
        Seen.Add(*It);
    }
    EXPECT_EQ(Seen.Num(), 1);
    EXPECT_TRUE(Seen.Contains(Live));
}

TEST_F(GarbageCollectionTest, DelegateBindingToACollectedObjectIsNotCalled)
{
    DECLARE_DELEGATE_OneParam(FOnValue, int32);
    DECLARE_MULTICAST_DELEGATE_OneParam(FOnValues, int32);
    UQvGcTracked* Target = MakeTracked();
    Holder->Direct = Target;

    // Neither binding keeps Target alive; only Direct does.
    FOnValue Single;
    Single.BindUObject(Target, &UQvGcTracked::Handle);
    FOnValues Multi;
    Multi.AddUObject(Target, &UQvGcTracked::Handle);
    EXPECT_TRUE(Single.ExecuteIfBound(3));
    Multi.Broadcast(4);
    // One call from each delegate; LastValue comes from the broadcast, which ran last.
    EXPECT_EQ(Target->Calls, 2);
    EXPECT_EQ(Target->LastValue, 4);

    Holder->Direct = nullptr;
    CollectGarbage();
    ASSERT_EQ(UQvGcTracked::NumDestructed, 1);
    // Calling into freed memory would be caught by the address sanitizer.
    EXPECT_FALSE(Single.ExecuteIfBound(5));
    Multi.Broadcast(6);
}

TEST(GarbageCollectionDeathTest, CollectionOnlyRunsOnTheGameThread)
{
    // EXPECT_DEATH runs the block in a child process; a collection started from a worker thread
    // must abort with a message mentioning the game thread.
    EXPECT_DEATH(
        {
            std::thread Worker([] { CollectGarbage(); });
            Worker.join();
        },
        "game thread");
}

TEST(GarbageCollectionDeathTest, ExternalReferencerDestroyedOffTheGameThreadIsFatal)
{
    EXPECT_DEATH(
        {
            FQvTestReferencer* Referencer = new FQvTestReferencer();
            std::thread([Referencer] { delete Referencer; }).join();
        },
        "off the game thread");
}

TEST_F(GarbageCollectionTest, ReferencersDeletedDuringTheMarkNeitherHideTheNextNorAreCalled)
{
    // Registered in this order; while it is walked, Deleter deletes the one before it, the one
    // after Next, and itself. Next must still be walked; After must not be called once deleted.
    FQvTestReferencer* Before = new FQvTestReferencer();
    // Registration order is Before, Deleter, Next, After, matching construction order.
    FQvHookedReferencer* Deleter = new FQvHookedReferencer();
    FQvTestReferencer* Next = new FQvTestReferencer();
    FQvTestReferencer* After = new FQvTestReferencer();
    for (FQvTestReferencer* Referencer : {Before, static_cast<FQvTestReferencer*>(Deleter), Next, After})
    {
        Referencer->Held = MakeTracked();
    }
    const TWeakObjectPtr<UQvGcTracked> WeakNext(Next->Held);
    const TWeakObjectPtr<UQvGcTracked> WeakAfter(After->Held);
    Deleter->OnWalk = [Before, Deleter, After]
    {
        delete Before;
        delete After;
        delete Deleter;
    };

    CollectGarbage();
    EXPECT_TRUE(WeakNext.IsValid());
    // Before and Deleter were walked before they went; After never was.
    EXPECT_FALSE(WeakAfter.IsValid());
    // Only After's object is freed: Before and Deleter were walked before their deletion, and Next
    // was still walked after its neighbours went.
    EXPECT_EQ(UQvGcTracked::NumDestructed, 1);

    // With Before and Deleter gone, nothing keeps their objects, so two more are freed (3 in all),
    // while Next still keeps its own.
    CollectGarbage();
    EXPECT_TRUE(WeakNext.IsValid());
    EXPECT_EQ(UQvGcTracked::NumDestructed, 3);
    delete Next;
    CollectGarbage();
    EXPECT_FALSE(WeakNext.IsValid());
}

TEST_F(GarbageCollectionTest, StrongPointersKeepTheirObjectUntilTheLastGoes)
{
    UQvGcTracked* Object = MakeTracked();
    // Not even garbage is taken from under a strong pointer.
    Object->MarkAsGarbage();
    const TWeakObjectPtr<UQvGcTracked> Weak(Object);

    TStrongObjectPtr<UQvGcTracked> First(Object);
    TStrongObjectPtr<UQvGcTracked> Copy(First);
    // The move empties Copy, so three live pointers remain: First, Moved and AsBase.
    TStrongObjectPtr<UQvGcTracked> Moved(std::move(Copy));
    TStrongObjectPtr<UObject> AsBase(Moved);
    EXPECT_FALSE(Copy.IsValid());
    // Two are dropped, leaving only AsBase, a base-class pointer, to keep the object.
    First.Reset();
    Moved = nullptr;
    CollectGarbage();
    EXPECT_EQ(AsBase.Get(), Object);
    // The true argument counts an object marked as garbage as valid, since it was marked above.
    EXPECT_TRUE(Weak.IsValid(true));

    // Switching AsBase to a new object releases the old one, so the next collection frees it (1);
    // releasing the new one frees it too (2).
    AsBase.Reset(MakeTracked());
    CollectGarbage();
    EXPECT_FALSE(Weak.IsValid(true));
    EXPECT_EQ(UQvGcTracked::NumDestructed, 1);
    AsBase.Reset();
    CollectGarbage();
    EXPECT_EQ(UQvGcTracked::NumDestructed, 2);
}

TEST(GarbageCollectionDeathTest, ObjectsAreMadeOnTheGameThreadOnly)
{
    // Making an object on a worker thread must abort.
    EXPECT_DEATH(std::thread([] { NewObject<UQvGcTracked>(); }).join(),
                 "objects can only be made on the game thread");
}

TEST(GarbageCollectionDeathTest, IsValidOnAnObjectIsForTheGameThreadOnly)
{
    // The object is made on the game thread, but IsValid is called from a worker and must abort.
    EXPECT_DEATH(
        {
            UQvGcTracked* Object = NewObject<UQvGcTracked>();
            std::thread([Object] { (void)IsValid(Object); }).join();
        },
        "game thread only");
}

TEST(GarbageCollectionDeathTest, ReferenceToAnObjectBeingDestroyedIsFatal)
{
    // Every way of reaching an object again once the collector has parked it for its
    // FinishDestroy: it would be freed with the new holder still pointing at it.
    const std::pair<const char*, void (*)(UQvGcSlowDestroy*)> Ways[] = {
        {"reflected property", [](UQvGcSlowDestroy* Parked)
         {
             UQvGcHolder* Holder = NewObject<UQvGcHolder>();
             Holder->AddToRoot();
             Holder->Direct = Parked;
         }},
        // Containers go through the same check as a plain property.
        {"array", [](UQvGcSlowDestroy* Parked)
         {
             UQvGcHolder* Holder = NewObject<UQvGcHolder>();
             Holder->AddToRoot();
             Holder->ArrayRefs.Add(Parked);
         }},
        {"map value", [](UQvGcSlowDestroy* Parked)
         {
             UQvGcHolder* Holder = NewObject<UQvGcHolder>();
             Holder->AddToRoot();
             Holder->MapValueRefs.Add(TEXT("Parked"), Parked);
         }},
        {"set", [](UQvGcSlowDestroy* Parked)
         {
             UQvGcHolder* Holder = NewObject<UQvGcHolder>();
             Holder->AddToRoot();
             Holder->SetRefs.Add(Parked);
         }},
        {"root set", [](UQvGcSlowDestroy* Parked) { Parked->AddToRoot(); }},
        {"outer", [](UQvGcSlowDestroy* Parked) { NewObject<UQvGcTracked>(Parked)->AddToRoot(); }},
        {"strong pointer", [](UQvGcSlowDestroy* Parked) { TStrongObjectPtr<UQvGcSlowDestroy> Kept(Parked); }},
    };
    // Each way runs in its own death-test child: the first collection parks the object with
    // bReadyToFinish false, the object is referenced again, and the second collection must stop
    // with "is being destroyed" before the object is freed.
    for (const auto& [Way, ReferenceAgain] : Ways)
    {
        // Labels any failure with the way being tested.
        SCOPED_TRACE(Way);
        EXPECT_DEATH(
            {
                UQvGcSlowDestroy::bReadyToFinish = false;
                UQvGcSlowDestroy* Parked = NewObject<UQvGcSlowDestroy>();
                CollectGarbage();
                ReferenceAgain(Parked);
                UQvGcSlowDestroy::bReadyToFinish = true;
                CollectGarbage();
                // Freed by the collection above unless it stopped: a use after free here.
                (void)Parked->GetName();
            },
            "is being destroyed");
    }
}

TEST(GarbageCollectionDeathTest, ChildrenHandedToALiveObjectInBeginDestroyAreReportedNotRead)
{
    // The children are freed with their parent in the same sweep; the live heir then holds freed
    // pointers, which the next collection must refuse before it reads them.
    EXPECT_DEATH(
        {
            UQvGcHolder* Heir = NewObject<UQvGcHolder>();
            Heir->AddToRoot();
            UQvGcBequeather::Heir = Heir;
            UQvGcBequeather* Parent = NewObject<UQvGcBequeather>();
            Parent->Children.Add(NewObject<UQvGcTracked>());
            Parent->Children.Add(NewObject<UQvGcTracked>());
            CollectGarbage();
            CollectGarbage();
        },
        "reference to a freed object \\(held by .*QvGcHolder.*\\): it was stored after its object was collected");
}

TEST(GarbageCollectionDeathTest, ObjectsAreNotMadeDuringACollection)
{
    // Making the tracked object from inside the collection must abort, and the message names its
    // class; the regex accepts the name with or without its U prefix.
    EXPECT_DEATH(
        {
            NewObject<UQvGcMakerInDestroy>();
            CollectGarbage();
        },
        "objects cannot be made during a garbage collection \\(class U?QvGcTracked\\)");
}
