#pragma once

// The object system: objects, classes and reflection, object pointers, iteration, garbage
// collection.

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/UObjectIterator.h"
#include "UObject/GCObject.h"
#include "UObject/WeakObjectPtr.h"
#include "UObject/StrongObjectPtr.h"
