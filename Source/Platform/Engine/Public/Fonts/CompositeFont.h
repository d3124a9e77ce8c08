#pragma once

#include "CoreMinimal.h"
#include "Math/Range.h"

/** Names one font file. */
struct ENGINE_API FFontData
{
    FFontData() = default;
    explicit FFontData(const FString& InFontFilename) : FontFilename(InFontFilename) {}

    const FString& GetFontFilename() const { return FontFilename; }
    bool HasFont() const { return !FontFilename.IsEmpty(); }

private:
    FString FontFilename;
};

/** One font file of a typeface under a name ("Regular", "Bold", ...). */
struct ENGINE_API FTypefaceEntry
{
    FTypefaceEntry() = default;
    FTypefaceEntry(const FName& InName, const FString& InFilename) : Name(InName), Font(InFilename) {}

    FName Name;
    FFontData Font;
};

/** The font files of one typeface. */
struct ENGINE_API FTypeface
{
    TArray<FTypefaceEntry> Fonts;
};

/** A typeface used for characters that the other typefaces lack. */
struct ENGINE_API FCompositeFallbackFont
{
    FTypeface Typeface;
    float ScalingFactor = 1.0f;
};

/** A typeface that draws the characters of its ranges in place of the default one. */
struct ENGINE_API FCompositeSubFont : public FCompositeFallbackFont
{
    TArray<FInt32Range> CharacterRanges;
};

/** The typefaces of a font: a default one, sub-typefaces for character ranges, and a fallback. */
struct ENGINE_API FCompositeFont
{
    FTypeface DefaultTypeface;
    FCompositeFallbackFont FallbackTypeface;
    TArray<FCompositeSubFont> SubTypefaces;
};
