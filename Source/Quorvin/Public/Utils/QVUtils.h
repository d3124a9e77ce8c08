#pragma once

#include "CoreMinimal.h"

namespace QVUtils
{
/**
 * Prefix, "_", then the value of a process-wide counter before its increment, as an FName
 * (QuorvinWorker_0, QuorvinFilter_7, ...). Every prefix shares the one counter, so suffixes are
 * unique across prefixes. Safe from any thread.
 */
QUORVIN_API FName GenUniqueName(const FString& Prefix);
} // namespace QVUtils
