/*
 * Each GetTypeHash maps a built-in value to a uint32: types of 32 bits or fewer are widened or
 * have their bits reinterpreted, 64-bit values are folded into 32, and pointers and enums go on to
 * the integer overloads. HashCombine and HashCombineFast mix two hashes into one, and other
 * headers build their own overloads from these.
 */
#pragma once

// GetTypeHash overloads for built-in key types and HashCombine.

#include "HAL/Platform.h"
#include <cstring>
#include <type_traits>

inline uint32 HashCombine(uint32 A, uint32 C)
{
    // Bob Jenkins' 96-bit mix, with a fixed golden-ratio middle word.
    uint32 B = 0x9e3779b9u;
    A += B;
    A -= B; A -= C; A ^= (C >> 13);
    B -= C; B -= A; B ^= (A << 8);
    C -= A; C -= B; C ^= (B >> 13);
    A -= B; A -= C; A ^= (C >> 12);
    B -= C; B -= A; B ^= (A << 16);
    C -= A; C -= B; C ^= (B >> 5);
    A -= B; A -= C; A ^= (C >> 3);
    B -= C; B -= A; B ^= (A << 10);
    C -= A; C -= B; C ^= (B >> 15);
    return C;
}

// Order-independent variant for set-like hashes.
inline uint32 HashCombineFast(uint32 A, uint32 B)
{
    return A ^ (B + 0x9e3779b9u + (A << 6) + (A >> 2));
}

inline uint32 GetTypeHash(uint8 V) { return V; }
// Signed values convert modulo 2^32, so int8(-1) hashes to 0xFFFFFFFF, not 0xFF.
inline uint32 GetTypeHash(int8 V) { return static_cast<uint32>(V); }
inline uint32 GetTypeHash(uint16 V) { return V; }
inline uint32 GetTypeHash(int16 V) { return static_cast<uint32>(V); }
inline uint32 GetTypeHash(uint32 V) { return V; }
inline uint32 GetTypeHash(int32 V) { return static_cast<uint32>(V); }
// Low word plus 23 times the high word: for V = 0x100000005 this is 5 + 23 = 28.
inline uint32 GetTypeHash(uint64 V) { return static_cast<uint32>(V) + (static_cast<uint32>(V >> 32) * 23); }
inline uint32 GetTypeHash(int64 V) { return GetTypeHash(static_cast<uint64>(V)); }
// These go through the uint64 form, so equal values hash alike whichever 64-bit type they have.
inline uint32 GetTypeHash(long long V) { return GetTypeHash(static_cast<uint64>(V)); }
inline uint32 GetTypeHash(unsigned long long V) { return GetTypeHash(static_cast<uint64>(V)); }
// Goes through uint8 first, so a negative char hashes to at most 255 instead of sign-extending.
inline uint32 GetTypeHash(char V) { return static_cast<uint32>(static_cast<uint8>(V)); }
inline uint32 GetTypeHash(char16_t V) { return V; }
inline uint32 GetTypeHash(char32_t V) { return V; }
inline uint32 GetTypeHash(bool V) { return V ? 1u : 0u; }
inline uint32 GetTypeHash(float V)
{
    if (V == 0.0f) { V = 0.0f; } // -0 and +0 hash alike
    uint32 Bits; std::memcpy(&Bits, &V, sizeof Bits); return Bits;
}
inline uint32 GetTypeHash(double V)
{
    if (V == 0.0) { V = 0.0; }
    // The 64 bits fold through the uint64 overload, so a float and a double of the same value
    // generally hash differently.
    uint64 Bits; std::memcpy(&Bits, &V, sizeof Bits); return GetTypeHash(Bits);
}
inline uint32 GetTypeHash(const void* P)
{
    // Drops the low four bits before hashing, so addresses differing only there hash alike.
    const UPTRINT V = reinterpret_cast<UPTRINT>(P) >> 4;
    return GetTypeHash(static_cast<uint64>(V));
}
template <typename T>
inline uint32 GetTypeHash(T* P) { return GetTypeHash(static_cast<const void*>(P)); }

// Hashes as the underlying integer, so an enum value and the same integer hash alike.
template <typename E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
inline uint32 GetTypeHash(E V)
{
    return GetTypeHash(static_cast<std::underlying_type_t<E>>(V));
}
