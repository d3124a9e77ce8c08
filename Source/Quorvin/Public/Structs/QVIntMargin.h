/*
 * Declares a Blueprint-editable set of four cell counts for the left, top, right and bottom edges,
 * compared memberwise. All default to zero, so a default-constructed margin adds no space.
 */
#pragma once

#include "CoreMinimal.h"
#include "QVIntMargin.generated.h"

/** Margins or padding in cells. */
USTRUCT(BlueprintType, meta = (ToolTip = "INT MARGIN"))
struct QUORVIN_API FQVIntMargin
{
    GENERATED_BODY()

public:
    FQVIntMargin() = default;
    /* Arguments go Left, Top, Right, Bottom, clockwise from the left edge; nothing rejects
       negative values. */
    FQVIntMargin(int32 InLeft, int32 InTop, int32 InRight, int32 InBottom)
        : Left(InLeft), Top(InTop), Right(InRight), Bottom(InBottom)
    {
    }

    bool operator==(const FQVIntMargin& Other) const
    {
        return Left == Other.Left && Top == Other.Top && Right == Other.Right && Bottom == Other.Bottom;
    }
    bool operator!=(const FQVIntMargin& Other) const { return !(*this == Other); }

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|IntMargin")
    int32 Left = 0;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|IntMargin")
    int32 Top = 0;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|IntMargin")
    int32 Right = 0;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|IntMargin")
    int32 Bottom = 0;
};
