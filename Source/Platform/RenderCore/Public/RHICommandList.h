#pragma once

// The command list a render command receives. There is no graphics device here: render commands
// do their work on the CPU, so the list carries nothing; it exists so commands are written with
// the engine's signature.

#include "HAL/Platform.h"

class RENDERCORE_API FRHICommandListImmediate
{
public:
    static FRHICommandListImmediate& Get();

private:
    FRHICommandListImmediate() = default;
};
