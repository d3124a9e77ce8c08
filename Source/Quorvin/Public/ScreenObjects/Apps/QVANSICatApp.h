#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/Apps/QuorvinApp.h"
#include "QVANSICatApp.generated.h"

class UQVANSIFileRenderer;
class UQVBoxElement;
class UQVCheckBox;
class UQVTextField;
class UQVTextInputElement;

/**
 * "ANSICat": a dialog asks for the path or URL of an ANSI file and the drawing options; the
 * picture then replaces the dialog. Keys while the picture shows: o reopens the dialog, r redraws,
 * h hides or shows the info bar, q quits.
 */
UCLASS(meta = (ToolTip = "ANSI CAT APP"))
class QUORVIN_API UQVANSICatApp : public UQuorvinApp
{
    GENERATED_BODY()

public:
    UQVANSICatApp();

    UFUNCTION(BlueprintCallable, Category = "Quorvin|ANSICat")
    void LoadFile(const FString& FilePath);

    /** Read access for hosts and tests. */
    UQVANSIFileRenderer* GetRenderer() const { return ANSIRenderer; }
    UQVBoxElement* GetRootBox() const { return RootBox; }
    UQVBoxElement* GetInfoBox() const { return InfoBox; }
    UQVTextInputElement* GetFilePathInput() const { return FilePathInput; }
    UQVCheckBox* GetLimitBaudRateCheckBox() const { return LimitBaudRateCheckBox; }
    UQVTextField* GetBaudRateLimitTextField() const { return BaudRateLimitTextField; }
    UQVTextField* GetWidthTextField() const { return WidthTextField; }
    UQVTextField* GetHeightTextField() const { return HeightTextField; }

protected:
    void OnEnterKey();
    void FocusNext();

    virtual void ExtraScreenObjectInit_Implementation() override;
    virtual bool OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent) override;
    virtual void ProcessArguments_Implementation(const TArray<FString>& Args) override;

    UPROPERTY(Transient)
    UQVBoxElement* RootBox = nullptr;
    UPROPERTY(Transient)
    UQVBoxElement* FilePathDialog = nullptr;
    UPROPERTY(Transient)
    UQVBoxElement* InfoBox = nullptr;
    UPROPERTY(Transient)
    UQVTextInputElement* FilePathInput = nullptr;
    UPROPERTY(Transient)
    UQVCheckBox* LimitBaudRateCheckBox = nullptr;
    UPROPERTY(Transient)
    UQVTextField* BaudRateLimitTextField = nullptr;
    UPROPERTY(Transient)
    UQVTextField* WidthTextField = nullptr;
    UPROPERTY(Transient)
    UQVTextField* HeightTextField = nullptr;
    UPROPERTY(Transient)
    UQVANSIFileRenderer* ANSIRenderer = nullptr;
    UPROPERTY(Transient)
    TArray<UQuorvinScreenObject*> Focusable;
};
