/*
 * Checks TSharedRef, TSharedPtr, TWeakPtr, TSharedFromThis and TUniquePtr by watching
 * FTracked::Alive, which each constructor raises and the destructor lowers. A test can therefore
 * see the exact point at which an object dies. That can be when the last shared owner lets go, or
 * once a pin has ended, and weak pointers never keep an object alive. The counter is one static
 * shared by every test in the process, so each test expects it to start at zero and returns it to
 * zero.
 */
#include "Containers/Set.h"
#include "Templates/SharedPointer.h"
#include "Templates/UniquePtr.h"

#include <gtest/gtest.h>

namespace
{
    // Counts live instances, so tests see exactly when an object dies.
    struct FTracked
    {
        static inline int32 Alive = 0;
        int32 Value;
        explicit FTracked(int32 InValue = 0) : Value(InValue) { ++Alive; }
        // The destructor is virtual so that an FDerivedTracked destroyed through an FTracked
        // pointer still runs the whole destructor chain and lowers Alive.
        virtual ~FTracked() { --Alive; }
    };
    struct FDerivedTracked : FTracked
    {
        using FTracked::FTracked;
    };

    // Deriving from TSharedFromThis lets an object that a shared pointer already owns hand out
    // more references to itself.
    class FNode : public TSharedFromThis<FNode>
    {
    public:
        virtual ~FNode() = default;
        int32 Id = 0;
    };
    class FLeaf : public FNode
    {
    public:
        // SharedThis yields a reference typed as FLeaf, where AsShared would give an FNode.
        TSharedRef<FLeaf> Self() { return SharedThis(this); }
    };
}

TEST(SharedPointerTest, CountsReferencesAndDestroysWithTheLast)
{
    {
        TSharedRef<FTracked> Ref = MakeShared<FTracked>(7);
        EXPECT_EQ(FTracked::Alive, 1);
        EXPECT_TRUE(Ref.IsUnique());
        TSharedPtr<FTracked> Ptr = Ref;
        // The TSharedPtr copy shares the same count, so there are now two references to one
        // object.
        EXPECT_EQ(Ref.GetSharedReferenceCount(), 2);
        EXPECT_FALSE(Ptr.IsUnique());
        // Moving leaves the source null and the count unchanged at 2.
        TSharedPtr<FTracked> Moved = MoveTemp(Ptr);
        EXPECT_FALSE(Ptr.IsValid());
        EXPECT_EQ(Moved->Value, 7);
        EXPECT_EQ(Moved.GetSharedReferenceCount(), 2);
        // Reset drops one reference; the object lives on through Ref, so Alive stays at 1.
        Moved.Reset();
        EXPECT_FALSE(Moved);
        EXPECT_EQ(Moved, nullptr);
        EXPECT_EQ(FTracked::Alive, 1);
    }
    // Leaving the block destroys Ref, the last owner, and that destroys the object.
    EXPECT_EQ(FTracked::Alive, 0);

    // MakeShareable takes ownership of an object made with new, and its result converts to either
    // a TSharedPtr or a TSharedRef.
    TSharedPtr<FTracked> Owned = MakeShareable(new FDerivedTracked(3));
    TSharedRef<FTracked> OwnedRef = MakeShareable(new FTracked(4));
    EXPECT_EQ(FTracked::Alive, 2);
    // Assigning nullptr releases the only reference, so the derived object dies at once.
    Owned = nullptr;
    EXPECT_EQ(FTracked::Alive, 1);
    EXPECT_EQ(OwnedRef->Value, 4);
}

TEST(SharedPointerTest, WeakPointerPinsOnlyWhileAlive)
{
    TSharedPtr<FTracked> Strong = MakeShared<FTracked>(1);
    TWeakPtr<FTracked> Weak = Strong;
    EXPECT_TRUE(Weak.IsValid());
    {
        // Pin returns a strong pointer that counts as an owner for as long as it lives.
        TSharedPtr<FTracked> Pinned = Weak.Pin();
        ASSERT_TRUE(Pinned.IsValid());
        EXPECT_EQ(Pinned.Get(), Strong.Get());
        Strong.Reset();
        EXPECT_EQ(FTracked::Alive, 1); // the pin keeps it alive
    }
    EXPECT_EQ(FTracked::Alive, 0);
    // Once the last strong owner is gone, the weak pointer reads as invalid and Pin gives null.
    EXPECT_FALSE(Weak.IsValid());
    EXPECT_FALSE(Weak.Pin().IsValid());

    TSharedRef<FTracked> Other = MakeShared<FTracked>(2);
    Weak = Other;
    EXPECT_TRUE(Weak.IsValid());
    Weak.Reset();
    EXPECT_FALSE(Weak.IsValid());
    EXPECT_EQ(Other.GetSharedReferenceCount(), 1); // weak pointers do not count
}

TEST(SharedPointerTest, SharedFromThisHandsOutTheOwningReference)
{
    TSharedRef<FLeaf> Leaf = MakeShared<FLeaf>();
    // AsShared returns a reference that shares the count of the one made by MakeShared, so the
    // count rises to 2.
    TSharedRef<FNode> AsNode = Leaf->AsShared();
    EXPECT_EQ(&AsNode.Get(), &Leaf.Get());
    EXPECT_EQ(Leaf.GetSharedReferenceCount(), 2);
    TSharedRef<FLeaf> Self = Leaf->Self();
    EXPECT_EQ(Self, Leaf);
    TWeakPtr<FNode> Weak = Leaf->AsWeak();
    EXPECT_EQ(Weak.Pin().Get(), &Leaf.Get());

    const FLeaf& ConstLeaf = *Leaf;
    // On a const object, AsShared gives a reference to const.
    TSharedRef<const FNode> ConstRef = ConstLeaf.AsShared();
    EXPECT_EQ(&ConstRef.Get(), &Leaf.Get());

    // A TSharedFromThis object made with new and handed to MakeShareable works too.
    TSharedPtr<FNode> Adopted = MakeShareable(new FLeaf());
    EXPECT_EQ(&Adopted->AsShared().Get(), Adopted.Get());

    // An object on the stack has no shared owner, so AsShared finds none and dies with this
    // message.
    FLeaf Unowned;
    EXPECT_FALSE(Unowned.DoesSharedInstanceExist());
    EXPECT_DEATH(Unowned.AsShared(), "no shared pointer owns");
}

TEST(SharedPointerTest, CastsKeepSharingTheCount)
{
    TSharedRef<FTracked> Base = MakeShared<FDerivedTracked>(5);
    // StaticCastSharedRef changes only the static type, and its result shares Base's count, which
    // is now 2.
    TSharedRef<FDerivedTracked> Derived = StaticCastSharedRef<FDerivedTracked>(Base);
    EXPECT_EQ(Derived->Value, 5);
    EXPECT_EQ(Base.GetSharedReferenceCount(), 2);

    TSharedPtr<FTracked> BasePtr = Base;
    TSharedPtr<FDerivedTracked> DerivedPtr = StaticCastSharedPtr<FDerivedTracked>(BasePtr);
    EXPECT_EQ(DerivedPtr.Get(), &Derived.Get());

    TSharedPtr<const FTracked> ConstPtr = BasePtr;
    // ConstCastSharedPtr strips const from the same object, so writes through Mutable show through
    // Base.
    TSharedPtr<FTracked> Mutable = ConstCastSharedPtr<FTracked>(ConstPtr);
    Mutable->Value = 9;
    EXPECT_EQ(Base->Value, 9);
    TSharedRef<const FTracked> ConstRef = Base;
    EXPECT_EQ(&ConstCastSharedRef<FTracked>(ConstRef).Get(), &Base.Get());

    EXPECT_EQ(&BasePtr.ToSharedRef().Get(), &Base.Get());
    TSharedPtr<FTracked> Null;
    // Turning a null pointer into a reference dies, while casting a null pointer just yields null.
    EXPECT_DEATH(Null.ToSharedRef(), "null TSharedPtr");
    EXPECT_EQ(StaticCastSharedPtr<FDerivedTracked>(Null), nullptr);
}

TEST(SharedPointerTest, ComparesAndHashesByObject)
{
    // A and B hold equal values but are separate objects.
    TSharedRef<FTracked> A = MakeShared<FTracked>(1);
    TSharedRef<FTracked> B = MakeShared<FTracked>(1);
    TSharedPtr<FTracked> AlsoA = A;
    EXPECT_TRUE(AlsoA == A);
    EXPECT_TRUE(A == AlsoA);
    EXPECT_TRUE(A != B);
    // Equality and hashing go by the object pointed to, not by the value inside it. AlsoA
    // therefore matches A, B differs from A, and the set ends up holding two entries.
    EXPECT_EQ(GetTypeHash(AlsoA), GetTypeHash(A));

    TSet<TSharedPtr<FTracked>> Set;
    Set.Add(A);
    Set.Add(AlsoA);
    Set.Add(B);
    EXPECT_EQ(Set.Num(), 2);
    EXPECT_TRUE(Set.Contains(AlsoA));
}

TEST(SharedPointerTest, UniquePtrOwnsAlone)
{
    // MakeUnique of a derived type converts to a TUniquePtr of its base.
    TUniquePtr<FTracked> Unique = MakeUnique<FDerivedTracked>(3);
    EXPECT_TRUE(Unique.IsValid());
    EXPECT_EQ(Unique->Value, 3);
    TUniquePtr<FTracked> Moved = MoveTemp(Unique);
    EXPECT_FALSE(Unique.IsValid());
    EXPECT_EQ(FTracked::Alive, 1);
    // Release gives up ownership without destroying anything. The object stays alive until
    // Reset(Released) takes it back and the next Reset() destroys it.
    FTracked* Released = Moved.Release();
    EXPECT_FALSE(Moved.IsValid());
    EXPECT_EQ(FTracked::Alive, 1);
    Moved.Reset(Released);
    Moved.Reset();
    EXPECT_EQ(FTracked::Alive, 0);

    // The test expects the array form to zero its elements, so element 2 reads 0.
    TUniquePtr<int32[]> Array = MakeUnique<int32[]>(3);
    EXPECT_EQ(Array[2], 0);
}
