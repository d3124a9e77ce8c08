#pragma once

#include "CoreMinimal.h"
#include "String/QVGlyphArray.h"
#include "String/QuorvinString.h"

/**
 * The native text form used for drawing: holds only line feeds (10) and codes of 32 and above,
 * and keeps its line count and line lengths up to date on every edit.
 */
class QUORVIN_API FQVGlyphString : public FQVGlyphArray
{
public:
    FQuorvinStringStyle Style;
    /** Number of glyph 10 in Glyphs. */
    int32 NumLineFeeds = 0;
    /** Never below any entry of LineLengths; not lowered when a line shrinks. */
    int32 MaxLineLength = 0;
    /** One entry per line: how many glyphs of 32 and above it holds. */
    TArray<int32> LineLengths;

    FQVGlyphString();
    FQVGlyphString(const FQVGlyphString& Other) = default;
    FQVGlyphString(FQVGlyphString&& Other) = default;
    FQVGlyphString& operator=(const FQVGlyphString& Other) = default;
    FQVGlyphString& operator=(FQVGlyphString&& Other) = default;

    explicit FQVGlyphString(const FQuorvinString& Text);
    explicit FQVGlyphString(const FString& Text);
    explicit FQVGlyphString(const FQVGlyphArray& Array);
    explicit FQVGlyphString(int32 Glyph);

    virtual void Set(const FString& Text) override;
    virtual void Prepend(int32 Glyph) override;
    virtual void Append(const FString& Text) override;
    virtual void Append(int32 Glyph) override;
    /** Also restores the default style. */
    virtual void Reset() override;

    /** Removes a final line feed; false when there is none. */
    bool RemoveTrailingNewLine();

    FQuorvinString ToQuorvinString() const;
};
