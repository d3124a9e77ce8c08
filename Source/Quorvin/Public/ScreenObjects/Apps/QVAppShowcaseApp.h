#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/Apps/QuorvinApp.h"
#include "QVAppShowcaseApp.generated.h"

/**
 * Runs the registered applets side by side as live tiles, AppSquare x AppSquare to a page. Space
 * shows the next page; Up and Down change the tiles per side and rebuild every page.
 */
UCLASS()
class QUORVIN_API UQVAppShowcaseApp : public UQuorvinApp
{
    GENERATED_BODY()

public:
    UQVAppShowcaseApp();

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|AppShowcaseApp", meta = (ExposeOnSpawn = true))
    int32 AppSquare = 3;

    const TArray<UQuorvinScreenObject*>& GetGrids() const { return Grids; }
    int32 GetCurrentGrid() const { return CurrentGrid; }

protected:
    virtual void ExtraScreenObjectInit_Implementation() override;
    virtual bool OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent) override;

    void ShowGrid(int32 Index);

    UPROPERTY(Transient)
    TArray<UQuorvinScreenObject*> Grids;

    int32 CurrentGrid = 0;

private:
    UQuorvinScreenObject* AddGrid();
};
