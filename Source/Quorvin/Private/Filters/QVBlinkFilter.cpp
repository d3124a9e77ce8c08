// The blink family: the blink filter's timing and the three payloads that hide, recolour or
// invert cells while blinked out.

#include "Filters/QVBlinkColorsFilter.h"
#include "Filters/QVBlinkFilter.h"
#include "Filters/QVBlinkInvertFilter.h"
#include "Filters/Payloads/QVBlinkColorsFilterPayload.h"
#include "Filters/Payloads/QVBlinkFilterPayload.h"
#include "Filters/Payloads/QVBlinkInvertFilterPayload.h"

#include "CellBuffer/QuorvinCell.h"
#include "Colors/QVColorUtils.h"

// Named "blink" in parameters and "Blink" in the editor.
UQVBlinkFilter::UQVBlinkFilter()
{
    ParamName = FName(TEXT("blink"));
    FilterName = TEXT("Blink");
}

// Only records the request; OnTick applies it on its next call and restarts the timer.
void UQVBlinkFilter::ResetToBlinkedIn()
{
    bResetToBlinkedOut = false;
    bResetPending = true;
}

void UQVBlinkFilter::ResetToBlinkedOut()
{
    bResetToBlinkedOut = true;
    bResetPending = true;
}

// Time still accumulates on a tick that applies a reset, but the reset then sets the timer back to
// zero.
bool UQVBlinkFilter::OnTick(float DeltaTime)
{
    BlinkTimer += DeltaTime;
    if (bResetPending)
    {
        bBlinkedOut = bResetToBlinkedOut;
        bResetPending = false;
        BlinkTimer = 0.0f;
        return true;
    }
    // Any overshoot is dropped. Example: with a rate of 0.5 and ticks of 0.2, the state flips at
    // 0.6 and the next interval counts from 0.
    if (BlinkTimer >= BlinkRate)
    {
        BlinkTimer = 0.0f;
        bBlinkedOut = !bBlinkedOut;
        return true;
    }
    return false;
}

// Shared by all three payload types, so each one captures the blink state at the time it is built.
void UQVBlinkFilter::CopyBlinkState(FQVBlinkFilterPayload& Payload) const
{
    Payload.bBlinkedOut = bBlinkedOut;
}

// The payload is a snapshot; later ticks do not change it.
TSharedPtr<FQVFilterPayload> UQVBlinkFilter::GetPayload() const
{
    TSharedPtr<FQVBlinkFilterPayload> Payload = MakeShared<FQVBlinkFilterPayload>();
    CopyBlinkState(*Payload);
    return Payload;
}

UQVBlinkColorsFilter::UQVBlinkColorsFilter()
{
    ParamName = FName(TEXT("blinkcolors"));
    FilterName = TEXT("Blink Colors");
}

// Background first, then foreground.
void UQVBlinkColorsFilter::SetColors(FLinearColor _BackgroundColor, FLinearColor _ForegroundColor)
{
    BackgroundColor = _BackgroundColor;
    ForegroundColor = _ForegroundColor;
}

TSharedPtr<FQVFilterPayload> UQVBlinkColorsFilter::GetPayload() const
{
    TSharedPtr<FQVBlinkColorsFilterPayload> Payload = MakeShared<FQVBlinkColorsFilterPayload>();
    CopyBlinkState(*Payload);
    Payload->ForegroundColor = ForegroundColor;
    Payload->BackgroundColor = BackgroundColor;
    return Payload;
}

UQVBlinkInvertFilter::UQVBlinkInvertFilter()
{
    ParamName = FName(TEXT("blinkinvert"));
    FilterName = TEXT("Blink Invert");
}

TSharedPtr<FQVFilterPayload> UQVBlinkInvertFilter::GetPayload() const
{
    TSharedPtr<FQVBlinkInvertFilterPayload> Payload = MakeShared<FQVBlinkInvertFilterPayload>();
    CopyBlinkState(*Payload);
    return Payload;
}

// While blinked out, the rectangle becomes empty, so nothing is drawn for it.
void FQVBlinkFilterPayload::FilterRectangle(FQuorvinCellBuffer* Buffer, FQVIntRect& Rect, FLinearColor& FGColor, FLinearColor& BGColor)
{
    if (bBlinkedOut)
    {
        Rect = FQVIntRect(0, 0, 0, 0);
    }
}

// While blinked out, the cell is reset.
void FQVBlinkFilterPayload::FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord)
{
    if (bBlinkedOut)
    {
        Cell.Reset();
    }
}

// While blinked out, the colours are replaced, not blended.
void FQVBlinkColorsFilterPayload::FilterRectangle(FQuorvinCellBuffer* Buffer, FQVIntRect& Rect, FLinearColor& FGColor, FLinearColor& BGColor)
{
    if (bBlinkedOut)
    {
        FGColor = ForegroundColor;
        BGColor = BackgroundColor;
    }
}

void FQVBlinkColorsFilterPayload::FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord)
{
    if (bBlinkedOut)
    {
        Cell.FGColor = ForegroundColor;
        Cell.BGColor = BackgroundColor;
    }
}

// Both colours are inverted only while blinked out; otherwise they pass through unchanged.
void FQVBlinkInvertFilterPayload::FilterRectangle(FQuorvinCellBuffer* Buffer, FQVIntRect& Rect, FLinearColor& FGColor, FLinearColor& BGColor)
{
    if (bBlinkedOut)
    {
        QVColorUtils::InvertColor(FGColor);
        QVColorUtils::InvertColor(BGColor);
    }
}

void FQVBlinkInvertFilterPayload::FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord)
{
    if (bBlinkedOut)
    {
        QVColorUtils::InvertColor(Cell.FGColor);
        QVColorUtils::InvertColor(Cell.BGColor);
    }
}
