/*
 * Builds the host's demonstration root screen. BuildScene stages a theme with glow, scan lines and
 * barrel distortion, then adds a title bar, three boxes and a status bar, places them with LayOut
 * and focuses the first box. A key goes to the focused box first, which edits its typed text for
 * characters, Backspace and Enter. Keys the box refuses bubble up to the screen, where Tab and the
 * arrow keys move the focus with wrap-around. LayOut runs again on every terminal resize, and the
 * status line is refreshed on every focus change. Each change to an object calls MarkRenderDirty
 * so that the object redraws.
 */
#include "HostTerminalScene.h"

#include "InputCoreTypes.h"

namespace
{
const FLinearColor ScreenBlack(0.0f, 0.0f, 0.0f, 1.0f);
const FLinearColor BoxBackground(0.004f, 0.02f, 0.012f, 1.0f);
const FLinearColor TextColor(0.55f, 0.95f, 0.65f, 1.0f);
const FLinearColor DimFrame(0.12f, 0.35f, 0.2f, 1.0f);
// TypedColor sets typed text apart from the box's fixed lines, which are drawn in TextColor.
const FLinearColor TypedColor(1.0f, 0.85f, 0.35f, 1.0f);

/** A string drawn with its own colours (the box's background behind it, not the theme's). */
FQuorvinString Styled(const FString& Text, const FLinearColor& Foreground, const FLinearColor& Background)
{
    FQuorvinString String;
    String.String = Text;
    String.Style.bUseCustomColors = true;
    String.Style.ForegroundColor = Foreground;
    String.Style.BackgroundColor = Background;
    return String;
}

/** Text broken into lines of at most Width characters, at the line breaks it holds and where a line is full. */
TArray<FString> WrapLines(const FString& Text, int32 Width)
{
    // With Width 4, "abcdef" gives "abcd" and "ef", and "ab\n" gives "ab" and an empty line; empty
    // text still gives one empty line, because the last line is always added.
    TArray<FString> Result;
    FString Line;
    for (const TCHAR Char : Text)
    {
        if (Char == TEXT('\n'))
        {
            Result.Add(Line);
            Line.Reset();
            continue;
        }
        // The check runs before the append, so a line is only flushed when another character
        // arrives, and a line of exactly Width characters leaves no empty line after it.
        if (Line.Len() >= Width)
        {
            Result.Add(Line);
            Line.Reset();
        }
        Line.AppendChar(Char);
    }
    Result.Add(Line);
    return Result;
}

// Pins Object to Rect in cells, as a fixed size offset from the top-left; an empty or inverted
// rectangle still gets a size of 1 by 1.
void PlaceAt(UQuorvinScreenObject* Object, const FQVIntRect& Rect)
{
    Object->SetHorizontalSizingMode(EQuorvinSizingMode::Fixed);
    Object->SetVerticalSizingMode(EQuorvinSizingMode::Fixed);
    Object->SetHorizontalAlign(EQuorvinHorizontalAlign::Left);
    Object->SetVerticalAlign(EQuorvinVerticalAlign::Top);
    Object->SetFixedSize(FIntPoint(FMath::Max(1, Rect.X1 - Rect.X0), FMath::Max(1, Rect.Y1 - Rect.Y0)));
    Object->SetOffset(FIntPoint(Rect.X0, Rect.Y0));
}
} // namespace

// -------------------------------------------------------------------------------------------------
// Box

UQuorvinHostTerminalBox::UQuorvinHostTerminalBox()
{
    // Focusable, so FocusBox and the focus keys can land on the box and it receives key events.
    bCanReceiveFocus = true;
}

void UQuorvinHostTerminalBox::Setup(const FString& InTitle, const TArray<FString>& InLines, const FLinearColor& InAccent)
{
    Title = InTitle;
    Lines = InLines;
    Accent = InAccent;
    MarkRenderDirty();
}

void UQuorvinHostTerminalBox::OnRender_Implementation()
{
    const FIntPoint Size = GetDrawSize();
    // Below 4 by 3 cells there is no room for the frame, its title and a row inside it, so nothing
    // is drawn.
    if (Size.X < 4 || Size.Y < 3)
    {
        return;
    }
    const bool bFocused = IsFocused();
    FQuorvinBoxElementOptions Frame;
    Frame.BoxStyle = bFocused ? EQuorvinBoxStyle::WindowA : EQuorvinBoxStyle::SingleLineLight;
    Frame.BorderColor = bFocused ? Accent : DimFrame;
    Frame.BackgroundColor = BoxBackground;
    Frame.bFastBackground = false;
    DrawBox(FQVIntRect(0, 0, Size.X, Size.Y), Frame, bFocused ? Accent : DimFrame, BoxBackground, 0, false);

    // The title sits in the top border; the focused box shows it in reverse video.
    const FString Label = FString::Printf(TEXT(" %s "), *Title).Left(FMath::Max(0, Size.X - 4));
    // Label is cut to Size.X - 4 characters and starts at column 2, so with Size.X 10 it keeps at
    // most 6 characters and the border's corner stays free.
    DrawText(bFocused ? Styled(Label, ScreenBlack, Accent) : Styled(Label, TextColor, BoxBackground), FQVCoord(2, 0),
             EQuorvinTextWrapMode::None, 1, false);

    // Text runs from the second column inside the frame to the last one.
    const int32 InnerWidth = Size.X - 3;
    // Rows 1 to Size.Y - 2 lie inside the frame; with Size.Y 10 these are rows 1 to 8.
    const int32 LastRow = Size.Y - 2;
    int32 Row = 1;
    for (const FString& Line : Lines)
    {
        for (const FString& Piece : WrapLines(Line, InnerWidth))
        {
            // Once the fixed lines fill the box, the rest of them and all of the typed text are
            // left out.
            if (Row > LastRow)
            {
                return;
            }
            DrawText(Styled(Piece, TextColor, BoxBackground), FQVCoord(2, Row++), EQuorvinTextWrapMode::None, 1, false);
        }
    }
    // No room is left for the blank line and the typed text.
    if (Row > LastRow)
    {
        return;
    }
    // The typed text below a blank line, its newest lines when it is longer than the room left,
    // with a block cursor after it while the box has the focus.
    ++Row;
    // The "> " prompt and the cursor are wrapped together with the text, so they count against
    // InnerWidth; newlines typed with Enter start new lines here.
    TArray<FString> Typed = WrapLines(FString(TEXT("> ")) + TypedText + (bFocused ? TEXT("\u2588") : TEXT("")), InnerWidth);
    const int32 Room = LastRow - Row + 1;
    // With 5 typed lines and Room 3, the loop starts at index 2 and shows the last three lines.
    for (int32 Index = FMath::Max(0, Typed.Num() - Room); Index < Typed.Num() && Row <= LastRow; ++Index)
    {
        DrawText(Styled(Typed[Index], TypedColor, BoxBackground), FQVCoord(2, Row++), EQuorvinTextWrapMode::None, 1, false);
    }
}

bool UQuorvinHostTerminalBox::OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent)
{
    if (KeyEvent.bIsCharacter)
    {
        // Control characters come as keys; the character events of Enter, Tab and Backspace are left alone.
        if (KeyEvent.CharacterCode < 32 || KeyEvent.CharacterCode == 127 || TypedText.Len() >= MaxTypedCharacters)
        {
            // Returning false leaves the event unhandled, so a refused character, including one
            // past MaxTypedCharacters, is not taken by the box.
            return false;
        }
        TypedText += KeyEvent.Character;
    }
    else if (KeyEvent.Key == EKeys::BackSpace && !TypedText.IsEmpty())
    {
        // Removes the last character, which may be a newline made by Enter.
        TypedText.LeftChopInline(1);
    }
    else if (KeyEvent.Key == EKeys::Enter && TypedText.Len() < MaxTypedCharacters)
    {
        // Enter counts towards MaxTypedCharacters like any other character, and WrapLines turns
        // its newline into a line break.
        TypedText.AppendChar(TEXT('\n'));
    }
    else
    {
        // Other keys, and Backspace on empty text, stay unhandled so that the screen's OnKeyDown
        // can move the focus.
        return false;
    }
    MarkRenderDirty();
    return true;
}

void UQuorvinHostTerminalBox::OnFocusChanged_Implementation()
{
    // Gaining and losing the focus both change the frame, the title and the cursor.
    MarkRenderDirty();
}

// -------------------------------------------------------------------------------------------------
// Bar

void UQuorvinHostTerminalBar::SetText(const FString& InLeft, const FString& InRight)
{
    // Unchanged text skips the redraw, since UpdateStatusLine sets the status text again on every
    // focus change.
    if (InLeft == Left && InRight == Right)
    {
        return;
    }
    Left = InLeft;
    Right = InRight;
    MarkRenderDirty();
}

void UQuorvinHostTerminalBar::OnRender_Implementation()
{
    const int32 Width = GetDrawSize().X;
    if (Width < 1)
    {
        return;
    }
    FString Text = FString::Printf(TEXT(" %s"), *Left);
    const FString RightText = Right + TEXT(" ");
    // With Left "AB", Right "OK" and Width 10, " AB" is padded to 7 characters and "OK " follows;
    // when both do not fit, the right text is dropped and the left text is cut to Width.
    if (Text.Len() + RightText.Len() <= Width)
    {
        Text = Text.RightPad(Width - RightText.Len()) + RightText;
    }
    // RightPad(Width) fills the rest of the row, so the band colour spans the full width.
    DrawText(Styled(Text.Left(Width).RightPad(Width), Ink, Band), FQVCoord(0, 0), EQuorvinTextWrapMode::None, 0, false);
}

// -------------------------------------------------------------------------------------------------
// Screen

void UQuorvinHostTerminalScreen::BuildScene()
{
    // The default theme with the cathode-ray look on: staged like any theme, so it stays on when
    // the worker confirms it.
    FQuorvinTheme Theme = GetNextTermTheme();
    Theme.EffectsOptions.bEnableGlowEffect = true;
    Theme.EffectsOptions.GlowOpacity = 0.35f;
    Theme.EffectsOptions.bEnableScanLinesEffect = true;
    Theme.EffectsOptions.ScanLinesGap = 1;
    Theme.EffectsOptions.ScanLinesThickness = 1;
    Theme.EffectsOptions.ScanLinesOpacity = 0.3f;
    Theme.EffectsOptions.bEnableBarrelDistortionEffect = true;
    Theme.EffectsOptions.BarrelDistortionStrength = 0.04f;
    SetTermTheme(Theme, true);
    SetEffectsOptions(Theme.EffectsOptions);

    TitleLine = AddNewScreenObject<UQuorvinHostTerminalBar>(0);
    TitleLine->SetText(TEXT("QUORVIN TERMINAL  //  HOST DEMONSTRATION"), TEXT("ONLINE"));

    struct FBoxText
    {
        const TCHAR* Title;
        TArray<FString> Lines;
        FLinearColor Accent;
    };
    // Texts holds one entry per box, in order; changing NumBoxes needs the entries to match.
    const FBoxText Texts[NumBoxes] = {
        {TEXT("SYSTEM"), {TEXT("CELLS ....... OK"), TEXT("FONT ATLAS .. OK"), TEXT("RENDERER .... OK")},
         FLinearColor(0.3f, 1.0f, 0.45f, 1.0f)},
        {TEXT("NOTES"), {TEXT("Type here."), TEXT("Enter: new line")}, FLinearColor(1.0f, 0.75f, 0.2f, 1.0f)},
        {TEXT("LINK"), {TEXT("CARRIER 2400"), TEXT("8 BITS, NO PARITY")}, FLinearColor(0.35f, 0.85f, 1.0f, 1.0f)},
    };
    for (int32 Index = 0; Index < NumBoxes; ++Index)
    {
        UQuorvinHostTerminalBox* Box = AddNewScreenObject<UQuorvinHostTerminalBox>(1 + Index);
        Box->Setup(Texts[Index].Title, Texts[Index].Lines, Texts[Index].Accent);
        // Boxes keeps the boxes in focus order, and Tab and the arrow keys step through this
        // array.
        Boxes.Add(Box);
    }
    StatusLine = AddNewScreenObject<UQuorvinHostTerminalBar>(1 + NumBoxes);
    // A darker band than the title line's default sets the status line apart.
    StatusLine->Band = FLinearColor(0.0f, 0.12f, 0.06f, 1.0f);
    // LayOut places the objects before the first box is focused and the status line names it.
    LayOut();
    FocusBox(0);
}

UQuorvinHostTerminalBox* UQuorvinHostTerminalScreen::GetBox(int32 Index) const
{
    // An index out of range, such as -1 from GetFocusedBoxIndex when no box is focused, gives
    // null.
    return Boxes.IsValidIndex(Index) ? Boxes[Index] : nullptr;
}

int32 UQuorvinHostTerminalScreen::GetFocusedBoxIndex() const
{
    for (int32 Index = 0; Index < Boxes.Num(); ++Index)
    {
        if (Boxes[Index] != nullptr && Boxes[Index]->IsFocused())
        {
            return Index;
        }
    }
    return -1;
}

void UQuorvinHostTerminalScreen::FocusBox(int32 Index)
{
    if (Boxes.Num() == 0)
    {
        return;
    }
    // Wraps in both directions: with 3 boxes, -1 becomes (-1 + 3) % 3 = 2 and 3 becomes 0, whereas
    // a plain % would leave -1 negative.
    Index = (Index % Boxes.Num() + Boxes.Num()) % Boxes.Num();
    Boxes[Index]->Focus();
    UpdateStatusLine();
}

FQVIntRect UQuorvinHostTerminalScreen::BoxRect(int32 Index, const FIntPoint& TermSize)
{
    // Three boxes side by side between the title line and the status line, one blank column and
    // row around them.
    const int32 Top = 2;
    // For an 80 by 25 terminal, Bottom is 23 and Usable is 78, so Width is (78 - 2) / 3 = 25 and
    // the boxes take columns 1-25, 27-51 and 53-77 over rows 2-22, with right and bottom edges
    // exclusive. The Max calls keep each box at least 3 by 3 on tiny terminals, even past the
    // terminal's edge.
    const int32 Bottom = FMath::Max(Top + 3, TermSize.Y - 2);
    const int32 Usable = FMath::Max(NumBoxes * 4, TermSize.X - 2);
    const int32 Width = (Usable - (NumBoxes - 1)) / NumBoxes;
    const int32 X0 = 1 + Index * (Width + 1);
    return FQVIntRect(X0, Top, X0 + Width, Bottom);
}

bool UQuorvinHostTerminalScreen::OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent)
{
    // Keys the focused box leaves bubble up here: they move the focus. Keys held with Ctrl or Alt
    // are left to the widget's hotkeys (Ctrl+Alt+Shift+Up and Down change the font size).
    if (KeyEvent.bAnyCtrl || KeyEvent.bAnyAlt)
    {
        return false;
    }
    // With no box focused, Focused counts as box 0, so Tab then goes to box 1.
    const int32 Focused = FMath::Max(0, GetFocusedBoxIndex());
    if (KeyEvent.Key == EKeys::Tab)
    {
        // Shift+Tab steps back, so from box 0 it wraps to the last box.
        FocusBox(Focused + (KeyEvent.bAnyShift ? -1 : 1));
        return true;
    }
    if (KeyEvent.Key == EKeys::Right || KeyEvent.Key == EKeys::Down)
    {
        FocusBox(Focused + 1);
        return true;
    }
    if (KeyEvent.Key == EKeys::Left || KeyEvent.Key == EKeys::Up)
    {
        FocusBox(Focused - 1);
        return true;
    }
    // All other keys stay unhandled.
    return false;
}

void UQuorvinHostTerminalScreen::ExtraOnTermResize_Implementation()
{
    // The base handling runs first, and LayOut then reads the new GetTermWidth and GetTermHeight.
    UQuorvinScreen::ExtraOnTermResize_Implementation();
    LayOut();
}

void UQuorvinHostTerminalScreen::ExtraOnChildScreenObjectReceiveFocus_Implementation(UQuorvinScreenObject* CallingChild,
                                                                                      UQuorvinScreenObject* FocusedChildObject)
{
    UQuorvinScreen::ExtraOnChildScreenObjectReceiveFocus_Implementation(CallingChild, FocusedChildObject);
    // Runs on any child focus change, including one not made through FocusBox, so the status line
    // always names the focused box.
    UpdateStatusLine();
}

void UQuorvinHostTerminalScreen::LayOut()
{
    // Clamped to at least 1 cell each way, so the rectangles below stay usable before the terminal
    // has a size.
    const FIntPoint Term(FMath::Max(1, GetTermWidth()), FMath::Max(1, GetTermHeight()));
    if (TitleLine != nullptr)
    {
        PlaceAt(TitleLine, FQVIntRect(0, 0, Term.X, 1));
    }
    for (int32 Index = 0; Index < Boxes.Num(); ++Index)
    {
        PlaceAt(Boxes[Index], BoxRect(Index, Term));
    }
    if (StatusLine != nullptr)
    {
        // The status line takes the last row; in a one-row terminal that is row 0, the same row as
        // the title line.
        PlaceAt(StatusLine, FQVIntRect(0, FMath::Max(0, Term.Y - 1), Term.X, FMath::Max(1, Term.Y)));
    }
}

void UQuorvinHostTerminalScreen::UpdateStatusLine()
{
    if (StatusLine == nullptr)
    {
        return;
    }
    const UQuorvinHostTerminalBox* Focused = GetBox(GetFocusedBoxIndex());
    // With no box focused, the right side reads "FOCUS: -".
    StatusLine->SetText(TEXT("TAB / ARROWS: NEXT BOX   TYPE: TEXT   BACKSPACE: ERASE"),
                        FString::Printf(TEXT("FOCUS: %s"), Focused != nullptr ? *Focused->GetTitle() : TEXT("-")));
}
