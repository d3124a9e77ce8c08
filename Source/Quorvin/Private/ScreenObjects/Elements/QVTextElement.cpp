/*
 * Holds a text made of fragments and draws it as cells. The Add, Append and Set calls create child
 * fragments, keep all glyphs joined in AllText and drop the cached heights. Reset orphans every
 * fragment and clears the layer. Heights for character and word wrapping are measured from AllText
 * and cached for one width. On render, word mode first places the whole text at once; then each
 * fragment lays its cells with one shared pen into a payload of its own, which carries its filter
 * snapshots and is dispatched in fragment order.
 */
#include "ScreenObjects/Elements/QVTextElement.h"

#include "CellBuffer/Payloads/QVSetCellsPayload.h"
#include "Filters/QuorvinFilter.h"
#include "ScreenObjects/Elements/QVTextFrag.h"

namespace
{
constexpr int32 LineFeedCode = 10;
}

UQVTextElement::UQVTextElement() = default;

UQVTextFrag* UQVTextElement::CreateFragment(UClass* FragClass)
{
    // If creation yields null, nothing is attached and TextFrags is left unchanged.
    UQVTextFrag* Frag = NewObject<UQVTextFrag>(GetTransientPackage(), FragClass);
    if (Frag == nullptr)
    {
        return nullptr;
    }
    AddScreenObject(Frag, 0, false);
    TextFrags.Add(Frag);
    return Frag;
}

UQVTextFrag* UQVTextElement::AddText(const FQVGlyphString& Text)
{
    UQVTextFrag* Frag = CreateFragment(UQVTextFrag::StaticClass());
    if (Frag == nullptr)
    {
        return nullptr;
    }
    Frag->Init(Text);
    // AllText gets the same glyphs, so the heights are measured over every fragment as one text.
    for (const int32 Glyph : Text.Glyphs)
    {
        AllText.Append(Glyph);
    }
    // Toggles the new fragment once, so a fragment whose text starts out Normal matches the
    // element's inverted flag.
    if (bInverted)
    {
        Frag->Invert();
    }
    // The heights measured from AllText no longer hold once glyphs are added.
    InvalidateCachedHeights();
    MarkRenderDirty();
    return Frag;
}

UQVTextFrag* UQVTextElement::AddText(const FQuorvinString& _String)
{
    return AddText(FQVGlyphString(_String));
}

UQVTextFrag* UQVTextElement::AddText(const FString& Text)
{
    return AddText(FQVGlyphString(Text));
}

UQVTextFrag* UQVTextElement::AddText(const FName& Text)
{
    return AddText(Text.ToString());
}

UQVTextFrag* UQVTextElement::AddText(const TCHAR* Text)
{
    return AddText(FString(Text));
}

UQVTextFrag* UQVTextElement::AppendText(FString _String)
{
    // With no fragment yet, appending becomes a first AddText; otherwise the string extends the
    // last fragment and AllText alike.
    UQVTextFrag* Last = TextFrags.Num() > 0 ? TextFrags.Last() : nullptr;
    if (Last == nullptr)
    {
        return AddText(_String);
    }
    Last->AppendGlyphs(_String);
    AllText.Append(_String);
    InvalidateCachedHeights();
    MarkRenderDirty();
    return Last;
}

UQVTextFrag* UQVTextElement::SetText(const FQuorvinString& _String)
{
    // Reset first, so the element ends with exactly the one new fragment.
    Reset();
    return AddText(_String);
}

UQVTextFrag* UQVTextElement::SetText(const FQVGlyphString& Text)
{
    Reset();
    return AddText(Text);
}

UQVTextFrag* UQVTextElement::SetText(const FString& Text)
{
    Reset();
    return AddText(Text);
}

UQVTextFrag* UQVTextElement::SetText(const FName& Text)
{
    Reset();
    return AddText(Text);
}

UQVTextFrag* UQVTextElement::SetText(const TCHAR* Text)
{
    Reset();
    return AddText(Text);
}

void UQVTextElement::RemoveFilterFromTextFrags(UQuorvinFilter* RemovingFilter)
{
    for (UQVTextFrag* Frag : TextFrags)
    {
        if (Frag != nullptr)
        {
            Frag->RemoveFilter(RemovingFilter);
        }
    }
}

void UQVTextElement::Reset()
{
    // Iterates over a copy of the array, so nothing MakeOrphan does to TextFrags can disturb the
    // loop.
    for (UQVTextFrag* Frag : TArray<UQVTextFrag*>(TextFrags))
    {
        if (Frag != nullptr)
        {
            Frag->MakeOrphan();
        }
    }
    TextFrags.Empty();
    AllText.Reset();
    InvalidateCachedHeights();
    MarkRenderDirty();
    // Without fragments the element does not render again, so its old cells go now.
    ClearLayer(GetLayerKeyChain());
}

void UQVTextElement::RebuildAllText()
{
    // Concatenates the glyphs of the non-null fragments in their order.
    AllText.Reset();
    for (const UQVTextFrag* Frag : TextFrags)
    {
        if (Frag != nullptr)
        {
            for (const int32 Glyph : Frag->GetText().Glyphs)
            {
                AllText.Append(Glyph);
            }
        }
    }
}

FString UQVTextElement::GetTextAsString() const
{
    FString Result;
    for (const UQVTextFrag* Frag : TextFrags)
    {
        if (Frag != nullptr)
        {
            Result += Frag->GetText_();
        }
    }
    return Result;
}

void UQVTextElement::Invert()
{
    // Toggles each fragment by itself, so a fragment keeps its state relative to the others;
    // SetInvert forces all of them to one style.
    bInverted = !bInverted;
    for (UQVTextFrag* Frag : TextFrags)
    {
        if (Frag != nullptr)
        {
            Frag->Invert();
        }
    }
    MarkRenderDirty();
}

void UQVTextElement::SetInvert(bool bSet)
{
    bInverted = bSet;
    for (UQVTextFrag* Frag : TextFrags)
    {
        if (Frag != nullptr)
        {
            Frag->SetInvert(bSet);
        }
    }
    MarkRenderDirty();
}

int32 UQVTextElement::GetLongestLineLen() const
{
    return AllText.MaxLineLength;
}

int32 UQVTextElement::CountCharacterWrappedRows(const FQVGlyphString& Text, int32 Width)
{
    // Each line takes ceil(Length / Width) rows, and an empty line still takes one. With Width 10,
    // lines of 0, 10 and 23 glyphs give 1 + 1 + 3 = 5. Width must be at least 1, which
    // MeasureCached ensures. The sum is done in 64 bits and clamped to at least one row.
    int64 Rows = 0;
    for (const int32 Length : Text.LineLengths)
    {
        Rows += Length <= 0 ? 1 : (static_cast<int64>(Length) + Width - 1) / Width;
    }
    return static_cast<int32>(FMath::Clamp<int64>(Rows, 1, MAX_int32));
}

int32 UQVTextElement::MeasureCached(float& CachedHeight, int32 Width, TFunctionRef<int32()> Measure) const
{
    // A width below 1 always yields one row, and nothing is cached.
    if (Width < 1)
    {
        return 1;
    }
    if (static_cast<float>(Width) != CachedWrapWidth)
    {
        // Both heights share the cached width: the other one was measured at the old width.
        CachedWordWrappedHeight = -1.0f;
        CachedCharacterWrappedHeight = -1.0f;
        CachedWrapWidth = static_cast<float>(Width);
    }
    else if (CachedHeight > 0.0f)
    {
        // At the same width, a positive cached height is reused. A measured 0 is stored but, not
        // being positive, is measured again on the next call.
        return static_cast<int32>(CachedHeight);
    }
    const int32 Height = Measure();
    CachedHeight = static_cast<float>(Height);
    return Height;
}

int32 UQVTextElement::CalcCharacterWrappedHeight(int32 Width) const
{
    return MeasureCached(CachedCharacterWrappedHeight, Width, [this, Width] { return CountCharacterWrappedRows(AllText, Width); });
}

int32 UQVTextElement::CalcWordWrappedHeight(int32 Width) const
{
    return MeasureCached(CachedWordWrappedHeight, Width, [this, Width]
                         { return AllText.Glyphs.Num() == 0 ? 0 : AllText.ParseIntoWrappedLines(Width).Num(); });
}

int32 UQVTextElement::CalcUnwrappedHeight() const
{
    // One row more than there are line feeds, so an empty text still has one row.
    return AllText.NumLineFeeds + 1;
}

void UQVTextElement::InvalidateCachedHeights()
{
    CachedWordWrappedHeight = -1.0f;
    CachedCharacterWrappedHeight = -1.0f;
}

bool UQVTextElement::OnTickEnd_Implementation(float DeltaTime)
{
    // Reports true as soon as any fragment is render dirty.
    for (const UQVTextFrag* Frag : TextFrags)
    {
        if (Frag != nullptr && Frag->IsRenderDirty())
        {
            return true;
        }
    }
    return false;
}

bool UQVTextElement::ShouldRender_Implementation()
{
    // An element without fragments never renders, which is why Reset clears its layer itself.
    return IsVisible(true) && IsRenderDirty() && TextFrags.Num() > 0;
}

TSharedRef<FQVSetCellsPayload> UQVTextElement::MakeFragmentPayload() const
{
    return MakePayload<FQVSetCellsPayload>(0, false);
}

void UQVTextElement::AddCellAtPen(FQVSetCellsPayload& Payload, const FQuorvinCell& Cell, FTextPen& Pen, int32 Width) const
{
    // Records the cell at the pen and grows the pen's bounding box; the first cell seeds MinX,
    // MaxX, FirstY and MaxY.
    Payload.Cells.Add(FQVSetCellsEntry(FQVCoord(Pen.X, Pen.Y), Cell));
    if (!Pen.bAnyCell)
    {
        Pen.bAnyCell = true;
        Pen.MinX = Pen.X;
        Pen.MaxX = Pen.X;
        Pen.FirstY = Pen.Y;
        Pen.MaxY = Pen.Y;
    }
    Pen.MinX = FMath::Min(Pen.MinX, Pen.X);
    Pen.MaxX = FMath::Max(Pen.MaxX, Pen.X);
    Pen.MaxY = FMath::Max(Pen.MaxY, Pen.Y);
    ++Pen.X;
    // In character mode the pen wraps once X reaches Width. With Width 4, a cell at X 3 leaves the
    // pen at X 0 on the next row, with bWrapped set.
    if (WrapMode == EQuorvinTextWrapMode::Character && Pen.X >= Width)
    {
        ++Pen.Y;
        Pen.X = 0;
        Pen.bWrapped = true;
    }
}

FQuorvinCell UQVTextElement::MakeFragmentCell(const UQVTextFrag& Frag) const
{
    const FQuorvinStringStyle& Style = Frag.GetText().Style;
    FQuorvinCell Cell;
    Cell.bEmpty = false;
    Cell.CellStyle = Style.CellStyle;
    Cell.FontName = Style.FontName;
    Cell.BGColor = Frag.GetBackgroundColor();
    Cell.FGColor = Frag.GetForegroundColor();
    Cell.Brightness = 1.0f;
    Cell.ZIndex = 0;
    Cell.ScreenObjectID = GetID();
    return Cell;
}

void UQVTextElement::AddGlyphCells(FQVSetCellsPayload& Payload, const UQVTextFrag& Frag, const TArray<int32>& Glyphs,
                                   int32 Start, int32 Count, FTextPen& Pen, int32 Width) const
{
    FQuorvinCell Cell = MakeFragmentCell(Frag);
    // End caps the range at the glyph count, and a negative Count draws nothing.
    const int32 End = FMath::Min(Glyphs.Num(), Start + FMath::Max(Count, 0));
    for (int32 Index = FMath::Max(Start, 0); Index < End; ++Index)
    {
        const int32 Glyph = Glyphs[Index];
        if (Glyph == LineFeedCode)
        {
            // A line feed right after an automatic wrap does not add a second row.
            if (!(Pen.bWrapped && Pen.X == 0))
            {
                ++Pen.Y;
            }
            Pen.X = 0;
            Pen.bWrapped = false;
            continue;
        }
        // Other control codes are dropped without moving the pen.
        if (Glyph < 32)
        {
            continue;
        }
        Cell.Glyph = Glyph;
        AddCellAtPen(Payload, Cell, Pen, Width);
    }
}

void UQVTextElement::DispatchFragmentPayload(const TSharedRef<FQVSetCellsPayload>& Payload, const UQVTextFrag& Frag,
                                             const FTextPen& Pen)
{
    const FQVIntRect Draw = GetDrawRect();
    // Bounds cover the cells this fragment laid, in screen coordinates, exclusive on the far
    // sides. A draw rect at (5,2) with MinX 0, MaxX 9, FirstY 1 and MaxY 3 gives (5,3) to (15,6).
    const FQVIntRect Bounds(Draw.X0 + Pen.MinX, Draw.Y0 + Pen.FirstY, Draw.X0 + 1 + Pen.MaxX, Draw.Y0 + 1 + Pen.MaxY);

    // The fragment's inherited snapshots already carry this element's layer and rectangle. Its own
    // filters get fresh snapshots: a published snapshot may be read by the screen worker at any
    // time and is never written again.
    const TArray<TSharedPtr<FQVFilterPayload>> Inherited = GetHeritableFilterPayloadStack();
    const TArray<TSharedPtr<FQVFilterPayload>> FragStack = Frag.GetFilterPayloadStack();
    const bool bFragUsesOwnFilters =
        Frag.GetFilterMode() == EQuorvinFilterMode::All || Frag.GetFilterMode() == EQuorvinFilterMode::SelfOnly;
    Payload->FilterPayloads.Empty();
    // Keeps, in the fragment's order, only those snapshots of the fragment's stack that also
    // appear in the element's heritable stack.
    for (const TSharedPtr<FQVFilterPayload>& Snapshot : FragStack)
    {
        if (Inherited.Contains(Snapshot))
        {
            Payload->AddFilterPayload(Snapshot);
        }
    }
    if (bFragUsesOwnFilters)
    {
        for (const UQuorvinFilter* Filter : Frag.GetFilters())
        {
            const TSharedPtr<FQVFilterPayload> Snapshot = Filter != nullptr ? Filter->GetPayload() : nullptr;
            if (!Snapshot.IsValid())
            {
                continue;
            }
            // Each fresh snapshot is initialised by this element and then narrowed to the
            // fragment's own bounds.
            InitFilterPayload(*Snapshot);
            Snapshot->DrawRect = Bounds;
            Payload->AddFilterPayload(Snapshot);
        }
    }
    DispatchPayload(Payload);
}

TArray<UQVTextElement::FWrapPlace> UQVTextElement::LayOutWordWrapped(const FQVGlyphArray& Text, int32 Width) const
{
    TArray<FIntPoint> At;
    TArray<FWrapPlace> Places;
    if (Text.PlaceWordWrapped(Width, At) == 0)
    {
        // No width: nothing has a place, and nothing is drawn.
        return Places;
    }
    Places.SetNum(At.Num());
    for (int32 Index = 0; Index < At.Num(); ++Index)
    {
        Places[Index].At = At[Index];
        // PenAfter is where the pen stands after the glyph. A glyph at (4,1) leaves it at (5,1); a
        // line feed at (4,1) moves it to (0,2).
        Places[Index].PenAfter = Text.Glyphs[Index] == LineFeedCode ? FIntPoint(0, At[Index].Y + 1) : At[Index] + FIntPoint(1, 0);
    }
    return Places;
}

void UQVTextElement::AddWrappedGlyphCells(FQVSetCellsPayload& Payload, const UQVTextFrag& Frag, int32 Count, FTextPen& Pen,
                                          int32 Width) const
{
    const TArray<int32>& Glyphs = Frag.GetText().Glyphs;
    // Glyphs before the fragment's text start are skipped, just as OnRender left them out of the
    // whole text. Pen.TextStart maps each remaining index to its place in that text.
    const int32 First = FMath::Clamp(GetFragmentTextStart(Frag), 0, Glyphs.Num());
    const int32 End = static_cast<int32>(FMath::Min<int64>(Glyphs.Num(), static_cast<int64>(First) + FMath::Max(Count, 0)));
    const TArray<FWrapPlace>& Places = *Pen.WrapPlaces;
    for (int32 Index = First; Index < End; ++Index)
    {
        const int32 Place = Pen.TextStart + Index - First;
        if (!Places.IsValidIndex(Place))
        {
            // When the places run out, for example because there was no width, nothing further is
            // drawn.
            break;
        }
        // The pen moves past control glyphs too, so the next fragment continues from the right
        // spot.
        Pen.X = Places[Place].PenAfter.X;
        Pen.Y = Places[Place].PenAfter.Y;
        if (Glyphs[Index] < 32)
        {
            continue;
        }
        // The cell goes in through a copy of the pen set to the placed spot, so AddCellAtPen's own
        // advance and wrap do not move the real pen; only the bounding box is copied back.
        FTextPen At = Pen;
        At.X = Places[Place].At.X;
        At.Y = Places[Place].At.Y;
        FQuorvinCell Cell = MakeFragmentCell(Frag);
        Cell.Glyph = Glyphs[Index];
        AddCellAtPen(Payload, Cell, At, Width);
        Pen.bAnyCell = At.bAnyCell;
        Pen.MinX = At.MinX;
        Pen.MaxX = At.MaxX;
        Pen.FirstY = At.FirstY;
        Pen.MaxY = At.MaxY;
    }
}

void UQVTextElement::OnRender_Implementation()
{
    const int32 Width = static_cast<int32>(GetDrawRect().Width());
    FTextPen Pen;
    // Word mode wraps the fragments as one text, as it is measured: each fragment's glyphs are
    // placed where the whole text puts them.
    TArray<FWrapPlace> Places;
    TArray<int32> TextStarts;
    if (WrapMode == EQuorvinTextWrapMode::Word)
    {
        FQVGlyphArray Whole;
        for (const UQVTextFrag* Frag : TextFrags)
        {
            // A start is recorded for every fragment, null ones included, so TextStarts lines up
            // with FragIndex below.
            TextStarts.Add(Whole.Glyphs.Num());
            if (Frag != nullptr)
            {
                const TArray<int32>& Glyphs = Frag->GetText().Glyphs;
                for (int32 Index = FMath::Clamp(GetFragmentTextStart(*Frag), 0, Glyphs.Num()); Index < Glyphs.Num(); ++Index)
                {
                    Whole.Glyphs.Add(Glyphs[Index]);
                }
            }
        }
        Places = LayOutWordWrapped(Whole, Width);
        Pen.WrapPlaces = &Places;
    }
    bool bDrewAny = false;
    for (int32 FragIndex = 0; FragIndex < TextFrags.Num(); ++FragIndex)
    {
        UQVTextFrag* Frag = TextFrags[FragIndex];
        if (Frag == nullptr)
        {
            continue;
        }
        // TextStarts is empty outside word mode, and then TextStart stays unchanged.
        if (TextStarts.IsValidIndex(FragIndex))
        {
            Pen.TextStart = TextStarts[FragIndex];
        }
        // The base step draws fragments of positive length and skips empty ones; End stops every
        // later fragment as well.
        const EFragmentDrawStep Step = GetFragmentDrawStep(*Frag);
        if (Step == EFragmentDrawStep::Skip)
        {
            continue;
        }
        if (Step == EFragmentDrawStep::End)
        {
            break;
        }
        bDrewAny = true;
        // bAnyCell is reset so each payload's bounds cover only its own fragment's cells, while X
        // and Y carry over so the next fragment continues where the last one ended.
        Pen.bAnyCell = false;
        TSharedRef<FQVSetCellsPayload> Payload = MakeFragmentPayload();
        LayFragmentCells(*Payload, *Frag, Pen, Width);
        DispatchFragmentPayload(Payload, *Frag, Pen);
    }
    if (!bDrewAny)
    {
        // No payload replaces the cells drawn before (an empty text, or nothing printed yet), so
        // they are cleared.
        ClearLayer(GetLayerKeyChain());
    }
}

UQVTextElement::EFragmentDrawStep UQVTextElement::GetFragmentDrawStep(const UQVTextFrag& Frag) const
{
    return Frag.Len() > 0 ? EFragmentDrawStep::Draw : EFragmentDrawStep::Skip;
}

void UQVTextElement::LayFragmentCells(FQVSetCellsPayload& Payload, const UQVTextFrag& Frag, FTextPen& Pen, int32 Width) const
{
    // OnRender sets WrapPlaces whenever the mode is Word; all other modes walk the glyphs with the
    // pen.
    if (WrapMode == EQuorvinTextWrapMode::Word && Pen.WrapPlaces != nullptr)
    {
        AddWrappedGlyphCells(Payload, Frag, Frag.GetText().Glyphs.Num(), Pen, Width);
    }
    else
    {
        AddGlyphCells(Payload, Frag, Frag.GetText().Glyphs, 0, Frag.GetText().Glyphs.Num(), Pen, Width);
    }
}
