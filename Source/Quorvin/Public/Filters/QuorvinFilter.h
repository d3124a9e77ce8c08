#pragma once

#include "CoreMinimal.h"
#include "Filters/QVFilterPayload.h"
#include "UObject/Object.h"
#include "QuorvinFilter.generated.h"

class UQuorvinScreenObject;
class UQuorvinWidget;
struct FQuorvinTheme;

/**
 * A filter changes the cells of its owning screen object and of the object's descendants on their
 * way into the cell buffer. The filter lives on the game thread; what reaches the screen worker is
 * a snapshot of its parameters (GetPayload), made whenever the owner's filter stack is rebuilt.
 */
UCLASS(Abstract, BlueprintType, Blueprintable, HideDropdown, meta = (ToolTip = "Base class of term filter classes. Do not instantiate this class directly."))
class QUORVIN_API UQuorvinFilter : public UObject
{
    GENERATED_BODY()

public:
    /** A fresh snapshot of the filter's parameters; null in the base class. */
    virtual TSharedPtr<FQVFilterPayload> GetPayload() const { return nullptr; }
    /** The owner's terminal changed size. */
    virtual void OnTermResize() {}

    /** Takes Owner as the filter's owner (null: nothing) and runs ExtraInit. */
    void Init(UQuorvinScreenObject* Owner);

    /** Runs OnTick at most once per engine frame; returns the frame's tick result. */
    bool FilterTick(float DeltaTime);

    const FName& GetParamName() const { return ParamName; }
    const FString& GetFilterName() const { return FilterName; }
    const FString& GetFilterDescription() const { return FilterDescription; }

    /** The owner's host widget; a null pointer when the owner is gone. */
    TWeakObjectPtr<UQuorvinWidget> GetParentWidget();
    /** The owner's current theme; null when the owner is gone or has no widget. */
    const FQuorvinTheme* GetTermTheme() const;

    /** A new filter of FilterClass in the transient package, not added anywhere; null for a null, abstract or unrelated class. */
    UFUNCTION(BlueprintCallable, meta = (BlueprintInternalUseOnly = "true", ReturnDisplayName = "NewFilter"))
    static UQuorvinFilter* CreateFilter_K2(TSubclassOf<UQuorvinFilter> FilterClass);

protected:
    virtual void ExtraInit() {}
    /** Returns true when the filter's parameters changed and the owner's stack must be rebuilt. */
    virtual bool OnTick(float DeltaTime) { return false; }

    uint64 LastTickFrame = 0;
    bool bLastTickResult = false;
    FName ParamName;
    FString FilterName = TEXT("Quorvin Filter");
    FString FilterDescription = TEXT("Base Quorvin filter class. Don't instantiate.");
    TWeakObjectPtr<UQuorvinScreenObject> ParentScreenObject;
};
