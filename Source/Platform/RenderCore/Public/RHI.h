#pragma once

// Device limits and the display's modes. No graphics device stands behind this build, so the
// limits are plain values a host or a test may change, and the modes are what a host reports.

#include "Containers/Array.h"
#include "HAL/Platform.h"

#include <atomic>

// The largest texture side the device accepts (16384 unless changed).
extern RENDERCORE_API std::atomic<int32> GMaxTextureDimensions;

// One display mode of the device's display.
struct FScreenResolutionRHI
{
    uint32 Width = 0;
    uint32 Height = 0;
    uint32 RefreshRate = 0;
};
using FScreenResolutionArray = TArray<FScreenResolutionRHI>;

// The display modes of the display the host shows on. False, leaving Resolutions empty, when
// the host has none to report (the offscreen host has no display). With bIgnoreRefreshRate,
// modes that differ only in their refresh rate are listed once (with the first such rate).
RENDERCORE_API bool RHIGetAvailableResolutions(FScreenResolutionArray& Resolutions, bool bIgnoreRefreshRate);
// Set by a host that has a display (and by tests); an empty array means no display.
RENDERCORE_API void RHISetAvailableResolutions(const FScreenResolutionArray& Resolutions);
