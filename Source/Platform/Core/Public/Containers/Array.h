/*
 * Keeps elements in one malloc'd block: Data points at it, ArrayNum counts the live elements at
 * its front and ArrayMax counts the slots allocated. Additions claim slots through
 * AddUninitialized or OpenGap and then construct into them with placement new. Removals shift or
 * swap elements down and destroy the vacated tail with DestroyRange. The block only changes in
 * Reallocate, which Reserve calls when more room is needed and Shrink calls to fit the count.
 * Removals and Empty never give memory back, and every bAllowShrinking argument is ignored.
 */
#pragma once

// TArray: a contiguous, growable array with the engine's method names.
// Removal keeps order (RemoveAt) unless the *Swap variants are used.

#include "CoreTypes.h"
#include "Templates/TypeHash.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

namespace EAllowShrinking { enum Type { No, Yes }; }

template <typename T>
class TArray
{
public:
    using ElementType = T;
    using SizeType = int32;

    TArray() = default;
    TArray(std::initializer_list<T> Init) { AppendRange(Init.begin(), static_cast<int32>(Init.size())); }
    TArray(const T* Ptr, int32 Count) { AppendRange(Ptr, Count); }
    TArray(const TArray& Other) { AppendRange(Other.Data, Other.ArrayNum); }
    // Takes Other's block outright and leaves Other empty with no allocation, so Other's
    // destructor frees a null pointer.
    TArray(TArray&& Other) noexcept
        : Data(Other.Data), ArrayNum(Other.ArrayNum), ArrayMax(Other.ArrayMax)
    {
        Other.Data = nullptr; Other.ArrayNum = 0; Other.ArrayMax = 0;
    }
    // Enabled only when U differs from T and T can be built from a const U&; explicit, so no
    // conversion happens implicitly.
    template <typename U, std::enable_if_t<!std::is_same_v<U, T> && std::is_constructible_v<T, const U&>, int> = 0>
    explicit TArray(const TArray<U>& Other)
    {
        Reserve(Other.Num());
        for (const U& Item : Other) { Emplace(Item); }
    }
    // Destructors run first, because the elements live inside the block that std::free then
    // releases.
    ~TArray() { Empty(); std::free(Data); }

    TArray& operator=(const TArray& Other)
    {
        // Without the self check, Reset would destroy the very elements AppendRange is about to
        // copy. Reset keeps the old block, so copying into an array that is already large enough
        // does not reallocate.
        if (this != &Other) { Reset(); AppendRange(Other.Data, Other.ArrayNum); }
        return *this;
    }
    TArray& operator=(TArray&& Other) noexcept
    {
        if (this != &Other)
        {
            // Destroys and frees this array's own storage before adopting Other's block; Other is
            // left empty.
            Empty(); std::free(Data);
            Data = Other.Data; ArrayNum = Other.ArrayNum; ArrayMax = Other.ArrayMax;
            Other.Data = nullptr; Other.ArrayNum = 0; Other.ArrayMax = 0;
        }
        return *this;
    }
    TArray& operator=(std::initializer_list<T> Init)
    {
        Reset(); AppendRange(Init.begin(), static_cast<int32>(Init.size())); return *this;
    }

    // --- size and access ---
    int32 Num() const { return ArrayNum; }
    int32 Max() const { return ArrayMax; }
    int32 GetSlack() const { return ArrayMax - ArrayNum; }
    bool IsEmpty() const { return ArrayNum == 0; }
    bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < ArrayNum; }
    SIZE_T GetTypeSize() const { return sizeof(T); }
    SIZE_T GetAllocatedSize() const { return static_cast<SIZE_T>(ArrayMax) * sizeof(T); }
    T* GetData() { return Data; }
    const T* GetData() const { return Data; }

    // Every indexed access goes through RangeCheck, a checkf, so an out-of-range index is fatal
    // rather than undefined.
    T& operator[](int32 Index) { RangeCheck(Index); return Data[Index]; }
    const T& operator[](int32 Index) const { RangeCheck(Index); return Data[Index]; }
    // Counts back from the end: with 5 elements, Last() is index 4 and Last(1) is index 3. On an
    // empty array the check sees index -1 and fails.
    T& Last(int32 IndexFromEnd = 0) { RangeCheck(ArrayNum - 1 - IndexFromEnd); return Data[ArrayNum - 1 - IndexFromEnd]; }
    const T& Last(int32 IndexFromEnd = 0) const { RangeCheck(ArrayNum - 1 - IndexFromEnd); return Data[ArrayNum - 1 - IndexFromEnd]; }
    T& Top() { return Last(); }
    const T& Top() const { return Last(); }

    // --- adding ---
    template <typename... ArgsT>
    int32 Emplace(ArgsT&&... Args)
    {
        if (ArrayNum == ArrayMax)
        {
            // The arguments may refer to elements of this array: build the new element before
            // growing moves the old ones.
            T Item(std::forward<ArgsT>(Args)...);
            const int32 Index = AddUninitialized(1);
            new (Data + Index) T(std::move(Item));
            return Index;
        }
        // With slack available, AddUninitialized does not reallocate, so arguments that refer to
        // elements of this array stay valid and the element can be built in place.
        const int32 Index = AddUninitialized(1);
        new (Data + Index) T(std::forward<ArgsT>(Args)...);
        return Index;
    }
    template <typename... ArgsT>
    T& Emplace_GetRef(ArgsT&&... Args)
    {
        // The reference stays valid only until the next call that grows the block.
        const int32 Index = Emplace(std::forward<ArgsT>(Args)...);
        return Data[Index];
    }
    int32 Add(const T& Item) { return Emplace(Item); }
    int32 Add(T&& Item) { return Emplace(std::move(Item)); }
    T& Add_GetRef(const T& Item) { return Emplace_GetRef(Item); }
    T& Add_GetRef(T&& Item) { return Emplace_GetRef(std::move(Item)); }
    void Push(const T& Item) { Add(Item); }
    void Push(T&& Item) { Add(std::move(Item)); }
    // A linear search; when an equal element exists, its index is returned and nothing is added.
    int32 AddUnique(const T& Item)
    {
        const int32 Found = Find(Item);
        return Found != INDEX_NONE ? Found : Add(Item);
    }
    int32 AddDefaulted(int32 Count = 1)
    {
        const int32 Index = AddUninitialized(Count);
        for (int32 I = 0; I < Count; ++I) { new (Data + Index + I) T(); }
        return Index;
    }
    T& AddDefaulted_GetRef()
    {
        const int32 Index = AddDefaulted(1);
        return Data[Index];
    }
    int32 AddZeroed(int32 Count = 1)
    {
        const int32 Index = AddUninitialized(Count);
        // The new slots are filled with zero bytes and no constructor runs.
        std::memset(static_cast<void*>(Data + Index), 0, sizeof(T) * static_cast<SIZE_T>(Count));
        return Index;
    }
    // Grows by Count elements whose memory is not initialised; for trivially constructible types.
    int32 AddUninitialized(int32 Count = 1)
    {
        checkf(Count >= 0, TEXT("TArray::AddUninitialized: negative count %d"), Count);
        const int32 Index = ArrayNum;
        // Passing bGrow makes repeated single additions amortised: see the growth rule in the
        // private Reserve.
        Reserve(ArrayNum + Count, /*bGrow*/ true);
        ArrayNum += Count;
        return Index;
    }
    void Append(const TArray& Other) { AppendRange(Other.Data, Other.ArrayNum); }
    void Append(TArray&& Other)
    {
        // Appending an array to itself falls back to the copying overload; moving would leave
        // moved-from values in the elements being read.
        if (&Other == this) { Append(static_cast<const TArray&>(Other)); return; }
        Reserve(ArrayNum + Other.ArrayNum, true);
        for (int32 I = 0; I < Other.ArrayNum; ++I) { new (Data + ArrayNum + I) T(std::move(Other.Data[I])); }
        ArrayNum += Other.ArrayNum;
        // Destroys Other's moved-from elements but leaves Other's block allocated.
        Other.Empty();
    }
    void Append(const T* Ptr, int32 Count) { AppendRange(Ptr, Count); }
    void Append(std::initializer_list<T> Init) { AppendRange(Init.begin(), static_cast<int32>(Init.size())); }
    TArray& operator+=(const TArray& Other) { Append(Other); return *this; }

    // The copy is taken first because Item may be an element of this array that OpenGap is about
    // to move.
    int32 Insert(const T& Item, int32 Index) { T Copy(Item); return Insert(std::move(Copy), Index); }
    int32 Insert(T&& Item, int32 Index)
    {
        checkf(Index >= 0 && Index <= ArrayNum, TEXT("TArray::Insert: index %d out of bounds (%d)"), Index, ArrayNum);
        OpenGap(Index, 1);
        new (Data + Index) T(std::move(Item));
        return Index;
    }
    int32 Insert(const TArray& Items, int32 Index)
    {
        checkf(Index >= 0 && Index <= ArrayNum, TEXT("TArray::Insert: index %d out of bounds (%d)"), Index, ArrayNum);
        // Items may be this array itself, so it is copied before the gap shifts its elements.
        TArray Copy(Items);
        OpenGap(Index, Copy.ArrayNum);
        for (int32 I = 0; I < Copy.ArrayNum; ++I) { new (Data + Index + I) T(std::move(Copy.Data[I])); }
        return Index;
    }
    int32 InsertDefaulted(int32 Index, int32 Count = 1)
    {
        checkf(Index >= 0 && Index <= ArrayNum, TEXT("TArray::InsertDefaulted: index %d out of bounds (%d)"), Index, ArrayNum);
        OpenGap(Index, Count);
        for (int32 I = 0; I < Count; ++I) { new (Data + Index + I) T(); }
        return Index;
    }
    template <typename... ArgsT>
    T& EmplaceAt_GetRef(int32 Index, ArgsT&&... Args)
    {
        // Built before Insert for the same reason as the copying Insert: the arguments may refer
        // to elements that will move.
        T Item(std::forward<ArgsT>(Args)...);
        const int32 At = Insert(std::move(Item), Index);
        return Data[At];
    }

    // --- removing ---
    void RemoveAt(int32 Index, int32 Count = 1, bool bAllowShrinking = true)
    {
        checkf(Count >= 0 && Index >= 0 && Index + Count <= ArrayNum,
               TEXT("TArray::RemoveAt: range %d+%d out of bounds (%d)"), Index, Count, ArrayNum);
        if (Count == 0) { return; }
        // Move-assigns the tail down over the removed range, then destroys the moved-from slots at
        // the end. Example: [a,b,c,d,e] with RemoveAt(1, 2) moves d,e to slots 1,2, destroys slots
        // 3,4 and leaves [a,d,e]. Capacity is unchanged.
        std::move(Data + Index + Count, Data + ArrayNum, Data + Index);
        DestroyRange(ArrayNum - Count, Count);
        ArrayNum -= Count;
        (void)bAllowShrinking;
    }
    void RemoveAtSwap(int32 Index, int32 Count = 1, bool bAllowShrinking = true)
    {
        checkf(Count >= 0 && Index >= 0 && Index + Count <= ArrayNum,
               TEXT("TArray::RemoveAtSwap: range %d+%d out of bounds (%d)"), Index, Count, ArrayNum);
        for (int32 I = 0; I < Count; ++I)
        {
            const int32 Last = ArrayNum - 1;
            // Each removed slot is filled from the current last element, so order is not kept:
            // RemoveAtSwap(1) on [a,b,c,d] gives [a,d,c].
            if (Index + I != Last) { Data[Index + I] = std::move(Data[Last]); }
            Data[Last].~T();
            --ArrayNum;
        }
        (void)bAllowShrinking;
    }
    // Removes every element equal to Item; returns how many were removed.
    int32 Remove(const T& Item)
    {
        const T Copy(Item); // Item may live in this array
        return RemoveAll([&Copy](const T& E) { return E == Copy; });
    }
    int32 RemoveSingle(const T& Item)
    {
        const int32 Index = Find(Item);
        if (Index == INDEX_NONE) { return 0; }
        RemoveAt(Index);
        return 1;
    }
    int32 RemoveSwap(const T& Item)
    {
        const T Copy(Item);
        int32 Removed = 0;
        for (int32 I = 0; I < ArrayNum;)
        {
            if (Data[I] == Copy) { RemoveAtSwap(I); ++Removed; } else { ++I; }
        }
        return Removed;
    }
    template <typename PredT>
    int32 RemoveAll(PredT Pred)
    {
        // Compacts in one pass: Write trails Read, kept elements move down in order, and the
        // leftover tail is destroyed. Example: removing even values from [1,2,3,4] keeps 1 and 3,
        // so Write ends at 2 and 2 is returned.
        int32 Write = 0;
        for (int32 Read = 0; Read < ArrayNum; ++Read)
        {
            if (!Pred(Data[Read]))
            {
                if (Write != Read) { Data[Write] = std::move(Data[Read]); }
                ++Write;
            }
        }
        const int32 Removed = ArrayNum - Write;
        DestroyRange(Write, Removed);
        ArrayNum = Write;
        return Removed;
    }
    T Pop(bool bAllowShrinking = true)
    {
        RangeCheck(ArrayNum - 1);
        // The last element is moved out before RemoveAt destroys its moved-from slot; popping an
        // empty array fails RangeCheck.
        T Result(std::move(Data[ArrayNum - 1]));
        RemoveAt(ArrayNum - 1, 1, bAllowShrinking);
        return Result;
    }
    void Empty(int32 Slack = 0)
    {
        // Destroys every element but keeps the block; Slack can only enlarge the capacity, never
        // release it.
        DestroyRange(0, ArrayNum);
        ArrayNum = 0;
        if (Slack > ArrayMax) { Reserve(Slack); }
    }
    void Reset(int32 NewSize = 0) { Empty(NewSize); }

    // --- sizing ---
    void SetNum(int32 NewNum, bool bAllowShrinking = true)
    {
        checkf(NewNum >= 0, TEXT("TArray::SetNum: negative size %d"), NewNum);
        // Growing default-constructs the new elements; shrinking destroys the tail through
        // RemoveAt and keeps the capacity.
        if (NewNum > ArrayNum) { AddDefaulted(NewNum - ArrayNum); }
        else if (NewNum < ArrayNum) { RemoveAt(NewNum, ArrayNum - NewNum, bAllowShrinking); }
    }
    void SetNumZeroed(int32 NewNum, bool bAllowShrinking = true)
    {
        // Only growth is zero-filled; a smaller or equal size takes the SetNum path.
        if (NewNum > ArrayNum) { AddZeroed(NewNum - ArrayNum); }
        else { SetNum(NewNum, bAllowShrinking); }
    }
    void SetNumUninitialized(int32 NewNum, bool bAllowShrinking = true)
    {
        if (NewNum > ArrayNum) { AddUninitialized(NewNum - ArrayNum); }
        else { SetNum(NewNum, bAllowShrinking); }
    }
    void Init(const T& Value, int32 Count)
    {
        // Reset(Count) reserves the full capacity up front, so the Emplace loop does not
        // reallocate.
        Reset(Count);
        for (int32 I = 0; I < Count; ++I) { Emplace(Value); }
    }
    // The public form reserves exactly Number slots, with no growth margin.
    void Reserve(int32 Number) { Reserve(Number, false); }
    void Shrink()
    {
        // Reallocates to exactly ArrayNum slots; for an empty array this frees the block and sets
        // Data to null.
        if (ArrayMax != ArrayNum) { Reallocate(ArrayNum); }
    }

    // --- searching ---
    template <typename KeyT>
    int32 Find(const KeyT& Item) const
    {
        // Linear scan with ==, returning the first match. Contains, IndexOfByKey and FindByKey all
        // rely on it.
        for (int32 I = 0; I < ArrayNum; ++I) { if (Data[I] == Item) { return I; } }
        return INDEX_NONE;
    }
    bool Find(const T& Item, int32& OutIndex) const { OutIndex = Find(Item); return OutIndex != INDEX_NONE; }
    int32 FindLast(const T& Item) const
    {
        for (int32 I = ArrayNum - 1; I >= 0; --I) { if (Data[I] == Item) { return I; } }
        return INDEX_NONE;
    }
    bool FindLast(const T& Item, int32& OutIndex) const { OutIndex = FindLast(Item); return OutIndex != INDEX_NONE; }
    template <typename KeyT>
    int32 IndexOfByKey(const KeyT& Key) const { return Find(Key); }
    template <typename PredT>
    int32 IndexOfByPredicate(PredT Pred) const
    {
        for (int32 I = 0; I < ArrayNum; ++I) { if (Pred(Data[I])) { return I; } }
        return INDEX_NONE;
    }
    template <typename PredT>
    int32 FindLastByPredicate(PredT Pred) const
    {
        for (int32 I = ArrayNum - 1; I >= 0; --I) { if (Pred(Data[I])) { return I; } }
        return INDEX_NONE;
    }
    template <typename KeyT>
    T* FindByKey(const KeyT& Key) { const int32 I = Find(Key); return I == INDEX_NONE ? nullptr : Data + I; }
    template <typename KeyT>
    const T* FindByKey(const KeyT& Key) const { const int32 I = Find(Key); return I == INDEX_NONE ? nullptr : Data + I; }
    template <typename PredT>
    T* FindByPredicate(PredT Pred) { const int32 I = IndexOfByPredicate(Pred); return I == INDEX_NONE ? nullptr : Data + I; }
    template <typename PredT>
    const T* FindByPredicate(PredT Pred) const { const int32 I = IndexOfByPredicate(Pred); return I == INDEX_NONE ? nullptr : Data + I; }
    template <typename KeyT>
    bool Contains(const KeyT& Item) const { return Find(Item) != INDEX_NONE; }
    template <typename PredT>
    bool ContainsByPredicate(PredT Pred) const { return IndexOfByPredicate(Pred) != INDEX_NONE; }
    template <typename PredT>
    TArray FilterByPredicate(PredT Pred) const
    {
        TArray Result;
        for (int32 I = 0; I < ArrayNum; ++I) { if (Pred(Data[I])) { Result.Add(Data[I]); } }
        return Result;
    }

    // --- ordering ---
    void Sort() { std::sort(begin(), end(), [](const T& A, const T& B) { return A < B; }); }
    template <typename PredT>
    void Sort(PredT Pred) { std::sort(begin(), end(), Pred); }
    void StableSort() { std::stable_sort(begin(), end(), [](const T& A, const T& B) { return A < B; }); }
    template <typename PredT>
    void StableSort(PredT Pred) { std::stable_sort(begin(), end(), Pred); }
    void Swap(int32 A, int32 B) { RangeCheck(A); RangeCheck(B); std::swap(Data[A], Data[B]); }
    void SwapMemory(int32 A, int32 B) { Swap(A, B); }

    bool operator==(const TArray& Other) const
    {
        if (ArrayNum != Other.ArrayNum) { return false; }
        // Elements are compared pairwise in order; capacity plays no part in equality.
        for (int32 I = 0; I < ArrayNum; ++I) { if (!(Data[I] == Other.Data[I])) { return false; } }
        return true;
    }
    bool operator!=(const TArray& Other) const { return !(*this == Other); }

    // --- iteration ---
    T* begin() { return Data; }
    T* end() { return Data + ArrayNum; }
    const T* begin() const { return Data; }
    const T* end() const { return Data + ArrayNum; }

    // Index-based iterator with RemoveCurrent(), as the engine offers.
    template <bool bConst>
    class TIndexedIterator
    {
        using ArrayT = std::conditional_t<bConst, const TArray, TArray>;
        using RefT = std::conditional_t<bConst, const T&, T&>;
    public:
        explicit TIndexedIterator(ArrayT& InArray) : Array(InArray) {}
        // The iterator holds a reference to the array and an index starting at 0; it converts to
        // false once the index leaves the valid range.
        explicit operator bool() const { return Array.IsValidIndex(Index); }
        TIndexedIterator& operator++() { ++Index; return *this; }
        RefT operator*() const { return Array[Index]; }
        auto* operator->() const { return &Array[Index]; }
        int32 GetIndex() const { return Index; }
        // RemoveCurrent steps the index back because RemoveAt shifts the next element into the
        // current slot. Example: removing at index 2 moves old index 3 into slot 2, the index
        // becomes 1, and the next ++ visits slot 2.
        void RemoveCurrent() { Array.RemoveAt(Index); --Index; }
        void Reset() { Index = 0; }
    private:
        ArrayT& Array;
        int32 Index = 0;
    };
    TIndexedIterator<false> CreateIterator() { return TIndexedIterator<false>(*this); }
    TIndexedIterator<true> CreateConstIterator() const { return TIndexedIterator<true>(*this); }

private:
    void RangeCheck(int32 Index) const
    {
        checkf(Index >= 0 && Index < ArrayNum, TEXT("Array index out of bounds: %d from an array of size %d"), Index, ArrayNum);
    }
    void DestroyRange(int32 Index, int32 Count)
    {
        // For trivially destructible types, no destructor calls are needed, and the loop is
        // skipped at compile time.
        if constexpr (!std::is_trivially_destructible_v<T>)
        {
            for (int32 I = 0; I < Count; ++I) { Data[Index + I].~T(); }
        }
    }
    void Reserve(int32 Number, bool bGrow)
    {
        if (Number <= ArrayMax) { return; }
        int32 NewMax = Number;
        if (bGrow)
        {
            // Growth rule: ArrayMax + ArrayMax/2 + 4, computed in 64 bits and clamped to the int32
            // maximum. Example: 10 slots grow to 19, and 0 grows to 4. When Number is larger than
            // that, Number is used as is.
            const int64 Grown = static_cast<int64>(ArrayMax) + static_cast<int64>(ArrayMax) / 2 + 4;
            if (Grown > NewMax) { NewMax = Grown > 0x7fffffff ? 0x7fffffff : static_cast<int32>(Grown); }
        }
        Reallocate(NewMax);
    }
    void Reallocate(int32 NewMax)
    {
        T* NewData = nullptr;
        if (NewMax > 0)
        {
            // Raw malloc'd memory is used, so element lifetimes are managed by hand with placement
            // new and explicit destructor calls; allocation failure is fatal via checkf.
            NewData = static_cast<T*>(std::malloc(sizeof(T) * static_cast<SIZE_T>(NewMax)));
            checkf(NewData != nullptr, TEXT("TArray: out of memory for %d elements"), NewMax);
            for (int32 I = 0; I < ArrayNum; ++I)
            {
                // Each element is move-constructed into the new block and its source destroyed
                // before the old block is freed. A NewMax of 0 skips this and just frees.
                new (NewData + I) T(std::move(Data[I]));
                Data[I].~T();
            }
        }
        std::free(Data);
        Data = NewData;
        ArrayMax = NewMax;
    }
    void AppendRange(const T* Ptr, int32 Count)
    {
        // A zero or negative count appends nothing.
        if (Count <= 0) { return; }
        // Ptr may point into this array: copy into fresh storage before the old one goes.
        if (Ptr >= Data && Ptr < Data + ArrayNum)
        {
            TArray Copy(Ptr, Count);
            Append(std::move(Copy));
            return;
        }
        // The source lies outside this array here, so growing cannot invalidate Ptr.
        Reserve(ArrayNum + Count, true);
        for (int32 I = 0; I < Count; ++I) { new (Data + ArrayNum + I) T(Ptr[I]); }
        ArrayNum += Count;
    }
    // Moves [Index, Num) up by Count, leaving Count raw slots at Index.
    void OpenGap(int32 Index, int32 Count)
    {
        Reserve(ArrayNum + Count, true);
        // Walks from the top down, so each element moves into a slot past the old end or one
        // already vacated. Example: [a,b,c] with OpenGap(1, 2) moves c to 4, then b to 3, and
        // leaves raw slots 1 and 2.
        for (int32 I = ArrayNum - 1; I >= Index; --I)
        {
            new (Data + I + Count) T(std::move(Data[I]));
            Data[I].~T();
        }
        ArrayNum += Count;
    }

    // Data holds ArrayMax slots, of which the first ArrayNum are constructed; the rest are raw
    // memory.
    T* Data = nullptr;
    int32 ArrayNum = 0;
    int32 ArrayMax = 0;
};

template <typename T>
uint32 GetTypeHash(const TArray<T>& Array)
{
    // Order-sensitive: each element's hash is folded in with HashCombine in array order, and an
    // empty array hashes to 0.
    uint32 Hash = 0;
    for (const T& Item : Array) { Hash = HashCombine(Hash, GetTypeHash(Item)); }
    return Hash;
}

// A fixed inline-capacity array; the layer keeps it a plain TArray.
template <typename T, int32 N>
using TInlineArray = TArray<T>;
