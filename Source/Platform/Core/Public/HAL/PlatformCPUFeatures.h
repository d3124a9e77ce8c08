#pragma once

// Which extended x86-64 instruction sets this CPU (and the OS) offers, for code that keeps a
// portable path and adds paths compiled for more. The build's baseline is plain x86-64 (SSE2):
// code for more is compiled as functions of their own target, between
// PLATFORM_TARGET_AVX2_BEGIN and PLATFORM_TARGET_AVX2_END (or the F16C pair), and called only
// when HasAVX2 (HasF16C) says so.
// Headers are included before the BEGIN line, so no inline function of theirs is compiled (and
// shared with other files) for the wider target.

#include "HAL/Platform.h"

struct CORE_API FPlatformCPUFeatures
{
    // F16C half-float conversion, with the AVX register state enabled by the OS.
    static bool HasF16C();
    // AVX2, FMA and F16C, with the AVX register state enabled by the OS.
    static bool HasAVX2();
    // Tests: with true, both checks above answer false, so that the portable paths run.
    static void ForcePortable(bool bPortable);
    static bool IsPortableForced();
};

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define PLATFORM_CPU_X86_TARGETS 1
#if defined(__clang__)
#define PLATFORM_TARGET_AVX2_BEGIN \
    _Pragma("clang attribute push (__attribute__((target(\"avx,avx2,fma,f16c\"))), apply_to = function)")
#define PLATFORM_TARGET_AVX2_END _Pragma("clang attribute pop")
#define PLATFORM_TARGET_F16C_BEGIN \
    _Pragma("clang attribute push (__attribute__((target(\"avx,f16c\"))), apply_to = function)")
#define PLATFORM_TARGET_F16C_END _Pragma("clang attribute pop")
#else
#define PLATFORM_TARGET_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx,avx2,fma,f16c\")")
#define PLATFORM_TARGET_AVX2_END _Pragma("GCC pop_options")
#define PLATFORM_TARGET_F16C_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx,f16c\")")
#define PLATFORM_TARGET_F16C_END _Pragma("GCC pop_options")
#endif
#else
#define PLATFORM_CPU_X86_TARGETS 0
#define PLATFORM_TARGET_AVX2_BEGIN
#define PLATFORM_TARGET_AVX2_END
#define PLATFORM_TARGET_F16C_BEGIN
#define PLATFORM_TARGET_F16C_END
#endif
