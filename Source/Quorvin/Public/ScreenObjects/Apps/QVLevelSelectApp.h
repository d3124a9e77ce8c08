#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/Apps/QuorvinApp.h"
#include "ScreenObjects/Elements/QVBoxElement.h"
#include "QVLevelSelectApp.generated.h"

/** A list of level names; Up and Down select (wrapping round), Enter or Space opens the selected level. */
UCLASS(meta = (ToolTip = "LEVEL SELECT APP"))
class QUORVIN_API UQVLevelSelectApp : public UQuorvinApp
{
    GENERATED_BODY()

public:
    UQVLevelSelectApp();

    int32 GetSelectedIndex() const { return SelectedIndex; }
    const TArray<FString>& GetLevelNames() const { return LevelNames; }
    UQVBoxElement* GetListBox() const { return ListBox; }

protected:
    virtual void ExtraScreenObjectInit_Implementation() override;
    virtual bool OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent) override;

    void OpenSelectedLevel();
    void RefreshList();

    int32 SelectedIndex = 0;
    TArray<FString> LevelNames;

    UPROPERTY(Transient)
    TObjectPtr<UQVBoxElement> ListBox;
};
