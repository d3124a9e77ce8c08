/*
 * Keeps unique elements in a TOrderedHashStorage whose key is the element itself, so lookups hash
 * and compare whole elements. Every add goes through Emplace: it builds the element, hashes it
 * once, and then either overwrites the equal element in place or appends a new slot. An
 * FSetElementId is the raw slot index. CheckId validates it before any indexed access or removal.
 * The union, intersection and difference helpers build fresh sets by walking in insertion order
 * and testing membership with Contains.
 */
#pragma once

// TSet: unique elements in insertion order (kept after removals), O(1) average lookup.
// Elements compare with == and hash with GetTypeHash.

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/OrderedHashStorage.h"

#include <initializer_list>

// Identifies an element's slot in a set; valid until the set next grows.
class FSetElementId
{
public:
    FSetElementId() = default;
    // INDEX_NONE passes through unchanged, so FindId on an absent element yields an id whose
    // IsValidId is false.
    static FSetElementId FromInteger(int32 Integer) { FSetElementId Id; Id.Index = Integer; return Id; }
    bool IsValidId() const { return Index != INDEX_NONE; }
    int32 AsInteger() const { return Index; }
    bool operator==(const FSetElementId& Other) const { return Index == Other.Index; }

private:
    int32 Index = INDEX_NONE;
};

template <typename ElementType>
struct TSetKeyFuncs
{
    using KeyType = ElementType;
    // Because the key is the element, FindIndexByHash tests candidates with the element's own
    // operator==.
    static const KeyType& GetKey(const ElementType& Element) { return Element; }
};

template <typename InElementType>
class TSet : public TOrderedHashContainer<InElementType, TSetKeyFuncs<InElementType>>
{
    using Super = TOrderedHashContainer<InElementType, TSetKeyFuncs<InElementType>>;
    using Super::Storage;

public:
    using ElementType = InElementType;
    using typename Super::TIterator;
    using typename Super::TConstIterator;
    using Super::Num;
    using Super::Reset;

    TSet() = default;
    TSet(std::initializer_list<ElementType> Init) { for (const ElementType& Element : Init) { Add(Element); } }
    explicit TSet(const TArray<ElementType>& Items) { Append(Items); }

    // Adds Element, or replaces the equal one already present (keeping its place).
    FSetElementId Add(const ElementType& Element, bool* bIsAlreadyInSetPtr = nullptr) { return Emplace(Element, bIsAlreadyInSetPtr); }
    FSetElementId Add(ElementType&& Element, bool* bIsAlreadyInSetPtr = nullptr) { return Emplace(std::move(Element), bIsAlreadyInSetPtr); }

    template <typename ArgT>
    FSetElementId Emplace(ArgT&& Arg, bool* bIsAlreadyInSetPtr = nullptr)
    {
        // Built before the lookup because the hash and the equality test both need the finished
        // element, whatever Arg was.
        ElementType Element(std::forward<ArgT>(Arg));
        const uint32 Hash = GetTypeHash(Element);
        int32 Index = Storage.FindIndexByHash(Element, Hash);
        const bool bAlreadyInSet = Index != INDEX_NONE;
        // An equal element is overwritten by the new one rather than kept, and it stays in its old
        // slot.
        if (bAlreadyInSet) { Storage.ReplaceAt(Index, std::move(Element)); }
        else { Index = Storage.AddNew(Hash, std::move(Element)); }
        if (bIsAlreadyInSetPtr) { *bIsAlreadyInSetPtr = bAlreadyInSet; }
        // AddNew may compact the storage first, so ids taken before this call can name different
        // slots afterwards.
        return FSetElementId::FromInteger(Index);
    }

    bool Contains(const ElementType& Element) const { return Storage.FindIndex(Element) != INDEX_NONE; }
    ElementType* Find(const ElementType& Element)
    {
        const int32 Index = Storage.FindIndex(Element);
        return Index == INDEX_NONE ? nullptr : &Storage.At(Index);
    }
    const ElementType* Find(const ElementType& Element) const
    {
        const int32 Index = Storage.FindIndex(Element);
        return Index == INDEX_NONE ? nullptr : &Storage.At(Index);
    }
    FSetElementId FindId(const ElementType& Element) const { return FSetElementId::FromInteger(Storage.FindIndex(Element)); }
    // At dereferences the slot's optional unchecked, so an id for an empty or out-of-range slot
    // must be caught here.
    ElementType& operator[](FSetElementId Id) { CheckId(Id); return Storage.At(Id.AsInteger()); }
    const ElementType& operator[](FSetElementId Id) const { CheckId(Id); return Storage.At(Id.AsInteger()); }

    // Removes the element equal to Element; returns how many were removed (0 or 1).
    int32 Remove(const ElementType& Element)
    {
        const int32 Index = Storage.FindIndex(Element);
        if (Index == INDEX_NONE) { return 0; }
        // Only empties the slot; other ids and any running iterator stay usable.
        Storage.RemoveAt(Index);
        return 1;
    }
    void Remove(FSetElementId Id) { CheckId(Id); Storage.RemoveAt(Id.AsInteger()); }


    void Append(const TSet& Other) { for (const ElementType& Element : Other) { Add(Element); } }
    void Append(TSet&& Other)
    {
        for (ElementType& Element : Other) { Add(std::move(Element)); }
        // The moved-from elements still sit in Other's slots and chains, so Other is cleared right
        // away.
        Other.Reset();
    }
    void Append(const TArray<ElementType>& Items) { for (const ElementType& Element : Items) { Add(Element); } }
    void Append(std::initializer_list<ElementType> Items) { for (const ElementType& Element : Items) { Add(Element); } }

    TArray<ElementType> Array() const
    {
        TArray<ElementType> Result;
        Result.Reserve(Num());
        for (const ElementType& Element : *this) { Result.Add(Element); }
        return Result;
    }

    // Elements of this set, then those of Other not already in it.
    TSet Union(const TSet& Other) const
    {
        TSet Result(*this);
        for (const ElementType& Element : Other)
        {
            // The Contains test keeps this set's element when an equal one is found in Other,
            // since Add would overwrite it.
            if (!Result.Contains(Element)) { Result.Add(Element); }
        }
        return Result;
    }
    // Elements of this set also in Other, in this set's order.
    TSet Intersect(const TSet& Other) const
    {
        TSet Result;
        for (const ElementType& Element : *this)
        {
            // Keeps this set's copy of each shared element, never Other's.
            if (Other.Contains(Element)) { Result.Add(Element); }
        }
        return Result;
    }
    // Elements of this set not in Other.
    TSet Difference(const TSet& Other) const
    {
        TSet Result;
        for (const ElementType& Element : *this)
        {
            if (!Other.Contains(Element)) { Result.Add(Element); }
        }
        return Result;
    }
    // Whether every element of Other is in this set.
    bool Includes(const TSet& Other) const
    {
        // An empty Other returns true.
        for (const ElementType& Element : Other)
        {
            if (!Contains(Element)) { return false; }
        }
        return true;
    }

    template <typename PredT>
    void Sort(PredT Pred) { Storage.StableSort(Pred); }
    template <typename PredT>
    void StableSort(PredT Pred) { Storage.StableSort(Pred); }


private:
    void CheckId(FSetElementId Id) const
    {
        // The bounds test runs before IsAlive, which indexes the slot array; an id whose slot was
        // removed fails IsAlive.
        checkf(Id.IsValidId() && Id.AsInteger() < Storage.GetMaxIndex() && Storage.IsAlive(Id.AsInteger()),
               TEXT("TSet: element id %d does not name an element"), Id.AsInteger());
    }
};
