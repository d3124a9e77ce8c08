#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/Apps/QuorvinApp.h"
#include "Themes/QuorvinTheme.h"
#include "QVStressTestApp.generated.h"

/**
 * Rewrites every cell of its area every frame and prints frame-rate and throughput figures over
 * it. While it has focus it shows the "DOS" theme, uncaps the frame rate and turns vertical sync
 * off; losing focus puts back what receiving it saved, and nothing when it saved nothing.
 */
UCLASS(meta = (ToolTip = "UQVStressTestApp\n\nChanges each term cell's glyph, background color, and foreground color every frame."))
class QUORVIN_API UQVStressTestApp : public UQuorvinApp
{
    GENERATED_BODY()

public:
    UQVStressTestApp();

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|StressTest", meta = (ExposeOnSpawn = true))
    FLinearColor ColorA = FLinearColor(0.0f, 0.0f, 1.0f, 1.0f);
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|StressTest", meta = (ExposeOnSpawn = true))
    FLinearColor ColorB = FLinearColor(0.0f, 1.0f, 0.5f, 1.0f);

    /** MultiLayer becomes SingleLayer; anything else becomes MultiLayer. */
    void CycleCellBufferMode();
    EQuorvinCellBufferMode GetCellBufferMode() const { return CellBufferMode; }
    /** The text drawn over the cells: the figures when the terminal keeps statistics, then the mode. */
    FString MakeStatsText() const;

    /** '!' + a random integer below 90. */
    static TCHAR GetRandChar();

protected:
    virtual bool OnTickStart_Implementation(float DeltaTime) override { return true; }
    virtual void OnRender_Implementation() override;
    virtual bool OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent) override;
    virtual void OnReceiveFocus_Implementation() override;
    virtual void OnLoseFocus_Implementation() override;

private:
    bool bSavedVSync = false;
    FQuorvinTheme SavedTheme;
    /** What receiving focus saved; losing focus restores only these. */
    bool bHasSavedTheme = false;
    bool bHasSavedVSync = false;
    bool bChangedFrameRate = false;
};
