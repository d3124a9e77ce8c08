#pragma once

#include "CoreMinimal.h"
#include "QuorvinDelegates.generated.h"

/** A Blueprint-bindable event without arguments (screen-object mouse events, gadget ends). */
DECLARE_DYNAMIC_DELEGATE(FQVDynamicDelegate);

/**
 * Holds no data: its presence makes the reflection generator process this header, which declares
 * the module's delegate types.
 */
USTRUCT()
struct QUORVIN_API FQuorvinDelegateCompileHelper
{
    GENERATED_BODY()
};
