/*
 * A terminal cursor cell that blinks on its own clock. Each setter stores a value and a flag, and
 * each getter returns that value once flagged, otherwise the theme's. OnTickStart advances the
 * clock and flips visibility once per blink interval. Moving the cursor or calling
 * ResetCursorBlink shows it again and restarts the interval. OnRender sends a payload with the
 * position, hidden flag and both colours.
 */
#include "ScreenObjects/Elements/QVCursor.h"

#include "ScreenObjects/Elements/QVCursorPayload.h"
#include "Themes/QuorvinTheme.h"

UQVCursor::UQVCursor()
{
    AuthorName = TEXT("HALVEX");
}

void UQVCursor::ExtraScreenObjectInit_Implementation()
{
    // The cursor may sit one cell past its parent's text.
    SetOverflowMode(EQuorvinOverflowMode::Visible);
}

void UQVCursor::ResetCursorBlink()
{
    bBlinkedOut = false;
    // The interval restarts from the current clock, so the cursor stays visible for a full
    // BlinkRate after a move.
    LastToggleTime = BlinkClock;
    MarkRenderDirty();
}

void UQVCursor::SetBlinkRate(float _BlinkRate)
{
    BlinkRate = _BlinkRate;
    bBlinkRateSet = true;
    MarkRenderDirty();
}

void UQVCursor::SetCursorColor(FLinearColor _CursorColor)
{
    CursorColor = _CursorColor;
    bCursorColorSet = true;
    MarkRenderDirty();
}

void UQVCursor::SetGlyphColor(FLinearColor _GlyphColor)
{
    GlyphColor = _GlyphColor;
    bGlyphColorSet = true;
    MarkRenderDirty();
}

void UQVCursor::SetShouldBlink(bool _bShouldBlink)
{
    bShouldBlink = _bShouldBlink;
    bShouldBlinkSet = true;
    MarkRenderDirty();
}

void UQVCursor::SetCursorPosition(const FQVCoord& Position)
{
    // Setting the same position does nothing, so a still cursor keeps blinking instead of being
    // held visible.
    if (Position.X == CursorPosition.X && Position.Y == CursorPosition.Y)
    {
        return;
    }
    CursorPosition = Position;
    ResetCursorBlink();
}

bool UQVCursor::ShouldBlink() const
{
    return bShouldBlinkSet ? bShouldBlink : GetTermTheme_().bBlinkCursor;
}

float UQVCursor::GetBlinkRate() const
{
    return bBlinkRateSet ? BlinkRate : GetTermTheme_().CursorBlinkRate;
}

FLinearColor UQVCursor::GetCursorColor() const
{
    return bCursorColorSet ? CursorColor : GetTermTheme_().CursorColor;
}

FLinearColor UQVCursor::GetGlyphColor() const
{
    // Without an override the glyph takes the theme's background colour.
    return bGlyphColorSet ? GlyphColor : GetTermTheme_().BGColor;
}

bool UQVCursor::OnTickStart_Implementation(float DeltaTime)
{
    // The clock runs even while blinking is off, so LastToggleTime stays comparable when blinking
    // is switched on.
    BlinkClock += DeltaTime;
    if (!ShouldBlink())
    {
        return false;
    }
    // Example with a rate of 0.5: flips at 0.5 and 1.0. A long tick flips only once, and the next
    // interval counts from that tick's time.
    if (BlinkClock - LastToggleTime >= GetBlinkRate())
    {
        LastToggleTime = BlinkClock;
        bBlinkedOut = !bBlinkedOut;
        return true;
    }
    return false;
}

void UQVCursor::OnRender_Implementation()
{
    TSharedRef<FQVCursorPayload> Payload = MakeShared<FQVCursorPayload>();
    InitCellBufPayload(Payload, 0, false);
    Payload->Position = CursorPosition;
    Payload->bHidden = bBlinkedOut;
    Payload->CursorColor = GetCursorColor();
    Payload->GlyphColor = GetGlyphColor();
    DispatchPayload(Payload);
}
