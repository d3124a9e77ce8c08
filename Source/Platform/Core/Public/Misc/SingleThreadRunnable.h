#pragma once

// The interface a runnable offers for being driven without a thread of its own: whoever drives it
// calls Tick repeatedly in place of the runnable's Run loop (see FRunnable::GetSingleThreadInterface).

#include "HAL/Platform.h"

class CORE_API FSingleThreadRunnable
{
public:
    virtual ~FSingleThreadRunnable() = default;

    // One slice of the runnable's work on the calling thread.
    virtual void Tick() = 0;
};
