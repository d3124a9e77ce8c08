#pragma once

// UEnum: a UENUM's names and values. Names are stored as the engine does: "EFoo::Bar" for enum
// classes and namespaced enums, "Bar" for plain ones; the short name is the part after "::".
// Like the engine, every enum gets a last entry "<EnumName>_MAX" one above the largest value
// (unless it declares one itself).

#include "UObject/Class.h"

class COREUOBJECT_API UEnum : public UField
{
public:
    using Super = UField;
    using ThisClass = UEnum;
    static UClass* StaticClass();

    enum class ECppForm : uint8
    {
        Regular,     // enum EFoo { A };
        Namespaced,  // namespace EFoo { enum Type { A }; }
        EnumClass,   // enum class EFoo { A };
    };

    static UEnum* CreateFromParams(const struct FEnumParams& Params);
    // The reflected enum of a C++ enum type, or null.
    static UEnum* FindByType(const std::type_info& Type);

    ECppForm GetCppForm() const { return CppForm; }
    // The C++ type ("EFoo" or "EFoo::Type").
    const FString& GetCppType() const { return CppType; }

    int32 NumEnums() const { return Names.Num(); }
    FName GetNameByIndex(int32 Index) const;
    FString GetNameStringByIndex(int32 Index) const;
    int64 GetValueByIndex(int32 Index) const;
    int32 GetIndexByValue(int64 Value) const;
    // Accepts the full or the short name, without case.
    int32 GetIndexByName(FName Name) const;
    int32 GetIndexByNameString(const FString& Name) const;

    bool IsValidEnumValue(int64 Value) const { return GetIndexByValue(Value) != INDEX_NONE; }
    bool IsValidEnumName(FName Name) const { return GetIndexByName(Name) != INDEX_NONE; }
    // The full name ("EFoo::Bar"); NAME_None for an unknown value.
    FName GetNameByValue(int64 Value) const;
    // The short name ("Bar"); empty for an unknown value.
    FString GetNameStringByValue(int64 Value) const;
    // INDEX_NONE for an unknown name.
    int64 GetValueByName(FName Name) const;
    int64 GetValueByNameString(const FString& Name) const;
    // The DisplayName metadata of the entry, or its short name.
    FText GetDisplayNameTextByIndex(int32 Index) const;
    FText GetDisplayNameTextByValue(int64 Value) const;
    int64 GetMaxEnumValue() const;

    using UField::GetMetaData;
    using UField::HasMetaData;
    // Metadata of the enum (Index INDEX_NONE) or of one entry.
    bool HasMetaData(const TCHAR* Key, int32 Index = INDEX_NONE) const;
    FString GetMetaData(const TCHAR* Key, int32 Index = INDEX_NONE) const;

    // "EFoo::Bar" for EFoo::Bar (as stored); empty for an unknown value or enum.
    template <typename EnumType>
    static FString GetValueAsString(EnumType Value);
    template <typename EnumType>
    static FName GetValueAsName(EnumType Value);
    template <typename EnumType>
    static FText GetDisplayValueAsText(EnumType Value);

private:
    struct FEntry
    {
        FName Name;
        int64 Value;
        FReflectionMetaData MetaData;
    };
    FString ShortName(int32 Index) const;

    friend struct FReflectionBuilder;
    TArray<FEntry> Names;
    ECppForm CppForm = ECppForm::Regular;
    FString CppType;
};

struct FEnumEntryParams
{
    const TCHAR* Name;
    int64 Value;
    int32 MetaDataFirst, MetaDataCount;
};

struct FEnumParams
{
    const TCHAR* Name;
    const TCHAR* CppType;
    UEnum::ECppForm CppForm;
    const std::type_info* TypeKey;
    SIZE_T UnderlyingSize;
    const FEnumEntryParams* Entries;
    int32 NumEntries;
    const FReflectionPair* Pairs;
    int32 SpecifierFirst, SpecifierCount;
    int32 MetaDataFirst, MetaDataCount;
};

// The UEnum of a reflected enum type (null for one that is not reflected).
template <typename EnumType>
UEnum* StaticEnum()
{
    return UEnum::FindByType(typeid(EnumType));
}

template <typename EnumType>
FString UEnum::GetValueAsString(EnumType Value)
{
    const UEnum* Enum = StaticEnum<EnumType>();
    const FName Name = Enum ? Enum->GetNameByValue(static_cast<int64>(Value)) : FName();
    return Name.IsNone() ? FString() : Name.ToString();
}

template <typename EnumType>
FName UEnum::GetValueAsName(EnumType Value)
{
    const UEnum* Enum = StaticEnum<EnumType>();
    return Enum ? Enum->GetNameByValue(static_cast<int64>(Value)) : FName();
}

template <typename EnumType>
FText UEnum::GetDisplayValueAsText(EnumType Value)
{
    const UEnum* Enum = StaticEnum<EnumType>();
    return Enum ? Enum->GetDisplayNameTextByValue(static_cast<int64>(Value)) : FText();
}
