#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"

/**
 * The threads of one flatten: the calling thread and up to NumHelpers pool workers take the slices
 * in order, one at a time, until none is left. Body(Slice, Member) runs once per slice; Member is
 * 0 on the calling thread and 1 .. NumHelpers on the helpers, so each thread taking part can keep
 * scratch of its own. Returns when every slice has run.
 *
 * Unlike ParallelFor, the caller waits for the last slices awake for a short while before it
 * sleeps (pausing, then yielding its core): they are short by then, and being woken costs a
 * flatten more than the wait.
 */
namespace QVFlattenTeam
{
void Run(int32 NumSlices, int32 NumHelpers, TFunctionRef<void(int32 Slice, int32 Member)> Body);
} // namespace QVFlattenTeam
