/*
 * Reflected types for the data-table reader's tests. The row derives from FTableRowBase so a
 * UDataTable can hold it, and each field is a UPROPERTY so the reflection system exposes it. The
 * non-zero defaults, Count 7 and Ratio 0.5, let a test tell a field left alone from one read as
 * zero. The inner struct appears both as a field and inside an array.
 */
#pragma once

// A row struct for the data-table reader's tests: one field of each kind the reader handles.

#include "CoreMinimal.h"
#include "Engine/DataTable.h"
#include "QVDataTableTestRow.generated.h"

UENUM()
enum class EQVDataTableTestKind : uint8
{
    First,
    Second,
};

USTRUCT()
struct FQVDataTableTestInner
{
    GENERATED_BODY()

public:
    UPROPERTY()
    int32 Value = 0;

    UPROPERTY()
    TArray<FName> Tags;
};

USTRUCT()
struct FQVDataTableTestRow : public FTableRowBase
{
    GENERATED_BODY()

public:
    UPROPERTY()
    int8 Small = 0;

    UPROPERTY()
    int32 Count = 7;

    UPROPERTY()
    uint16 Unsigned = 0;

    UPROPERTY()
    float Ratio = 0.5f;

    UPROPERTY()
    bool bFlag = false;

    UPROPERTY()
    FString Label;

    UPROPERTY()
    FName Key;

    UPROPERTY()
    EQVDataTableTestKind Kind = EQVDataTableTestKind::First;

    UPROPERTY()
    FLinearColor Color = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);

    UPROPERTY()
    FVector2D Offset = FVector2D(0.0, 0.0);

    UPROPERTY()
    FIntPoint Size = FIntPoint(0, 0);

    UPROPERTY()
    FQVDataTableTestInner Inner;

    UPROPERTY()
    TArray<FQVDataTableTestInner> Inners;

    UPROPERTY()
    TMap<FName, FLinearColor> Colors;

    UPROPERTY()
    TMap<int32, int32> Codes;

    UPROPERTY()
    TSet<int32> Unique;

    // A raw object pointer that defaults to null, for reading a reference to another table.
    UPROPERTY()
    UDataTable* Other = nullptr;
};
