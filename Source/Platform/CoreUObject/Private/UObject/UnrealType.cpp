/*
 * Describes one reflected property by its owner, name, declared C++ type text, FPropertyType,
 * offset and fixed array size. Values are copied through the type's Copy function. The file also
 * names property kinds and resolves the class or enum a type refers to through its TypeKey.
 */
#include "UObject/UnrealType.h"

#include "UObject/Class.h"

FProperty::FProperty(UStruct* InOwner, FName InName, const FString& InCppType, const FPropertyType* InType,
                     int32 InOffset, int32 InArrayDim, EPropertyFlags InFlags)
    : Owner(InOwner), Name(InName), CppType(InCppType), Type(InType), Offset(InOffset), ArrayDim(InArrayDim),
      PropertyFlags(InFlags)
{
}

UClass* FProperty::GetOwnerClass() const
{
    // Null when there is no owner or the owner is a struct rather than a class.
    return Owner && Owner->IsA(UClass::StaticClass()) ? static_cast<UClass*>(Owner) : nullptr;
}

void FProperty::CopyCompleteValue_InContainer(void* Dest, const void* Source) const
{
    // A type without a Copy function fails fatally instead of being skipped.
    checkf(Type->Copy != nullptr, TEXT("Property %s cannot be copied"), *GetName());
    // A fixed-size C++ array member (ArrayDim above 1) is copied element by element, each at its
    // own address in both containers.
    for (int32 Index = 0; Index < ArrayDim; ++Index)
    {
        Type->Copy(ContainerPtrToValuePtr(Dest, Index), ContainerPtrToValuePtr(Source, Index));
    }
}

const TCHAR* LexToString(EPropertyKind Kind)
{
    switch (Kind)
    {
    case EPropertyKind::Bool: return TEXT("Bool");
    case EPropertyKind::Int8: return TEXT("Int8");
    case EPropertyKind::Int16: return TEXT("Int16");
    case EPropertyKind::Int32: return TEXT("Int32");
    case EPropertyKind::Int64: return TEXT("Int64");
    case EPropertyKind::UInt8: return TEXT("UInt8");
    case EPropertyKind::UInt16: return TEXT("UInt16");
    case EPropertyKind::UInt32: return TEXT("UInt32");
    case EPropertyKind::UInt64: return TEXT("UInt64");
    case EPropertyKind::Float: return TEXT("Float");
    case EPropertyKind::Double: return TEXT("Double");
    case EPropertyKind::String: return TEXT("String");
    case EPropertyKind::Name: return TEXT("Name");
    case EPropertyKind::Text: return TEXT("Text");
    case EPropertyKind::Enum: return TEXT("Enum");
    case EPropertyKind::Struct: return TEXT("Struct");
    case EPropertyKind::Object: return TEXT("Object");
    case EPropertyKind::WeakObject: return TEXT("WeakObject");
    case EPropertyKind::Class: return TEXT("Class");
    case EPropertyKind::Array: return TEXT("Array");
    case EPropertyKind::Set: return TEXT("Set");
    case EPropertyKind::Map: return TEXT("Map");
    case EPropertyKind::Delegate: return TEXT("Delegate");
    case EPropertyKind::Opaque: return TEXT("Opaque");
    }
    // Reached for any value outside the listed kinds.
    return TEXT("Unknown");
}

UClass* FPropertyType::GetPropertyClass() const
{
    // Only the Object, WeakObject and Class kinds refer to a class, and a type without a TypeKey
    // gives null.
    const bool bReference = Kind == EPropertyKind::Object || Kind == EPropertyKind::WeakObject || Kind == EPropertyKind::Class;
    return bReference && TypeKey ? UClass::FindByTypeKey(*TypeKey) : nullptr;
}

UEnum* FPropertyType::GetEnum() const
{
    // Non-enum kinds and types without a TypeKey give null.
    return Kind == EPropertyKind::Enum && TypeKey ? UEnum::FindByType(*TypeKey) : nullptr;
}
