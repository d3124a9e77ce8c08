/*
 * Declares the LogHttp category, defined in HttpModule.cpp.
 */
#pragma once

#include "CoreMinimal.h"

DECLARE_LOG_CATEGORY_EXTERN(LogHttp, Log, All)
