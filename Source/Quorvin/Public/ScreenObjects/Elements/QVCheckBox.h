#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/Elements/QVTextElement.h"
#include "QuorvinDelegates.h"
#include "ScreenObjects/Elements/QuorvinElement.h"
#include "QVCheckBox.generated.h"

/**
 * A focusable toggle drawn as text: a mark such as "[x]" beside an optional label. Space (while
 * focused) and any mouse button toggle it; every real change runs the native delegate, then the
 * dynamic one. While focused the mark is drawn inverted.
 */
UCLASS(BlueprintType, Blueprintable, meta = (ToolTip = "CHECK BOX"))
class QUORVIN_API UQVCheckBox : public UQuorvinElement
{
    GENERATED_BODY()

public:
    UQVCheckBox();

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|CheckBox", meta = (ToolTip = "Called every time the check state changes"))
    FQVDynamicDelegate _CheckStateChangedDelegate;
    /** Run before the dynamic delegate. */
    FSimpleDelegate CheckStateChangedNativeDelegate;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|CheckBox", meta = (ExposeOnSpawn = "true"))
    bool bStartsChecked = false;

protected:
    bool bChecked = false;

    UPROPERTY(Transient)
    UQVTextElement* CheckBoxText = nullptr;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|CheckBox", meta = (ExposeOnSpawn = "true", ToolTip = "Set which side the label is on"))
    bool bLabelIsOnLeft = false;
    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|CheckBox", meta = (ExposeOnSpawn = "true", ToolTip = "The label to use for the check box"))
    FString Label;
    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|CheckBox", meta = (ExposeOnSpawn = "true", ToolTip = "String to use for unchecked state."))
    FString UncheckedString = TEXT("[ ]");
    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|CheckBox", meta = (ExposeOnSpawn = "true", ToolTip = "String to use for checked state."))
    FString CheckedString = TEXT("[x]");

public:
    UFUNCTION(BlueprintCallable, Category = "Quorvin|CheckBox")
    void Check();
    UFUNCTION(BlueprintCallable, Category = "Quorvin|CheckBox")
    void Uncheck();
    UFUNCTION(BlueprintCallable, Category = "Quorvin|CheckBox")
    void ToggleChecked();
    UFUNCTION(BlueprintPure, Category = "Quorvin|CheckBox")
    bool IsChecked() const { return bChecked; }
    /** The label may be empty. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|CheckBox")
    void SetLabel(FString _Label);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|CheckBox")
    void SetLabelOnLeft(bool bIsOnLeft);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|CheckBox")
    void SetCheckedString(FString String);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|CheckBox")
    void SetUncheckedString(FString String);

    UQVTextElement* GetCheckBoxText() const { return CheckBoxText; }

protected:
    virtual void ExtraScreenObjectInit_Implementation() override;
    virtual void OnFocusChanged_Implementation() override;
    virtual bool OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent) override;
    virtual bool OnMouseButtonDown_Implementation(FIntPoint Location, const FKey& Button) override;

    /** Rebuilds the text from the label, its side and the mark of the current state. */
    void UpdateCheckBoxText();

private:
    /** Runs the delegates and redraws after a change of state. */
    void ReportStateChange();
};
