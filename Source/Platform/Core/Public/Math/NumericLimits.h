#pragma once

// Limits of the fixed-size types, as macros (MAX_int32, MAX_flt, ...) and as TNumericLimits<T>.

#include "HAL/Platform.h"

#include <limits>

#define MIN_uint8 ((uint8)0x00)
#define MIN_uint16 ((uint16)0x0000)
#define MIN_uint32 ((uint32)0x00000000)
#define MIN_uint64 ((uint64)0x0000000000000000)
#define MIN_int8 ((int8)-128)
#define MIN_int16 ((int16)-32768)
#define MIN_int32 ((int32)(-2147483647 - 1))
#define MIN_int64 ((int64)(-9223372036854775807LL - 1))

#define MAX_uint8 ((uint8)0xff)
#define MAX_uint16 ((uint16)0xffff)
#define MAX_uint32 ((uint32)0xffffffffu)
#define MAX_uint64 ((uint64)0xffffffffffffffffULL)
#define MAX_int8 ((int8)0x7f)
#define MAX_int16 ((int16)0x7fff)
#define MAX_int32 ((int32)0x7fffffff)
#define MAX_int64 ((int64)0x7fffffffffffffffLL)

// Smallest positive normal value and largest finite value.
#define MIN_flt (1.175494351e-38F)
#define MAX_flt (3.402823466e+38F)
#define MIN_dbl (2.2250738585072014e-308)
#define MAX_dbl (1.7976931348623158e+308)

// Min() is the smallest normal value for floating-point types (as std::numeric_limits::min),
// Lowest() the most negative finite one.
template <typename T>
struct TNumericLimits
{
    static constexpr T Min() { return std::numeric_limits<T>::min(); }
    static constexpr T Max() { return std::numeric_limits<T>::max(); }
    static constexpr T Lowest() { return std::numeric_limits<T>::lowest(); }
};

template <typename T> struct TNumericLimits<const T> : TNumericLimits<T> {};
template <typename T> struct TNumericLimits<volatile T> : TNumericLimits<T> {};
template <typename T> struct TNumericLimits<const volatile T> : TNumericLimits<T> {};
