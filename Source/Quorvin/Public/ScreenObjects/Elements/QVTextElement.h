#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/Elements/QVTextElementBase.h"
#include "String/QVGlyphString.h"
#include "String/QuorvinString.h"
#include "QVTextElement.generated.h"

class UQVTextFrag;
class UQuorvinFilter;
class FQVSetCellsPayload;

/**
 * Text kept as an ordered list of fragments, each a child screen object with its own style, so
 * that filters and gadgets can act on one fragment. The element draws all fragments in one pass,
 * one set-cells payload per fragment, carrying rows and columns from fragment to fragment.
 */
UCLASS(BlueprintType, Blueprintable, meta = (ToolTip = "Element that displays text."))
class QUORVIN_API UQVTextElement : public UQVTextElementBase
{
    GENERATED_BODY()

public:
    UQVTextElement();

    /** Every fragment added gets its cell style toggled. */
    bool bInverted = false;

protected:
    /** Heights are cached for one width (CachedWrapWidth); valid when positive. */
    mutable float CachedWordWrappedHeight = -1.0f;
    mutable float CachedCharacterWrappedHeight = -1.0f;
    mutable float CachedWrapWidth = -1.0f;

    UPROPERTY(Transient)
    TArray<UQVTextFrag*> TextFrags;

    /** The glyphs of all fragments in order, kept for measuring. */
    FQVGlyphString AllText;

public:
    /** AddText for Blueprints (reflected functions cannot be overloaded). */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element", meta = (DisplayName = "AddText"))
    UQVTextFrag* K2_AddText(const FQuorvinString& _String) { return AddText(_String); }
    UQVTextFrag* AddText(const FQuorvinString& _String);
    UQVTextFrag* AddText(const FQVGlyphString& Text);
    UQVTextFrag* AddText(const FString& Text);
    UQVTextFrag* AddText(const FName& Text);
    UQVTextFrag* AddText(const TCHAR* Text);
    /** Appends to the last fragment (keeping its style), or adds a fragment when there is none. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element")
    UQVTextFrag* AppendText(FString _String);
    /** SetText for Blueprints (reflected functions cannot be overloaded). */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element", meta = (DisplayName = "SetText"))
    UQVTextFrag* K2_SetText(const FQuorvinString& _String) { return SetText(_String); }
    UQVTextFrag* SetText(const FQuorvinString& _String);
    UQVTextFrag* SetText(const FQVGlyphString& Text);
    UQVTextFrag* SetText(const FString& Text);
    UQVTextFrag* SetText(const FName& Text);
    UQVTextFrag* SetText(const TCHAR* Text);
    /** Glyphs of all fragments without the line feeds. */
    UFUNCTION(BlueprintPure, Category = "Quorvin|Element")
    int32 GetTextLen() const { return AllText.Glyphs.Num() - AllText.NumLineFeeds; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|Element")
    int32 GetNumLineFeeds() const { return AllText.NumLineFeeds; }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element")
    void RemoveFilterFromTextFrags(UQuorvinFilter* RemovingFilter);

    const TArray<UQVTextFrag*>& GetTextFrags() const { return TextFrags; }
    const FQVGlyphString& GetAllText() const { return AllText; }

    virtual FString GetTextAsString() const override;
    virtual void Invert() override;
    virtual void SetInvert(bool bSet) override;
    virtual int32 GetLongestLineLen() const override;
    virtual int32 CalcCharacterWrappedHeight(int32 Width) const override;
    virtual int32 CalcWordWrappedHeight(int32 Width) const override;
    virtual int32 CalcUnwrappedHeight() const override;
    /** Orphans every fragment and empties the text. */
    virtual void Reset();

protected:
    virtual bool OnTickEnd_Implementation(float DeltaTime) override;
    virtual bool ShouldRender_Implementation() override;
    virtual void OnRender_Implementation() override;
    virtual void InvalidateCachedHeights() override;

    /** Where one glyph of the whole text lies in Word mode, and where the pen stands after it. */
    struct FWrapPlace
    {
        FIntPoint At = FIntPoint(0, 0);
        FIntPoint PenAfter = FIntPoint(0, 0);
    };

    /** Where the next glyph goes while fragments are drawn, and the cells one fragment covered. */
    struct FTextPen
    {
        int32 X = 0;
        int32 Y = 0;
        bool bWrapped = false;
        int32 MinX = 0;
        int32 MaxX = 0;
        int32 FirstY = 0;
        int32 MaxY = 0;
        bool bAnyCell = false;
        /** Word mode: the places of the whole text's glyphs, wrapped as one text. */
        const TArray<FWrapPlace>* WrapPlaces = nullptr;
        /** Word mode: the index in the whole text of the fragment's first drawable glyph. */
        int32 TextStart = 0;
    };

    /** How OnRender's fragment loop takes one fragment. */
    enum class EFragmentDrawStep : uint8
    {
        /** Its cells are laid into a payload of their own and dispatched. */
        Draw,
        /** Passed over. */
        Skip,
        /** The loop ends before it. */
        End,
    };
    /** Draw for a fragment with a glyph other than line feeds, else Skip. */
    virtual EFragmentDrawStep GetFragmentDrawStep(const UQVTextFrag& Frag) const;
    /**
     * Lays the cells Frag shows into Payload from the pen on; Width is the draw rect's width, at
     * which Word mode wraps the fragment's lines.
     */
    virtual void LayFragmentCells(FQVSetCellsPayload& Payload, const UQVTextFrag& Frag, FTextPen& Pen, int32 Width) const;

    /**
     * Lays Count glyphs of Glyphs from Start on into Payload at the pen (line feeds move to the
     * next row, other control codes are skipped, Character mode wraps at Width).
     */
    void AddGlyphCells(FQVSetCellsPayload& Payload, const UQVTextFrag& Frag, const TArray<int32>& Glyphs, int32 Start,
                       int32 Count, FTextPen& Pen, int32 Width) const;
    /** The index of a fragment's text at which what it draws begins. */
    virtual int32 GetFragmentTextStart(const UQVTextFrag& Frag) const { return 0; }
    /**
     * Word mode: the place of each glyph of Text (every fragment's text from its start, in order)
     * wrapped at Width as one text, the way the element measures it; so fragments continue each
     * other's rows and what is measured is what is drawn.
     */
    virtual TArray<FWrapPlace> LayOutWordWrapped(const FQVGlyphArray& Text, int32 Width) const;
    /**
     * Word mode: lays Count glyphs of Frag's text from its start on at their places (control codes
     * take no cell), then leaves the pen where it stands after the last of them.
     */
    void AddWrappedGlyphCells(FQVSetCellsPayload& Payload, const UQVTextFrag& Frag, int32 Count, FTextPen& Pen,
                              int32 Width) const;
    /** A cell in Frag's style and colours, owned by this element, without a glyph. */
    FQuorvinCell MakeFragmentCell(const UQVTextFrag& Frag) const;
    /** Adds Cell at the pen and advances it like a glyph. */
    void AddCellAtPen(FQVSetCellsPayload& Payload, const FQuorvinCell& Cell, FTextPen& Pen, int32 Width) const;
    /** A new payload for one fragment's cells, relative to the draw rect at z-index 0. */
    TSharedRef<FQVSetCellsPayload> MakeFragmentPayload() const;
    /**
     * Gives Payload the filters of Frag (its inherited snapshots as they are, fresh snapshots of its
     * own filters placed over the cells it drew) and dispatches it.
     */
    void DispatchFragmentPayload(const TSharedRef<FQVSetCellsPayload>& Payload, const UQVTextFrag& Frag, const FTextPen& Pen);
    /**
     * CachedHeight when it was measured at Width (the last cached width), else Measure(), stored
     * with Width as the cached width; 1 for a width below 1.
     */
    int32 MeasureCached(float& CachedHeight, int32 Width, TFunctionRef<int32()> Measure) const;
    /** Sums the rows of each line of Text at Width: 1 for an empty line, else ceil(length / Width). */
    static int32 CountCharacterWrappedRows(const FQVGlyphString& Text, int32 Width);
    /** Creates a fragment of FragClass, adds it as a child and to TextFrags; null on failure. */
    UQVTextFrag* CreateFragment(UClass* FragClass);
    /** AllText := the glyphs of every fragment from FirstGlyph(fragment) on. */
    void RebuildAllText();
};
