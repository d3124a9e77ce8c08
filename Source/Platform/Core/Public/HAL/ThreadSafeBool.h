/*
 * A boolean flag that several threads may read and write. Every load, store and exchange uses
 * std::atomic's default sequentially consistent ordering.
 */
#pragma once

#include "HAL/Platform.h"

#include <atomic>

class FThreadSafeBool
{
public:
    FThreadSafeBool(bool bValue = false) : Value(bValue) {}
    // Copying loads the other flag's current value, because std::atomic itself cannot be copied.
    FThreadSafeBool(const FThreadSafeBool& Other) : Value(static_cast<bool>(Other)) {}

    operator bool() const { return Value.load(); }
    FThreadSafeBool& operator=(bool bNewValue)
    {
        Value.store(bNewValue);
        return *this;
    }
    bool operator==(bool bOther) const { return Value.load() == bOther; }
    bool operator!=(bool bOther) const { return Value.load() != bOther; }

    // Sets the new value and returns the old one.
    bool AtomicSet(bool bNewValue) { return Value.exchange(bNewValue); }

private:
    std::atomic<bool> Value;
};
