#pragma once

// TQueue: an unbounded first-in first-out queue between threads, without locks.
//
// A linked list with a sentinel node. Producers swing Head to their new node and then link the
// previous head to it; the single consumer follows Tail's links. With EQueueMode::Spsc one thread
// enqueues, with EQueueMode::Mpsc any number do; in both modes exactly one thread at a time may
// dequeue, peek or empty the queue. Items from one producer come out in the order it put them in.
// A node whose producer has swung Head but not linked it yet is not visible to the consumer, so
// IsEmpty may briefly report true while an Enqueue is still in progress.

#include "CoreTypes.h"

#include <atomic>
#include <utility>

enum class EQueueMode
{
    Spsc, // single producer, single consumer
    Mpsc, // multiple producers, single consumer
};

template <typename T, EQueueMode Mode = EQueueMode::Spsc>
class TQueue
{
public:
    using FElementType = T;

    TQueue()
    {
        FNode* Sentinel = new FNode();
        Head.store(Sentinel, std::memory_order_relaxed);
        Tail = Sentinel;
    }
    ~TQueue()
    {
        while (Tail != nullptr)
        {
            FNode* Next = Tail->NextNode.load(std::memory_order_relaxed);
            delete Tail;
            Tail = Next;
        }
    }
    TQueue(const TQueue&) = delete;
    TQueue& operator=(const TQueue&) = delete;

    // Producer side. Returns true once the item is queued.
    bool Enqueue(const T& Item) { return Push(new FNode(Item)); }
    bool Enqueue(T&& Item) { return Push(new FNode(std::move(Item))); }

    // Consumer side: moves the oldest item into OutItem; false if the queue is empty.
    bool Dequeue(T& OutItem)
    {
        FNode* Next = Tail->NextNode.load(std::memory_order_acquire);
        if (Next == nullptr) { return false; }
        OutItem = std::move(Next->Item);
        Advance(Next);
        return true;
    }
    // Drops the oldest item; false if the queue is empty.
    bool Pop()
    {
        FNode* Next = Tail->NextNode.load(std::memory_order_acquire);
        if (Next == nullptr) { return false; }
        Advance(Next);
        return true;
    }
    // Copies the oldest item without removing it.
    bool Peek(T& OutItem) const
    {
        const T* Item = Peek();
        if (Item == nullptr) { return false; }
        OutItem = *Item;
        return true;
    }
    // The oldest item, or null; valid until it is dequeued.
    T* Peek()
    {
        FNode* Next = Tail->NextNode.load(std::memory_order_acquire);
        return Next ? &Next->Item : nullptr;
    }
    const T* Peek() const
    {
        const FNode* Next = Tail->NextNode.load(std::memory_order_acquire);
        return Next ? &Next->Item : nullptr;
    }
    bool IsEmpty() const { return Tail->NextNode.load(std::memory_order_acquire) == nullptr; }
    void Empty() { while (Pop()) {} }

private:
    struct FNode
    {
        FNode() = default;
        template <typename ArgT>
        explicit FNode(ArgT&& InItem) : Item(std::forward<ArgT>(InItem)) {}

        std::atomic<FNode*> NextNode{nullptr};
        T Item{};
    };

    bool Push(FNode* NewNode)
    {
        FNode* Previous;
        if constexpr (Mode == EQueueMode::Mpsc)
        {
            Previous = Head.exchange(NewNode, std::memory_order_acq_rel);
        }
        else
        {
            Previous = Head.load(std::memory_order_relaxed);
            Head.store(NewNode, std::memory_order_relaxed);
        }
        // Publishes the node's item to the consumer.
        Previous->NextNode.store(NewNode, std::memory_order_release);
        return true;
    }

    // Next becomes the new sentinel; its item has been taken, so it is reset to free what it held.
    void Advance(FNode* Next)
    {
        FNode* OldTail = Tail;
        Tail = Next;
        Next->Item = T();
        delete OldTail;
    }

    std::atomic<FNode*> Head; // newest node, written by producers
    FNode* Tail;              // sentinel before the oldest item, owned by the consumer
};
