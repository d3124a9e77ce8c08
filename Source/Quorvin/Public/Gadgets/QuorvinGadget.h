#pragma once

#include "CoreMinimal.h"
#include "QuorvinDelegates.h"
#include "Themes/QuorvinTheme.h"
#include "UObject/Object.h"
#include "QuorvinGadget.generated.h"

class UQuorvinScreenObject;
class UQuorvinWidget;

/**
 * A small behaviour attached to one screen object that runs for a while and then ends: the owner's
 * tick walk ticks it once a frame and its render walk renders it after the owner has drawn.
 */
UCLASS(Abstract, BlueprintType, Blueprintable, HideDropdown)
class QUORVIN_API UQuorvinGadget : public UObject
{
    GENERATED_BODY()

public:
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Gadget", meta = (ExposeOnSpawn = "true", ToolTip = "If true, once this gadget is done its work it will make its parent ScreenObject an orphan, causing it to be removed from its parent ScreenObject and the screen."))
    bool bMakeOrphanWhenDone = false;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Gadget")
    FQVDynamicDelegate DoneDelegate;

    /** Takes Owner as the gadget's owner (null: nothing) and runs ExtraInit. */
    void Init(UQuorvinScreenObject* Owner);

    /** False when paused or already ticked this engine frame; otherwise the result of OnTick. */
    bool GadgetTick(float DeltaTime);

    /** OnRender unless paused. */
    void GadgetRender();

    /** The owner's host widget; a null pointer when the owner is gone. */
    TWeakObjectPtr<UQuorvinWidget> GetParentWidget();
    /** The owner's theme; null when the owner is gone or has none. */
    const FQuorvinTheme* GetTermTheme() const;

    /** A new gadget of GadgetClass in the transient package, not added anywhere; null for a null, abstract or unrelated class. */
    UFUNCTION(BlueprintCallable, meta = (BlueprintInternalUseOnly = "true"))
    static UQuorvinGadget* CreateGadget_K2(TSubclassOf<UQuorvinGadget> GadgetClass);

    UFUNCTION(BlueprintPure, Category = "Quorvin|Gadget")
    UQuorvinScreenObject* GetParentScreenObject() const;

    UFUNCTION(BlueprintPure, Category = "Quorvin|Gadget")
    UQuorvinWidget* GetParentWidget_() const;

    /** The owner's theme, or a default theme kept for the process when the owner is gone. */
    UFUNCTION(BlueprintPure, Category = "Quorvin|Gadget")
    const FQuorvinTheme& GetTermTheme_() const;

    UFUNCTION(BlueprintCallable, Category = "Quorvin|Gadget", meta = (ToolTip = "Pause the Gadget's tick and render"))
    void Pause() { bPaused = true; }

    UFUNCTION(BlueprintCallable, Category = "Quorvin|Gadget")
    void Unpause() { bPaused = false; }

    bool IsPaused() const { return bPaused; }

protected:
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|Gadget", meta = (ToolTip = "Override to do extra initialization"))
    void ExtraInit();
    virtual void ExtraInit_Implementation() {}

    /** Executes DoneDelegate; subclasses add their final step and leave their owner. */
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|Gadget")
    void OnDone();
    virtual void OnDone_Implementation();

    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|Gadget", meta = (ToolTip = "Return true if ScreenObject render state should be marked dirty"))
    bool OnTick(float DeltaTime);
    virtual bool OnTick_Implementation(float DeltaTime) { return false; }

    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|Gadget")
    void OnRender();
    virtual void OnRender_Implementation() {}

    /**
     * The common end of a finished gadget: DoneDelegate, then, while the owner lives, FinalStep,
     * the gadget taken off the owner and, with bMakeOrphanWhenDone, the owner off the screen.
     */
    void EndOnOwner();
    /** What a gadget leaves on its owner when it is done; nothing here. */
    virtual void FinalStep(UQuorvinScreenObject& Owner) {}

    /**
     * The start of a timed gadget's tick: null when the owner is gone (the timer stays); else
     * Timer advances by DeltaTime and the owner is returned once Timer has reached StartDelay.
     */
    UQuorvinScreenObject* OwnerAfterStartDelay(float& Timer, float StartDelay, float DeltaTime) const;

    TWeakObjectPtr<UQuorvinScreenObject> ParentScreenObject;
    uint64 LastTickFrame = 0;
    bool bPaused = false;
};
