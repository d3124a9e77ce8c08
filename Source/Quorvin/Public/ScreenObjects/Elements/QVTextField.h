/*
 * A form field made of two children: a label text element and a one-line text input element, held
 * inside a box element. Label and FieldText are the values given at spawn for those two children.
 * The three child pointers start null. Because they are transient, they are not saved with the
 * field. The getters and setters here let callers read and change the input's content without
 * going through the children.
 */
#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/Elements/QVBoxElement.h"
#include "ScreenObjects/Elements/QVTextElement.h"
#include "ScreenObjects/Elements/QVTextInputElement.h"
#include "QuorvinDelegates.h"
#include "ScreenObjects/Elements/QuorvinElement.h"
#include "QVTextField.generated.h"

/**
 * A label and a one-line input side by side in a horizontal box. Focusing the field focuses the
 * input; Enter in the input runs the field's native delegate, then its dynamic one.
 */
UCLASS(BlueprintType, Blueprintable)
class QUORVIN_API UQVTextField : public UQuorvinElement
{
    GENERATED_BODY()

public:
    UQVTextField();

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|TextField", meta = (ToolTip = "Called every time the enter key is received"))
    FQVDynamicDelegate _EnterKeyDelegate;
    /** Run before _EnterKeyDelegate. */
    FSimpleDelegate NativeEnterKeyDelegate;

protected:
    /* UPROPERTY keeps each child referenced for garbage collection while the field holds it. */
    UPROPERTY(Transient)
    UQVBoxElement* RootBox = nullptr;
    UPROPERTY(Transient)
    UQVTextElement* LabelText = nullptr;
    UPROPERTY(Transient)
    UQVTextInputElement* InputText = nullptr;

    UPROPERTY(EditAnywhere, BlueprintReadOnly, Category = "Quorvin|TextField", meta = (ExposeOnSpawn = "true", ToolTip = "The label to use for the text field"))
    FString Label;
    UPROPERTY(EditAnywhere, BlueprintReadOnly, Category = "Quorvin|TextField", meta = (ExposeOnSpawn = "true", ToolTip = "Text to populate the input field with"))
    FString FieldText;

public:
    /** The input buffer; empty without an input. */
    UFUNCTION(BlueprintPure, Category = "Quorvin|TextField")
    FString GetFieldText() const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|TextField", meta = (ToolTip = "Returns 0 if field contents not numeric."))
    int32 GetFieldText_AsInt() const;
    /* GetFieldText_AsInt gives 0 both for the text "0" and for text that is not a number, so call
       this first to tell the two apart. */
    UFUNCTION(BlueprintPure, Category = "Quorvin|TextField")
    bool IsFieldTextNumeric() const;
    UFUNCTION(BlueprintCallable, Category = "Quorvin|TextField")
    void SetFieldText(FString String);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|TextField", meta = (ToolTip = "Set the text field label. Can be empty string."))
    void SetLabel(FString _Label);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Elements|TextInputElement")
    void SetMaxCharacters(int32 Max);

    /* These return the stored child pointers as they are, so each is null until it has been
       assigned. */
    UQVBoxElement* GetRootBox() const { return RootBox; }
    UQVTextElement* GetLabelText() const { return LabelText; }
    UQVTextInputElement* GetInputText() const { return InputText; }

protected:
    virtual void ExtraScreenObjectInit_Implementation() override;
    void OnEnterKey();
};
