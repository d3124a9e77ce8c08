#pragma once

#include "CoreMinimal.h"

#include <mutex>

struct FQVVTEmulatorEdit;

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
    /** Arrays kept at most: the one being recorded, those waiting for the worker and one replaying. */
    static constexpr int32 MaxKept = 8;
    /** An array with more room than this (in edits, 4 MiB) goes back to the heap. */
    static constexpr int32 MaxKeptEdits = 1 << 18;

    /** Keeps Edits' storage for a later Take, or frees it when enough are kept. */
    void Give(TArray<FQVVTEmulatorEdit>&& Edits);
    /** Moves a kept array, emptied, into Out; false when none is kept (Out is left as it was). */
    bool Take(TArray<FQVVTEmulatorEdit>& Out);
    int32 NumKept() const;

private:
    mutable std::mutex Mutex;
    TArray<TArray<FQVVTEmulatorEdit>> Kept;
};
