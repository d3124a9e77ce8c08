#pragma once

// The specifiers and metadata of a reflected type, property or function, as the header tool read
// them: UPROPERTY(EditAnywhere, Category="A|B", meta=(ClampMin="0")) has the specifiers
// EditAnywhere and Category (value "A|B") and the metadata ClampMin ("0") and Category.
// Keys compare without case.

#include "CoreMinimal.h"

// One key with its value (empty for a specifier given without one).
struct FReflectionMetaDataEntry
{
    FName Key;
    FString Value;
    bool bHasValue = false;
};

class COREUOBJECT_API FReflectionMetaData
{
public:
    void Add(FName Key, const FString& Value, bool bHasValue);

    bool Has(FName Key) const { return Find(Key) != nullptr; }
    // The value, or an empty string when the key is missing.
    const FString& Get(FName Key) const;
    const FReflectionMetaDataEntry* Find(FName Key) const;
    const TArray<FReflectionMetaDataEntry>& GetEntries() const { return Entries; }

private:
    TArray<FReflectionMetaDataEntry> Entries;
};

// A key and value pair as the generated code lists them (Value null when there was none).
struct FReflectionPair
{
    const TCHAR* Key;
    const TCHAR* Value;
};

COREUOBJECT_API void AddReflectionPairs(FReflectionMetaData& Target, const FReflectionPair* Pairs,
                                        int32 First, int32 Count);
