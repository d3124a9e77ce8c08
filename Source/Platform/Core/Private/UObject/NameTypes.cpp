#include "UObject/NameTypes.h"

#include <deque>
#include <mutex>
#include <ostream>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace
{
    // The process-wide name table. Entry 0 is "None". Readers share the lock; a new name takes it
    // alone. Entries are never removed, so an index stays valid for the life of the process.
    class FNameTable
    {
    public:
        static FNameTable& Get()
        {
            // Never destroyed: names may still be used while other modules' statics are torn down.
            static FNameTable* Table = new FNameTable();
            return *Table;
        }

        // Index of the plain name Text[0..Len), adding it when missing and allowed; -1 when absent.
        int64 FindOrAdd(const TCHAR* Text, int32 Len, bool bAdd)
        {
            std::u16string Key(Text, static_cast<SIZE_T>(Len));
            for (TCHAR& Unit : Key) { Unit = FChar::ToLower(Unit); }
            {
                std::shared_lock Lock(Mutex);
                const auto Found = IndexByKey.find(Key);
                if (Found != IndexByKey.end()) { return Found->second; }
            }
            if (!bAdd) { return -1; }
            std::unique_lock Lock(Mutex);
            // Another thread may have added it between the two locks; the first spelling wins.
            const auto [It, bInserted] = IndexByKey.emplace(std::move(Key), static_cast<uint32>(Entries.size()));
            if (bInserted) { Entries.emplace_back(Len, Text); }
            return It->second;
        }

        FString GetText(uint32 Index) const
        {
            std::shared_lock Lock(Mutex);
            checkf(Index < Entries.size(), TEXT("FName: index %u is not in the name table"), Index);
            return Entries[Index];
        }

        bool IsValidIndex(uint32 Index) const
        {
            std::shared_lock Lock(Mutex);
            return Index < Entries.size();
        }

    private:
        FNameTable()
        {
            Entries.emplace_back(TEXT("None"));
            IndexByKey.emplace(u"none", 0u);
        }

        mutable std::shared_mutex Mutex;
        std::unordered_map<std::u16string, uint32> IndexByKey;
        std::deque<FString> Entries;
    };

    // Length of the plain part of Text when it ends in "_<number>" (digits without a leading zero
    // that fit the internal number), else Len. OutNumber receives the number.
    int32 SplitNumber(const TCHAR* Text, int32 Len, int64& OutNumber)
    {
        int32 DigitsStart = Len;
        while (DigitsStart > 0 && FChar::IsDigit(Text[DigitsStart - 1])) { --DigitsStart; }
        const int32 DigitCount = Len - DigitsStart;
        const bool bShape = DigitCount > 0 && DigitCount <= 10 && DigitsStart >= 2 && Text[DigitsStart - 1] == TEXT('_') &&
                            (Text[DigitsStart] != TEXT('0') || DigitCount == 1);
        if (!bShape) { return Len; }
        int64 Value = 0;
        for (int32 I = DigitsStart; I < Len; ++I) { Value = Value * 10 + (Text[I] - TEXT('0')); }
        if (Value >= 0x7fffffff) { return Len; }
        OutNumber = Value;
        return DigitsStart - 1;
    }
}

FName::FName(const TCHAR* Name, EFindName FindType)
{
    Init(Name, FCString::Strlen(Name ? Name : TEXT("")), FindType, true);
}

FName::FName(const ANSICHAR* Name, EFindName FindType)
{
    const FString Converted(Name);
    Init(*Converted, Converted.Len(), FindType, true);
}

FName::FName(const TCHAR* Name, int32 InNumber)
{
    Init(Name, FCString::Strlen(Name ? Name : TEXT("")), FNAME_Add, false);
    Number = InNumber;
}

void FName::Init(const TCHAR* Name, int32 Len, EFindName FindType, bool bSplitNumber)
{
    ComparisonIndex = 0;
    Number = NAME_NO_NUMBER_INTERNAL;
    if (!Name || Len == 0) { return; }
    int64 ExternalNumber = -1;
    const int32 PlainLen = bSplitNumber ? SplitNumber(Name, Len, ExternalNumber) : Len;
    const int64 Index = FNameTable::Get().FindOrAdd(Name, PlainLen, FindType == FNAME_Add);
    if (Index < 0) { return; }
    ComparisonIndex = static_cast<uint32>(Index);
    Number = ExternalNumber >= 0 ? NAME_EXTERNAL_TO_INTERNAL(static_cast<int32>(ExternalNumber)) : NAME_NO_NUMBER_INTERNAL;
}

FString FName::GetPlainNameString() const { return FNameTable::Get().GetText(ComparisonIndex); }

FString FName::ToString() const
{
    FString Out;
    AppendString(Out);
    return Out;
}

void FName::ToString(FString& Out) const
{
    Out.Reset();
    AppendString(Out);
}

void FName::AppendString(FString& Out) const
{
    Out += GetPlainNameString();
    if (Number != NAME_NO_NUMBER_INTERNAL)
    {
        Out.AppendChar(TEXT('_'));
        Out.AppendInt(NAME_INTERNAL_TO_EXTERNAL(Number));
    }
}

bool FName::IsValid() const { return FNameTable::Get().IsValidIndex(ComparisonIndex); }

int32 FName::Compare(const FName& Other) const
{
    if (ComparisonIndex != Other.ComparisonIndex)
    {
        return FCString::Stricmp(*GetPlainNameString(), *Other.GetPlainNameString());
    }
    return Number == Other.Number ? 0 : (Number < Other.Number ? -1 : 1);
}

void PrintTo(const FName& Name, std::ostream* Os)
{
    *Os << Name.ToString().ToUTF8();
}
