/*
 * Declares a Blueprint-visible integer cell coordinate that converts to and from FIntPoint. Its
 * equality, row-major ordering and hashing let it serve as a key in sorted or hashed containers.
 */
#pragma once

#include "CoreMinimal.h"
#include "QVCoord.generated.h"

/** A cell coordinate, column first. Orders row-major: by Y, then by X. */
USTRUCT(BlueprintType, meta = (ToolTip = "COORD"))
struct QUORVIN_API FQVCoord
{
    GENERATED_BODY()

public:
    FQVCoord() = default;
    FQVCoord(int32 InX, int32 InY) : X(InX), Y(InY) {}
    explicit FQVCoord(const FIntPoint& Point) : X(Point.X), Y(Point.Y) {}

    FIntPoint ToIntPoint() const { return FIntPoint(X, Y); }

    bool operator==(const FQVCoord& Other) const { return X == Other.X && Y == Other.Y; }
    bool operator!=(const FQVCoord& Other) const { return !(*this == Other); }
    bool operator<(const FQVCoord& Other) const
    {
        /* Rows compare first: (5, 1) < (0, 2) because 1 < 2, while within row 2, (3, 2) < (4, 2). */
        return Y < Other.Y || (Y == Other.Y && X < Other.X);
    }

    friend uint32 GetTypeHash(const FQVCoord& Coord)
    {
        return HashCombine(GetTypeHash(Coord.X), GetTypeHash(Coord.Y));
    }

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Coord")
    int32 X = 0;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Coord")
    int32 Y = 0;
};
