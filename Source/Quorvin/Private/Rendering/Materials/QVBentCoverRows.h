#pragma once

// The bent scan-line cover of every pixel of a master screen target, kept from frame to frame.
// A pixel's cover depends on the target's and the picture's sizes, the flips, the bend and the
// scan lines alone, none of which change from frame to frame as a rule, while working it out is a
// good part of the master screen's geometry: each row is worked out once, by the thread that
// shades it first, and read back by the frames after it.

#include "CoreMinimal.h"

#include <atomic>
#include <memory>

/** What a target's covers depend on; all of it must match for them to be read back. */
struct FQVBentCoverKey
{
    /** Which build of the kernel works them out (their float arithmetic differs in the last places). */
    int32 Build = 0;
    int32 SizeX = 0;
    int32 SizeY = 0;
    float Width = 0.0f;
    float Height = 0.0f;
    float Barrel = 0.0f;
    int32 Gap = 0;
    int32 Thickness = 0;
    int32 bFlipH = 0;
    int32 bFlipV = 0;
};

class FQVBentCoverRows
{
public:
    /**
     * The covers kept for Key (new and empty when none are kept; the few kept last stay); null for
     * a target of no pixels or too many to keep, whose covers are worked out every draw.
     */
    static TSharedPtr<FQVBentCoverRows> Find(const FQVBentCoverKey& Key);

    explicit FQVBentCoverRows(const FQVBentCoverKey& InKey);

    bool Matches(const FQVBentCoverKey& Other) const;

    /** Row Y's covers (SizeX of them) once they are written, else null. */
    const float* ReadyRow(int32 Y) const;

    /**
     * Row Y to be written by the caller (then Publish), or null when it is written or being
     * written already: only one thread writes a row.
     */
    float* ClaimRow(int32 Y);

    /** Makes row Y, written after ClaimRow, readable by every thread. */
    void Publish(int32 Y);

private:
    enum ERowState : uint8
    {
        Empty,
        Writing,
        Ready,
    };

    FQVBentCoverKey Key;
    TArray<float> Covers;
    std::unique_ptr<std::atomic<uint8>[]> States;
};
