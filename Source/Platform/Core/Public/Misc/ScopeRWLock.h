/*
 * RAII guards over an FRWLock: FReadScopeLock holds the shared read lock and FWriteScopeLock the
 * exclusive write lock for the guard's lifetime; each keeps a reference, so the lock must outlive
 * the guard.
 */
#pragma once

#include "HAL/CriticalSection.h"

class FReadScopeLock
{
public:
    explicit FReadScopeLock(FRWLock& InLock) : Lock(InLock) { Lock.ReadLock(); }
    ~FReadScopeLock() { Lock.ReadUnlock(); }
    FReadScopeLock(const FReadScopeLock&) = delete;
    FReadScopeLock& operator=(const FReadScopeLock&) = delete;

private:
    FRWLock& Lock;
};

class FWriteScopeLock
{
public:
    explicit FWriteScopeLock(FRWLock& InLock) : Lock(InLock) { Lock.WriteLock(); }
    ~FWriteScopeLock() { Lock.WriteUnlock(); }
    FWriteScopeLock(const FWriteScopeLock&) = delete;
    FWriteScopeLock& operator=(const FWriteScopeLock&) = delete;

private:
    FRWLock& Lock;
};
