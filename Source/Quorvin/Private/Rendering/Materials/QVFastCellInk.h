#pragma once

// The glyph ink of one cell along one row of its glyph, for the fast kernels: the atlas row is
// found once per cell and row, and each pixel reads its coverage byte directly. Values are those
// of QVCellShading::FCellGrid::Ink; whatever the direct read does not cover (coloured glyphs,
// other formats, coordinates off the page) goes through the page's sampler as there.

#include "Rendering/Materials/QVCellShading.h"
#include "Rendering/Materials/QVColorVector.h"

namespace QVFastCellInk
{
using QVCellShading::FCellData;
using QVColorVector::FColor4;

class FInkRow
{
public:
    /** Cell's glyph along its row at FracY (the place in the cell, 0..1). */
    void Set(const FCellData& InCell, float FracY)
    {
        Cell = &InCell;
        Bytes = nullptr;
        Floats = nullptr;
        const ::FTextureSampler* Page = InCell.Page;
        if (Page == nullptr)
        {
            return;
        }
        TY = QVCellShading::GlyphTexel(InCell.GlyphY, FracY, InCell.GlyphH);
        SizeX = Page->GetSizeX();
        if (InCell.bColoredGlyph || TY < 0 || TY >= Page->GetSizeY())
        {
            return;
        }
        if (const FLinearColor* Pixels = Page->GetFloatPixels())
        {
            Floats = Pixels + int64(TY) * SizeX;
        }
        else if (Page->GetBytes() != nullptr && Page->GetFormat() == PF_B8G8R8A8)
        {
            Bytes = Page->GetBytes() + int64(TY) * SizeX * 4;
        }
    }

    bool HasInk() const { return Cell->Page != nullptr; }

    /** The premultiplied ink at FracX of the cell (HasInk must hold). */
    FColor4 Ink(float FracX) const
    {
        const int32 TX = QVCellShading::GlyphTexel(Cell->GlyphX, FracX, Cell->GlyphW);
        const bool bOnRow = TX >= 0 && TX < SizeX;
        float Coverage;
        if (Bytes != nullptr && bOnRow)
        {
            Coverage = Bytes[int64(TX) * 4 + 3] * (1.0f / 255.0f);
        }
        else if (Floats != nullptr && bOnRow)
        {
            Coverage = Floats[TX].A;
        }
        else
        {
            const FLinearColor Texel = Cell->Page->Texel(TX, TY);
            if (Cell->bColoredGlyph)
            {
                return QVColorVector::Load(QVCellShading::Premultiplied(Texel));
            }
            Coverage = Texel.A;
        }
        // Coverage in alpha; the foreground colour is premultiplied already.
        return QVColorVector::Load(Cell->Foreground) * QVColorVector::Splat(Coverage);
    }

#if QV_COLOR_SSE2
    /**
     * The coverage of four pixels of the cell at the places Frac (as Ink reads it), when all four
     * can be read directly from a plain glyph's row; false otherwise (then use Ink per pixel).
     */
    bool Coverage4(__m128 Frac, __m128& OutCoverage) const
    {
        if (Bytes == nullptr && Floats == nullptr)
        {
            return false;
        }
        // QVCellShading::GlyphTexel of each place.
        const __m128 Size = _mm_set1_ps(Cell->GlyphW);
        const __m128 Place = _mm_min_ps(_mm_add_ps(_mm_mul_ps(Frac, Size), _mm_set1_ps(QVCellShading::GlyphTexelSnap)),
                                        _mm_sub_ps(Size, _mm_set1_ps(1.0f)));
        const __m128i TX = _mm_add_epi32(_mm_set1_epi32(static_cast<int32>(Cell->GlyphX)), _mm_cvttps_epi32(Place));
        const __m128i OnRow = _mm_and_si128(_mm_cmpgt_epi32(TX, _mm_set1_epi32(-1)), _mm_cmplt_epi32(TX, _mm_set1_epi32(SizeX)));
        if (_mm_movemask_epi8(OnRow) != 0xFFFF)
        {
            return false;
        }
        alignas(16) int32 Columns[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(Columns), TX);
        if (Bytes != nullptr)
        {
            const __m128 Values = _mm_setr_ps(static_cast<float>(Bytes[int64(Columns[0]) * 4 + 3]), static_cast<float>(Bytes[int64(Columns[1]) * 4 + 3]),
                                              static_cast<float>(Bytes[int64(Columns[2]) * 4 + 3]), static_cast<float>(Bytes[int64(Columns[3]) * 4 + 3]));
            OutCoverage = _mm_mul_ps(Values, _mm_set1_ps(1.0f / 255.0f));
            return true;
        }
        OutCoverage = _mm_setr_ps(Floats[Columns[0]].A, Floats[Columns[1]].A, Floats[Columns[2]].A, Floats[Columns[3]].A);
        return true;
    }
#endif

    const FCellData& GetCell() const { return *Cell; }
    /** The glyph's row of a plain glyph on a byte page (B8G8R8A8), else null; and the page's width. */
    const uint8* GetByteRow() const { return Bytes; }
    int32 GetRowSize() const { return SizeX; }

private:
    const FCellData* Cell = nullptr;
    const uint8* Bytes = nullptr;
    const FLinearColor* Floats = nullptr;
    int32 SizeX = 0;
    int32 TY = 0;
};
} // namespace QVFastCellInk
