#pragma once

// The reflection objects: UField (a named, reflected thing with specifiers and metadata),
// UStruct (something with properties), UScriptStruct (a USTRUCT), UClass (a UCLASS) and
// UFunction (a UFUNCTION's signature). They are objects themselves, made by the generated
// code (or by hand for the classes of CoreUObject) and kept in the root set.

#include "UObject/ObjectBase.h"
#include "UObject/UnrealType.h"
#include "UObject/ReflectionParams.h"

class COREUOBJECT_API UField : public UObject
{
public:
    using Super = UObject;
    using ThisClass = UField;
    static UClass* StaticClass();

    const FReflectionMetaData& GetSpecifiers() const { return Specifiers; }
    bool HasSpecifier(FName Key) const { return Specifiers.Has(Key); }
    bool HasMetaData(FName Key) const { return MetaData.Has(Key); }
    const FString& GetMetaData(FName Key) const { return MetaData.Get(Key); }
    const FReflectionMetaData& GetMetaDataMap() const { return MetaData; }
    // The DisplayName metadata, or the name.
    FText GetDisplayNameText() const;

protected:
    friend struct FReflectionBuilder;
    FReflectionMetaData Specifiers;
    FReflectionMetaData MetaData;
};

class COREUOBJECT_API UStruct : public UField
{
public:
    using Super = UField;
    using ThisClass = UStruct;
    static UClass* StaticClass();

    ~UStruct() override;

    UStruct* GetSuperStruct() const { return SuperStruct; }
    bool IsChildOf(const UStruct* SomeBase) const;
    template <typename T>
    bool IsChildOf() const { return IsChildOf(T::StaticClass()); }

    // The size and alignment of an instance.
    int32 GetPropertiesSize() const { return PropertiesSize; }
    int32 GetStructureSize() const { return PropertiesSize; }
    int32 GetMinAlignment() const { return MinAlignment; }

    // This struct's own properties (those of its super structs are not included).
    const TArray<FProperty*>& GetOwnProperties() const { return Properties; }
    // Own first, then the super structs'.
    FProperty* FindPropertyByName(FName Name) const;

    // The properties, own and inherited, whose values may hold object references; the garbage
    // collector walks only these.
    const TArray<const FProperty*>& GetReferenceProperties() const;

    // The C++ name ("UFoo", "FBar").
    const FString& GetCppName() const { return CppName; }

protected:
    friend struct FReflectionBuilder;
    UStruct* SuperStruct = nullptr;
    TArray<FProperty*> Properties;
    int32 PropertiesSize = 0;
    int32 MinAlignment = 1;
    FString CppName;
    mutable TArray<const FProperty*> ReferenceProperties;
    mutable bool bReferencePropertiesReady = false;
};

class COREUOBJECT_API UScriptStruct : public UStruct
{
public:
    using Super = UStruct;
    using ThisClass = UScriptStruct;
    static UClass* StaticClass();

    // Made by the generated code of a USTRUCT.
    static UScriptStruct* CreateFromParams(const FStructParams& Params);
    // The reflected struct of a C++ type, or null.
    static UScriptStruct* FindByType(const std::type_info& Type);

    UScriptStruct* GetSuperStruct() const { return static_cast<UScriptStruct*>(SuperStruct); }

    // Struct instances handled through reflection, ArrayDim of them side by side.
    void InitializeStruct(void* Dest, int32 ArrayDim = 1) const;
    void DestroyStruct(void* Dest, int32 ArrayDim = 1) const;
    void CopyScriptStruct(void* Dest, const void* Source, int32 ArrayDim = 1) const;
    // A new default instance on the heap, and its release.
    void* AllocateStruct() const;
    void FreeStruct(void* Instance) const;

    const FStructOps& GetCppStructOps() const { return *Ops; }

private:
    friend struct FReflectionBuilder;
    const FStructOps* Ops = nullptr;
};

class COREUOBJECT_API UFunction : public UField
{
public:
    using Super = UField;
    using ThisClass = UFunction;
    static UClass* StaticClass();

    EFunctionFlags GetFunctionFlags() const { return FunctionFlags; }
    bool HasAnyFunctionFlags(EFunctionFlags Flags) const { return (FunctionFlags & Flags) != 0; }
    bool HasAllFunctionFlags(EFunctionFlags Flags) const { return (FunctionFlags & Flags) == Flags; }
    UClass* GetOwnerClass() const;

    // The return type as written ("void" for none).
    const FString& GetReturnType() const { return ReturnType; }
    const TArray<FFunctionParameterInfo>& GetParameters() const { return Parameters; }
    int32 NumParms() const { return Parameters.Num(); }
    const FFunctionParameterInfo* FindParameter(FName Name) const;
    // The metadata of UPARAM(...) on the return type (DisplayName of the return value).
    const FReflectionMetaData& GetReturnValueMetaData() const { return ReturnValueMetaData; }

    // Calls this function on Object (ignored for a static function) with one text argument per
    // parameter; trailing parameters that have defaults may be left out. Arguments are bool
    // (true/false/1/0), integers (range-checked), floats, FString, FName, FText, reflected enums
    // (entry name or value) and vector/colour structs ("1, 2, 3"). Everything is checked before
    // the call: a missing, extra or unparsable argument, an object of the wrong class, or a
    // parameter that cannot be given as text fails with a message in OutError (logged when
    // OutError is null) and calls nothing. The return value is discarded.
    bool Invoke(UObject* Object, const TArray<FString>& Args, FString* OutError = nullptr) const;

private:
    friend struct FReflectionBuilder;
    EFunctionFlags FunctionFlags = FUNC_None;
    FString ReturnType;
    TArray<FFunctionParameterInfo> Parameters;
    FReflectionMetaData ReturnValueMetaData;
    FFunctionTextInvoker TextInvoker = nullptr;
};

class COREUOBJECT_API UClass : public UStruct
{
public:
    using Super = UStruct;
    using ThisClass = UClass;
    static UClass* StaticClass();

    using FClassConstructor = void (*)(const FObjectInitializer&);
    using FClassAddReferencedObjects = void (*)(UObject*, FReferenceCollector&);

    // Made by the generated code of a UCLASS.
    static UClass* CreateFromParams(const FClassParams& Params);
    // The reflected class of a C++ type, by typeid(T*); null when T is not reflected.
    static UClass* FindByTypeKey(const std::type_info& PointerType);

    UClass* GetSuperClass() const { return static_cast<UClass*>(SuperStruct); }
    EClassFlags GetClassFlags() const { return ClassFlags; }
    bool HasAnyClassFlags(EClassFlags Flags) const { return (ClassFlags & Flags) != 0; }
    bool HasAllClassFlags(EClassFlags Flags) const { return (ClassFlags & Flags) == Flags; }

    // The class default object, made on first use (null for a class whose C++ type is
    // abstract and so cannot be constructed).
    UObject* GetDefaultObject(bool bCreateIfNeeded = true) const;
    template <typename T>
    T* GetDefaultObject() const { return static_cast<T*>(GetDefaultObject()); }

    UFunction* FindFunctionByName(FName Name, bool bIncludeSuper = true) const;
    const TArray<UFunction*>& GetOwnFunctions() const { return Functions; }
    bool ImplementsInterface(const UClass* SomeInterface) const;

    FClassConstructor ClassConstructor = nullptr;
    FClassAddReferencedObjects ClassAddReferencedObjects = nullptr;

    // The next number for a generated object name ("Foo_<n>").
    int32 ClassUnique = 0;

private:
    friend struct FReflectionBuilder;
    EClassFlags ClassFlags = CLASS_None;
    bool bCppAbstract = false;
    mutable UObject* ClassDefaultObject = nullptr;
    TArray<UFunction*> Functions;
    TArray<UClass* (*)()> InterfaceGetters;
};

template <typename InterfaceType>
bool UObject::Implements() const
{
    if constexpr (requires { typename InterfaceType::UClassType; })
    {
        return GetClass()->ImplementsInterface(InterfaceType::UClassType::StaticClass());
    }
    else
    {
        return GetClass()->ImplementsInterface(InterfaceType::StaticClass());
    }
}

// Iteration of a struct's properties (TFieldIterator<FProperty>) or a class's functions
// (TFieldIterator<UFunction>): its own first, then those of its super structs unless
// ExcludeSuper.
namespace EFieldIteratorFlags
{
    enum SuperClassFlags { ExcludeSuper = 0, IncludeSuper = 1 };
}

template <typename FieldType>
struct TFieldIteratorTraits;

template <>
struct TFieldIteratorTraits<FProperty>
{
    using OwnerType = UStruct;
    static const TArray<FProperty*>& Fields(const UStruct* Owner) { return Owner->GetOwnProperties(); }
    static const UStruct* Next(const UStruct* Owner) { return Owner->GetSuperStruct(); }
};

template <>
struct TFieldIteratorTraits<UFunction>
{
    using OwnerType = UClass;
    static const TArray<UFunction*>& Fields(const UClass* Owner) { return Owner->GetOwnFunctions(); }
    static const UClass* Next(const UClass* Owner) { return Owner->GetSuperClass(); }
};

template <typename FieldType>
class TFieldIterator
{
    using Traits = TFieldIteratorTraits<FieldType>;
    using OwnerType = typename Traits::OwnerType;

public:
    explicit TFieldIterator(const OwnerType* InOwner,
                            EFieldIteratorFlags::SuperClassFlags SuperFlags = EFieldIteratorFlags::IncludeSuper)
        : Owner(InOwner), bIncludeSuper(SuperFlags == EFieldIteratorFlags::IncludeSuper)
    {
        Settle();
    }
    explicit operator bool() const { return Current != nullptr; }
    bool operator!() const { return Current == nullptr; }
    TFieldIterator& operator++() { ++Index; Settle(); return *this; }
    FieldType* operator*() const { return Current; }
    FieldType* operator->() const { return Current; }

private:
    void Settle()
    {
        while (Owner != nullptr && Index >= Traits::Fields(Owner).Num())
        {
            Owner = bIncludeSuper ? Traits::Next(Owner) : nullptr;
            Index = 0;
        }
        Current = Owner ? Traits::Fields(Owner)[Index] : nullptr;
    }

    const OwnerType* Owner;
    int32 Index = 0;
    bool bIncludeSuper;
    FieldType* Current = nullptr;
};

// Whether a dynamic delegate may bind Object's member named by FunctionName (as the binding macro
// wrote it: "&UFoo::OnBar" or "OnBar"): true when Object's class has a reflected function of that
// name; otherwise logs an error naming the function and the class. Dynamic delegates find this
// through the bound object's type.
COREUOBJECT_API bool IsDynamicBindingAllowed(const UObject* Object, const TCHAR* FunctionName);

// All classes derived from Base (not Base itself), recursively unless bRecursive is false.
COREUOBJECT_API void GetDerivedClasses(const UClass* Base, TArray<UClass*>& OutDerived, bool bRecursive = true);

#include "UObject/Enum.h"
