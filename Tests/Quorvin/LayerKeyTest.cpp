/*
 * Tests FQVLayerKeyChain, a root ID plus a list of links that each carry a root ID, a screen
 * object ID and a layer key. The tests cover validity, copying with an appended link,
 * bounds-checked reads and writes, taking the root link, chopping links from the end, equality and
 * the text form.
 */
#include "LayerKey/QVLayerKey.h"

#include <gtest/gtest.h>

namespace
{
// Links get object IDs 100, 101 and so on in order, and the chain and every link share RootID.
FQVLayerKeyChain MakeChain(int32 RootID, std::initializer_list<int32> Keys)
{
    FQVLayerKeyChain Chain;
    Chain.RootID = RootID;
    int32 ObjectID = 100;
    for (int32 Key : Keys)
    {
        Chain.AddKey(FQVLayerKeyLink(RootID, ObjectID++, Key));
    }
    return Chain;
}
}

TEST(QVLayerKeyChain, Validity)
{
    // A chain needs a root ID other than -1 and at least one link; the constructor from a link
    // takes its RootID from that link.
    EXPECT_FALSE(FQVLayerKeyChain().IsValid());
    EXPECT_FALSE(MakeChain(5, {}).IsValid());
    EXPECT_FALSE(FQVLayerKeyChain(FQVLayerKeyLink(-1, 3, 0)).IsValid());
    EXPECT_TRUE(FQVLayerKeyChain(FQVLayerKeyLink(4, 4, 0)).IsValid());
    EXPECT_EQ(FQVLayerKeyChain(FQVLayerKeyLink(4, 4, 0)).RootID, 4);
}

TEST(QVLayerKeyChain, ConstructFromChainAndLinkAppends)
{
    const FQVLayerKeyChain Parent = MakeChain(2, {0, 5});
    const FQVLayerKeyChain Child(Parent, FQVLayerKeyLink(2, 77, 9));
    ASSERT_EQ(Child.Num(), 3);
    EXPECT_EQ(Child.RootID, 2);
    EXPECT_EQ(Child.Links.Last().ScreenObjectID, 77);
    EXPECT_EQ(Child.Links.Last().Key.Value, 9);
    EXPECT_EQ(Parent.Num(), 2);
}

TEST(QVLayerKeyChain, GetLinkOutOfRangeLeavesOutLink)
{
    const FQVLayerKeyChain Chain = MakeChain(1, {4, 6});
    const FQVLayerKeyLink Marker(42, 43, 44);
    for (int32 Index : {-1, 2})
    {
        // An out-of-range index returns false and leaves Out exactly as the caller set it.
        FQVLayerKeyLink Out = Marker;
        EXPECT_FALSE(Chain.GetLink(Index, Out));
        EXPECT_EQ(Out.RootID, 42);
        EXPECT_EQ(Out.ScreenObjectID, 43);
        EXPECT_EQ(Out.Key.Value, 44);
    }
    FQVLayerKeyLink Out;
    EXPECT_TRUE(Chain.GetLink(1, Out));
    EXPECT_EQ(Out.Key.Value, 6);
    // GetMaxIndex is Num() - 1, so an empty chain gives -1.
    EXPECT_EQ(Chain.GetMaxIndex(), 1);
    EXPECT_EQ(FQVLayerKeyChain().GetMaxIndex(), -1);
}

TEST(QVLayerKeyChain, SetLinkAndReplaceLastKey)
{
    FQVLayerKeyChain Chain = MakeChain(1, {4, 6});
    Chain.SetLink(0, FQVLayerKeyLink(1, 1, 8));
    Chain.SetLink(2, FQVLayerKeyLink(1, 1, 99)); // out of range: ignored
    // ReplaceLastKey overwrites the last link in place, so the count stays 2; on an empty chain it
    // adds nothing.
    Chain.ReplaceLastKey(FQVLayerKeyLink(1, 2, 7));
    ASSERT_EQ(Chain.Num(), 2);
    EXPECT_EQ(Chain.Links[0].Key.Value, 8);
    EXPECT_EQ(Chain.Links[1].Key.Value, 7);

    FQVLayerKeyChain Empty;
    Empty.ReplaceLastKey(FQVLayerKeyLink(1, 2, 7));
    EXPECT_EQ(Empty.Num(), 0);
}

TEST(QVLayerKeyChain, RootLinkAndRootChain)
{
    const FQVLayerKeyChain Chain = MakeChain(3, {1, 2});
    EXPECT_EQ(Chain.GetRootLink().Key.Value, 1);
    const FQVLayerKeyChain Root = Chain.GetRootChain();
    EXPECT_EQ(Root.Num(), 1);
    EXPECT_EQ(Root.RootID, 3);

    // An empty chain's root chain holds one placeholder link with -1 IDs and NoKey, and is still
    // invalid.
    const FQVLayerKeyChain EmptyRoot = FQVLayerKeyChain().GetRootChain();
    ASSERT_EQ(EmptyRoot.Num(), 1);
    EXPECT_EQ(EmptyRoot.RootID, -1);
    EXPECT_EQ(EmptyRoot.Links[0].ScreenObjectID, -1);
    EXPECT_EQ(EmptyRoot.Links[0].Key.Value, FQVLayerKey::NoKey);
    EXPECT_FALSE(EmptyRoot.IsValid());
}

TEST(QVLayerKeyChain, Chop)
{
    const FQVLayerKeyChain Chain = MakeChain(6, {0, 1, 2});
    struct FCase { int32 N; int32 ExpectedNum; };
    // Chop removes N links from the end: a negative N removes none, 1 leaves 2, and 3 or more
    // leave an empty chain; ChopInline does the same in place, and RootID is kept.
    for (const FCase& Case : {FCase{-3, 3}, FCase{0, 3}, FCase{1, 2}, FCase{3, 0}, FCase{10, 0}})
    {
        const FQVLayerKeyChain Chopped = Chain.Chop(Case.N);
        EXPECT_EQ(Chopped.Num(), Case.ExpectedNum) << "N=" << Case.N;
        EXPECT_EQ(Chopped.RootID, 6);
        FQVLayerKeyChain InPlace = Chain;
        InPlace.ChopInline(Case.N);
        EXPECT_EQ(InPlace.Num(), Case.ExpectedNum);
    }
    EXPECT_EQ(Chain.Chop(1), MakeChain(6, {0, 1}));
}

TEST(QVLayerKeyChain, EqualityComparesKeysOnly)
{
    // Equality ignores RootID, so root 1 and root 9 with keys 0 2 are equal, and TArray::Contains
    // finds one chain by the other.
    EXPECT_EQ(MakeChain(1, {0, 2}), MakeChain(9, {0, 2}));
    EXPECT_NE(MakeChain(1, {0, 2}), MakeChain(1, {0, 2, 0}));
    EXPECT_NE(MakeChain(1, {0, 2}), MakeChain(1, {0, 3}));
    TArray<FQVLayerKeyChain> List;
    List.Add(MakeChain(1, {4}));
    EXPECT_TRUE(List.Contains(MakeChain(8, {4})));
}

TEST(QVLayerKeyChain, ToString)
{
    // Every key is followed by a space, so an empty chain ends with "CHAIN: ".
    EXPECT_TRUE(MakeChain(7, {0, 3}).ToString().Equals(TEXT("ROOT ID: 7 CHAIN: 0 3 ")));
    EXPECT_TRUE(FQVLayerKeyChain().ToString().Equals(TEXT("ROOT ID: -1 CHAIN: ")));
}
