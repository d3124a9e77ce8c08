#pragma once

// Integer counters shared between threads. Increment and Decrement return the new value;
// Add, Subtract, Set and Reset return the value held before the change.

#include "HAL/Platform.h"

#include <atomic>

template <typename T>
class TThreadSafeCounter
{
public:
    using IntegerType = T;

    TThreadSafeCounter() = default;
    explicit TThreadSafeCounter(T Value) : Counter(Value) {}
    TThreadSafeCounter(const TThreadSafeCounter& Other) : Counter(Other.GetValue()) {}
    TThreadSafeCounter& operator=(const TThreadSafeCounter& Other) = delete;

    T Increment() { return Counter.fetch_add(1) + 1; }
    T Decrement() { return Counter.fetch_sub(1) - 1; }
    T Add(T Amount) { return Counter.fetch_add(Amount); }
    T Subtract(T Amount) { return Counter.fetch_sub(Amount); }
    T Set(T Value) { return Counter.exchange(Value); }
    T Reset() { return Counter.exchange(0); }
    T GetValue() const { return Counter.load(); }

private:
    std::atomic<T> Counter{0};
};

class FThreadSafeCounter : public TThreadSafeCounter<int32>
{
public:
    using TThreadSafeCounter::TThreadSafeCounter;
};
