#pragma once

#include "HAL/CriticalSection.h"

// Holds a critical section for the lifetime of the object.
class FScopeLock
{
public:
    explicit FScopeLock(FCriticalSection* InSection) : Section(InSection) { Section->Lock(); }
    ~FScopeLock() { Unlock(); }
    FScopeLock(const FScopeLock&) = delete;
    FScopeLock& operator=(const FScopeLock&) = delete;

    // Releases the section early; the destructor then does nothing.
    void Unlock()
    {
        if (Section)
        {
            Section->Unlock();
            Section = nullptr;
        }
    }

private:
    FCriticalSection* Section;
};

// Releases a held critical section for the lifetime of the object and takes it back afterwards.
class FScopeUnlock
{
public:
    explicit FScopeUnlock(FCriticalSection* InSection) : Section(InSection) { Section->Unlock(); }
    ~FScopeUnlock() { Section->Lock(); }
    FScopeUnlock(const FScopeUnlock&) = delete;
    FScopeUnlock& operator=(const FScopeUnlock&) = delete;

private:
    FCriticalSection* Section;
};
