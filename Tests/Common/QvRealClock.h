#pragma once

// The real monotonic clock, in seconds, whatever test clock is installed: for the bounds that only
// keep a fault from hanging a run, which must run out even while a test holds its clock still.

#include "HAL/PlatformTime.h"

namespace QvTest
{
inline double RealSeconds()
{
    return FPlatformTime::ToSeconds64(FPlatformTime::Cycles64());
}
} // namespace QvTest
