#pragma once

// What the engine loop's collection schedule asks: objects made, and objects newly marked as
// garbage, since the last collection began (any thread may make or mark them), and objects whose
// FinishDestroy an earlier collection had to put off (retried by the next one; game thread).

#include "CoreMinimal.h"

COREUOBJECT_API int32 GetNumObjectsCreatedSinceCollection();
COREUOBJECT_API int32 GetNumGarbageMarksSinceCollection();
COREUOBJECT_API int32 GetNumObjectsAwaitingFinishDestroy();
