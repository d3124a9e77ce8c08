/*
 * Uploads one frame's render data into the textures of a data-texture pack that the chain's links
 * read: the cell colour, glyph, rectangle and extra-cell pixel buffers, and the font atlas pages.
 * UpdateDataTextures clears the pack's per-buffer flags, sets each flag again only when its buffer
 * uploads, and adds each changed texture's name to ChangedNames. AnyCellData and AnyRectangleData
 * then tell a draw whether that data can be used.
 */
#include "Rendering/QVDataTexturePack.h"

#include "CellBuffer/QVPixelBuffer.h"
#include "CellBuffer/QVRectRenderData.h"
#include "Engine/Texture2D.h"
#include "Rendering/QVRenderData.h"

void UQVDataTexturePack::ResetFlags()
{
    bFGColorsUpdated = false;
    bBGColorsUpdated = false;
    bGlyphHeadersUpdated = false;
    bGlyphCoordsUpdated = false;
    bRectangleCoordsUpdated = false;
    bRectangleColorsUpdated = false;
    bExtraCellDataUpdated = false;
}

// Cell data counts only when all four cell buffers uploaded this frame and all four textures
// exist. If any one of the four is missing, the whole grid is treated as having no data.
bool UQVDataTexturePack::AnyCellData() const
{
    return bFGColorsUpdated && bBGColorsUpdated && bGlyphHeadersUpdated && bGlyphCoordsUpdated && FGColorTexture &&
           BGColorTexture && GlyphHeadersTexture && GlyphCoordsTexture;
}

bool UQVDataTexturePack::AnyRectangleData() const
{
    // No updated flag is checked here: existing textures count whenever NumRectangles is at least
    // 1.
    return NumRectangles >= 1 && RectangleCoordsTexture && RectangleColorsTexture;
}

namespace
{
// An empty buffer pointer gives false and leaves Texture as it was.
bool Upload(const TSharedPtr<FQVPixelBuffer>& Buffer, UTexture2D*& Texture)
{
    return Buffer.IsValid() && Buffer->UpdateTexture(Texture);
}
} // namespace

bool QVDataTextures::UploadFontAtlasPages(TArray<UTexture2D*>& FontAtlasTextures, const FQVRenderData& RenderData)
{
    const int32 NumPages = RenderData.FontAtlasPages.Num();
    // With no pages, the caller's array is left untouched, and the caller still hands it to the
    // pack, so the previous atlas stays in use.
    if (NumPages == 0)
    {
        return false;
    }
    // Surplus textures are dropped from the end and left to garbage collection.
    FontAtlasTextures.SetNum(NumPages);
    for (int32 Page = 0; Page < NumPages; ++Page)
    {
        // A page whose buffer is empty or fails to upload keeps whatever its slot held, and the
        // function returns true all the same.
        Upload(RenderData.FontAtlasPages[Page], FontAtlasTextures[Page]);
    }
    return true;
}

void QVDataTextures::UpdateDataTextures(UObject* Outer, TArray<UTexture2D*>& FontAtlasTextures, UQVDataTexturePack*& Pack,
                                        const FQVRenderData& RenderData, TSet<EQVTexName>& ChangedNames)
{
    if (Pack == nullptr)
    {
        // The pack is made on first use and reused after that. ResetFlags must run before the
        // uploads, because the code below only ever sets each flag to true.
        Pack = NewObject<UQVDataTexturePack>(Outer);
    }
    Pack->ResetFlags();
    Pack->FrameNumber = RenderData.Frame;
    Pack->TermMetrics = RenderData.Metrics;

    struct FCellUpload
    {
        const TSharedPtr<FQVPixelBuffer>& Buffer;
        UTexture2D*& Texture;
        bool& bUpdated;
        EQVTexName Name;
    };
    // Each entry binds a buffer to the pack's texture and flag by reference, so the loop writes
    // straight into the pack.
    const FCellUpload CellUploads[] = {
        {RenderData.ForegroundColors, Pack->FGColorTexture, Pack->bFGColorsUpdated, EQVTexName::ForegroundColors},
        {RenderData.BackgroundColors, Pack->BGColorTexture, Pack->bBGColorsUpdated, EQVTexName::BackgroundColors},
        {RenderData.GlyphHeaders, Pack->GlyphHeadersTexture, Pack->bGlyphHeadersUpdated, EQVTexName::GlyphHeaders},
        {RenderData.GlyphCoords, Pack->GlyphCoordsTexture, Pack->bGlyphCoordsUpdated, EQVTexName::GlyphCoords},
    };
    for (const FCellUpload& Entry : CellUploads)
    {
        if (Upload(Entry.Buffer, Entry.Texture))
        {
            Entry.bUpdated = true;
            ChangedNames.Add(Entry.Name);
        }
    }

    if (UploadFontAtlasPages(FontAtlasTextures, RenderData))
    {
        ChangedNames.Add(EQVTexName::FontAtlasPage);
    }
    // The pack is given the caller's page array every frame, even when no pages were uploaded.
    Pack->FontAtlasTextures = FontAtlasTextures;

    if (const FQVRectRenderData* Rects = RenderData.Rectangles.Get())
    {
        Pack->NumRectangles = Rects->NumRects;
        if (Upload(Rects->RectCoords, Pack->RectangleCoordsTexture))
        {
            Pack->bRectangleCoordsUpdated = true;
            ChangedNames.Add(EQVTexName::RectangleCoords);
        }
        if (Upload(Rects->RectColors, Pack->RectangleColorsTexture))
        {
            Pack->bRectangleColorsUpdated = true;
            ChangedNames.Add(EQVTexName::RectangleColors);
        }
    }
    else
    {
        // Without rectangle data the count drops to 0, which alone makes AnyRectangleData false.
        // The rectangle textures themselves are kept.
        Pack->NumRectangles = 0;
    }

    if (RenderData.ExtraCellData.IsValid())
    {
        Pack->bExtraCellDataUpdated = true;
        Upload(RenderData.ExtraCellData, Pack->ExtraCellDataTexture);
    }
}
