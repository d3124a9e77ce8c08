#pragma once

// The host's lines on standard output, flushed at once so a test reading them sees each as it comes.

#include "CoreMinimal.h"

void HostSay(const FString& Line);

/** A line on standard error, for a fault that makes the run fail (flushed like HostSay's). */
void HostSayError(const FString& Line);
