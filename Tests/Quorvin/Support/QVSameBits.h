#pragma once

// Bit-for-bit comparison of colours for tests: a colour compares equal only to the very same bits,
// so not-a-number channels find themselves and 0 and -0 stay apart, unlike operator==. Written
// here rather than taken from the product, so that a check built on it does not share a fault
// with the code it checks.

#include "CoreMinimal.h"

#include <cstring>

inline bool SameBits(const FLinearColor& A, const FLinearColor& B) { return std::memcmp(&A, &B, sizeof(FLinearColor)) == 0; }
inline bool SameBits(const FColor& A, const FColor& B) { return std::memcmp(&A, &B, sizeof(FColor)) == 0; }
