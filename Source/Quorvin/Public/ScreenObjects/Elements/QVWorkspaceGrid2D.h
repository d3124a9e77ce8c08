#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/Elements/QVBoxElement.h"
#include "Structs/QVCoord.h"
#include "QVWorkspaceGrid2D.generated.h"

/**
 * One layer of a workspace: screen objects stored at grid locations, all lying over the whole
 * grid, of which only the one holding the focus is shown. The map is kept in row-major order
 * (Y, then X); each object in it is also a child of the grid, and leaving the grid takes it out of
 * the map.
 */
UCLASS(BlueprintType, Blueprintable, meta = (ToolTip = "WORKSPACE GRID 2D"))
class QUORVIN_API UQVWorkspaceGrid2D : public UQVBoxElement
{
    GENERATED_BODY()

public:
    UQVWorkspaceGrid2D();

    /** Remove the grid from its parent once its map is empty. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Element|TabBox", meta = (ExposeOnSpawn = "true"))
    bool bMakeOrphanWhenEmpty = false;

protected:
    /** The location shown. */
    FQVCoord GridLoc;

    /** The objects by location, in row-major order. */
    UPROPERTY(Transient)
    TMap<FQVCoord, UQuorvinScreenObject*> GridMap;

public:
    /**
     * Stores AddingObj at Loc in place of whatever was there (which leaves the grid) and adds it as
     * a child; with bFocus the location becomes the one shown and AddingObj takes the focus.
     */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element|WorkspaceGrid2D")
    void AddToGrid(const FQVCoord& Loc, UQuorvinScreenObject* AddingObj, bool bFocus);
    /** The live object stored at Loc, or null. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element|WorkspaceGrid2D")
    UQuorvinScreenObject* GetGridObj(const FQVCoord& Loc) const;
    /** Shows and focuses the object at Loc; the object, or null when Loc holds none. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element|WorkspaceGrid2D")
    UQuorvinScreenObject* FocusGridLoc(const FQVCoord& Loc);
    /** Takes the object at Loc out of the grid; the object, or null when Loc holds none. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element|WorkspaceGrid2D")
    UQuorvinScreenObject* RemoveFromGrid(const FQVCoord& Loc);
    UFUNCTION(BlueprintPure, Category = "Quorvin|Element|WorkspaceGrid2D", meta = (ToolTip = "Returns the current grid location"))
    const FQVCoord& GetGridLoc() const { return GridLoc; }

    const TMap<FQVCoord, UQuorvinScreenObject*>& GetGridMap() const { return GridMap; }

    /** The window title of the first visible child, else "WORKSPACE GRID 2D". */
    virtual FString GetWindowTitle() const override;
    /** The tab name of the first visible child, else "WORKSPACE GRID 2D". */
    virtual FString GetTabName() const override;

protected:
    virtual void ExtraScreenObjectInit_Implementation() override;
    virtual void OnTryFocus_Implementation() override;
    virtual void ExtraOnChildScreenObjectReceiveFocus_Implementation(UQuorvinScreenObject* CallingChild,
                                                                     UQuorvinScreenObject* FocusedChildObject) override;
    virtual void OnRemoveScreenObject_Implementation(UQuorvinScreenObject* RemovingObject) override;

private:
    /** The first child, in the order they were added, that is shown on its own account. */
    UQuorvinScreenObject* GetFirstVisibleChild() const;
};
