#pragma once

// The reflection markers and the flags of objects, classes, properties and functions.
//
// UCLASS, USTRUCT, UENUM, UPROPERTY, UFUNCTION and friends expand to nothing: the header tool
// reads them from the source. GENERATED_BODY() expands to a macro named after the file and the
// line it is on, which the header's Name.generated.h defines.

#include "CoreTypes.h"

#define UCLASS(...)
#define UINTERFACE(...)
#define USTRUCT(...)
#define UENUM(...)
#define UPROPERTY(...)
#define UFUNCTION(...)
#define UDELEGATE(...)
#define UMETA(...)
#define UPARAM(...)

#define QV_BODY_MACRO_COMBINE_INNER(A, B, C, D) A##B##C##D
#define QV_BODY_MACRO_COMBINE(A, B, C, D) QV_BODY_MACRO_COMBINE_INNER(A, B, C, D)
#define GENERATED_BODY(...) QV_BODY_MACRO_COMBINE(CURRENT_FILE_ID, _, __LINE__, _GENERATED_BODY)
#define GENERATED_UCLASS_BODY(...) GENERATED_BODY()
#define GENERATED_USTRUCT_BODY(...) GENERATED_BODY()
#define GENERATED_UINTERFACE_BODY(...) GENERATED_BODY()
#define GENERATED_IINTERFACE_BODY(...) GENERATED_BODY()

// Bitwise operators for a flags enum.
#define QV_ENUM_FLAG_OPERATORS(Enum)                                                              \
    inline constexpr Enum operator|(Enum A, Enum B) { return Enum(uint64(A) | uint64(B)); }       \
    inline constexpr Enum operator&(Enum A, Enum B) { return Enum(uint64(A) & uint64(B)); }       \
    inline constexpr Enum operator^(Enum A, Enum B) { return Enum(uint64(A) ^ uint64(B)); }       \
    inline constexpr Enum operator~(Enum A) { return Enum(~uint64(A)); }                          \
    inline Enum& operator|=(Enum& A, Enum B) { return A = A | B; }                               \
    inline Enum& operator&=(Enum& A, Enum B) { return A = A & B; }

enum EObjectFlags : uint32
{
    RF_NoFlags = 0,
    RF_Public = 1u << 0,
    RF_Standalone = 1u << 1,
    RF_Transactional = 1u << 2,
    RF_ClassDefaultObject = 1u << 4,
    RF_ArchetypeObject = 1u << 5,
    RF_Transient = 1u << 6,
    RF_MarkAsRootSet = 1u << 7,
    RF_DefaultSubObject = 1u << 8,
    RF_BeginDestroyed = 1u << 15,
    RF_FinishDestroyed = 1u << 16,
    // Mirrors the object's garbage mark, so that HasAnyFlags can answer it too.
    RF_MirroredGarbage = 1u << 30,
};
QV_ENUM_FLAG_OPERATORS(EObjectFlags)

enum EClassFlags : uint32
{
    CLASS_None = 0,
    CLASS_Abstract = 1u << 0,
    CLASS_Config = 1u << 2,
    CLASS_Transient = 1u << 3,
    CLASS_Native = 1u << 7,
    CLASS_MinimalAPI = 1u << 12,
    CLASS_Interface = 1u << 14,
    CLASS_Deprecated = 1u << 25,
    // Made by hand in CoreUObject rather than by the header tool.
    CLASS_Intrinsic = 1u << 28,
};
QV_ENUM_FLAG_OPERATORS(EClassFlags)

enum EPropertyFlags : uint64
{
    CPF_None = 0,
    CPF_Edit = 1ull << 0,
    CPF_BlueprintVisible = 1ull << 2,
    CPF_ExportObject = 1ull << 3,
    CPF_BlueprintReadOnly = 1ull << 4,
    CPF_DisableEditOnTemplate = 1ull << 11,
    CPF_Transient = 1ull << 13,
    CPF_Config = 1ull << 14,
    CPF_DisableEditOnInstance = 1ull << 16,
    CPF_EditConst = 1ull << 17,
    CPF_InstancedReference = 1ull << 19,
    CPF_SaveGame = 1ull << 24,
    CPF_BlueprintCallable = 1ull << 26,
    CPF_BlueprintAssignable = 1ull << 28,
};
QV_ENUM_FLAG_OPERATORS(EPropertyFlags)

enum EFunctionFlags : uint32
{
    FUNC_None = 0,
    FUNC_Final = 1u << 0,
    FUNC_BlueprintAuthorityOnly = 1u << 2,
    FUNC_Exec = 1u << 9,
    FUNC_Native = 1u << 10,
    FUNC_Event = 1u << 11,
    FUNC_Static = 1u << 13,
    FUNC_Public = 1u << 17,
    FUNC_BlueprintCallable = 1u << 26,
    FUNC_BlueprintEvent = 1u << 27,
    FUNC_BlueprintPure = 1u << 28,
    FUNC_Const = 1u << 30,
};
QV_ENUM_FLAG_OPERATORS(EFunctionFlags)

class UObject;
class UClass;
class UStruct;
class UScriptStruct;
class UEnum;
class UFunction;
class UPackage;
class FProperty;
class FObjectInitializer;
class FReferenceCollector;
