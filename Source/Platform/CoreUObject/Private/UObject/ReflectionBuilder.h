#pragma once

// Turns the generated tables into reflection objects, and makes the hand-written classes of
// CoreUObject itself.

#include "UObject/Class.h"
#include "UObject/Interface.h"
#include "UObject/Package.h"

struct FReflectionBuilder
{
    static UClass* CreateClass(const FClassParams& Params);
    static UScriptStruct* CreateStruct(const FStructParams& Params);
    static UEnum* CreateEnum(const FEnumParams& Params);

    static void AddProperties(UStruct* Owner, const FPropertyParams* Properties, int32 Count,
                              const FReflectionPair* Pairs);
    static void AddSpecifiers(UField* Field, const FReflectionPair* Pairs, int32 SpecifierFirst,
                              int32 SpecifierCount, int32 MetaDataFirst, int32 MetaDataCount);
    // A reflection object (class, struct, enum) with no outer, in the root set.
    static UObject* CreateReflectionObject(UClass* Class, const TCHAR* Name, UObject* Outer = nullptr);

    // The classes of CoreUObject, made together the first time any of them is asked for.
    struct FIntrinsicClasses
    {
        UClass* Object;
        UClass* Field;
        UClass* Struct;
        UClass* ScriptStruct;
        UClass* Class;
        UClass* Function;
        UClass* Enum;
        UClass* Package;
        UClass* Interface;
    };
    static const FIntrinsicClasses& GetIntrinsicClasses();

    static void RegisterClassType(const std::type_info& Type, UClass* Class);
    static void RegisterStructType(const std::type_info& Type, UScriptStruct* Struct);
    static void RegisterEnumType(const std::type_info& Type, UEnum* Enum);

private:
    static FIntrinsicClasses MakeIntrinsicClasses();
};
