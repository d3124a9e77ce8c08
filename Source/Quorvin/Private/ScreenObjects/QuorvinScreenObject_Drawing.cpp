// Screen object: stamping draw-command payloads, dispatching them, and the object's colours.

#include "ScreenObjects/QuorvinScreenObject.h"
#include "CellBuffer/Payloads/QVBoxPayload.h"
#include "CellBuffer/Payloads/QVDrawBlocksPayload.h"
#include "CellBuffer/Payloads/QVDrawTextPayload.h"
#include "CellBuffer/Payloads/QVEllipsePayload.h"
#include "CellBuffer/Payloads/QVEraseCellsPayload.h"
#include "CellBuffer/Payloads/QVQuorFontTextPayload.h"
#include "CellBuffer/Payloads/QVRectanglePayload.h"
#include "CellBuffer/Payloads/QVSetCellsPayload.h"
#include "ScreenObjects/QuorvinScreen.h"
#include "ScreenObjects/QVScreenWorker.h"

#include "Themes/QuorvinTheme.h"

void UQuorvinScreenObject::InitCellBufPayload(TSharedRef<FQVCellBufferPayload> Payload, int32 ZIndex,
                                              bool bAbsoluteLocation) const
{
    // The overflow clip rect trims the draw rect; both the full and the clipped rect go into the
    // payload and again into its layer settings, so the two copies always match.
    const FQVIntRect DrawRect = GetDrawRect();
    const FQVIntRect ClippedDrawRect = DrawRect.Clip(GetOverflowClipRect());

    Payload->RootID = GetRootID();
    Payload->ScreenObjectID = GetID();
    Payload->ZIndex = ZIndex;
    // GetDrawOverflowData receives the payload's bClipToDrawRect field, and the layer settings
    // below copy that field from the payload rather than working it out again.
    Payload->OverflowData = GetDrawOverflowData(Payload->bClipToDrawRect);
    Payload->ScreenRect = ScreenRect;
    Payload->DrawRect = DrawRect;
    Payload->ClippedDrawRect = ClippedDrawRect;
    Payload->bAbsoluteLocation = bAbsoluteLocation;
    Payload->LayerKeyChain = LayerKeyChain;

    FQVCellBufLayerSettings& Settings = Payload->LayerSettings;
    Settings.bHidden = bHidden;
    Settings.bSoftHidden = bSoftHidden;
    Settings.MasterOpacity = MasterOpacity;
    Settings.MasterBrightness = MasterBrightness;
    Settings.LayerWriteMode = LayerWriteMode;
    Settings.OverflowMode = Options.OverflowMode;
    Settings.DrawRect = DrawRect;
    Settings.ClippedDrawRect = ClippedDrawRect;
    Settings.bClipToDrawRect = Payload->bClipToDrawRect;
    Settings.bBlendForegroundColors = Options.Style.bBlendForegroundColors;

    // Filter payloads are attached in the order GetFilterPayloadStack returns them, so in All mode
    // inherited filters come before this object's own.
    for (const TSharedPtr<FQVFilterPayload>& FilterPayload : GetFilterPayloadStack())
    {
        Payload->AddFilterPayload(FilterPayload);
    }
    // The subclass hook runs after every field above is set, so it sees the finished payload and
    // can overwrite any part of it.
    ExtraInitCellBufPayload(Payload);
}

void UQuorvinScreenObject::DispatchPayload(TSharedRef<FQVCellBufferPayload> Payload)
{
    // With bCanDispatchPayloadsToCellBuffer off, every draw call on this object still builds its
    // payload and then drops it here, before any hook or filter sees it.
    if (!bCanDispatchPayloadsToCellBuffer)
    {
        return;
    }
    OnDispatchPayload(Payload);
    // Each attached filter payload gets a raw pointer to the cell buffer payload, in stack order,
    // before queuing; null entries, which UpdateFilterPayloadStack can leave in the stack, are
    // skipped.
    for (const TSharedPtr<FQVFilterPayload>& FilterPayload : Payload->FilterPayloads)
    {
        if (FilterPayload.IsValid())
        {
            FilterPayload->OnDispatch(&Payload.Get());
        }
    }
    // Queuing goes to the root screen's worker; without one the payload is discarded with no
    // error.
    EnqueuePayloadOnRootWorker(Payload);
}

void UQuorvinScreenObject::EnqueuePayloadOnRootWorker(TSharedRef<FQVCellBufferPayload> Payload)
{
    if (FQVScreenWorker* RootWorker = GetScreenWorker())
    {
        RootWorker->EnqueuePayload(Payload);
    }
}

FQVScreenWorker* UQuorvinScreenObject::GetScreenWorker() const
{
    // Asks FindParentScreenObjectOfClass for a UQuorvinScreen above this object; an object that is
    // not under a screen gets null, and its payloads are never enqueued.
    const UQuorvinScreen* Root = FindParentScreenObjectOfClass<UQuorvinScreen>();
    return Root != nullptr ? Root->GetWorker().Get() : nullptr;
}

// -------------------------------------------------------------------------------------------------
// Drawing primitives

void UQuorvinScreenObject::DrawBox(const FQVIntRect& Rect, const FQuorvinBoxElementOptions& BoxOptions,
                                   const FLinearColor& ForegroundColor, const FLinearColor& BackgroundColor, int32 ZIndex,
                                   bool bAbsoluteLocation)
{
    // Every primitive follows one pattern: MakePayload with the z-index and location flag, then
    // the primitive's own fields, then DispatchPayload, which may still drop it.
    TSharedRef<FQVBoxPayload> Payload = MakePayload<FQVBoxPayload>(ZIndex, bAbsoluteLocation);
    Payload->Rect = Rect;
    Payload->BoxOptions = BoxOptions;
    Payload->BackgroundColor = BackgroundColor;
    Payload->ForegroundColor = ForegroundColor;
    DispatchPayload(Payload);
}

void UQuorvinScreenObject::DrawText(const FQuorvinString& String, const FQVCoord& Location, EQuorvinTextWrapMode WrapMode,
                                    int32 ZIndex, bool bAbsoluteLocation)
{
    TSharedRef<FQVDrawTextPayload> Payload = MakePayload<FQVDrawTextPayload>(ZIndex, bAbsoluteLocation);
    Payload->Location = Location;
    // The text is appended to the new payload's glyph string, and String's single Style is then
    // set on that glyph string as a whole.
    Payload->GlyphString.Append(String.String);
    Payload->GlyphString.Style = String.Style;
    Payload->WrapMode = WrapMode;
    DispatchPayload(Payload);
}

void UQuorvinScreenObject::DrawQuorFontText(const FName& QuorFontName, const FQuorvinString& String,
                                            const FQVCoord& Location, EQuorvinTextWrapMode WrapMode, int32 ZIndex,
                                            bool bAbsoluteLocation)
{
    TSharedRef<FQVQuorFontTextPayload> Payload = MakePayload<FQVQuorFontTextPayload>(ZIndex, bAbsoluteLocation);
    Payload->QuorFontName = QuorFontName;
    Payload->Location = Location;
    Payload->GlyphString.Append(String.String);
    Payload->GlyphString.Style = String.Style;
    Payload->WrapMode = WrapMode;
    DispatchPayload(Payload);
}

void UQuorvinScreenObject::DrawBlocks(const FString& BlocksStr, const FQVCoord& Location, const FLinearColor& BlocksColor,
                                      const FLinearColor& ForegroundColor, EQuorvinTextWrapMode WrapMode, int32 ZIndex,
                                      bool bAbsoluteLocation)
{
    TSharedRef<FQVDrawBlocksPayload> Payload = MakePayload<FQVDrawBlocksPayload>(ZIndex, bAbsoluteLocation);
    Payload->Location = Location;
    Payload->GlyphString.Append(BlocksStr);
    // BlocksColor is stored as the style's background and ForegroundColor as its foreground; the
    // parameter list puts BlocksColor first.
    Payload->GlyphString.Style.ForegroundColor = ForegroundColor;
    Payload->GlyphString.Style.BackgroundColor = BlocksColor;
    Payload->WrapMode = WrapMode;
    DispatchPayload(Payload);
}

void UQuorvinScreenObject::DrawEllipse(const FQVCoord& CenterLocation, int32 Width, int32 Height,
                                       const FLinearColor& BGColor, int32 ZIndex, bool bFastEllipse, bool bRemovePointy,
                                       bool bAbsoluteLocation)
{
    // The short form passes a transparent foreground, glyph code 0 and no random glyph, so only
    // BGColor carries colour; bFastEllipse and ZIndex sit at different positions in the long
    // form's argument list.
    DrawEllipse(CenterLocation, Width, Height, BGColor, bFastEllipse, FLinearColor::Transparent, 0, false, bRemovePointy,
                ZIndex, bAbsoluteLocation);
}

void UQuorvinScreenObject::DrawEllipse(const FQVCoord& CenterLocation, int32 Width, int32 Height,
                                       const FLinearColor& BGColor, bool bFastEllipse, const FLinearColor& FGColor,
                                       int32 GlyphCode, bool bRandomGlyph, bool bRemovePointy, int32 ZIndex,
                                       bool bAbsoluteLocation)
{
    // In this form bFastEllipse comes right after BGColor and ZIndex near the end, unlike the
    // short form, so calls with literal arguments are easy to mix up between the two overloads.
    TSharedRef<FQVEllipsePayload> Payload = MakePayload<FQVEllipsePayload>(ZIndex, bAbsoluteLocation);
    Payload->bFastEllipse = bFastEllipse;
    Payload->CenterLocation = CenterLocation;
    Payload->Width = Width;
    Payload->Height = Height;
    Payload->BGColor = BGColor;
    Payload->FGColor = FGColor;
    Payload->GlyphCode = GlyphCode;
    Payload->bRandomGlyph = bRandomGlyph;
    Payload->bRemovePointy = bRemovePointy;
    DispatchPayload(Payload);
}

TSharedRef<FQVCellBufferPayload> UQuorvinScreenObject::MakeRectanglePayload(const FQVIntRect& Rect,
                                                                           const FLinearColor& FGColor,
                                                                           const FLinearColor& BGColor, bool bFastRectangle,
                                                                           int32 ZIndex, bool bAbsoluteLocation) const
{
    // Builds the payload but does not dispatch it, leaving that to the caller; the FAST and SLOW
    // wrappers differ only in the bFastRectangle value they pass.
    TSharedRef<FQVRectanglePayload> Payload = MakePayload<FQVRectanglePayload>(ZIndex, bAbsoluteLocation);
    Payload->Rect = Rect;
    Payload->bFastRectangle = bFastRectangle;
    Payload->FGColor = FGColor;
    Payload->BGColor = BGColor;
    return Payload;
}

void UQuorvinScreenObject::DrawRectangle_FAST(const FQVIntRect& Rect, const FLinearColor& FGColor,
                                              const FLinearColor& BGColor, int32 ZIndex, bool bAbsoluteLocation)
{
    DispatchPayload(MakeRectanglePayload(Rect, FGColor, BGColor, true, ZIndex, bAbsoluteLocation));
}

void UQuorvinScreenObject::DrawRectangle_SLOW(const FQVIntRect& Rect, const FLinearColor& FGColor,
                                              const FLinearColor& BGColor, int32 ZIndex, bool bAbsoluteLocation)
{
    DispatchPayload(MakeRectanglePayload(Rect, FGColor, BGColor, false, ZIndex, bAbsoluteLocation));
}

void UQuorvinScreenObject::EraseCell(const FQVCoord& Location, int32 ZIndex, bool bAbsoluteLocation)
{
    TSharedRef<FQVEraseCellsPayload> Payload = MakePayload<FQVEraseCellsPayload>(ZIndex, bAbsoluteLocation);
    // Coords and ZIndices are parallel arrays with one z-index per coordinate, so both get exactly
    // one entry; ZIndex also serves as the payload's own z-index.
    Payload->Coords.Add(Location);
    Payload->ZIndices.Add(ZIndex);
    DispatchPayload(Payload);
}

namespace
{
/** A drawn cell in Style's colours, or the theme's foreground on transparent without custom colours. */
FQuorvinCell MakeStyledCell(int32 GlyphCode, const FQuorvinStringStyle& Style, const FQuorvinTheme& Theme, float Brightness,
                            int32 ZIndex, const FQuorvinID& ScreenObjectID)
{
    // bEmpty is cleared so the cell counts as drawn; CellStyle and FontName are always copied from
    // Style, whatever bUseCustomColors says.
    FQuorvinCell Cell;
    Cell.bEmpty = false;
    Cell.Glyph = GlyphCode;
    Cell.CellStyle = Style.CellStyle;
    Cell.FontName = Style.FontName;
    Cell.FGColor = Style.bUseCustomColors ? Style.ForegroundColor : Theme.FGColor;
    Cell.BGColor = Style.bUseCustomColors ? Style.BackgroundColor : FLinearColor::Transparent;
    // Brightness comes from the caller: SetCell passes Style.Brightness, while SetCell_ByGlyphName
    // passes a fixed 1.0.
    Cell.Brightness = Brightness;
    Cell.ZIndex = ZIndex;
    // The drawing object's identifier: hover and focus by cell find the object that drew it.
    Cell.ScreenObjectID = ScreenObjectID;
    return Cell;
}
}

void UQuorvinScreenObject::SetCell(int32 GlyphCode, const FQuorvinStringStyle& Style, const FQVCoord& Location,
                                   int32 ZIndex, bool bAbsoluteLocation)
{
    // Builds one cell and a set-cells payload with a single entry; a glyph code of 0, which
    // FirstGlyph gives for empty text, is still dispatched.
    const FQuorvinCell Cell = MakeStyledCell(GlyphCode, Style, GetTermTheme_(), Style.Brightness, ZIndex, GetID());
    TSharedRef<FQVSetCellsPayload> Payload = MakePayload<FQVSetCellsPayload>(ZIndex, bAbsoluteLocation);
    Payload->Cells.Add(FQVSetCellsEntry(Location, Cell));
    DispatchPayload(Payload);
}

void UQuorvinScreenObject::SetCell_ByGlyphName(const FName& GlyphName, const FQuorvinStringStyle& Style,
                                               const FQVCoord& Location, int32 ZIndex, bool bAbsoluteLocation)
{
    // A None name draws nothing.
    if (GlyphName.IsNone())
    {
        return;
    }
    const FQuorvinTheme& Theme = GetTermTheme_();
    int32 GlyphCode = 0;
    // Searches the theme's glyph override maps in order and takes the first nonzero code, with 0
    // meaning not found; with maps [A, B] where only B knows the name, B's code is used.
    for (const FQuorvinGlyphOverrides& Map : Theme.GlyphOverrides)
    {
        GlyphCode = Map.GetGlyphByName(GlyphName);
        if (GlyphCode != 0)
        {
            break;
        }
    }
    // When no map knows the name, nothing is dispatched; because 0 is the not-found value, glyph
    // code 0 can never be set by name.
    if (GlyphCode == 0)
    {
        return;
    }
    // Unlike SetCell, brightness is fixed at 1.0 and Style.Brightness is not used.
    const FQuorvinCell Cell = MakeStyledCell(GlyphCode, Style, Theme, 1.0f, ZIndex, GetID());
    TSharedRef<FQVSetCellsPayload> Payload = MakePayload<FQVSetCellsPayload>(ZIndex, bAbsoluteLocation);
    Payload->Cells.Add(FQVSetCellsEntry(Location, Cell));
    DispatchPayload(Payload);
}

// Blueprint forms: a location and a size make the rectangle from Location to Location + Size.

namespace
{
FQVIntRect RectFrom(FIntPoint Location, FIntPoint Size)
{
    // The sum is done in 64 bits and clamped to the int32 range so a huge size cannot wrap:
    // Location.X = MAX_int32 - 1 with Size.X = 5 gives MAX_int32 instead of a negative edge.
    const auto Add = [](int32 A, int32 B) { return static_cast<int32>(FMath::Clamp<int64>(static_cast<int64>(A) + B, MIN_int32, MAX_int32)); };
    // Location (2, 3) with Size (10, 4) yields the corner values (2, 3, 12, 7); negative sizes are
    // passed through unchanged.
    return FQVIntRect(Location.X, Location.Y, Add(Location.X, Size.X), Add(Location.Y, Size.Y));
}

/** The first 16-bit character of Text, 0 for an empty text. */
int32 FirstGlyph(const FString& Text)
{
    // The first character is cast through uint16, keeping only its low 16 bits; the rest of Text
    // is ignored, so "AB" gives the code of 'A'.
    return Text.IsEmpty() ? 0 : static_cast<int32>(static_cast<uint16>(Text[0]));
}
}

void UQuorvinScreenObject::DrawBox_(FQuorvinBoxElementOptions BoxOptions, FLinearColor ForegroundColor,
                                    FLinearColor BackgroundColor, FIntPoint Size, FIntPoint Location, int32 ZIndex,
                                    bool bAbsoluteLocation)
{
    // In this Blueprint form Size comes before Location in the arguments, and RectFrom turns the
    // two into one rectangle.
    DrawBox(RectFrom(Location, Size), BoxOptions, ForegroundColor, BackgroundColor, ZIndex, bAbsoluteLocation);
}

void UQuorvinScreenObject::DrawText_(const FQuorvinString& String, FIntPoint Location, EQuorvinTextWrapMode WrapMode,
                                     int32 ZIndex, bool bAbsoluteLocation)
{
    DrawText(String, FQVCoord(Location), WrapMode, ZIndex, bAbsoluteLocation);
}

void UQuorvinScreenObject::DrawQuorFontText_(FName QuorFontName, const FQuorvinString& String, FIntPoint Location,
                                             EQuorvinTextWrapMode WrapMode, int32 ZIndex, bool bAbsoluteLocation)
{
    DrawQuorFontText(QuorFontName, String, FQVCoord(Location), WrapMode, ZIndex, bAbsoluteLocation);
}

void UQuorvinScreenObject::DrawBlocks_(const FString& BlocksStr, FIntPoint Location, FLinearColor BlocksColor,
                                       FLinearColor ForegroundColor, EQuorvinTextWrapMode WrapMode, int32 ZIndex,
                                       bool bAbsoluteLocation)
{
    DrawBlocks(BlocksStr, FQVCoord(Location), BlocksColor, ForegroundColor, WrapMode, ZIndex, bAbsoluteLocation);
}

void UQuorvinScreenObject::DrawEllipse_(FIntPoint CenterLocation, int32 Width, int32 Height, FLinearColor BGColor,
                                        FLinearColor FGColor, const FString& Glyph, bool bRandomGlyph, int32 ZIndex,
                                        bool bFastEllipse, bool bRemovePointy, bool bAbsoluteLocation)
{
    // Only the first character of Glyph becomes the glyph code; an empty Glyph gives 0.
    DrawEllipse(FQVCoord(CenterLocation), Width, Height, BGColor, bFastEllipse, FGColor, FirstGlyph(Glyph), bRandomGlyph,
                bRemovePointy, ZIndex, bAbsoluteLocation);
}

void UQuorvinScreenObject::DrawRectangle_(FIntPoint Size, FLinearColor FGColor, FLinearColor BGColor, FIntPoint Location,
                                          int32 ZIndex, bool bFastRectangle, bool bAbsoluteLocation)
{
    // One Blueprint entry covers both rectangle kinds by passing bFastRectangle straight to
    // MakeRectanglePayload.
    DispatchPayload(MakeRectanglePayload(RectFrom(Location, Size), FGColor, BGColor, bFastRectangle, ZIndex, bAbsoluteLocation));
}

void UQuorvinScreenObject::EraseCell_(FIntPoint Location, int32 ZIndex, bool bAbsoluteLocation)
{
    EraseCell(FQVCoord(Location), ZIndex, bAbsoluteLocation);
}

void UQuorvinScreenObject::SetCell_(const FString& Glyph, FIntPoint Location, int32 ZIndex, FQuorvinStringStyle Style,
                                    bool bAbsoluteLocation)
{
    // An empty Glyph gives code 0, which SetCell dispatches anyway, unlike the by-name form, which
    // returns when its lookup fails.
    SetCell(FirstGlyph(Glyph), Style, FQVCoord(Location), ZIndex, bAbsoluteLocation);
}

void UQuorvinScreenObject::SetCell_ByGlyphCode_(int32 GlyphCode, FIntPoint Location, int32 ZIndex,
                                                FQuorvinStringStyle Style, bool bAbsoluteLocation)
{
    SetCell(GlyphCode, Style, FQVCoord(Location), ZIndex, bAbsoluteLocation);
}

void UQuorvinScreenObject::SetCell_ByGlyphName_(FName GlyphName, FIntPoint Location, int32 ZIndex,
                                                FQuorvinStringStyle Style, bool bAbsoluteLocation)
{
    SetCell_ByGlyphName(GlyphName, Style, FQVCoord(Location), ZIndex, bAbsoluteLocation);
}

// -------------------------------------------------------------------------------------------------
// Colours

FLinearColor UQuorvinScreenObject::GetForegroundColor() const
{
    // Resolves the colour by mode. Inherit asks the parent, which may inherit in turn, so the
    // first ancestor that is not Inherit decides, and a chain reaching an object without a parent
    // falls back to the theme; for example, a child set to Inherit under a parent set to Custom
    // red reports red.
    switch (Options.Style.ForegroundColorMode)
    {
    case EQuorvinScreenObjectColorMode::Transparent:
        return FLinearColor::Transparent;
    case EQuorvinScreenObjectColorMode::Inherit:
        if (const UQuorvinScreenObject* Parent = GetParentScreenObject())
        {
            return Parent->GetForegroundColor();
        }
        return GetTermTheme_().FGColor;
    case EQuorvinScreenObjectColorMode::Custom:
        return Options.Style.ForegroundColor;
    // Any mode value not listed above also gives the theme's foreground.
    default:
        return GetTermTheme_().FGColor;
    }
}

FLinearColor UQuorvinScreenObject::GetBackgroundColor() const
{
    // The background resolves the same way: an Inherit chain with no Custom or Transparent
    // ancestor ends at Theme.BGColor.
    switch (Options.Style.BackgroundColorMode)
    {
    case EQuorvinScreenObjectColorMode::Transparent:
        return FLinearColor::Transparent;
    case EQuorvinScreenObjectColorMode::Inherit:
        if (const UQuorvinScreenObject* Parent = GetParentScreenObject())
        {
            return Parent->GetBackgroundColor();
        }
        return GetTermTheme_().BGColor;
    case EQuorvinScreenObjectColorMode::Custom:
        return Options.Style.BackgroundColor;
    default:
        return GetTermTheme_().BGColor;
    }
}

void UQuorvinScreenObject::SetForegroundColor(FLinearColor Color, bool bRecursive)
{
    // Setting a colour also forces Custom mode, since under Inherit or Transparent the stored
    // colour would not be used.
    Options.Style.ForegroundColorMode = EQuorvinScreenObjectColorMode::Custom;
    Options.Style.ForegroundColor = Color;
    MarkRenderDirty();
    if (!bRecursive)
    {
        return;
    }
    QV_STACK_GATE_VOID();
    // Each object from GetChildScreenObjects(true) is set with bRecursive false, so this list
    // alone covers the subtree and no object is visited twice; every one of them is also switched
    // to Custom and stops inheriting.
    for (UQuorvinScreenObject* Descendant : GetChildScreenObjects(true))
    {
        Descendant->SetForegroundColor(Color, false);
    }
}

void UQuorvinScreenObject::SetBackgroundColor(FLinearColor Color, bool bRecursive)
{
    Options.Style.BackgroundColorMode = EQuorvinScreenObjectColorMode::Custom;
    Options.Style.BackgroundColor = Color;
    MarkRenderDirty();
    if (!bRecursive)
    {
        return;
    }
    QV_STACK_GATE_VOID();
    for (UQuorvinScreenObject* Descendant : GetChildScreenObjects(true))
    {
        Descendant->SetBackgroundColor(Color, false);
    }
}

void UQuorvinScreenObject::SetForegroundColorMode(EQuorvinScreenObjectColorMode Mode, bool bRecursive)
{
    // Only the mode changes and the stored colour is kept, so switching back to Custom restores
    // the last colour set.
    Options.Style.ForegroundColorMode = Mode;
    MarkRenderDirty();
    if (!bRecursive)
    {
        return;
    }
    QV_STACK_GATE_VOID();
    for (UQuorvinScreenObject* Descendant : GetChildScreenObjects(true))
    {
        Descendant->SetForegroundColorMode(Mode, false);
    }
}

void UQuorvinScreenObject::SetBackgroundColorMode(EQuorvinScreenObjectColorMode Mode, bool bRecursive)
{
    Options.Style.BackgroundColorMode = Mode;
    MarkRenderDirty();
    if (!bRecursive)
    {
        return;
    }
    QV_STACK_GATE_VOID();
    for (UQuorvinScreenObject* Descendant : GetChildScreenObjects(true))
    {
        Descendant->SetBackgroundColorMode(Mode, false);
    }
}

void UQuorvinScreenObject::SetStyleOptions(FQuorvinScreenObjectStyleOptions StyleOptions)
{
    // Replaces the whole style, including the modes, the colours and the blend flag, and marks the
    // object dirty even when nothing changed.
    Options.Style = StyleOptions;
    MarkRenderDirty();
}

void UQuorvinScreenObject::SetBlendForegroundColors(bool bSet)
{
    // The flag reaches cell buffer payloads through their layer settings; an unchanged value
    // returns early, so no needless redraw is requested.
    if (Options.Style.bBlendForegroundColors == bSet)
    {
        return;
    }
    Options.Style.bBlendForegroundColors = bSet;
    MarkRenderDirty();
}
