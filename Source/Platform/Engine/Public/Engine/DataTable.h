#pragma once

// Data tables: rows of one reflected struct, keyed by row name, kept in the order they were read.
// Tables are loaded from JSON files in the plugin's content (see Engine/AssetLoading.h):
//
//   { "RowStruct": "QuorvinTheme",
//     "Rows": [ { "Name": "Default", "Field": value, ... }, ... ] }
//
// Fields are matched to the row struct's reflected properties by name. Numbers, bools and
// strings as JSON values; names and texts as strings; enums by value name; structs as objects
// of their fields (FLinearColor {"R", "G", "B", "A"}, FVector2D {"X", "Y"}, FIntPoint {"X", "Y"});
// arrays and sets as arrays; maps as objects (keys as text) or arrays of {"Key", "Value"};
// object references as asset paths (null, "" or "None" for none). Fields left out keep their
// defaults. A bad row fails the whole load with an error naming the file, row and field.

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ReferenceCollector.h"
#include "DataTable.generated.h"

/** The base of every data-table row struct. */
USTRUCT(BlueprintType)
struct ENGINE_API FTableRowBase
{
    GENERATED_BODY()

public:
    FTableRowBase() = default;
    FTableRowBase(const FTableRowBase&) = default;
    FTableRowBase(FTableRowBase&&) = default;
    FTableRowBase& operator=(const FTableRowBase&) = default;
    FTableRowBase& operator=(FTableRowBase&&) = default;
    virtual ~FTableRowBase() = default;
};

UCLASS(BlueprintType)
class ENGINE_API UDataTable : public UObject
{
    GENERATED_BODY()

public:
    virtual ~UDataTable() override;

    /** Reports the object references held in the rows, so that the assets they name stay alive. */
    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

    /** The struct every row is; null while the table is empty and was never loaded. */
    UScriptStruct* RowStruct = nullptr;

    /**
     * The row named RowName as T, or null (with a logged error naming ContextString) when T is
     * not the row struct or one of its bases, or when the row is missing and bWarnIfRowMissing.
     */
    template <typename T>
    T* FindRow(FName RowName, const FString& ContextString, bool bWarnIfRowMissing = true) const
    {
        return static_cast<T*>(FindRowUnchecked(RowName, T::StaticStruct(), ContextString, bWarnIfRowMissing));
    }

    /** Every row as T, in table order; empty (with a logged error) when T does not fit the rows. */
    template <typename T>
    void GetAllRows(const FString& ContextString, TArray<T*>& OutRowArray) const
    {
        OutRowArray.Reset();
        if (CheckRowType(T::StaticStruct(), ContextString))
        {
            for (uint8* Row : RowData)
            {
                OutRowArray.Add(reinterpret_cast<T*>(Row));
            }
        }
    }

    /** Each row name with its row (raw memory of RowStruct), in table order. */
    const TMap<FName, uint8*>& GetRowMap() const { return RowMap; }

    /** The row names in table order. */
    TArray<FName> GetRowNames() const { return RowNames; }

    /** The row named RowName as raw memory of RowStruct, or null. */
    uint8* FindRowUnchecked(FName RowName) const;

    int32 NumRows() const { return RowNames.Num(); }

    /** Destroys every row; RowStruct is kept. */
    void EmptyTable();

    /**
     * Replaces the table's rows by those of Json (the format above). SourceName names the
     * source in errors. On failure returns false, fills OutError and leaves the table as it was.
     */
    bool CreateTableFromJSONString(const FString& Json, const FString& SourceName, FString& OutError);

private:
    void* FindRowUnchecked(FName RowName, UScriptStruct* Type, const FString& ContextString, bool bWarnIfRowMissing) const;
    bool CheckRowType(UScriptStruct* Type, const FString& ContextString) const;
    void DestroyRows(UScriptStruct* Struct, TArray<uint8*>& Rows);

    TArray<FName> RowNames;
    TArray<uint8*> RowData;
    TMap<FName, uint8*> RowMap;
};
