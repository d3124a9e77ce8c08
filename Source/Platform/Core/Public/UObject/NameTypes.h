#pragma once

// FName: a name interned in a process-wide, thread-safe table. Names compare and hash without
// case; the table keeps the spelling a name was first made with. A trailing "_<digits>" (no
// leading zero) is kept as a number apart from the plain name, so "Actor_3" shares its table entry
// with "Actor"; the number is stored plus one, with 0 meaning "no number".
// The empty string and "None" make NAME_None, which prints "None".

#include "CoreTypes.h"
#include "Containers/UnrealString.h"

#include <iosfwd>

enum EName : uint32
{
    NAME_None = 0,
};

#define NAME_NO_NUMBER_INTERNAL 0
#define NAME_EXTERNAL_TO_INTERNAL(x) ((x) + 1)
#define NAME_INTERNAL_TO_EXTERNAL(x) ((x) - 1)

enum EFindName
{
    FNAME_Find, // look the name up only; NAME_None when it is not in the table
    FNAME_Add,  // add the name when missing
};

class CORE_API FName
{
public:
    FName() = default;
    FName(EName Name) : ComparisonIndex(static_cast<uint32>(Name)) {}
    FName(const TCHAR* Name, EFindName FindType = FNAME_Add);
    FName(const ANSICHAR* Name, EFindName FindType = FNAME_Add);
    FName(const FString& Name, EFindName FindType = FNAME_Add) : FName(*Name, FindType) {}
    // The plain name Name with an explicit internal Number (0 = none); Name's own suffix is kept
    // as part of the plain name.
    FName(const TCHAR* Name, int32 InNumber);
    FName(FName Other, int32 InNumber) : ComparisonIndex(Other.ComparisonIndex), Number(InNumber) {}

    FString ToString() const;
    void ToString(FString& Out) const;
    void AppendString(FString& Out) const;
    // The name without its number suffix.
    FString GetPlainNameString() const;

    bool IsNone() const { return ComparisonIndex == 0 && Number == NAME_NO_NUMBER_INTERNAL; }
    bool IsValid() const;
    int32 GetNumber() const { return Number; }
    void SetNumber(int32 InNumber) { Number = InNumber; }
    // A stable id for the plain name (the same for any spelling of it) for the life of the process.
    uint32 GetComparisonIndex() const { return ComparisonIndex; }
    uint32 GetDisplayIndex() const { return ComparisonIndex; }

    bool IsEqual(const FName& Other) const { return *this == Other; }
    bool operator==(const FName& Other) const { return ComparisonIndex == Other.ComparisonIndex && Number == Other.Number; }
    bool operator==(EName Other) const { return *this == FName(Other); }
    // Text comparison without case; the number breaks ties.
    int32 Compare(const FName& Other) const;
    bool LexicalLess(const FName& Other) const { return Compare(Other) < 0; }
    // Orders by table index: cheap, stable within one run, not alphabetical.
    bool FastLess(const FName& Other) const
    {
        return ComparisonIndex != Other.ComparisonIndex ? ComparisonIndex < Other.ComparisonIndex : Number < Other.Number;
    }
    bool operator<(const FName& Other) const { return LexicalLess(Other); }
    bool operator>(const FName& Other) const { return Other.LexicalLess(*this); }

private:
    void Init(const TCHAR* Name, int32 Len, EFindName FindType, bool bSplitNumber);

    uint32 ComparisonIndex = 0;
    int32 Number = NAME_NO_NUMBER_INTERNAL;
};

inline uint32 GetTypeHash(const FName& Name)
{
    return HashCombine(Name.GetComparisonIndex(), static_cast<uint32>(Name.GetNumber()));
}
inline FString LexToString(const FName& Name) { return Name.ToString(); }
inline void LexFromString(FName& OutName, const TCHAR* Buffer) { OutName = FName(Buffer); }
CORE_API void PrintTo(const FName& Name, std::ostream* Os);

// Function objects for sorted containers.
struct FNameLexicalLess
{
    bool operator()(const FName& A, const FName& B) const { return A.LexicalLess(B); }
};
struct FNameFastLess
{
    bool operator()(const FName& A, const FName& B) const { return A.FastLess(B); }
};
