#pragma once

#include "CoreMinimal.h"

struct FQuorvinEffectsOptions;
struct FQuorvinTheme;

/**
 * Checks of the numbers a theme brings in: a value that is no finite number (NaN, infinity)
 * blanks or poisons every pixel it reaches, so such a theme or effects option set is refused where
 * it enters, keeping what was there.
 */
namespace QVThemeValues
{
/** The name of the first field of Options that is no finite number; empty when all are. */
QUORVIN_API FString FindNonFinite(const FQuorvinEffectsOptions& Options);
/** The same for a whole theme, its effects options included (as "EffectsOptions.<field>"). */
QUORVIN_API FString FindNonFinite(const FQuorvinTheme& Theme);
/** The name of the colour's first channel that is no finite number; empty when all are. */
QUORVIN_API FString FindNonFinite(const FLinearColor& Color, const TCHAR* Name);
/**
 * True when Found is empty; else logs "ERROR :: <Caller> :: '<Found>' is not a finite number:
 * refused, the previous value is kept." and returns false.
 */
QUORVIN_API bool AcceptOrLog(const FString& Found, const TCHAR* Caller);
} // namespace QVThemeValues
