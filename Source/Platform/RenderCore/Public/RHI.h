#pragma once

// Device limits. No graphics device stands behind this build, so the limits are plain values a
// host or a test may change.

#include "HAL/Platform.h"

#include <atomic>

// The largest texture side the device accepts (16384 unless changed).
extern RENDERCORE_API std::atomic<int32> GMaxTextureDimensions;
