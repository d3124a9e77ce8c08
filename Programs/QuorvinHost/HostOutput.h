#pragma once

// The host's lines on standard output, flushed at once so a test reading them sees each as it comes.

#include "CoreMinimal.h"

void HostSay(const FString& Line);
