/*
 * Edits a line of typed text, held as code points in InputBuf between a Header and a Footer, and
 * draws it with character wrapping. Key and paste input go through AddChar, which joins UTF-16
 * halves that arrive one by one before inserting at CursorIndex; any other edit first settles a
 * waiting half as U+FFFD. Each edit moves the cursor index and repositions a child cursor object,
 * which can add one bottom margin row when the cursor falls past the text. A MaxCharacters above
 * zero caps the buffer length.
 */
#include "ScreenObjects/Elements/QVTextInputElement.h"

#include "Containers/StringConv.h"
#include "HAL/PlatformApplicationMisc.h"
#include "ScreenObjects/Apps/QVBaseShellApp.h"
#include "ScreenObjects/Elements/QVCursor.h"
#include "Structs/QVKeyEvent.h"

namespace
{
bool IsPrintable(int32 Code)
{
    // Control codes and DEL are not printable.
    return Code >= 32 && Code != 127;
}

constexpr int32 CarriageReturn = 13;

/** Replaces the glyphs by the characters of Text, one glyph per code point. */
void SetCharacters(FQVGlyphArray& Glyphs, const FString& Text)
{
    Glyphs.Reset();
    const TCHAR* It = *Text;
    const TCHAR* const End = It + Text.Len();
    while (It < End)
    {
        // DecodeUtf16 advances It past one or two units per code point, which ends the loop.
        Glyphs.Append(static_cast<int32>(StringConv::DecodeUtf16(It, End)));
    }
}

/**
 * Appends the glyphs as text: a code point beyond 16 bits as its two halves; a glyph that is no
 * character, and 0, which a string cannot hold, as U+FFFD.
 */
void AppendCharacters(FString& Text, const FQVGlyphArray& Glyphs)
{
    for (const int32 Glyph : Glyphs.Glyphs)
    {
        TCHAR Units[2];
        const uint32 Code = Glyph != 0 ? static_cast<uint32>(Glyph) : StringConv::ReplacementChar;
        Text.AppendChars(Units, StringConv::EncodeUtf16(Code, Units));
    }
}
}

UQVTextInputElement::UQVTextInputElement()
{
    bCanReceiveFocus = true;
}

bool UQVTextInputElement::IsFull() const
{
    // A MaxCharacters below 1 means no limit.
    return MaxCharacters >= 1 && InputBuf.Glyphs.Num() >= MaxCharacters;
}

void UQVTextInputElement::ClampCursorIndex()
{
    CursorIndex = FMath::Clamp(CursorIndex, 0, InputBuf.Glyphs.Num());
}

bool UQVTextInputElement::AddChar(int32 Code)
{
    if (!IsPrintable(Code))
    {
        SettleHeldHalf();
        return false;
    }
    // A code above 16 bits is already a whole character; a waiting first half is settled first, so
    // it stays ahead of this character.
    if (Code > 0xFFFF)
    {
        SettleHeldHalf();
        InsertCharacter(Code);
        return true;
    }
    // Keyboards type a character beyond 16 bits as two units, one event each.
    uint32 Characters[2];
    // Feed reports how many finished characters it wrote into Characters, at most two, and each
    // goes in at the cursor.
    const int32 Count = SurrogateJoiner.Feed(static_cast<TCHAR>(Code), Characters);
    for (int32 Index = 0; Index < Count; ++Index)
    {
        InsertCharacter(static_cast<int32>(Characters[Index]));
    }
    return true;
}

void UQVTextInputElement::InsertCharacter(int32 Code)
{
    // A character that arrives while the buffer is full is dropped.
    if (IsFull())
    {
        return;
    }
    ClampCursorIndex();
    InputBuf.Glyphs.Insert(Code, CursorIndex);
    MoveCursorForward();
    MarkRenderDirty();
}

void UQVTextInputElement::SettleHeldHalf()
{
    if (SurrogateJoiner.IsHolding())
    {
        SurrogateJoiner.Reset();
        InsertCharacter(static_cast<int32>(StringConv::ReplacementChar));
    }
}

void UQVTextInputElement::BackSpaceKey()
{
    // At index 0 nothing is removed, but the cursor is still refreshed.
    if (CursorIndex - 1 >= 0 && CursorIndex - 1 < InputBuf.Glyphs.Num())
    {
        InputBuf.Glyphs.RemoveAt(CursorIndex - 1);
        --CursorIndex;
    }
    SanityCheckCursor();
    MarkRenderDirty();
}

void UQVTextInputElement::DeleteKey()
{
    if (CursorIndex >= 0 && CursorIndex < InputBuf.Glyphs.Num())
    {
        InputBuf.Glyphs.RemoveAt(CursorIndex);
    }
    SanityCheckCursor();
    MarkRenderDirty();
}

void UQVTextInputElement::MoveCursorBackward()
{
    ClampCursorIndex();
    SetCursorIndexPos(FMath::Max(CursorIndex - 1, 0));
}

void UQVTextInputElement::MoveCursorForward()
{
    ClampCursorIndex();
    SetCursorIndexPos(FMath::Min(CursorIndex + 1, InputBuf.Glyphs.Num()));
}

void UQVTextInputElement::MoveCursorToBeginning()
{
    SetCursorIndexPos(0);
}

void UQVTextInputElement::MoveCursorToEnd()
{
    SetCursorIndexPos(InputBuf.Glyphs.Num());
}

void UQVTextInputElement::SanityCheckCursor()
{
    ClampCursorIndex();
    UpdateCursorObject(true);
}

void UQVTextInputElement::SetCursorIndexPos(int32 Index)
{
    CursorIndex = Index;
    UpdateCursorObject(true);
}

void UQVTextInputElement::Reset()
{
    SurrogateJoiner.Reset();
    InputBuf.Reset();
    SetCursorIndexPos(0);
    MarkRenderDirty();
}

void UQVTextInputElement::InsertPrintable(const FString& Text)
{
    for (const TCHAR Character : Text)
    {
        if (IsFull())
        {
            break;
        }
        // Non-printable characters such as line feeds are skipped by AddChar.
        AddChar(Character);
    }
    // A text that ends in a first half has no second half to come.
    SettleHeldHalf();
}

void UQVTextInputElement::SetBuf(const FString& Text)
{
    // Reset also drops a waiting half and puts the cursor at 0 before the new text goes in.
    Reset();
    InsertPrintable(Text);
}

void UQVTextInputElement::SetHeader(FString _Header)
{
    SetCharacters(Header, _Header);
    UpdateCursorObject(true);
    MarkRenderDirty();
}

void UQVTextInputElement::SetFooter(FString _Footer)
{
    SetCharacters(Footer, _Footer);
    UpdateCursorObject(true);
    MarkRenderDirty();
}

void UQVTextInputElement::SetMaxCharacters(int32 Max)
{
    MaxCharacters = Max;
    MarkRenderDirty();
}

FQVGlyphString UQVTextInputElement::ToGlyphString() const
{
    FQVGlyphString Result;
    for (const FQVGlyphArray* Part : {&Header, &InputBuf, &Footer})
    {
        for (const int32 Glyph : Part->Glyphs)
        {
            // Characters above 16 bits are drawn as U+FFFD, while InputBuf and GetInputBuffer keep
            // the real code points.
            Result.Append(Glyph > 0xFFFF ? static_cast<int32>(StringConv::ReplacementChar) : Glyph);
        }
    }
    return Result;
}

FString UQVTextInputElement::GetInputBuffer() const
{
    FString Text;
    AppendCharacters(Text, InputBuf);
    return Text;
}

FString UQVTextInputElement::GetTextAsString() const
{
    FString Text;
    for (const FQVGlyphArray* Part : {&Header, &InputBuf, &Footer})
    {
        AppendCharacters(Text, *Part);
    }
    return Text;
}

void UQVTextInputElement::Invert()
{
    bInverted = !bInverted;
    MarkRenderDirty();
}

void UQVTextInputElement::SetInvert(bool bSet)
{
    bInverted = bSet;
    MarkRenderDirty();
}

int32 UQVTextInputElement::GetLongestLineLen() const
{
    // The header, buffer and footer count as one line, because line feeds never enter the buffer.
    return Header.Glyphs.Num() + InputBuf.Glyphs.Num() + Footer.Glyphs.Num();
}

int32 UQVTextInputElement::CalcCharacterWrappedHeight(int32 Width) const
{
    if (Width < 1)
    {
        return 1;
    }
    const int64 Length = GetLongestLineLen();
    // Rounds up, so 25 glyphs at width 10 take 3 rows.
    return static_cast<int32>(FMath::Max<int64>(1, (Length + Width - 1) / Width));
}

void UQVTextInputElement::UpdateCursorObject(bool bResetBlink)
{
    if (Cursor == nullptr)
    {
        return;
    }
    const int64 Width = GetDrawRect().Width();
    FQVIntMargin Margin = GetMargin();
    // The row added last time is removed before deciding again, so the margin never grows by more
    // than one.
    Margin.Bottom -= CursorExtraRow;
    CursorExtraRow = 0;

    const int64 Position = static_cast<int64>(Header.Glyphs.Num()) + CursorIndex;
    int64 Column = Position;
    int64 Row = 0;
    // With a header of 2, a cursor at 18, width 10 and 20 glyphs in all, the position 20 gives row
    // 2 and column 0. The text fills only 2 rows, so the cursor needs the extra row.
    if (Position >= Width && Width >= 1)
    {
        Row = Position / Width;
        Column = Position % Width;
        // The cursor right after text that fills its last row exactly sits on a row of its own,
        // below the measured text: the element grows by that row.
        if (Row >= CalcCharacterWrappedHeight(static_cast<int32>(Width)))
        {
            Margin.Bottom += 1;
            CursorExtraRow = 1;
        }
    }
    SetMargin(Margin);
    Cursor->SetCursorPosition(FQVCoord(static_cast<int32>(FMath::Min<int64>(Column, MAX_int32)),
                                       static_cast<int32>(FMath::Min<int64>(Row, MAX_int32))));
    if (bResetBlink)
    {
        Cursor->ResetCursorBlink();
    }
}

void UQVTextInputElement::ReceiveSystemClipboardPaste_Implementation(const FString& PasteData)
{
    InsertPrintable(PasteData);
    // No key of the line saw the paste, so the shell does not scroll by itself: the line it
    // changed comes back into view.
    if (UQVBaseShellApp* Shell = GetParentShell())
    {
        Shell->ScrollToBottom();
    }
}

void UQVTextInputElement::PasteFromSystemClipboard()
{
    FString Text;
    // The system clipboard text takes the same path as a paste that is delivered directly.
    FPlatformApplicationMisc::ClipboardPaste(Text);
    ReceiveSystemClipboardPaste(Text);
}

void UQVTextInputElement::ExtraScreenObjectInit_Implementation()
{
    SetOverflowMode(EQuorvinOverflowMode::Visible);
    if (Cursor != nullptr)
    {
        return;
    }
    UQVCursor* NewCursor = NewObject<UQVCursor>(GetTransientPackage());
    // If the cursor cannot be attached, Cursor stays null, the cursor updates do nothing, and a
    // later init tries again.
    if (NewCursor == nullptr || !AddScreenObject(NewCursor, MAX_int32, false))
    {
        return;
    }
    Cursor = NewCursor;
    Cursor->Hide();
}

void UQVTextInputElement::OnReceiveFocus_Implementation()
{
    if (Cursor != nullptr)
    {
        // Focus shows the cursor with a fresh blink; losing focus hides it.
        Cursor->Show();
        Cursor->ResetCursorBlink();
    }
}

void UQVTextInputElement::OnLoseFocus_Implementation()
{
    if (Cursor != nullptr)
    {
        Cursor->Hide();
    }
}

void UQVTextInputElement::OnScreenRectChanged_Implementation()
{
    UpdateCursorObject(false);
}

bool UQVTextInputElement::OnTickStart_Implementation(float DeltaTime)
{
    // Repositions the cursor every tick without restarting its blink.
    UpdateCursorObject(false);
    return false;
}

void UQVTextInputElement::OnRender_Implementation()
{
    FQVGlyphString Text = ToGlyphString();
    const FQVIntRect Draw = GetDrawRect();
    // Blanks up to the whole area, so that glyphs of a longer earlier text are overwritten.
    const int64 Area = FMath::Min<int64>(Draw.Width() * Draw.Height(), MAX_int32);
    for (int64 Count = Text.Glyphs.Num(); Count < Area; ++Count)
    {
        Text.Append(32);
    }
    FQuorvinString String;
    String.String = Text.ToString();
    String.Style.CellStyle = bInverted ? EQuorvinCellStyle::Invert : EQuorvinCellStyle::Normal;
    String.Style.FontName = FName(TEXT("DEFAULT"));
    String.Style.bUseCustomColors = true;
    String.Style.ForegroundColor = GetForegroundColor();
    String.Style.BackgroundColor = GetBackgroundColor();
    String.Style.Brightness = 1.0f;
    // Always drawn from (0,0) with character wrapping, whatever WrapMode the element has.
    DrawText(String, FQVCoord(0, 0), EQuorvinTextWrapMode::Character, 0, false);
}

bool UQVTextInputElement::OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent)
{
    // Ctrl and Alt combinations are left for others to handle.
    if (KeyEvent.bAnyCtrl || KeyEvent.bAnyAlt)
    {
        return false;
    }
    if (KeyEvent.bIsCharacter)
    {
        if (KeyEvent.CharacterCode == CarriageReturn)
        {
            SettleHeldHalf();
            _EnterKeyDelegate.ExecuteIfBound();
            NativeEnterKeyDelegate.ExecuteIfBound();
            return true;
        }
        return AddChar(KeyEvent.CharacterCode);
    }
    const FKey& Key = KeyEvent.Key;
    if (Key == EKeys::SpaceBar || Key == EKeys::Enter)
    {
        // Their character events do the work.
        return true;
    }
    // One edit is chosen so the settle step runs once before whichever edit acts.
    void (UQVTextInputElement::*Edit)() = nullptr;
    if (Key == EKeys::Home)
    {
        Edit = &UQVTextInputElement::MoveCursorToBeginning;
    }
    else if (Key == EKeys::End)
    {
        Edit = &UQVTextInputElement::MoveCursorToEnd;
    }
    else if (Key == EKeys::BackSpace)
    {
        Edit = &UQVTextInputElement::BackSpaceKey;
    }
    else if (Key == EKeys::Delete)
    {
        Edit = &UQVTextInputElement::DeleteKey;
    }
    else if (Key == EKeys::Left)
    {
        Edit = &UQVTextInputElement::MoveCursorBackward;
    }
    else if (Key == EKeys::Right)
    {
        Edit = &UQVTextInputElement::MoveCursorForward;
    }
    else
    {
        return false;
    }
    // A first half left waiting goes in where it was typed before the key acts.
    SettleHeldHalf();
    (this->*Edit)();
    return true;
}
