/*
 * Reveals a fragment's text over time. Init strips tags out of the input into Text and
 * TagsByPosition. Progress scales how many glyphs show. Drawing counts as complete once Progress
 * reaches one and both pauses have run out.
 */
#include "ScreenObjects/Elements/QVTextDelayFrag.h"

#include "ScreenObjects/Elements/QVTextTagParser.h"

void UQVTextDelayFrag::Init(const FQVGlyphString& InText)
{
    Text.Reset();
    TagsByPosition.Reset();
    QVTextTagParser::Parse(InText, Text, TagsByPosition);
}

bool UQVTextDelayFrag::DrawComplete() const
{
    return Progress >= 1.0f && PauseTime <= 0.0f && EndPauseElapsed >= DrawDelay.EndPauseTime;
}

int32 UQVTextDelayFrag::GetNumCharsDrawn() const
{
    // Truncates toward zero, so 10 glyphs at a Progress of 0.35 give 3 drawn.
    return static_cast<int32>(static_cast<float>(Text.Glyphs.Num()) * Progress);
}

int32 UQVTextDelayFrag::GetDrawBudget() const
{
    return FMath::Max(GetNumCharsDrawn() - ClearedCount, 0);
}

FLinearColor UQVTextDelayFrag::GetCursorColor() const
{
    return DrawDelay.bUseCustomCursorColor ? DrawDelay.CustomCursorColor : GetForegroundColor();
}

void UQVTextDelayFrag::ResetDelay()
{
    Progress = 0.0f;
    EndPauseElapsed = 0.0f;
    CursorBlinkTimer = 0.0f;
    bCursorVisible = false;
}
