#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/Elements/QuorvinElement.h"
#include "String/QVGlyphString.h"
#include "QVTextFrag.generated.h"

/**
 * A run of glyphs with one style inside a text element. It never draws cells itself: the element
 * draws all its fragments in one pass. Filters and gadgets attached to a fragment act only on the
 * fragment's cells. Setters here take effect at the element's next render.
 */
UCLASS(BlueprintType, HideDropdown, meta = (ToolTip = "QUORVIN TEXT FRAG\n\nText fragment used by UQuorvinTextElement."))
class QUORVIN_API UQVTextFrag : public UQuorvinElement
{
    GENERATED_BODY()

public:
    UQVTextFrag();

    /** Takes a copy of Text, style and counts included. */
    virtual void Init(const FQVGlyphString& InText);

    UFUNCTION(BlueprintPure, Category = "Quorvin|Element")
    FString GetText_() const { return Text.ToString(); }
    const FQVGlyphString& GetText() const { return Text; }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element")
    FQuorvinStringStyle& GetStyle() { return Text.Style; }
    /** Glyphs without the line feeds. */
    UFUNCTION(BlueprintPure, Category = "Quorvin|Element")
    int32 Len() const { return Text.Glyphs.Num() - Text.NumLineFeeds; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|Element")
    bool IsValid() const { return Len() > 0; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|Element")
    int32 GetNumLineFeeds() const { return Text.NumLineFeeds; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|Element")
    int32 GetLongestLineLen() const { return Text.MaxLineLength; }
    /** Invert becomes Normal; any other style becomes Invert. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element")
    void Invert();
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element")
    void SetInvert(bool bSet);
    /** Appends the characters of More (line feeds kept, other control characters dropped). */
    void AppendGlyphs(const FString& More) { Text.Append(More); }
    /** Replaces the glyphs and keeps the style. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Element")
    void SetText(FString _Text);

    /** The style's colour when it uses custom colours, else the parent's, else transparent. */
    virtual FLinearColor GetForegroundColor() const override;
    virtual FLinearColor GetBackgroundColor() const override;
    virtual bool ShouldOccludeOthers() const override { return false; }

protected:
    FQVGlyphString Text;
};
