#pragma once

// TMap: key/value pairs in insertion order (kept after removals), O(1) average lookup by key.
// Keys compare with == and hash with GetTypeHash, so FString and FName keys compare without case.
// TMultiMap allows several values per key.

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/OrderedHashStorage.h"
#include "Containers/Set.h"
#include "Templates/Tuple.h"

#include <initializer_list>

template <typename InKeyType, typename InValueType>
struct TMapKeyFuncs
{
    using KeyType = InKeyType;
    static const KeyType& GetKey(const TPair<InKeyType, InValueType>& Pair) { return Pair.Key; }
};

// What TMap and TMultiMap share: lookup, removal and key/value listings.
template <typename InKeyType, typename InValueType>
class TMapBase : public TOrderedHashContainer<TPair<InKeyType, InValueType>, TMapKeyFuncs<InKeyType, InValueType>>
{
    using Super = TOrderedHashContainer<TPair<InKeyType, InValueType>, TMapKeyFuncs<InKeyType, InValueType>>;

protected:
    using Super::Storage;

public:
    using KeyType = InKeyType;
    using ValueType = InValueType;
    using ElementType = TPair<KeyType, ValueType>;


    bool Contains(const KeyType& Key) const { return Storage.FindIndex(Key) != INDEX_NONE; }

    // The value for Key (the first one, for a multimap), or null.
    ValueType* Find(const KeyType& Key)
    {
        const int32 Index = Storage.FindIndex(Key);
        return Index == INDEX_NONE ? nullptr : &Storage.At(Index).Value;
    }
    const ValueType* Find(const KeyType& Key) const
    {
        const int32 Index = Storage.FindIndex(Key);
        return Index == INDEX_NONE ? nullptr : &Storage.At(Index).Value;
    }
    // A copy of the value for Key, or a default-constructed value.
    ValueType FindRef(const KeyType& Key) const
    {
        const ValueType* Value = Find(Key);
        return Value ? *Value : ValueType();
    }
    ValueType& FindChecked(const KeyType& Key)
    {
        ValueType* Value = Find(Key);
        checkf(Value != nullptr, TEXT("TMap::FindChecked: key not found"));
        return *Value;
    }
    const ValueType& FindChecked(const KeyType& Key) const
    {
        const ValueType* Value = Find(Key);
        checkf(Value != nullptr, TEXT("TMap::FindChecked: key not found"));
        return *Value;
    }
    // The key of the first pair holding Value, or null (a linear search).
    const KeyType* FindKey(const ValueType& Value) const
    {
        for (const ElementType& Pair : *this)
        {
            if (Pair.Value == Value) { return &Pair.Key; }
        }
        return nullptr;
    }

    // Removes every pair with Key; returns how many were removed.
    int32 Remove(const KeyType& Key)
    {
        int32 Removed = 0;
        for (int32 Index = Storage.FindIndex(Key); Index != INDEX_NONE; Index = Storage.FindIndex(Key))
        {
            Storage.RemoveAt(Index);
            ++Removed;
        }
        return Removed;
    }
    // Removes the pair with Key, which must be present, and returns its value.
    ValueType FindAndRemoveChecked(const KeyType& Key)
    {
        const int32 Index = Storage.FindIndex(Key);
        checkf(Index != INDEX_NONE, TEXT("TMap::FindAndRemoveChecked: key not found"));
        ValueType Value(std::move(Storage.At(Index).Value));
        Storage.RemoveAt(Index);
        return Value;
    }
    // Removes the pair with Key, copying its value out; false if there was none.
    bool RemoveAndCopyValue(const KeyType& Key, ValueType& OutRemovedValue)
    {
        const int32 Index = Storage.FindIndex(Key);
        if (Index == INDEX_NONE) { return false; }
        OutRemovedValue = std::move(Storage.At(Index).Value);
        Storage.RemoveAt(Index);
        return true;
    }

    // Fills OutKeys with the distinct keys in order; returns their number.
    int32 GetKeys(TArray<KeyType>& OutKeys) const
    {
        OutKeys.Reset();
        TSet<KeyType> Seen;
        for (const ElementType& Pair : *this)
        {
            bool bSeen = false;
            Seen.Add(Pair.Key, &bSeen);
            if (!bSeen) { OutKeys.Add(Pair.Key); }
        }
        return OutKeys.Num();
    }
    int32 GetKeys(TSet<KeyType>& OutKeys) const
    {
        OutKeys.Reset();
        for (const ElementType& Pair : *this) { OutKeys.Add(Pair.Key); }
        return OutKeys.Num();
    }
    void GenerateKeyArray(TArray<KeyType>& OutArray) const
    {
        OutArray.Reset();
        for (const ElementType& Pair : *this) { OutArray.Add(Pair.Key); }
    }
    void GenerateValueArray(TArray<ValueType>& OutArray) const
    {
        OutArray.Reset();
        for (const ElementType& Pair : *this) { OutArray.Add(Pair.Value); }
    }

    template <typename PredT>
    void KeySort(PredT Pred)
    {
        Storage.StableSort([&Pred](const ElementType& A, const ElementType& B) { return Pred(A.Key, B.Key); });
    }
    template <typename PredT>
    void ValueSort(PredT Pred)
    {
        Storage.StableSort([&Pred](const ElementType& A, const ElementType& B) { return Pred(A.Value, B.Value); });
    }
    template <typename PredT>
    void KeyStableSort(PredT Pred) { KeySort(Pred); }
    template <typename PredT>
    void ValueStableSort(PredT Pred) { ValueSort(Pred); }

};

template <typename InKeyType, typename InValueType>
class TMap : public TMapBase<InKeyType, InValueType>
{
    using Super = TMapBase<InKeyType, InValueType>;
    using Super::Storage;

public:
    using KeyType = InKeyType;
    using ValueType = InValueType;
    using ElementType = TPair<KeyType, ValueType>;

    TMap() = default;
    TMap(std::initializer_list<ElementType> Init) { for (const ElementType& Pair : Init) { Add(Pair.Key, Pair.Value); } }

    // Sets Key's value, replacing the pair already there (which keeps its place). Returns the value.
    ValueType& Add(const KeyType& Key, const ValueType& Value) { return Emplace(Key, Value); }
    ValueType& Add(const KeyType& Key, ValueType&& Value) { return Emplace(Key, std::move(Value)); }
    ValueType& Add(KeyType&& Key, const ValueType& Value) { return Emplace(std::move(Key), Value); }
    ValueType& Add(KeyType&& Key, ValueType&& Value) { return Emplace(std::move(Key), std::move(Value)); }
    ValueType& Add(const KeyType& Key) { return Emplace(Key); }
    ValueType& Add(KeyType&& Key) { return Emplace(std::move(Key)); }
    ValueType& Add(const ElementType& Pair) { return Emplace(Pair.Key, Pair.Value); }
    ValueType& Add(ElementType&& Pair) { return Emplace(std::move(Pair.Key), std::move(Pair.Value)); }

    template <typename KeyArgT, typename... ValueArgsT>
    ValueType& Emplace(KeyArgT&& KeyArg, ValueArgsT&&... ValueArgs)
    {
        ElementType Pair(KeyType(std::forward<KeyArgT>(KeyArg)), ValueType(std::forward<ValueArgsT>(ValueArgs)...));
        const uint32 Hash = GetTypeHash(Pair.Key);
        int32 Index = Storage.FindIndexByHash(Pair.Key, Hash);
        if (Index != INDEX_NONE) { Storage.ReplaceAt(Index, std::move(Pair)); }
        else { Index = Storage.AddNew(Hash, std::move(Pair)); }
        return Storage.At(Index).Value;
    }

    // The value for Key, adding a default-constructed (or the given) one if Key is new.
    ValueType& FindOrAdd(const KeyType& Key) { return FindOrAddImpl(Key); }
    ValueType& FindOrAdd(KeyType&& Key) { return FindOrAddImpl(std::move(Key)); }
    ValueType& FindOrAdd(const KeyType& Key, const ValueType& Value) { return FindOrAddImpl(Key, Value); }
    ValueType& FindOrAdd(const KeyType& Key, ValueType&& Value) { return FindOrAddImpl(Key, std::move(Value)); }

    // Checked access: the key must be present.
    ValueType& operator[](const KeyType& Key) { return this->FindChecked(Key); }
    const ValueType& operator[](const KeyType& Key) const { return this->FindChecked(Key); }

    void Append(const TMap& Other) { for (const ElementType& Pair : Other) { Add(Pair.Key, Pair.Value); } }
    void Append(TMap&& Other)
    {
        for (ElementType& Pair : Other) { Add(std::move(Pair.Key), std::move(Pair.Value)); }
        Other.Reset();
    }

    bool OrderIndependentCompareEqual(const TMap& Other) const
    {
        if (this->Num() != Other.Num()) { return false; }
        for (const ElementType& Pair : *this)
        {
            const ValueType* OtherValue = Other.Find(Pair.Key);
            if (!OtherValue || !(*OtherValue == Pair.Value)) { return false; }
        }
        return true;
    }

private:
    template <typename KeyArgT, typename... ValueArgsT>
    ValueType& FindOrAddImpl(KeyArgT&& Key, ValueArgsT&&... ValueArgs)
    {
        const uint32 Hash = GetTypeHash(Key);
        int32 Index = Storage.FindIndexByHash(Key, Hash);
        if (Index == INDEX_NONE)
        {
            Index = Storage.AddNew(Hash, std::forward<KeyArgT>(Key), ValueType(std::forward<ValueArgsT>(ValueArgs)...));
        }
        return Storage.At(Index).Value;
    }
};

// Several values per key, kept in insertion order.
template <typename InKeyType, typename InValueType>
class TMultiMap : public TMapBase<InKeyType, InValueType>
{
    using Super = TMapBase<InKeyType, InValueType>;
    using Super::Storage;

public:
    using KeyType = InKeyType;
    using ValueType = InValueType;
    using ElementType = TPair<KeyType, ValueType>;

    // Adds a pair, even if the key (or the very pair) is already present.
    ValueType& Add(const KeyType& Key, const ValueType& Value)
    {
        const uint32 Hash = GetTypeHash(Key);
        return Storage.At(Storage.AddNew(Hash, Key, Value)).Value;
    }
    // Adds the pair unless the same key and value are already present.
    ValueType& AddUnique(const KeyType& Key, const ValueType& Value)
    {
        for (ElementType& Pair : *this)
        {
            if (Pair.Key == Key && Pair.Value == Value) { return Pair.Value; }
        }
        return Add(Key, Value);
    }

    // Every value for Key, in insertion order.
    void MultiFind(const KeyType& Key, TArray<ValueType>& OutValues) const
    {
        for (const ElementType& Pair : *this)
        {
            if (Pair.Key == Key) { OutValues.Add(Pair.Value); }
        }
    }
    int32 Num(const KeyType& Key) const
    {
        int32 Count = 0;
        for (const ElementType& Pair : *this) { Count += (Pair.Key == Key) ? 1 : 0; }
        return Count;
    }
    using Super::Num;
    using Super::Remove;

    // Removes the pairs with this key and value; returns how many.
    int32 Remove(const KeyType& Key, const ValueType& Value) { return RemovePairs(Key, Value, false); }
    // Removes the first pair with this key and value; returns 0 or 1.
    int32 RemoveSingle(const KeyType& Key, const ValueType& Value) { return RemovePairs(Key, Value, true); }

private:
    int32 RemovePairs(const KeyType& Key, const ValueType& Value, bool bOnlyFirst)
    {
        int32 Removed = 0;
        for (auto It = this->CreateIterator(); It; ++It)
        {
            if (It.Key() == Key && It.Value() == Value)
            {
                It.RemoveCurrent();
                ++Removed;
                if (bOnlyFirst) { break; }
            }
        }
        return Removed;
    }
};
