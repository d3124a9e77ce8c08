#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/Elements/QVBoxElement.h"
#include "UObject/WeakObjectPtrTemplates.h"
#include "QVTabContentsOverlay.generated.h"

class UQVTabBox;

/**
 * The content area of a tab box: its children lie over each other and only the one on whose
 * branch the focus arrives stays shown; it tells its tab box when a content leaves.
 */
UCLASS(BlueprintType, Blueprintable, meta = (ToolTip = "TAB CONTENTS OVERLAY"))
class QUORVIN_API UQVTabContentsOverlay : public UQVBoxElement
{
    GENERATED_BODY()

public:
    UQVTabContentsOverlay();

    void SetTabBox(UQVTabBox* _TabBox);
    UQVTabBox* GetTabBox() const;

    /** The window title of the first visible child, else the screen object's default. */
    virtual FString GetWindowTitle() const override;
    /** The tab name of the first visible child, else this overlay's window title. */
    virtual FString GetTabName() const override;

protected:
    TWeakObjectPtr<UQVTabBox> TabBox;

    virtual void ExtraScreenObjectInit_Implementation() override;
    virtual void ExtraOnChildScreenObjectReceiveFocus_Implementation(UQuorvinScreenObject* CallingChild,
                                                                     UQuorvinScreenObject* FocusedChildObject) override;
    virtual void OnRemoveScreenObject_Implementation(UQuorvinScreenObject* RemovingObject) override;

private:
    /** The first child shown on its own account, highest layer key first; null without one. */
    UQuorvinScreenObject* GetFirstVisibleChild() const;
};
