#pragma once

// Render thread: a draw group (FGPUDrawGroupScope) as the CPU draws it. While one is open, a
// material draw that may pair (FMaterialPairing) waits for the next draw; when that is its
// partner, the two are shaded in one pass (Canvas.cpp). Anything else, and the group's end, runs
// the waiting draw first.
void BeginCPUDrawGroup_RenderThread();
void EndCPUDrawGroup_RenderThread();
