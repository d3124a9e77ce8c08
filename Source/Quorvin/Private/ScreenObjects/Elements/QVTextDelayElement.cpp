/*
 * Prints text a glyph at a time over successive ticks. Each AddText_WithDelay piece carries its
 * own speed, pauses, tags and cursor, and pieces print strictly in order. OnTickStart advances the
 * first unfinished piece that has a speed, raises the tag and printed-count callbacks, and returns
 * whether anything visible changed. AllText mirrors the glyphs of all pieces not yet cleared, and
 * the height measures count only printed glyphs, so every path that changes printed counts or text
 * calls InvalidateCachedHeights. Drawing goes through the base text element's hooks, which here
 * lay out only pieces, up to each piece's draw budget.
 */
#include "ScreenObjects/Elements/QVTextDelayElement.h"

#include "CellBuffer/Payloads/QVSetCellsPayload.h"
#include "ScreenObjects/Elements/QVTextDelayFrag.h"

namespace
{
// Glyph codes for the line feed and the space, the only two characters that word wrapping treats
// as breaks.
constexpr int32 LineFeed = 10;
constexpr int32 Space = 32;
}

UQVTextFrag* UQVTextDelayElement::AddText_WithDelay(const FQuorvinString& _String, const FQuorvinDrawDelayData& DrawDelay)
{
    UQVTextDelayFrag* Frag = Cast<UQVTextDelayFrag>(CreateFragment(UQVTextDelayFrag::StaticClass()));
    // A null result from creation or the cast adds nothing.
    if (Frag == nullptr)
    {
        return nullptr;
    }
    Frag->Init(FQVGlyphString(_String));
    Frag->SetForegroundColorMode(EQuorvinScreenObjectColorMode::Inherit, false);
    Frag->DrawDelay = DrawDelay;
    DelayFrags.Add(Frag);
    // Mirrored into AllText, which the height measures read.
    for (const int32 Glyph : Frag->GetText().Glyphs)
    {
        AllText.Append(Glyph);
    }
    // A piece added while the element is inverted is inverted too, so it matches the earlier ones.
    if (bInverted)
    {
        Frag->Invert();
    }
    InvalidateCachedHeights();
    MarkRenderDirty();
    return Frag;
}

void UQVTextDelayElement::RemovePiece(UQVTextDelayFrag* Frag)
{
    // Dropped from both this element's piece list and the base fragment list, so it is neither
    // advanced nor laid out. Orphaning it is left to the caller.
    DelayFrags.Remove(Frag);
    TextFrags.Remove(Frag);
}

void UQVTextDelayElement::ClearPrintedText()
{
    // Works on a copy because RemovePiece changes DelayFrags. Finished pieces go entirely. The
    // first unfinished piece that has printed anything keeps only its unprinted tail by storing
    // the printed count in ClearedCount, and the loop stops there. An unfinished piece with
    // nothing printed is left whole.
    for (UQVTextDelayFrag* Frag : TArray<UQVTextDelayFrag*>(DelayFrags))
    {
        if (Frag == nullptr)
        {
            RemovePiece(Frag);
            continue;
        }
        if (Frag->DrawComplete())
        {
            RemovePiece(Frag);
            Frag->MakeOrphan();
            continue;
        }
        const int32 Printed = Frag->GetNumCharsDrawn();
        if (Printed > 0)
        {
            Frag->ClearedCount = Printed;
            break;
        }
    }
    // AllText is rebuilt from what remains, skipping each piece's cleared start: a piece of 10
    // glyphs with ClearedCount 4 contributes glyphs 4 to 9.
    AllText.Reset();
    for (const UQVTextDelayFrag* Frag : DelayFrags)
    {
        const TArray<int32>& Glyphs = Frag->GetText().Glyphs;
        for (int32 Index = FMath::Max(Frag->ClearedCount, 0); Index < Glyphs.Num(); ++Index)
        {
            AllText.Append(Glyphs[Index]);
        }
    }
    InvalidateCachedHeights();
    ClearLayer(GetLayerKeyChain());
}

bool UQVTextDelayElement::DrawComplete() const
{
    // Null entries are ignored, and an empty list counts as complete.
    for (const UQVTextDelayFrag* Frag : DelayFrags)
    {
        if (Frag != nullptr && !Frag->DrawComplete())
        {
            return false;
        }
    }
    return true;
}

UQVTextDelayFrag* UQVTextDelayElement::GetCurrentFrag() const
{
    for (UQVTextDelayFrag* Frag : DelayFrags)
    {
        if (Frag != nullptr && !Frag->DrawComplete())
        {
            return Frag;
        }
    }
    return nullptr;
}

int32 UQVTextDelayElement::GetNumCharsDrawn() const
{
    // Summed in 64 bits and capped at MAX_int32, so many large budgets cannot overflow the int32
    // result.
    int64 Drawn = 0;
    for (const UQVTextDelayFrag* Frag : DelayFrags)
    {
        if (Frag != nullptr)
        {
            Drawn += Frag->GetDrawBudget();
        }
    }
    return static_cast<int32>(FMath::Min<int64>(Drawn, MAX_int32));
}

void UQVTextDelayElement::PauseForTime(float Time)
{
    // A NaN pause would never run out (nor would the piece ever count as done): it is refused.
    if (FMath::IsNaN(Time))
    {
        return;
    }
    // Adds to the first unfinished piece, which the tick counts down before that piece advances.
    // With no unfinished piece the call does nothing.
    if (UQVTextDelayFrag* Frag = GetCurrentFrag())
    {
        Frag->PauseTime += Time;
    }
}

void UQVTextDelayElement::ResetDelay()
{
    for (UQVTextDelayFrag* Frag : DelayFrags)
    {
        if (Frag != nullptr)
        {
            Frag->ResetDelay();
        }
    }
    InvalidateCachedHeights();
}

void UQVTextDelayElement::SetCurrentFragSpeed(float SetSpeed)
{
    if (UQVTextDelayFrag* Frag = GetCurrentFrag())
    {
        // A speed of zero or less makes the tick skip this piece, so the pieces after it print in
        // its place.
        Frag->DrawDelay.DelaySpeed = SetSpeed;
    }
}

bool UQVTextDelayElement::CursorWillDraw() const
{
    for (const UQVTextDelayFrag* Frag : DelayFrags)
    {
        // Any piece counts, finished or not, so the width and height keep room for the cursor
        // throughout.
        if (Frag != nullptr && Frag->DrawDelay.bDrawCursor)
        {
            return true;
        }
    }
    return false;
}

void UQVTextDelayElement::Reset()
{
    Super::Reset();
    // The base reset runs first; emptying the piece list then leaves the tick nothing to advance.
    DelayFrags.Empty();
}

// -------------------------------------------------------------------------------------------------
// Printing.

bool UQVTextDelayElement::ReportTags(UQVTextDelayFrag& F, int32 From, int32 To, bool bAll)
{
    bool bAny = false;
    // Positions From to To are inclusive, and From greater than To reports nothing. Tags are taken
    // from the front of each position's list, so they fire in stored order, and with bAll false
    // the first one ends the call.
    for (int32 Position = From; Position <= To; ++Position)
    {
        // Looked up again for every tag: the callback may change the piece.
        while (TArray<FName>* List = F.TagsByPosition.Find(Position))
        {
            // Drained lists stay in the map, so an empty one ends the search at that position.
            if (List->Num() == 0)
            {
                break;
            }
            const FName Tag = (*List)[0];
            List->RemoveAt(0);
            bAny = true;
            OnTagDelegate.ExecuteIfBound(Tag);
            if (!bAll)
            {
                return true;
            }
        }
    }
    return bAny;
}

bool UQVTextDelayElement::AdvancePiece(UQVTextDelayFrag& F, float DeltaTime, bool& bChanged)
{
    const int32 N = F.GetNumGlyphs();
    if (N == 0)
    {
        // Nothing to print (an empty or tag-only piece): it completes at once with its tags.
        ReportTags(F, 0, 0, true);
        F.Progress = 1.0f;
        return true;
    }
    const FQuorvinDrawDelayData& Delay = F.DrawDelay;
    // FixedTime treats DelaySpeed as seconds for the whole piece; otherwise it is glyphs per
    // second. With 20 glyphs and DeltaTime 0.5, a FixedTime speed of 2 and a rate of 10 both add
    // 0.25. The tick skips non-empty pieces with no speed, so the divisor here is positive.
    const float Delta = Delay.DelaySpeedMode == EQuorvinSpeedMode::FixedTime ? DeltaTime / Delay.DelaySpeed
                                                                              : Delay.DelaySpeed * DeltaTime / N;
    const float New = FMath::Clamp(F.Progress + Delta, 0.0f, 1.0f);
    // Truncated: Progress 0.26 of 20 glyphs gives 5 glyphs, so a glyph shows only once its whole
    // share of time has passed.
    const int32 NewCount = static_cast<int32>(static_cast<float>(N) * New);
    const int32 OldCount = F.GetNumCharsDrawn();
    const int32 Printed = NewCount - OldCount;
    if (Printed > 0)
    {
        if (NewCount < N)
        {
            // Printing holds at a tag: one tag per tick, nothing printed meanwhile.
            if (ReportTags(F, OldCount, NewCount - 1, false))
            {
                // Progress is left as it was, so the next tick recomputes from the same point,
                // finds that tag's list drained, and either reports the next tag or prints.
                return false;
            }
        }
        else
        {
            // The piece completes: every tag still ahead is reported now, in order.
            ReportTags(F, OldCount, N, true);
        }
        // Printed is the number of glyphs newly shown this tick, such as 5 when going from 3 to 8.
        OnCharsPrintedDelegate.ExecuteIfBound(Printed);
        InvalidateCachedHeights();
        bChanged = true;
    }
    F.Progress = New;
    // Tells UpdateCursor to keep the cursor steady this tick; it is set even when no whole glyph
    // was added.
    bIsDrawing = true;
    return true;
}

void UQVTextDelayElement::UpdateCursor(UQVTextDelayFrag& F, float DeltaTime, bool& bChanged) const
{
    if (!F.DrawDelay.bDrawCursor)
    {
        return;
    }
    // While printing, the cursor stays lit. While waiting, or when done with bShowCursorWhenDone,
    // it blinks; otherwise it goes out. With CursorBlinkRate 0.5 and ticks of 0.2 it flips on the
    // third tick, and the timer restarts at zero, dropping the extra 0.1.
    const bool bWasVisible = F.bCursorVisible;
    if (bIsDrawing)
    {
        F.bCursorVisible = true;
    }
    else if (!F.DrawComplete() || F.DrawDelay.bShowCursorWhenDone)
    {
        F.CursorBlinkTimer += DeltaTime;
        if (F.CursorBlinkTimer >= F.DrawDelay.CursorBlinkRate)
        {
            F.CursorBlinkTimer = 0.0f;
            F.bCursorVisible = !F.bCursorVisible;
        }
    }
    else
    {
        F.bCursorVisible = false;
    }
    // Only a change of visibility asks for a redraw.
    bChanged |= bWasVisible != F.bCursorVisible;
}

bool UQVTextDelayElement::OnTickStart_Implementation(float DeltaTime)
{
    // Cleared every tick, so the cursor starts blinking again as soon as a tick prints nothing.
    bIsDrawing = false;
    // A frame time that is not a number counts as no time: summed into a pause or the end pause
    // it would stop the printing for good.
    if (FMath::IsNaN(DeltaTime))
    {
        DeltaTime = 0.0f;
    }
    // While printing is paused or there are no pieces, nothing changes.
    if (bPauseDraw || DelayFrags.Num() == 0)
    {
        return false;
    }
    // The finished pieces passed so far, kept so that a clearing piece can remove them.
    TArray<UQVTextDelayFrag*> Finished;
    bool bChanged = false;
    // A copy: starting a piece may remove finished ones, and callbacks may change the lists.
    for (UQVTextDelayFrag* F : TArray<UQVTextDelayFrag*>(DelayFrags))
    {
        if (F == nullptr)
        {
            continue;
        }
        if (F->DrawComplete())
        {
            // Hidden for good; redrawn so that the cursor leaves the screen too.
            bChanged |= F->bCursorVisible;
            F->bCursorVisible = false;
            Finished.Add(F);
            continue;
        }
        if (F->PauseTime > 0.0f)
        {
            // A pause takes the whole tick: nothing prints until it reaches zero, and the rest of
            // the frame that ends it is not carried over.
            F->PauseTime = FMath::Max(F->PauseTime - DeltaTime, 0.0f);
        }
        else if (F->Progress >= 1.0f)
        {
            // A fully printed piece that is not yet complete counts up its end pause here without
            // printing.
            if (F->EndPauseElapsed < F->DrawDelay.EndPauseTime)
            {
                F->EndPauseElapsed += DeltaTime;
            }
        }
        else
        {
            // A clearing piece, just before its first glyph, removes the finished pieces ahead of
            // it from the lists and the tree, so their text leaves the screen.
            if (F->Progress == 0.0f && F->DrawDelay.bClearOnStart)
            {
                bChanged = true;
                for (UQVTextDelayFrag* Done : Finished)
                {
                    RemovePiece(Done);
                    Done->MakeOrphan();
                }
                Finished.Reset();
                RebuildAllText();
                InvalidateCachedHeights();
            }
            if (F->GetNumGlyphs() >= 1 && F->DrawDelay.DelaySpeed <= 0.0f)
            {
                // Never prints: the pieces after it advance in its place.
                continue;
            }
            if (!AdvancePiece(*F, DeltaTime, bChanged))
            {
                // A tag hold ends the tick before the cursor is updated.
                return bChanged;
            }
        }
        // Only one piece acts per tick: the first unfinished piece that can print returns here
        // after its cursor update.
        UpdateCursor(*F, DeltaTime, bChanged);
        return bChanged;
    }
    return bChanged;
}

// -------------------------------------------------------------------------------------------------
// Drawing and measuring.

UQVTextElement::EFragmentDrawStep UQVTextDelayElement::GetFragmentDrawStep(const UQVTextFrag& Frag) const
{
    // Only the pieces print here: a fragment of the inherited AddText is measured but not drawn.
    // Pieces are made only by AddText_WithDelay, so a delay fragment is one of DelayFrags.
    const UQVTextDelayFrag* Piece = Cast<UQVTextDelayFrag>(&Frag);
    if (Piece == nullptr || Piece->Len() <= 0)
    {
        return EFragmentDrawStep::Skip;
    }
    // Nothing of this piece is printed, so nothing after it is either.
    return Piece->GetDrawBudget() > 0 ? EFragmentDrawStep::Draw : EFragmentDrawStep::End;
}

void UQVTextDelayElement::LayFragmentCells(FQVSetCellsPayload& Payload, const UQVTextFrag& Frag, FTextPen& Pen,
                                           int32 Width) const
{
    const UQVTextDelayFrag* Piece = Cast<UQVTextDelayFrag>(&Frag);
    if (Piece == nullptr)
    {
        return;
    }
    const int32 Budget = Piece->GetDrawBudget();
    // Word wrapping uses the wrap places the pen carries. Otherwise glyphs from ClearedCount up to
    // the draw budget are laid one after another.
    if (WrapMode == EQuorvinTextWrapMode::Word && Pen.WrapPlaces != nullptr)
    {
        AddWrappedGlyphCells(Payload, *Piece, Budget, Pen, Width);
    }
    else
    {
        AddGlyphCells(Payload, *Piece, Piece->GetText().Glyphs, Piece->ClearedCount, Budget, Pen, Width);
    }
    if (Piece->bCursorVisible)
    {
        // The cursor is a cell with glyph 0, coloured by its background, with a transparent
        // foreground and an ID of -1. It is placed at the pen right after the printed glyphs.
        FQuorvinCell Cursor;
        Cursor.bEmpty = false;
        Cursor.Glyph = 0;
        Cursor.BGColor = Piece->GetCursorColor();
        Cursor.FGColor = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
        Cursor.ScreenObjectID = FQuorvinID(-1);
        AddCellAtPen(Payload, Cursor, Pen, Width);
    }
}

int32 UQVTextDelayElement::GetFragmentTextStart(const UQVTextFrag& Frag) const
{
    // Text added without a delay is never drawn: it takes no place among the pieces.
    const UQVTextDelayFrag* Piece = Cast<UQVTextDelayFrag>(&Frag);
    return Piece != nullptr ? FMath::Max(Piece->ClearedCount, 0) : Frag.GetText().Glyphs.Num();
}

TArray<UQVTextElement::FWrapPlace> UQVTextDelayElement::LayOutWordWrapped(const FQVGlyphArray& Text, int32 Width) const
{
    TArray<FWrapPlace> Places;
    int32 Inserted = 0;
    int32 Lines = 0;
    TArray<int32> Sources;
    // Count MAX_int32 wraps the whole text, printed or not, so glyph places do not shift as
    // printing goes on.
    const TArray<int32> Wrapped = WordWrap(Text, Width, Inserted, Lines, MAX_int32, 0, &Sources);
    if (Wrapped.Num() == 0)
    {
        // No width (or no text): nothing has a place, and nothing is drawn.
        return Places;
    }
    // Each source glyph gets one place: At is where it is drawn and PenAfter is where the pen
    // stands for the next source glyph. Added line feeds have no source and only move the pen.
    // With Width 3, "ab cd" becomes "ab ", a break, then "cd", so the space sits at (2,0) with
    // PenAfter (0,1).
    Places.SetNum(Text.Glyphs.Num());
    FIntPoint Pen(0, 0);
    int32 Last = INDEX_NONE;
    for (int32 Index = 0; Index < Wrapped.Num(); ++Index)
    {
        const int32 Source = Sources[Index];
        if (Source != INDEX_NONE)
        {
            if (Last != INDEX_NONE)
            {
                Places[Last].PenAfter = Pen;
            }
            Places[Source].At = Pen;
            Last = Source;
        }
        if (Wrapped[Index] == LineFeed)
        {
            Pen = FIntPoint(0, Pen.Y + 1);
        }
        else
        {
            ++Pen.X;
        }
    }
    if (Last != INDEX_NONE)
    {
        Places[Last].PenAfter = Pen;
    }
    return Places;
}

TArray<int32> UQVTextDelayElement::WordWrap(const FQVGlyphArray& Text, int32 Width, int32& OutInserted, int32& OutLines,
                                            int32 Count, int32 Start, TArray<int32>* OutSources)
{
    OutInserted = 0;
    OutLines = 0;
    TArray<int32> Result;
    // The text index each glyph of Result comes from; INDEX_NONE for the line feeds the wrap adds.
    TArray<int32> Sources;
    // Empty text or a width under one gives no result, zero lines and an emptied source list.
    if (Text.Glyphs.Num() == 0 || Width < 1)
    {
        if (OutSources != nullptr)
        {
            OutSources->Reset();
        }
        return Result;
    }
    OutLines = 1;
    // Glyphs gather in Word until a space, a line feed or a break flushes them. A break added
    // while a word is still gathering goes before that word, so the whole word moves to the new
    // line.
    TArray<int32> Word;
    TArray<int32> WordSources;
    int32 LineLength = 0;
    bool bReached = false;
    auto Flush = [&Result, &Word, &Sources, &WordSources]()
    {
        Result.Append(Word);
        Sources.Append(WordSources);
        Word.Reset();
        WordSources.Reset();
    };
    auto AddBreak = [&Result, &Sources]()
    {
        Result.Add(LineFeed);
        Sources.Add(INDEX_NONE);
    };
    // A line feed the wrap added while at glyph Index.
    auto CountBreak = [&](int32 Index)
    {
        // Breaks before Count, the number of printed glyphs, count as lines and as inserted feeds.
        // At or after Count, a break adds a line only if glyph Count was reached with no space or
        // line feed since. That is the word now wrapping, whose printed start moves to the new
        // line with it.
        if (Index < Count)
        {
            ++OutInserted;
            ++OutLines;
        }
        else if (bReached)
        {
            ++OutLines;
        }
        bReached = false;
    };

    for (int32 Index = FMath::Max(Start, 0); Index < Text.Glyphs.Num(); ++Index)
    {
        const int32 Glyph = Text.Glyphs[Index];
        if (Index == Count)
        {
            bReached = true;
        }
        if (Glyph == LineFeed)
        {
            LineLength = 0;
            Flush();
            Result.Add(LineFeed);
            Sources.Add(Index);
            if (Index < Count)
            {
                ++OutLines;
            }
            bReached = false;
            continue;
        }
        ++LineLength;
        // A space ends the word and stays at the end of its line even past the width, since only a
        // non-space glyph triggers a break.
        if (Glyph == Space)
        {
            Flush();
            Result.Add(Space);
            Sources.Add(Index);
            bReached = false;
            continue;
        }
        Word.Add(Glyph);
        WordSources.Add(Index);
        // A word as long as the width fills a line by itself and is cut after it: width 3 turns
        // abcd into abc, a break, then d.
        if (Word.Num() == Width)
        {
            Flush();
            AddBreak();
            LineLength = 0;
            CountBreak(Index);
        }
        else if (LineLength > Width)
        {
            // The line overflowed mid-word, so the break goes before the unflushed word and the
            // new line already holds its glyphs. With width 3, "x abcd" gives "x ", a break, abc,
            // another break, then d.
            AddBreak();
            LineLength = Word.Num();
            CountBreak(Index);
        }
    }
    Flush();
    if (OutSources != nullptr)
    {
        *OutSources = MoveTemp(Sources);
    }
    return Result;
}

int32 UQVTextDelayElement::GetLongestLineLen() const
{
    // One extra column when any piece draws a cursor, which takes the cell after the text.
    return AllText.MaxLineLength + (CursorWillDraw() ? 1 : 0);
}

int32 UQVTextDelayElement::CalcCharacterWrappedHeight(int32 Width) const
{
    return MeasureCached(CachedCharacterWrappedHeight, Width, [this, Width]
    {
        // Only the glyphs drawn so far take rows.
        FQVGlyphString Drawn;
        const int32 Count = FMath::Min(GetNumCharsDrawn(), AllText.Glyphs.Num());
        for (int32 Index = 0; Index < Count; ++Index)
        {
            Drawn.Append(AllText.Glyphs[Index]);
        }
        // The cursor takes the cell after the printed glyphs (as it takes a column in the width):
        // after a line that fills its rows exactly it sits on a row of its own.
        if (Count > 0 && CursorWillDraw())
        {
            Drawn.Append(Space);
        }
        return CountCharacterWrappedRows(Drawn, Width);
    });
}

int32 UQVTextDelayElement::CalcWordWrappedHeight(int32 Width) const
{
    return MeasureCached(CachedWordWrappedHeight, Width, [this, Width]
    {
        int32 Inserted = 0;
        int32 Lines = 0;
        // Count is the printed glyph count, so only lines holding printed text are counted; at
        // least one row is reported even when nothing is printed.
        WordWrap(AllText, Width, Inserted, Lines, GetNumCharsDrawn(), 0);
        return FMath::Max(Lines, 1);
    });
}

int32 UQVTextDelayElement::CalcUnwrappedHeight() const
{
    const int64 Drawn = GetNumCharsDrawn();
    int64 Total = 0;
    int32 Lines = 0;
    // Lines are counted until their lengths reach the printed count, an empty line counting as
    // one. With line lengths 5, 0, 3 and 6 glyphs printed, the second line ends it at 2 rows; with
    // nothing printed the height is 1.
    for (const int32 Length : AllText.LineLengths)
    {
        ++Lines;
        Total += FMath::Max(Length, 1);
        if (Total >= Drawn)
        {
            break;
        }
    }
    return FMath::Max(Lines, 1);
}
