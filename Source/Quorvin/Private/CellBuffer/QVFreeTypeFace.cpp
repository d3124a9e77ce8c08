/*
 * Wraps one FreeType face built from font bytes that are shared through the process-wide font data
 * cache, and sizes it so characters fit a fixed character cell. The constructor runs a fixed chain
 * of steps: cache, bytes, FreeType face, monospace test, character size, cell metrics. It sets
 * bIsValid only if every step succeeds. UpdateMetrics derives the cell Width and Height from the
 * current size. SetCharSize and LoadAndRenderGlyph change that size, and each change also updates
 * CharSize and the cell metrics.
 */
#include "CellBuffer/QVFreeTypeFace.h"

#include "CellBuffer/QVFontData.h"
#include "CellBuffer/QVFontDataCache.h"
#include "Debug/QVLogUtils.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

// FreeType reads the face straight from this array without copying it, so the bytes must outlive
// the face; the constructor keeps them alive by holding FontData. Face index 0 opens the file's
// first face.
FT_Face LoadFaceFromMemory(FT_Library Library, const TArray<uint8>& Bytes)
{
    if (Library == nullptr || Bytes.Num() == 0)
    {
        return nullptr;
    }
    FT_Face Face = nullptr;
    if (FT_New_Memory_Face(Library, Bytes.GetData(), (FT_Long)Bytes.Num(), 0, &Face) != 0)
    {
        return nullptr;
    }
    return Face;
}

bool IsFaceMonospaced(FT_Face Face)
{
    if (Face == nullptr)
    {
        return false;
    }
    if (FT_IS_FIXED_WIDTH(Face))
    {
        return true;
    }
    // A face without the fixed-width flag falls back to the OS/2 table. A face without that table
    // yields null and counts as proportional.
    const TT_OS2* OS2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(Face, FT_SFNT_OS2));
    // PANOSE proportion 9 is "monospaced".
    return OS2 != nullptr && OS2->panose[3] == 9;
}

// Returns -1 for a null face or a size below 1; otherwise it returns FreeType's error code, which
// is 0 on success. Size 12 becomes 12 << 6 = 768 in 26.6 units.
int32 SetFaceCharSize(FT_Face Face, int32 Size)
{
    if (Face == nullptr || Size < 1)
    {
        return -1;
    }
    // At 72 dots per inch one point is one pixel; sizes are whole pixels in 26.6 fixed point.
    return (int32)FT_Set_Char_Size(Face, (FT_F26Dot6)Size << 6, (FT_F26Dot6)Size << 6, 72, 72);
}

FQVFreeTypeFace::FQVFreeTypeFace(FT_Library Library, const FName& InFontName, const FString& InPath, int32 Size)
    : FontName(InFontName), Path(InPath), FileName(QVFontUtils::GetFileNameOfPath(InPath))
{
    if (Library == nullptr)
    {
        return;
    }
    {
        // The cache pointer lives only inside this block; the face keeps just the font data
        // returned from it.
        TSharedPtr<FQVFontDataCache> Cache = FQVFontDataCache::Get();
        if (!Cache.IsValid())
        {
            QVLogUtils::Warning(FString::Printf(TEXT("FQVFreeTypeFace::FQVFreeTypeFace() :: Could not load font from path '%s'."), *Path));
            return;
        }
        // GetOrLoad returns null when the file can't be read, which the check below catches.
        FontData = Cache->GetOrLoad(Path);
    }
    if (!FontData.IsValid() || FontData->Data.Num() == 0)
    {
        QVLogUtils::Warning(FString::Printf(TEXT("FQVFreeTypeFace::FQVFreeTypeFace() :: Font data could not be loaded '%s'."), *Path));
        return;
    }
    Face = LoadFaceFromMemory(Library, FontData->Data);
    if (Face == nullptr)
    {
        QVLogUtils::Warning(FString::Printf(TEXT("FQVFreeTypeFace::FQVFreeTypeFace() :: FreeType could not load font '%s'."), *Path));
        return;
    }
    // This is decided before sizing because UpdateMetrics picks its method from this flag.
    bIsMonospaced = IsFaceMonospaced(Face);
    if (SetFaceCharSize(Face, Size) != 0)
    {
        QVLogUtils::Warning(FString::Printf(TEXT("FQVFreeTypeFace::FQVFreeTypeFace() :: FreeType could not set font face character size '%s'."), *Path));
        return;
    }
    CharSize = Size;
    UpdateMetrics();
    if (Width < 1 || Height < 1)
    {
        QVLogUtils::Error(FString::Printf(TEXT("FQVFreeTypeFace::FQVFreeTypeFace() :: Tried to load font with invalid metrics: Width %d and height %d. Font will not be used: '%s'."),
                                          Width, Height, *Path));
        return;
    }
    // Reached only when every step above succeeded; any early return leaves the face invalid.
    bIsValid = true;
}

int32 FQVFreeTypeFace::SetCharSize(int32 Size)
{
    // Setting the same size on a live face does nothing and returns 0. A null face falls through,
    // and SetFaceCharSize reports -1.
    if (Size == CharSize && Face != nullptr)
    {
        return 0;
    }
    const int32 Error = SetFaceCharSize(Face, Size);
    // On failure, CharSize and the cell metrics keep their old values.
    if (Error != 0)
    {
        return Error;
    }
    CharSize = Size;
    UpdateMetrics();
    return 0;
}

void FQVFreeTypeFace::UpdateMetrics()
{
    if (Face == nullptr || Face->size == nullptr)
    {
        return;
    }
    const FT_Size_Metrics& Metrics = Face->size->metrics;
    if (bIsMonospaced)
    {
        // Shifting by 6 drops the 26.6 fraction: a max_advance of 650 gives 10 pixels.
        Width = (int32)(Metrics.max_advance >> 6);
        Height = (int32)(Metrics.height >> 6);
        Descender = (int32)(Metrics.descender >> 6);
        return;
    }
    // Starting at 1 by 1 keeps the cell nonzero even if every probe fails to load; Max then only
    // grows it.
    Width = 1;
    Height = 1;
    Descender = (int32)(Metrics.descender >> 6);
    // A proportional font's cell is the box of its widest and tallest probe characters.
    for (const FT_ULong Probe : {FT_ULong(' '), FT_ULong('M'), FT_ULong('W'), FT_ULong('|')})
    {
        // Each load replaces the face's glyph slot, so its metrics are read before the next probe.
        // A probe that can't be loaded is skipped.
        if (FT_Load_Char(Face, Probe, FT_LOAD_DEFAULT) != 0)
        {
            continue;
        }
        Width = FMath::Max(Width, (int32)(Face->glyph->metrics.horiAdvance >> 6));
        Height = FMath::Max(Height, (int32)(Face->glyph->metrics.vertAdvance >> 6));
    }
}

bool FQVFreeTypeFace::IsValid() const
{
    // All three must hold: construction succeeded, the face exists, and the bytes behind it are
    // still held.
    return bIsValid && Face != nullptr && FontData.IsValid();
}

int32 FQVFreeTypeFace::GetNumGlyphs() const
{
    return Face != nullptr ? (int32)Face->num_glyphs : 0;
}

const TArray<uint8>* FQVFreeTypeFace::GetFontDataBytes() const
{
    return FontData.IsValid() ? &FontData->Data : nullptr;
}

int32 FQVFreeTypeFace::GetFontDataSize() const
{
    return FontData.IsValid() ? FontData->GetSize() : 0;
}

FT_GlyphSlot FQVFreeTypeFace::LoadAndRenderGlyph(uint32 Code, const FIntPoint& CellSize, bool bNoHinting)
{
    if (Face == nullptr || CellSize.X < 1 || CellSize.Y < 1)
    {
        return nullptr;
    }
    // The same flags are used for every reload below, so a rescaled glyph is hinted the same way
    // as the first load.
    const FT_Int32 LoadFlags = bNoHinting ? FT_LOAD_NO_HINTING : FT_LOAD_DEFAULT;
    if (FT_Load_Char(Face, Code, LoadFlags) != 0)
    {
        return nullptr;
    }
    // The box the glyph must fit into the cell: the face's cell, widened by the loaded glyph's
    // own advances for a proportional face.
    const auto FitBox = [this]() -> FIntPoint
    {
        if (bIsMonospaced)
        {
            return FIntPoint(FMath::Max(Width, 1), FMath::Max(Height, 1));
        }
        const int32 Advance = FMath::Max((int32)(Face->glyph->metrics.horiAdvance >> 6), 1);
        const int32 VerticalAdvance = FMath::Max((int32)(Face->glyph->metrics.vertAdvance >> 6), 1);
        return FIntPoint(FMath::Max(Width, Advance), FMath::Max(Height, VerticalAdvance));
    };
    // For a proportional face, FitBox reads the current glyph slot, so it must be called again
    // after every reload.
    FIntPoint Box = FitBox();
    // Scaled to fit both sides: a cell narrower than the face's aspect would otherwise cut the
    // glyph's right side off.
    const float Scale = FMath::Min((float)CellSize.Y / (float)Box.Y, (float)CellSize.X / (float)Box.X);
    // Example: CharSize 16, a box of 10 by 20 and a cell of 8 by 16 give 0.8 for both ratios, so
    // the size becomes ceil(12.8) = 13. A cell larger than the box gives a scale above 1 and grows
    // the size.
    if (Scale != 1.0f)
    {
        // SetCharSize changes the face's size for good: CharSize and the cell metrics stay at the
        // new size for later calls and later FitBox results.
        if (SetCharSize((int32)FMath::CeilToInt((float)CharSize * Scale)) != 0 ||
            FT_Load_Char(Face, Code, LoadFlags) != 0)
        {
            return nullptr;
        }
        // Rounding the size up, and the face's whole-pixel metrics, can leave the box a pixel
        // larger than the cell: step down until it fits.
        for (Box = FitBox(); (Box.X > CellSize.X || Box.Y > CellSize.Y) && CharSize > 1; Box = FitBox())
        {
            // Each step down reloads the glyph. The loop stops at size 1 even if the box still
            // exceeds the cell.
            if (SetCharSize(CharSize - 1) != 0 || FT_Load_Char(Face, Code, LoadFlags) != 0)
            {
                return nullptr;
            }
        }
    }
    // Normal render mode leaves an 8-bit anti-aliased coverage bitmap in the slot.
    if (FT_Render_Glyph(Face->glyph, FT_RENDER_MODE_NORMAL) != 0)
    {
        return nullptr;
    }
    // The returned slot belongs to the face and is overwritten by its next glyph load.
    return Face->glyph;
}
