#pragma once

// FProperty: one reflected member of a class or struct. Its type is an FPropertyType (see
// UObject/PropertyType.h); its value lives at an offset inside the container (the object or
// struct instance). A C array member is ArrayDim values of the element type.

#include "UObject/PropertyType.h"
#include "UObject/ReflectionMetaData.h"

class COREUOBJECT_API FProperty
{
public:
    FProperty(UStruct* InOwner, FName InName, const FString& InCppType, const FPropertyType* InType,
              int32 InOffset, int32 InArrayDim, EPropertyFlags InFlags);

    FName GetFName() const { return Name; }
    FString GetName() const { return Name.ToString(); }
    FString GetAuthoredName() const { return GetName(); }
    // The member's declared type as written in the header ("TArray<TObjectPtr<UFoo>>").
    const FString& GetCPPType() const { return CppType; }
    UStruct* GetOwnerStruct() const { return Owner; }
    UClass* GetOwnerClass() const;

    const FPropertyType* GetType() const { return Type; }
    EPropertyKind GetKind() const { return Type->Kind; }
    int32 GetOffset_ForInternal() const { return Offset; }
    int32 GetArrayDim() const { return ArrayDim; }
    int32 GetElementSize() const { return static_cast<int32>(Type->Size); }
    int32 GetSize() const { return GetElementSize() * ArrayDim; }

    EPropertyFlags GetPropertyFlags() const { return PropertyFlags; }
    bool HasAnyPropertyFlags(EPropertyFlags Flags) const { return (PropertyFlags & Flags) != 0; }
    bool HasAllPropertyFlags(EPropertyFlags Flags) const { return (PropertyFlags & Flags) == Flags; }

    const FReflectionMetaData& GetSpecifiers() const { return Specifiers; }
    bool HasSpecifier(FName Key) const { return Specifiers.Has(Key); }
    bool HasMetaData(FName Key) const { return MetaData.Has(Key); }
    const FString& GetMetaData(FName Key) const { return MetaData.Get(Key); }
    const FReflectionMetaData& GetMetaDataMap() const { return MetaData; }
    // The default written in the header ("= 3" gives "3"), empty when there was none.
    const FString& GetDefaultValueText() const { return DefaultValueText; }

    // The address of the value (or of element ArrayIndex of a C array) inside Container.
    template <typename ValueType = void>
    ValueType* ContainerPtrToValuePtr(void* Container, int32 ArrayIndex = 0) const
    {
        return reinterpret_cast<ValueType*>(static_cast<uint8*>(Container) + Offset + ArrayIndex * GetElementSize());
    }
    template <typename ValueType = void>
    const ValueType* ContainerPtrToValuePtr(const void* Container, int32 ArrayIndex = 0) const
    {
        return reinterpret_cast<const ValueType*>(static_cast<const uint8*>(Container) + Offset + ArrayIndex * GetElementSize());
    }

    // Shorthands for the type's lookups.
    UClass* GetPropertyClass() const { return Type->GetPropertyClass(); }
    UEnum* GetEnum() const { return Type->GetEnum(); }
    UScriptStruct* GetStruct() const { return Type->GetStruct(); }

    // Copies the whole value (all ArrayDim elements) from one container to another.
    void CopyCompleteValue_InContainer(void* Dest, const void* Source) const;

private:
    friend struct FReflectionBuilder;

    UStruct* Owner;
    FName Name;
    FString CppType;
    const FPropertyType* Type;
    int32 Offset;
    int32 ArrayDim;
    EPropertyFlags PropertyFlags;
    FReflectionMetaData Specifiers;
    FReflectionMetaData MetaData;
    FString DefaultValueText;
};
