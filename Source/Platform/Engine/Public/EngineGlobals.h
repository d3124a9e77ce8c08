#pragma once

// The engine's globals: GEngine (see Engine/Engine.h) and the frame counter (Core's GFrameCounter).

#include "CoreGlobals.h"
#include "Engine/Engine.h"
