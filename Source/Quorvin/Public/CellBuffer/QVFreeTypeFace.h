#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/QVFreeTypeTypes.h"

class FQVFontData;

/**
 * One FreeType face opened from cached font bytes at a character size, with the cell metrics the
 * font atlas sizes its cells from. The face does not close its FT_Face: the atlas that made it
 * does. Copies share the handle and the bytes. Used on one worker thread only.
 */
class QUORVIN_API FQVFreeTypeFace
{
public:
    FQVFreeTypeFace() = default;
    /** Opens the font at Path with Library at Size pixels; IsValid tells whether it worked. */
    FQVFreeTypeFace(FT_Library Library, const FName& InFontName, const FString& InPath, int32 Size);
    FQVFreeTypeFace(const FQVFreeTypeFace& Other) = default;
    FQVFreeTypeFace& operator=(const FQVFreeTypeFace& Other) = default;
    virtual ~FQVFreeTypeFace() = default;

    /**
     * 0 without change when Size is the current size; -1 for a size below 1 or no face; a FreeType
     * error leaves everything as it was. On success the metrics are recomputed.
     */
    int32 SetCharSize(int32 Size);
    /** Cell width and height and the descender at the current size. */
    void UpdateMetrics();

    bool IsValid() const;
    int32 GetNumGlyphs() const;
    const TArray<uint8>* GetFontDataBytes() const;
    int32 GetFontDataSize() const;

    /**
     * Loads and renders the glyph of Code fitted to CellSize, as the atlas draws every glyph: when
     * the face's cell (for a proportional face widened by the glyph's advances) differs from
     * CellSize, the face is resized (and keeps the size) so that the cell fits inside CellSize on
     * both sides; Width, Height and Descender then describe the fitted size. Null when there is
     * no face, the cell is empty or FreeType fails.
     */
    FT_GlyphSlot LoadAndRenderGlyph(uint32 Code, const FIntPoint& CellSize, bool bNoHinting);

    FName FontName;
    FString Path;
    FString FileName;
    FT_Face Face = nullptr;
    bool bIsMonospaced = false;
    int32 Width = 1;
    int32 Height = 1;
    int32 Descender = 1;
    /** The character size last set on Face; 0 = none yet. */
    int32 CharSize = 0;
    bool bIsValid = false;
    /** Kept for the face's life: FreeType reads a memory face in place. */
    TSharedPtr<FQVFontData> FontData;
};

/** A face read from Bytes; null when Library is null, Bytes is empty or FreeType refuses it. */
QUORVIN_API FT_Face LoadFaceFromMemory(FT_Library Library, const TArray<uint8>& Bytes);
/** Fixed-width by the face flags, or by an OS/2 PANOSE proportion of 9. False for a null face. */
QUORVIN_API bool IsFaceMonospaced(FT_Face Face);
/** Sets Size whole pixels for width and height; FreeType's error, or -1 for a null face or Size < 1. */
QUORVIN_API int32 SetFaceCharSize(FT_Face Face, int32 Size);
