#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/QVVTEmulatorEdit.h"

#include <mutex>

/**
 * Edit arrays of payloads that are done with, kept for the emulator's next payloads. A flood of
 * output records hundreds of thousands of edits a frame: grown anew in every payload, the array
 * is copied at each growth and its fresh pages are faulted in one by one, which cost more than the
 * recording itself. A kept array comes back emptied with its capacity and its pages.
 *
 * A payload gives its array back from whichever thread lets it go (the screen worker, usually);
 * the emulator takes them on the game thread.
 */
class QUORVIN_API FQVVTEditStorageRecycler
{
public:
    /**
     * Arrays kept at most: enough for the pieces of a flood in flight (the one being recorded,
     * a frame's or two's handed over early and waiting for the worker, those replaying).
     */
    static constexpr int32 MaxKept = 32;
    /** An array with more room than this (in edits, 1 MiB) goes back to the heap: 32 MiB kept at most. */
    static constexpr int32 MaxKeptEdits = 1 << 16;

    /** Keeps Edits' storage for a later Take, or frees it when enough are kept. */
    void Give(TArray<FQVVTEmulatorEdit>&& Edits);
    /** Moves a kept array, emptied, into Out; false when none is kept (Out is left as it was). */
    bool Take(TArray<FQVVTEmulatorEdit>& Out);
    int32 NumKept() const;

private:
    mutable std::mutex Mutex;
    TArray<TArray<FQVVTEmulatorEdit>> Kept;
};
