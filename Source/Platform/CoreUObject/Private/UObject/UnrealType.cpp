#include "UObject/UnrealType.h"

#include "UObject/Class.h"

#include <cstring>

FProperty::FProperty(UStruct* InOwner, FName InName, const FString& InCppType, const FPropertyType* InType,
                     int32 InOffset, int32 InArrayDim, EPropertyFlags InFlags)
    : Owner(InOwner), Name(InName), CppType(InCppType), Type(InType), Offset(InOffset), ArrayDim(InArrayDim),
      PropertyFlags(InFlags)
{
}

UClass* FProperty::GetOwnerClass() const
{
    return Owner && Owner->IsA(UClass::StaticClass()) ? static_cast<UClass*>(Owner) : nullptr;
}

void FProperty::CopyCompleteValue_InContainer(void* Dest, const void* Source) const
{
    checkf(Type->Copy != nullptr, TEXT("Property %s cannot be copied"), *GetName());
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
    return TEXT("Unknown");
}

UClass* FPropertyType::GetPropertyClass() const
{
    const bool bReference = Kind == EPropertyKind::Object || Kind == EPropertyKind::WeakObject || Kind == EPropertyKind::Class;
    return bReference && TypeKey ? UClass::FindByTypeKey(*TypeKey) : nullptr;
}

UEnum* FPropertyType::GetEnum() const
{
    return Kind == EPropertyKind::Enum && TypeKey ? UEnum::FindByType(*TypeKey) : nullptr;
}

namespace
{
    bool HoldsInteger(const FPropertyType& Type)
    {
        return Type.IsInteger() || Type.Kind == EPropertyKind::Enum || Type.Kind == EPropertyKind::Bool;
    }
}

int64 FPropertyType::GetIntegerValue(const void* Value) const
{
    checkf(HoldsInteger(*this), TEXT("GetIntegerValue on a %s value"), LexToString(Kind));
    if (Kind == EPropertyKind::Bool)
    {
        return *static_cast<const bool*>(Value) ? 1 : 0;
    }
    switch (Size)
    {
    case 1: return bIsSigned ? int64(*static_cast<const int8*>(Value)) : int64(*static_cast<const uint8*>(Value));
    case 2: return bIsSigned ? int64(*static_cast<const int16*>(Value)) : int64(*static_cast<const uint16*>(Value));
    case 4: return bIsSigned ? int64(*static_cast<const int32*>(Value)) : int64(*static_cast<const uint32*>(Value));
    default: return *static_cast<const int64*>(Value);
    }
}

void FPropertyType::SetIntegerValue(void* Value, int64 NewValue) const
{
    checkf(HoldsInteger(*this), TEXT("SetIntegerValue on a %s value"), LexToString(Kind));
    if (Kind == EPropertyKind::Bool)
    {
        *static_cast<bool*>(Value) = NewValue != 0;
        return;
    }
    switch (Size)
    {
    case 1: { const uint8 V = static_cast<uint8>(NewValue); std::memcpy(Value, &V, 1); break; }
    case 2: { const uint16 V = static_cast<uint16>(NewValue); std::memcpy(Value, &V, 2); break; }
    case 4: { const uint32 V = static_cast<uint32>(NewValue); std::memcpy(Value, &V, 4); break; }
    default: std::memcpy(Value, &NewValue, 8); break;
    }
}

double FPropertyType::GetFloatingPointValue(const void* Value) const
{
    checkf(IsFloatingPoint(), TEXT("GetFloatingPointValue on a %s value"), LexToString(Kind));
    return Kind == EPropertyKind::Float ? double(*static_cast<const float*>(Value)) : *static_cast<const double*>(Value);
}

void FPropertyType::SetFloatingPointValue(void* Value, double NewValue) const
{
    checkf(IsFloatingPoint(), TEXT("SetFloatingPointValue on a %s value"), LexToString(Kind));
    if (Kind == EPropertyKind::Float)
    {
        *static_cast<float*>(Value) = static_cast<float>(NewValue);
    }
    else
    {
        *static_cast<double*>(Value) = NewValue;
    }
}
