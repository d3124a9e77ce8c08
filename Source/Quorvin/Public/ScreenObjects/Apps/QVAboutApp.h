#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/Apps/QuorvinApp.h"
#include "ScreenObjects/Elements/QVBoxElement.h"
#include "ScreenObjects/Elements/QVTextElement.h"
#include "ScreenObjects/QVColorBouncer.h"
#include "QVAboutApp.generated.h"

/**
 * The credits screen: a dark gradient and the digital rain behind a framed box with a banner, a
 * subtitle, a description that types itself out again and again and the maker's address. T
 * switches themes (Ctrl+T every three seconds), B adds or removes bouncing blocks.
 */
UCLASS()
class QUORVIN_API UQVAboutApp : public UQuorvinApp
{
    GENERATED_BODY()

public:
    UQVAboutApp();

    UQVBoxElement* GetRootBox() const { return RootBox; }
    UQVColorBouncer* GetColorBouncer() const { return ColorBouncer; }
    UQVTextElement* GetCornerNote() const { return CornerNote; }
    bool IsAutoSwitchingTheme() const { return bAutoSwitchTheme; }

protected:
    virtual void ExtraScreenObjectInit_Implementation() override;
    virtual bool OnTickStart_Implementation(float DeltaTime) override;
    virtual bool OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent) override;

    void GenColorBouncers();
    void KillColorBouncers();
    void SetCornerNote(const FString& Text, float FadeTime, float StartDelay);
    void SwitchToNextTheme();

    UPROPERTY(Transient)
    TObjectPtr<UQVBoxElement> RootBox;
    UPROPERTY(Transient)
    TObjectPtr<UQVColorBouncer> ColorBouncer;
    UPROPERTY(Transient)
    TObjectPtr<UQVTextElement> CornerNote;

    int32 ThemeIndex = 0;
    bool bAutoSwitchTheme = false;
    float ThemeSwitchTimer = 0.0f;
    float ThemeSwitchInterval = 3.0f;

private:
    void BuildContent();
};
