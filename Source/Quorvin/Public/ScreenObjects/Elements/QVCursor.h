#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/QuorvinScreenObject.h"
#include "Structs/QVCoord.h"
#include "QVCursor.generated.h"

/**
 * A block cursor: one cell in the cursor colour that blinks with the frame time it is ticked with
 * (the real time of a terminal's frames, or the fixed steps of a host that steps its frames), so a
 * frame in which no time passes never moves the blink on. Blink switch, blink rate, cursor colour
 * and glyph colour come from the theme unless set explicitly.
 */
UCLASS(NotBlueprintType)
class QUORVIN_API UQVCursor : public UQuorvinScreenObject
{
    GENERATED_BODY()

public:
    UQVCursor();

    /** Relative to the cursor's own drawing origin. */
    FQVCoord CursorPosition = FQVCoord(-1, -1);
    bool bShouldBlinkSet = false;
    bool bShouldBlink = false;
    bool bBlinkRateSet = false;
    float BlinkRate = 0.3f;
    bool bCursorColorSet = false;
    FLinearColor CursorColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    bool bGlyphColorSet = false;
    FLinearColor GlyphColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
    /** In the hidden half of the blink. */
    bool bBlinkedOut = false;
    /** The seconds of frame time the cursor has been ticked with: the clock of its blink. */
    double BlinkClock = 0.0;
    /** BlinkClock at the last toggle or reset. */
    double LastToggleTime = 0.0;

    UFUNCTION(BlueprintPure, Category = "Quorvin|App")
    FQVCoord GetCursorPosition() const { return CursorPosition; }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|App", meta = (ToolTip = "Sets the cursor to blinked in and resets blink counter"))
    void ResetCursorBlink();
    UFUNCTION(BlueprintCallable, Category = "Quorvin|App")
    void SetBlinkRate(float _BlinkRate);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|App")
    void SetCursorColor(FLinearColor _CursorColor);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|App")
    void SetGlyphColor(FLinearColor _GlyphColor);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|App")
    void SetShouldBlink(bool _bShouldBlink);
    /** Stores a changed position, shows the cursor and restarts its blink. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Gadget")
    void SetCursorPosition(const FQVCoord& Position);

    /** The explicit blink switch, else the theme's. */
    bool ShouldBlink() const;
    float GetBlinkRate() const;
    FLinearColor GetCursorColor() const;
    FLinearColor GetGlyphColor() const;

protected:
    virtual void ExtraScreenObjectInit_Implementation() override;
    virtual bool OnTickStart_Implementation(float DeltaTime) override;
    virtual void OnRender_Implementation() override;
};
