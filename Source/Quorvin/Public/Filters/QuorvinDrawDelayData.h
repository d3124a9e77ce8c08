/*
 * Declares a plain settings struct for typewriter-style text: whether to clear first, the reveal
 * speed, the cursor's look and the pause afterwards. It is not a filter and has no behaviour. Most
 * fields share names with UQVDrawDelayFilter's, but here the speed is one float, where the filter
 * splits it into FixedDrawTime and an integer CellsPerSecond.
 */
#pragma once

#include "CoreMinimal.h"
#include "Filters/QVFilterEnums.h"
#include "QuorvinDrawDelayData.generated.h"

/** How typewriter-style text is drawn: speed, cursor and the pause after it. */
USTRUCT(BlueprintType, meta = (Category = "Quorvin|DrawDelay"))
struct QUORVIN_API FQuorvinDrawDelayData
{
    GENERATED_BODY()

public:
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|DrawDelay", meta = (ToolTip = "If true, the text already drawn will be cleared before beginning to draw this text."))
    bool bClearOnStart = true;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|DrawDelay", meta = (ExposeOnSpawn = "true"))
    EQuorvinSpeedMode DelaySpeedMode = EQuorvinSpeedMode::CellsPerSecond;

    /* Its unit follows DelaySpeedMode, so switching the mode without changing this value turns the
       default 30 cells per second into 30 seconds. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|DrawDelay", meta = (ExposeOnSpawn = "true", ToolTip = "Seconds to draw the text in FixedTime mode, cells per second in CellsPerSecond mode."))
    float DelaySpeed = 30.0f;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|DrawDelay", meta = (ExposeOnSpawn = "true", ToolTip = "If true, a cursor will be drawn while drawing the text."))
    bool bDrawCursor = true;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|DrawDelay", meta = (ExposeOnSpawn = "true", ToolTip = "The cursor stays visible after the text is drawn when bDrawCursor is also true."))
    bool bShowCursorWhenDone = true;

    /* The fallback differs from UQVDrawDelayFilter's, which uses the theme's cursor colour. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|DrawDelay", meta = (ExposeOnSpawn = "true", ToolTip = "Else the text element's foreground color is used."))
    bool bUseCustomCursorColor = false;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|DrawDelay", meta = (ExposeOnSpawn = "true"))
    FLinearColor CustomCursorColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|DrawDelay", meta = (ExposeOnSpawn = "true", ToolTip = "Set to 0 to disable blinking."))
    float CursorBlinkRate = 0.333f;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|DrawDelay", meta = (ToolTip = "The time (in seconds) to pause after drawing Text."))
    float EndPauseTime = 4.0f;
};
