#pragma once

// What the header tool's Name.gen.cpp files include.

#include "UObject/Object.h"
#include "UObject/FunctionInvoker.h"
#include "UObject/PropertyType.h"
#include "UObject/ReflectionParams.h"

#include <cstddef>
#include <new>
#include <type_traits>
#include <typeinfo>

// offsetof is used on the reflected members of classes that are not standard-layout, which
// GCC and Clang support for classes without virtual bases.
#define QV_GENERATED_CODE_BEGIN \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")
#define QV_GENERATED_CODE_END _Pragma("GCC diagnostic pop")

// Runs the constructor of T in the memory NewObject prepared: the FObjectInitializer one when T
// has it, else the default one. Expanded in a member template of the generated code's friend
// struct, which is what gives it access to protected constructors.
#define QV_CONSTRUCT_OBJECT(T, Initializer)                                                        \
    do                                                                                             \
    {                                                                                              \
        if constexpr (!std::is_abstract_v<T>)                                                      \
        {                                                                                          \
            if constexpr (requires { T(Initializer); })                                            \
            {                                                                                      \
                new (Initializer.GetObj()) T(Initializer);                                         \
            }                                                                                      \
            else                                                                                   \
            {                                                                                      \
                new (Initializer.GetObj()) T();                                                    \
            }                                                                                      \
        }                                                                                          \
    } while (0)
