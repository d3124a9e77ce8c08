/*
 * Builds reflected enum objects from generated parameter tables and answers lookups between entry
 * index, name, value, display text and metadata. CreateEnum fills the Names array in table order,
 * appends a <Name>_MAX entry when the table lacks one, and registers the enum under its type key
 * after that. Every lookup scans Names linearly and works through an index. A miss yields
 * INDEX_NONE, which the index-based getters turn into an empty name, string or text, or an
 * INDEX_NONE value.
 */
#include "UObject/Enum.h"

#include "ReflectionBuilder.h"

UEnum* UEnum::CreateFromParams(const FEnumParams& Params)
{
    return FReflectionBuilder::CreateEnum(Params);
}

UEnum* FReflectionBuilder::CreateEnum(const FEnumParams& Params)
{
    UEnum* Enum = static_cast<UEnum*>(CreateReflectionObject(UEnum::StaticClass(), Params.Name));
    Enum->CppForm = Params.CppForm;
    Enum->CppType = FString(Params.CppType);
    AddSpecifiers(Enum, Params.Pairs, Params.SpecifierFirst, Params.SpecifierCount, Params.MetaDataFirst,
                  Params.MetaDataCount);
    // MaxValue starts at -1, so with no entries, or only negative ones such as -3 and -2, the
    // added _MAX entry gets value 0.
    int64 MaxValue = -1;
    bool bHasMax = false;
    FString MaxShortName(Params.Name);
    MaxShortName += TEXT("_MAX");
    for (int32 Index = 0; Index < Params.NumEntries; ++Index)
    {
        const FEnumEntryParams& Entry = Params.Entries[Index];
        UEnum::FEntry& Added = Enum->Names[Enum->Names.AddDefaulted()];
        Added.Name = FName(Entry.Name);
        Added.Value = Entry.Value;
        AddReflectionPairs(Added.MetaData, Params.Pairs, Entry.MetaDataFirst, Entry.MetaDataCount);
        MaxValue = Entry.Value > MaxValue ? Entry.Value : MaxValue;
        // Compared by short name, so a table entry written either as "EFoo::EFoo_MAX" or as
        // "EFoo_MAX" counts and suppresses the added entry.
        bHasMax |= Enum->ShortName(Index) == MaxShortName;
    }
    if (!bHasMax)
    {
        // The engine's extra last entry, one above the largest value.
        FString MaxName = Params.CppForm == UEnum::ECppForm::Regular ? FString() : FString(Params.Name) + TEXT("::");
        // Example: for an enum EFoo whose CppForm is not Regular, with values 0 and 5, the added
        // entry is "EFoo::EFoo_MAX" with value 6; a Regular enum gets plain "EFoo_MAX".
        MaxName += MaxShortName;
        UEnum::FEntry& Added = Enum->Names[Enum->Names.AddDefaulted()];
        Added.Name = FName(*MaxName);
        Added.Value = MaxValue + 1;
    }
    // Registration happens after every entry, including any added _MAX, is in place.
    RegisterEnumType(*Params.TypeKey, Enum);
    return Enum;
}

FString UEnum::ShortName(int32 Index) const
{
    const FString Full = Names[Index].Name.ToString();
    // Text after the last "::", e.g. "EFoo::Bar" gives "Bar"; a name without "::" is returned
    // whole.
    const int32 Separator = Full.Find(TEXT("::"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
    return Separator == INDEX_NONE ? Full : Full.Mid(Separator + 2);
}

FName UEnum::GetNameByIndex(int32 Index) const
{
    return Names.IsValidIndex(Index) ? Names[Index].Name : FName();
}

FString UEnum::GetNameStringByIndex(int32 Index) const
{
    return Names.IsValidIndex(Index) ? ShortName(Index) : FString();
}

int64 UEnum::GetValueByIndex(int32 Index) const
{
    return Names.IsValidIndex(Index) ? Names[Index].Value : int64(INDEX_NONE);
}

int32 UEnum::GetIndexByValue(int64 Value) const
{
    // When values repeat, the first entry with that value wins.
    for (int32 Index = 0; Index < Names.Num(); ++Index)
    {
        if (Names[Index].Value == Value)
        {
            return Index;
        }
    }
    return INDEX_NONE;
}

int32 UEnum::GetIndexByNameString(const FString& Name) const
{
    // FString == ignores case, as the engine's name lookups do.
    for (int32 Index = 0; Index < Names.Num(); ++Index)
    {
        // Either the full or the short name matches, so "EFoo::Bar" and "bar" both find Bar.
        if (Names[Index].Name.ToString() == Name || ShortName(Index) == Name)
        {
            return Index;
        }
    }
    return INDEX_NONE;
}

int32 UEnum::GetIndexByName(FName Name) const
{
    // A None name gives INDEX_NONE without scanning.
    return Name.IsNone() ? INDEX_NONE : GetIndexByNameString(Name.ToString());
}

FName UEnum::GetNameByValue(int64 Value) const
{
    // A value with no entry becomes INDEX_NONE, which GetNameByIndex turns into an empty FName.
    return GetNameByIndex(GetIndexByValue(Value));
}

FString UEnum::GetNameStringByValue(int64 Value) const
{
    return GetNameStringByIndex(GetIndexByValue(Value));
}

int64 UEnum::GetValueByName(FName Name) const
{
    return GetValueByIndex(GetIndexByName(Name));
}

int64 UEnum::GetValueByNameString(const FString& Name) const
{
    return GetValueByIndex(GetIndexByNameString(Name));
}

FText UEnum::GetDisplayNameTextByIndex(int32 Index) const
{
    if (!Names.IsValidIndex(Index))
    {
        return FText();
    }
    // The entry's DisplayName metadata wins; when it is empty the short name is shown.
    const FString& DisplayName = Names[Index].MetaData.Get(FName(TEXT("DisplayName")));
    return FText::FromString(DisplayName.IsEmpty() ? ShortName(Index) : DisplayName);
}

FText UEnum::GetDisplayNameTextByValue(int64 Value) const
{
    return GetDisplayNameTextByIndex(GetIndexByValue(Value));
}

int64 UEnum::GetMaxEnumValue() const
{
    // Starts at 0 and counts the _MAX entry too, so an enum of only negative values reports 0.
    int64 Max = 0;
    for (const FEntry& Entry : Names)
    {
        Max = Entry.Value > Max ? Entry.Value : Max;
    }
    return Max;
}

bool UEnum::HasMetaData(const TCHAR* Key, int32 Index) const
{
    // INDEX_NONE asks about the enum's own metadata; any other index asks about that entry's, and
    // an invalid index gives false.
    if (Index == INDEX_NONE)
    {
        return UField::HasMetaData(FName(Key));
    }
    return Names.IsValidIndex(Index) && Names[Index].MetaData.Has(FName(Key));
}

FString UEnum::GetMetaData(const TCHAR* Key, int32 Index) const
{
    if (Index == INDEX_NONE)
    {
        return UField::GetMetaData(FName(Key));
    }
    // An invalid entry index gives an empty string.
    return Names.IsValidIndex(Index) ? Names[Index].MetaData.Get(FName(Key)) : FString();
}
