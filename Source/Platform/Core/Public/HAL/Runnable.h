#pragma once

// Work that runs on its own thread (see FRunnableThread). On the new thread Init runs first; if
// it returns true, Run runs and then Exit. Stop is called from another thread to ask Run to end.

#include "HAL/Platform.h"

class FSingleThreadRunnable;

class CORE_API FRunnable
{
public:
    virtual ~FRunnable() = default;

    virtual bool Init() { return true; }
    // Returns the thread's exit code.
    virtual uint32 Run() = 0;
    virtual void Stop() {}
    virtual void Exit() {}
    // The runnable's interface for being ticked without a thread (Misc/SingleThreadRunnable.h), or
    // null when it offers none.
    virtual FSingleThreadRunnable* GetSingleThreadInterface() { return nullptr; }
};
