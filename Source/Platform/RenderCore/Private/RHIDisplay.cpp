/*
 * Keeps the display's screen modes behind a mutex: the setter replaces the whole list, and the
 * getter copies it out, optionally keeping one entry per size.
 */
#include "RHI.h"

#include <mutex>

namespace
{
struct FDisplayModes
{
    std::mutex Mutex;
    FScreenResolutionArray Modes;
};

FDisplayModes& DisplayModes()
{
    static FDisplayModes Instance;
    return Instance;
}
} // namespace

bool RHIGetAvailableResolutions(FScreenResolutionArray& Resolutions, bool bIgnoreRefreshRate)
{
    Resolutions.Reset();
    FDisplayModes& State = DisplayModes();
    std::lock_guard Lock(State.Mutex);
    for (const FScreenResolutionRHI& Mode : State.Modes)
    {
        // With bIgnoreRefreshRate the first mode of each size wins: 1920x1080 at 60 and then at
        // 144 keeps only the 60 entry.
        const bool bListed = bIgnoreRefreshRate && Resolutions.ContainsByPredicate([&Mode](const FScreenResolutionRHI& Other)
        {
            return Other.Width == Mode.Width && Other.Height == Mode.Height;
        });
        if (!bListed)
        {
            Resolutions.Add(Mode);
        }
    }
    // Returns false when no modes have been set.
    return Resolutions.Num() > 0;
}

void RHISetAvailableResolutions(const FScreenResolutionArray& Resolutions)
{
    FDisplayModes& State = DisplayModes();
    std::lock_guard Lock(State.Mutex);
    State.Modes = Resolutions;
}
