#pragma once

// The storage behind TSet and TMap: elements kept in insertion order in one array, with a chained
// hash index over them for O(1) average lookup.
//
// A removed element leaves an empty slot behind, so nothing moves and the others keep their order;
// an iterator may therefore remove its current element and go on. Empty slots are squeezed out
// when the storage grows (an add may move elements, as in any engine container), never on removal.
// Keys compare with == and hash with GetTypeHash, found by argument-dependent lookup.

#include "CoreTypes.h"
#include "Templates/TypeHash.h"

#include <algorithm>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

template <typename ElementType, typename KeyFuncs>
class TOrderedHashStorage
{
public:
    using KeyType = typename KeyFuncs::KeyType;

    int32 Num() const { return NumAlive; }
    // One past the last slot; slots below it may be empty.
    int32 GetMaxIndex() const { return static_cast<int32>(Entries.size()); }
    bool IsAlive(int32 Index) const { return Entries[Index].Element.has_value(); }
    ElementType& At(int32 Index) { return *Entries[Index].Element; }
    const ElementType& At(int32 Index) const { return *Entries[Index].Element; }

    // The first live slot at or after Index, or GetMaxIndex().
    int32 NextAlive(int32 Index) const
    {
        const int32 Max = GetMaxIndex();
        while (Index < Max && !Entries[Index].Element.has_value()) { ++Index; }
        return Index;
    }

    int32 FindIndex(const KeyType& Key) const { return FindIndexByHash(Key, GetTypeHash(Key)); }

    int32 FindIndexByHash(const KeyType& Key, uint32 Hash) const
    {
        if (Buckets.empty()) { return INDEX_NONE; }
        for (int32 Index = Buckets[Hash & BucketMask()]; Index != INDEX_NONE; Index = Entries[Index].NextInBucket)
        {
            const FEntry& Entry = Entries[Index];
            if (Entry.Hash == Hash && KeyFuncs::GetKey(*Entry.Element) == Key) { return Index; }
        }
        return INDEX_NONE;
    }

    // Appends a new element with the given key hash; the caller has checked the key is new (or
    // allows duplicates). Returns its index.
    template <typename... ArgsT>
    int32 AddNew(uint32 Hash, ArgsT&&... Args)
    {
        // Built before the storage may move, since Args may refer into it.
        ElementType NewElement(std::forward<ArgsT>(Args)...);
        MakeRoomForOne();
        const int32 Index = GetMaxIndex();
        Entries.push_back(FEntry{std::optional<ElementType>(std::move(NewElement)), Hash, INDEX_NONE});
        LinkIntoBucket(Index);
        ++NumAlive;
        return Index;
    }

    // Replaces the element at Index by one with the same key, keeping its place.
    template <typename... ArgsT>
    void ReplaceAt(int32 Index, ArgsT&&... Args)
    {
        ElementType NewElement(std::forward<ArgsT>(Args)...);
        Entries[Index].Element.reset();
        Entries[Index].Element.emplace(std::move(NewElement));
    }

    void RemoveAt(int32 Index)
    {
        FEntry& Entry = Entries[Index];
        int32* Link = &Buckets[Entry.Hash & BucketMask()];
        while (*Link != Index) { Link = &Entries[*Link].NextInBucket; }
        *Link = Entry.NextInBucket;
        Entry.NextInBucket = INDEX_NONE;
        Entry.Element.reset();
        --NumAlive;
    }

    void Empty(int32 ExpectedNum = 0)
    {
        Entries.clear();
        Buckets.clear();
        NumAlive = 0;
        if (ExpectedNum > 0) { Reserve(ExpectedNum); }
    }

    void Reserve(int32 ExpectedNum)
    {
        Entries.reserve(static_cast<size_t>(ExpectedNum));
        if (static_cast<size_t>(ExpectedNum) > Buckets.size()) { Rehash(RoundUpBuckets(ExpectedNum)); }
    }

    // Drops the empty slots, keeping the order of the rest.
    void Compact()
    {
        if (NumAlive == GetMaxIndex()) { return; }
        std::vector<FEntry> Live;
        Live.reserve(static_cast<size_t>(NumAlive));
        for (FEntry& Entry : Entries)
        {
            if (Entry.Element.has_value()) { Live.push_back(std::move(Entry)); }
        }
        Entries = std::move(Live);
        Rehash(static_cast<int32>(Buckets.size()));
    }

    // Reorders the elements by Less (stable), dropping empty slots.
    template <typename LessT>
    void StableSort(LessT Less)
    {
        Compact();
        std::stable_sort(Entries.begin(), Entries.end(),
                         [&Less](const FEntry& A, const FEntry& B) { return Less(*A.Element, *B.Element); });
        Rehash(static_cast<int32>(Buckets.size()));
    }

private:
    struct FEntry
    {
        std::optional<ElementType> Element;
        uint32 Hash = 0;
        int32 NextInBucket = INDEX_NONE;
    };

    uint32 BucketMask() const { return static_cast<uint32>(Buckets.size()) - 1u; }

    static int32 RoundUpBuckets(int32 Count)
    {
        int32 Size = 8;
        while (Size < Count) { Size *= 2; }
        return Size;
    }

    void MakeRoomForOne()
    {
        const int32 Dead = GetMaxIndex() - NumAlive;
        if (Dead > 0 && Dead >= NumAlive) { Compact(); }
        if (static_cast<size_t>(GetMaxIndex() + 1) > Buckets.size())
        {
            Rehash(RoundUpBuckets(GetMaxIndex() + 1));
        }
    }

    void LinkIntoBucket(int32 Index)
    {
        int32& Head = Buckets[Entries[Index].Hash & BucketMask()];
        Entries[Index].NextInBucket = Head;
        Head = Index;
    }

    void Rehash(int32 BucketCount)
    {
        if (BucketCount == 0) { return; }
        Buckets.assign(static_cast<size_t>(BucketCount), INDEX_NONE);
        // Linked from the back so that each chain lists older elements first.
        for (int32 Index = GetMaxIndex() - 1; Index >= 0; --Index)
        {
            if (Entries[Index].Element.has_value()) { LinkIntoBucket(Index); }
        }
    }

    std::vector<FEntry> Entries;
    std::vector<int32> Buckets; // head slot of each chain; a power-of-two count
    int32 NumAlive = 0;
};

// Walks the live elements of a storage in order; shared by TSet and TMap. Serves both range-for
// (begin/end, !=) and the engine's explicit iterators (operator bool, ++, RemoveCurrent).
template <typename StorageType, typename ElementType, bool bConst>
class TOrderedHashIterator
{
    using StorageRef = std::conditional_t<bConst, const StorageType&, StorageType&>;
    using ElementRef = std::conditional_t<bConst, const ElementType&, ElementType&>;

public:
    TOrderedHashIterator(StorageRef InStorage, int32 StartIndex)
        : Storage(&InStorage), Index(InStorage.NextAlive(StartIndex)) {}

    ElementRef operator*() const { return Storage->At(Index); }
    auto* operator->() const { return &Storage->At(Index); }
    TOrderedHashIterator& operator++()
    {
        Index = Storage->NextAlive(Index + 1);
        return *this;
    }
    explicit operator bool() const { return Index < Storage->GetMaxIndex(); }
    bool operator!=(const TOrderedHashIterator& Other) const { return Index != Other.Index; }
    bool operator==(const TOrderedHashIterator& Other) const { return Index == Other.Index; }

    // Map iterators: the current pair's key and value.
    auto& Key() const { return Storage->At(Index).Key; }
    auto& Value() const { return Storage->At(Index).Value; }
    int32 GetIndex() const { return Index; }

    // Removes the current element; the next ++ moves on to the element after it.
    void RemoveCurrent()
        requires(!bConst)
    {
        Storage->RemoveAt(Index);
    }

private:
    std::conditional_t<bConst, const StorageType*, StorageType*> Storage;
    int32 Index;
};

// What TSet and TMap share: the storage, its size and the iteration in insertion order.
template <typename ElementType, typename KeyFuncs>
class TOrderedHashContainer
{
protected:
    using StorageType = TOrderedHashStorage<ElementType, KeyFuncs>;

public:
    using TIterator = TOrderedHashIterator<StorageType, ElementType, false>;
    using TConstIterator = TOrderedHashIterator<StorageType, ElementType, true>;

    int32 Num() const { return Storage.Num(); }
    bool IsEmpty() const { return Storage.Num() == 0; }
    void Empty(int32 ExpectedNumElements = 0) { Storage.Empty(ExpectedNumElements); }
    void Reset() { Storage.Empty(); }
    void Reserve(int32 Number) { Storage.Reserve(Number); }
    void Compact() { Storage.Compact(); }
    void Shrink() { Storage.Compact(); }

    TIterator CreateIterator() { return TIterator(Storage, 0); }
    TConstIterator CreateConstIterator() const { return TConstIterator(Storage, 0); }
    TIterator begin() { return TIterator(Storage, 0); }
    TIterator end() { return TIterator(Storage, Storage.GetMaxIndex()); }
    TConstIterator begin() const { return TConstIterator(Storage, 0); }
    TConstIterator end() const { return TConstIterator(Storage, Storage.GetMaxIndex()); }

protected:
    StorageType Storage;
};
