#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/Elements/QuorvinElement.h"
#include "QVSquareBoxGridElement.generated.h"

/**
 * Lays a list of screen objects out in a nearly square grid: a vertical box of horizontal rows of
 * Side objects each, Side being the square root of the count rounded up. The grid is rebuilt from
 * scratch on every change; the objects move into the new rows.
 */
UCLASS(BlueprintType, Blueprintable)
class QUORVIN_API UQVSquareBoxGridElement : public UQuorvinElement
{
    GENERATED_BODY()

public:
    UQVSquareBoxGridElement();

    /** Null: nothing; the same object may be added more than once. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|SquareBoxGridElement")
    void AddToGrid(UQuorvinScreenObject* AddingObj);

    /** Removes every occurrence; removing the last object empties the grid. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|SquareBoxGridElement")
    void RemoveFromGrid(UQuorvinScreenObject* RemovingObj);

    /** Empties the grid and forgets its objects. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|SquareBoxGridElement")
    void RemoveAllFromGrid();

    const TArray<UQuorvinScreenObject*>& GetGridScreenObjects() const { return GridScreenObjects; }

protected:
    /** The objects last laid out, in grid order. */
    UPROPERTY(Transient)
    TArray<UQuorvinScreenObject*> GridScreenObjects;

    /** Rebuilds the grid from Objects (the array form of AddToGrid, apart for reflection); an empty list empties it. */
    void LayOutGrid(const TArray<UQuorvinScreenObject*>& Objects);
};
