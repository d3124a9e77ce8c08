#pragma once

// The tables the header tool's generated code fills in, one set per reflected type. They are
// plain constants; UClass::CreateFromParams and UScriptStruct::CreateFromParams turn them into
// reflection objects on first use.

#include "UObject/ObjectMacros.h"
#include "UObject/ReflectionMetaData.h"

#include <new>
#include <type_traits>
#include <typeinfo>

struct FPropertyType;

struct FPropertyParams
{
    const TCHAR* Name;
    const TCHAR* CppType;
    const FPropertyType* Type;
    SIZE_T Offset;
    int32 ArrayDim;
    EPropertyFlags Flags;
    int32 SpecifierFirst, SpecifierCount;
    int32 MetaDataFirst, MetaDataCount;
    const TCHAR* DefaultValue;
};

struct FFunctionParameterParams
{
    const TCHAR* Name;
    const TCHAR* CppType;
    const TCHAR* DefaultValue;
    int32 MetaDataFirst, MetaDataCount;  // from UPARAM(...)
};

class UFunction;
// Calls a reflected function with arguments given as text, one per parameter (defaults already
// filled in): parses them all, and calls only when every one is valid. Generated per UFUNCTION
// (see UObject/FunctionInvoker.h).
using FFunctionTextInvoker = bool (*)(UObject* Object, const UFunction& Function, const TArray<FString>& Args,
                                      FString& OutError);

struct FFunctionParams
{
    const TCHAR* Name;
    const TCHAR* ReturnType;
    EFunctionFlags Flags;
    int32 ParameterFirst, ParameterCount;
    int32 SpecifierFirst, SpecifierCount;
    int32 MetaDataFirst, MetaDataCount;
    int32 ReturnMetaDataFirst, ReturnMetaDataCount;  // from UPARAM(...) on the return type
    FFunctionTextInvoker Invoker;
};

struct FClassParams
{
    const TCHAR* Name;
    const TCHAR* CppName;
    UClass* (*SuperClass)();
    void (*Constructor)(const FObjectInitializer&);
    bool bCppAbstract;
    SIZE_T Size;
    SIZE_T Alignment;
    EClassFlags Flags;
    void (*AddReferencedObjects)(UObject*, FReferenceCollector&);
    const std::type_info* TypeKey;  // typeid(UFoo*)
    const FPropertyParams* Properties;
    int32 NumProperties;
    const FFunctionParams* Functions;
    int32 NumFunctions;
    const FFunctionParameterParams* Parameters;
    UClass* (*const* Interfaces)();
    int32 NumInterfaces;
    const FReflectionPair* Pairs;
    int32 SpecifierFirst, SpecifierCount;
    int32 MetaDataFirst, MetaDataCount;
};

// Construct, destroy and copy of a struct type.
struct FStructOps
{
    SIZE_T Size;
    SIZE_T Alignment;
    void (*Construct)(void* Dest);
    void (*Destruct)(void* Dest);
    void (*Copy)(void* Dest, const void* Source);  // null for a struct that cannot be copied
};

template <typename T>
constexpr FStructOps MakeStructOps()
{
    FStructOps Ops{sizeof(T), alignof(T), nullptr, nullptr, nullptr};
    Ops.Construct = [](void* Dest) { new (Dest) T(); };
    Ops.Destruct = [](void* Dest) { static_cast<T*>(Dest)->~T(); };
    if constexpr (std::is_copy_assignable_v<T>)
    {
        Ops.Copy = [](void* Dest, const void* Source) { *static_cast<T*>(Dest) = *static_cast<const T*>(Source); };
    }
    return Ops;
}

struct FStructParams
{
    const TCHAR* Name;
    const TCHAR* CppName;
    UScriptStruct* (*SuperStruct)();
    const FStructOps* Ops;
    const std::type_info* TypeKey;
    const FPropertyParams* Properties;
    int32 NumProperties;
    const FReflectionPair* Pairs;
    int32 SpecifierFirst, SpecifierCount;
    int32 MetaDataFirst, MetaDataCount;
};

// One parameter of a reflected function, kept as text for tools that look functions up by name.
struct FFunctionParameterInfo
{
    FName Name;
    FString CppType;
    FString DefaultValue;
    bool bHasDefaultValue = false;
    // A non-const reference: an output of the function.
    bool bIsOutParam = false;
    // From UPARAM(DisplayName = "...", meta = (...)).
    FReflectionMetaData MetaData;
};

// Static objects of the generated code that make every reflected type when the module loads,
// so that class iteration sees them all.
struct FRegisterCompiledInClass
{
    FRegisterCompiledInClass(UClass* (*StaticClassFn)()) { StaticClassFn(); }
};
struct FRegisterCompiledInStruct
{
    FRegisterCompiledInStruct(UScriptStruct* (*StaticStructFn)()) { StaticStructFn(); }
};
struct FRegisterCompiledInEnum
{
    FRegisterCompiledInEnum(UEnum* (*StaticEnumFn)()) { StaticEnumFn(); }
};
