/*
 * A 64-bit counter with TThreadSafeCounter's operations and return values.
 */
#pragma once

#include "HAL/ThreadSafeCounter.h"

class FThreadSafeCounter64 : public TThreadSafeCounter<int64>
{
public:
    using TThreadSafeCounter::TThreadSafeCounter;
};
