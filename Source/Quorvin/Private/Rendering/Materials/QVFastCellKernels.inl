// The fast kernels of the cells, opacity mask and afterimage materials: the pictures of the
// reference kernels (QVTerminalMaterials.cpp) from the same per-draw values, shaded a cell span
// at a time with direct texel reads and four-channel vector arithmetic, written past the caches.
// Included by QVFastCellKernels.cpp once for the baseline and once compiled for AVX2.

namespace
{
#include "Rendering/Materials/QVFastRows.inl"

const FColor4 Clear = QVColorVector::Splat(0.0f);

/**
 * Calls On(X, Ink, FracX) for each pixel X0 .. X1 - 1 of row Y that lies on a cell (Ink holds the
 * cell and its glyph row) and Off(X) for the others, finding the cell and its glyph row once per
 * run of pixels in the same cell; with SSE2, four pixels of one cell go to Quad(X, Ink, Fracs)
 * together. Positions are those of QVCellShading::ForEachCellPixel.
 */
template <typename FOn, typename FOff, typename FQuad>
void ForEachCellSpan(const FCellGrid& Grid, int32 Y, int32 X0, int32 X1, FOn&& On, FOff&& Off, FQuad&& Quad)
{
    const float PY = static_cast<float>(Y) + 0.5f;
    const float Shift = Grid.JitterShift(PY);
    int32 CellY = 0;
    float FracY = 0.0f;
    if (!Grid.LocateRow(PY, CellY, FracY))
    {
        for (int32 X = X0; X < X1; ++X)
        {
            Off(X);
        }
        return;
    }
    FInkRow Ink;
    int32 LastCellX = -1;
    auto Single = [&](int32 X) {
        int32 CellX = 0;
        float FracX = 0.0f;
        if (!Grid.LocateColumn(static_cast<float>(X) + 0.5f - Shift, CellX, FracX))
        {
            Off(X);
            return;
        }
        if (CellX != LastCellX)
        {
            Ink.Set(Grid.Cell(CellX, CellY), FracY);
            LastCellX = CellX;
        }
        On(X, Ink, FracX);
    };
    int32 X = X0;
#if QV_COLOR_SSE2
    float Origin = 0.0f;
    float InvCellWidth = 0.0f;
    int32 Columns = 0;
    Grid.GetColumnLayout(Origin, InvCellWidth, Columns);
    const __m128 Half = _mm_set1_ps(0.5f);
    const __m128 ShiftV = _mm_set1_ps(Shift);
    const __m128 OriginV = _mm_set1_ps(Origin);
    const __m128 InvV = _mm_set1_ps(InvCellWidth);
    const __m128 CountV = _mm_set1_ps(static_cast<float>(Columns));
    const __m128i Steps = _mm_setr_epi32(0, 1, 2, 3);
    for (; X + 4 <= X1; X += 4)
    {
        // The place in the grid of the four pixels, as LocateColumn finds it for each.
        const __m128 P = _mm_sub_ps(_mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(X), Steps)), Half), ShiftV);
        const __m128 L = _mm_mul_ps(_mm_sub_ps(P, OriginV), InvV);
        const int OnGrid = _mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(L, _mm_setzero_ps()), _mm_cmplt_ps(L, CountV)));
        const __m128i Cells = _mm_cvttps_epi32(L);
        const __m128i First = _mm_shuffle_epi32(Cells, _MM_SHUFFLE(0, 0, 0, 0));
        if (OnGrid != 0xF || _mm_movemask_epi8(_mm_cmpeq_epi32(Cells, First)) != 0xFFFF)
        {
            for (int32 Pixel = X; Pixel < X + 4; ++Pixel)
            {
                Single(Pixel);
            }
            continue;
        }
        const int32 CellX = _mm_cvtsi128_si32(Cells);
        if (CellX != LastCellX)
        {
            Ink.Set(Grid.Cell(CellX, CellY), FracY);
            LastCellX = CellX;
        }
        Quad(X, Ink, _mm_sub_ps(L, _mm_cvtepi32_ps(Cells)));
    }
#endif
    for (; X < X1; ++X)
    {
        Single(X);
    }
}

FColor4 CellColor(const FInkRow& Ink, float FracX)
{
    const FColor4 Background = QVColorVector::Load(Ink.GetCell().Background);
    return Ink.HasInk() ? QVColorVector::Over(Ink.Ink(FracX), Background) : QVColorVector::Over(Clear, Background);
}

#if QV_COLOR_SSE2
/** The cell colours of four pixels of one cell at the places Frac, as CellColor gives them. */
void CellColors4(const FInkRow& Ink, __m128 Frac, FColor4 (&Out)[4])
{
    const FColor4 Background = QVColorVector::Load(Ink.GetCell().Background);
    __m128 Coverage;
    if (!Ink.HasInk())
    {
        Out[0] = Out[1] = Out[2] = Out[3] = QVColorVector::Over(Clear, Background);
        return;
    }
    alignas(16) float Lanes[4];
    if (Ink.Coverage4(Frac, Coverage))
    {
        const FColor4 Foreground = QVColorVector::Load(Ink.GetCell().Foreground);
        _mm_store_ps(Lanes, Coverage);
        for (int32 Lane = 0; Lane < 4; ++Lane)
        {
            Out[Lane] = QVColorVector::Over(Foreground * QVColorVector::Splat(Lanes[Lane]), Background);
        }
        return;
    }
    _mm_store_ps(Lanes, Frac);
    for (int32 Lane = 0; Lane < 4; ++Lane)
    {
        Out[Lane] = QVColorVector::Over(Ink.Ink(Lanes[Lane]), Background);
    }
}
#endif

FColor4 MaskOf(FColor4 Color) { return QVColorVector::Splat(QVColorVector::Alpha(Color) > 0.0f ? 1.0f : 0.0f); }

/** Writes the cell colours (or their mask) of four pixels of one cell from Index on. */
template <typename FFracs>
void PutQuad(FRowWriter& Out, int32 Index, const FInkRow& Ink, FFracs Frac, bool bMask)
{
#if QV_COLOR_SSE2
    FColor4 Colors[4];
    CellColors4(Ink, Frac, Colors);
    for (int32 Lane = 0; Lane < 4; ++Lane)
    {
        Out.Put(Index + Lane, bMask ? MaskOf(Colors[Lane]) : Colors[Lane]);
    }
#endif
}

#if QV_FAST_F16C
/** What a cell-run kernel makes of each pixel's cell. */
enum class ECellShade : uint8
{
    /** The background with the ink over it. */
    Colour,
    /** Its opacity mask. */
    Mask,
    /** The ink alone, times OpacityMod (the foreground afterimage's layer). */
    InkLayer,
    /** The background alone, times OpacityMod (the background afterimage's layer). */
    BackgroundLayer,
};

/** What a cell-run kernel makes of each pixel's cell, fixed when the kernel is compiled. */
template <ECellShade Mode>
struct TCellShade
{
    FColor4 OpacityMod = QVColorVector::Splat(1.0f);

    /** A pixel off the grid. */
    FColor4 Off() const
    {
        const FColor4 Empty = QVColorVector::Over(Clear, Clear);
        return Mode == ECellShade::Colour ? Empty : Mode == ECellShade::Mask ? MaskOf(Empty) : Clear * OpacityMod;
    }

    /** A pixel of Ink's cell at FracX, one at a time. */
    FColor4 One(const FInkRow& Ink, float FracX) const
    {
        switch (Mode)
        {
        case ECellShade::Colour: return CellColor(Ink, FracX);
        case ECellShade::Mask: return MaskOf(CellColor(Ink, FracX));
        case ECellShade::InkLayer: return (Ink.HasInk() ? Ink.Ink(FracX) : Clear) * OpacityMod;
        default: return QVColorVector::Load(Ink.GetCell().Background) * OpacityMod;
        }
    }
};

/**
 * Pixels XStart .. XStart + Num - 1 of one cell (Fracs: their places in it), two per vector:
 * where the glyph row is a byte row of its page, eight coverages are read at once.
 */
template <ECellShade Mode>
void CellRunOfTwos(const TCellShade<Mode>& Shade, const FInkRow& Ink, int32 XStart, int32 Num, const float* Fracs, FRowWriter& Out, int32 X0)
{
    const QVCellShading::FCellData& Cell = Ink.GetCell();
    const uint8* Bytes = Ink.GetByteRow();
    int32 Index = 0;
    if (Bytes != nullptr && Mode != ECellShade::BackgroundLayer)
    {
        const __m256 GlyphX = _mm256_set1_ps(Cell.GlyphX);
        const __m256 GlyphW = _mm256_set1_ps(Cell.GlyphW);
        const __m256i RowSize = _mm256_set1_epi32(Ink.GetRowSize());
        const __m256 Foreground = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(&Cell.Foreground.R));
        const __m256 Behind = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(&Cell.Background.R));
        const __m256 OpacityMod = _mm256_set_m128(Shade.OpacityMod.V, Shade.OpacityMod.V);
        const __m256 One = _mm256_set1_ps(1.0f);
        for (; Index < Num; Index += 8)
        {
            // Up to eight pixels: the lanes past the run's end are left out (read as column 0).
            const int32 Valid = FMath::Min(8, Num - Index);
            const __m256i Used = _mm256_cmpgt_epi32(_mm256_set1_epi32(Valid), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
            // The texel columns, as FInkRow::Ink finds them; all on the row, or the rest goes
            // pixel by pixel.
            const __m256 Places = _mm256_maskload_ps(Fracs + Index, Used);
            const __m256i TX = _mm256_and_si256(Used, _mm256_cvttps_epi32(_mm256_add_ps(GlyphX, _mm256_mul_ps(Places, GlyphW))));
            const __m256i OnRow = _mm256_and_si256(_mm256_cmpgt_epi32(TX, _mm256_set1_epi32(-1)), _mm256_cmpgt_epi32(RowSize, TX));
            if (_mm256_movemask_epi8(OnRow) != -1)
            {
                break;
            }
            // The alpha bytes of the eight texels: one load where they are neighbours on the row
            // (a glyph drawn at its own size), else gathered.
            const __m256i First = _mm256_permutevar8x32_epi32(TX, _mm256_setzero_si256());
            const __m256i Neighbours = _mm256_cmpeq_epi32(TX, _mm256_add_epi32(First, _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
            const __m256i Texels = _mm256_movemask_epi8(_mm256_or_si256(Neighbours, _mm256_xor_si256(Used, _mm256_set1_epi32(-1)))) == -1
                                       ? _mm256_maskload_epi32(reinterpret_cast<const int*>(Bytes) + _mm256_cvtsi256_si32(TX), Used)
                                       : _mm256_i32gather_epi32(reinterpret_cast<const int*>(Bytes), _mm256_slli_epi32(TX, 2), 1);
            const __m256 Coverage = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(Texels, 24)), _mm256_set1_ps(1.0f / 255.0f));
            for (int32 Pair = 0; Pair < Valid; Pair += 2)
            {
                const __m256i Lanes = _mm256_setr_epi32(Pair, Pair, Pair, Pair, Pair + 1, Pair + 1, Pair + 1, Pair + 1);
                const __m256 InkPair = _mm256_mul_ps(Foreground, _mm256_permutevar8x32_ps(Coverage, Lanes));
                __m256 Color;
                if constexpr (Mode == ECellShade::InkLayer)
                {
                    Color = _mm256_mul_ps(InkPair, OpacityMod);
                }
                else
                {
                    // Ink over the background: Ink + Background x (1 - ink alpha).
                    Color = _mm256_add_ps(InkPair, _mm256_mul_ps(Behind, _mm256_sub_ps(One, _mm256_permute_ps(InkPair, _MM_SHUFFLE(3, 3, 3, 3)))));
                    if constexpr (Mode == ECellShade::Mask)
                    {
                        Color = _mm256_and_ps(_mm256_cmp_ps(_mm256_permute_ps(Color, _MM_SHUFFLE(3, 3, 3, 3)), _mm256_setzero_ps(), _CMP_GT_OQ), One);
                    }
                }
                if (Pair + 1 < Valid)
                {
                    Out.PutTwo(XStart + Index + Pair - X0, Color);
                }
                else
                {
                    Out.Put(XStart + Index + Pair - X0, FColor4{_mm256_castps256_ps128(Color)});
                }
            }
        }
    }
    const bool bSame = !Ink.HasInk() || Mode == ECellShade::BackgroundLayer;
    const FColor4 Same = bSame ? Shade.One(Ink, 0.0f) : Clear;
    for (; Index < Num; ++Index)
    {
        Out.Put(XStart + Index - X0, bSame ? Same : Shade.One(Ink, Fracs[Index]));
    }
}

/**
 * Pixels X0 .. X1 - 1 of row Y as Shade makes them, a cell's run of pixels at a time: where each
 * pixel lies is found eight at a time, as LocateColumn finds it.
 */
template <ECellShade Mode>
void CellRunsAVX2(const FCellGrid& Grid, int32 Y, int32 X0, int32 X1, const TCellShade<Mode>& Shade, FRowWriter& Out)
{
    const FColor4 Off = Shade.Off();
    const float PY = static_cast<float>(Y) + 0.5f;
    const float Shift = Grid.JitterShift(PY);
    int32 CellY = 0;
    float FracY = 0.0f;
    if (!Grid.LocateRow(PY, CellY, FracY))
    {
        for (int32 X = X0; X < X1; ++X)
        {
            Out.Put(X - X0, Off);
        }
        return;
    }
    float Origin = 0.0f;
    float InvCellWidth = 0.0f;
    int32 Columns = 0;
    Grid.GetColumnLayout(Origin, InvCellWidth, Columns);
    constexpr int32 Chunk = 256;
    alignas(32) int32 Cells[Chunk];
    alignas(32) float Fracs[Chunk];
    FInkRow Ink;
    int32 InkCell = -1;
    for (int32 Start = X0; Start < X1; Start += Chunk)
    {
        const int32 Count = FMath::Min(Chunk, X1 - Start);
        for (int32 Index = 0; Index < Count; Index += 8)
        {
            const __m256i Columns8 = _mm256_add_epi32(_mm256_set1_epi32(Start + Index), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
            const __m256 P = _mm256_sub_ps(_mm256_add_ps(_mm256_cvtepi32_ps(Columns8), _mm256_set1_ps(0.5f)), _mm256_set1_ps(Shift));
            const __m256 L = _mm256_mul_ps(_mm256_sub_ps(P, _mm256_set1_ps(Origin)), _mm256_set1_ps(InvCellWidth));
            const __m256 OnGrid = _mm256_and_ps(_mm256_cmp_ps(L, _mm256_setzero_ps(), _CMP_GE_OQ),
                                                _mm256_cmp_ps(L, _mm256_set1_ps(static_cast<float>(Columns)), _CMP_LT_OQ));
            const __m256i Cell = _mm256_cvttps_epi32(L);
            _mm256_store_si256(reinterpret_cast<__m256i*>(Cells + Index),
                               _mm256_blendv_epi8(_mm256_set1_epi32(-1), Cell, _mm256_castps_si256(OnGrid)));
            _mm256_store_ps(Fracs + Index, _mm256_sub_ps(L, _mm256_cvtepi32_ps(Cell)));
        }
        for (int32 Index = 0; Index < Count;)
        {
            const int32 Cell = Cells[Index];
            // The run's end, eight pixels compared at a time.
            const __m256i Same = _mm256_set1_epi32(Cell);
            int32 End = Index + 1;
            for (; End + 8 <= Count; End += 8)
            {
                const uint32 InRun = static_cast<uint32>(
                    _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(Cells + End)), Same))));
                if (InRun != 0xFFu)
                {
                    End += static_cast<int32>(__builtin_ctz(~InRun));
                    break;
                }
            }
            while (End < Count && Cells[End] == Cell)
            {
                ++End;
            }
            if (Cell < 0)
            {
                for (int32 Pixel = Index; Pixel < End; ++Pixel)
                {
                    Out.Put(Start + Pixel - X0, Off);
                }
            }
            else
            {
                if (Cell != InkCell)
                {
                    Ink.Set(Grid.Cell(Cell, CellY), FracY);
                    InkCell = Cell;
                }
                CellRunOfTwos(Shade, Ink, Start + Index, End - Index, Fracs + Index, Out, X0);
            }
            Index = End;
        }
    }
}
#endif

void FastCellsKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FRowWriter& Out)
{
    TSharedPtr<const FMaterialDrawData> Own;
    const FCellGrid& Grid = QVCellShading::DrawDataOf<FCellGrid>(Context, Own);
#if QV_FAST_F16C
    CellRunsAVX2(Grid, Y, X0, X1, TCellShade<ECellShade::Colour>{}, Out);
    return;
#endif
    const FColor4 Empty = QVColorVector::Over(Clear, Clear);
    ForEachCellSpan(
        Grid, Y, X0, X1, [&](int32 X, const FInkRow& Ink, float FracX) { Out.Put(X - X0, CellColor(Ink, FracX)); },
        [&](int32 X) { Out.Put(X - X0, Empty); }, [&](int32 X, const FInkRow& Ink, auto Frac) { PutQuad(Out, X - X0, Ink, Frac, false); });
}

void FastOpacityMaskKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FRowWriter& Out)
{
    TSharedPtr<const FMaterialDrawData> Own;
    const FOpacityMaskDraw& Draw = QVCellShading::DrawDataOf<FOpacityMaskDraw>(Context, Own);
    if (Draw.bUsePreRendered)
    {
        const FTextureSampler& PreRendered = Draw.PreRendered;
        const FLinearColor* Pixels = PreRendered.GetFloatPixels();
        const FFloat16Color* Halves = PreRendered.GetHalfPixels();
        if ((Pixels != nullptr || Halves != nullptr) && Y < PreRendered.GetSizeY() && X1 <= PreRendered.GetSizeX())
        {
            if (Halves != nullptr)
            {
                // A half's alpha is above zero when its sign is clear and its bits lie between
                // zero and infinity (NaN is not above zero).
                const FFloat16Color* Row = Halves + int64(Y) * PreRendered.GetSizeX();
                const FColor4 Opaque = QVColorVector::Splat(1.0f);
                int32 X = X0;
#if QV_FAST_F16C
                // Two pixels at a time: such an alpha is a float above zero.
                for (; X + 2 <= X1; X += 2)
                {
                    const __m256 Pair = _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Row + X)));
                    const __m256 Shown = _mm256_cmp_ps(_mm256_permute_ps(Pair, _MM_SHUFFLE(3, 3, 3, 3)), _mm256_setzero_ps(), _CMP_GT_OQ);
                    Out.PutTwo(X - X0, _mm256_and_ps(Shown, _mm256_set1_ps(1.0f)));
                }
#endif
                for (; X < X1; ++X)
                {
                    const uint16 Alpha = Row[X].A.Encoded;
                    Out.Put(X - X0, Alpha != 0 && Alpha <= 0x7C00u ? Opaque : Clear);
                }
                return;
            }
            const FLinearColor* Row = Pixels + int64(Y) * PreRendered.GetSizeX();
            for (int32 X = X0; X < X1; ++X)
            {
                Out.Put(X - X0, MaskOf(QVColorVector::Load(Row[X])));
            }
            return;
        }
        for (int32 X = X0; X < X1; ++X)
        {
            Out.Put(X - X0, MaskOf(QVColorVector::Load(PreRendered.Texel(X, Y))));
        }
        return;
    }
#if QV_FAST_F16C
    CellRunsAVX2(*Draw.Grid, Y, X0, X1, TCellShade<ECellShade::Mask>{}, Out);
    return;
#endif
    const FColor4 Empty = MaskOf(QVColorVector::Over(Clear, Clear));
    ForEachCellSpan(
        *Draw.Grid, Y, X0, X1, [&](int32 X, const FInkRow& Ink, float FracX) { Out.Put(X - X0, MaskOf(CellColor(Ink, FracX))); },
        [&](int32 X) { Out.Put(X - X0, Empty); }, [&](int32 X, const FInkRow& Ink, auto Frac) { PutQuad(Out, X - X0, Ink, Frac, true); });
}

/** The afterimage's layer now (the cells' ink or background, at OpacityMod) of pixels X0 .. X1 - 1. */
void AfterimageLayer(const FAfterimageDraw& Draw, int32 Y, int32 X0, int32 X1, FLinearColor* Now)
{
    const FColor4 OpacityMod = QVColorVector::Splat(Draw.OpacityMod);
#if QV_FAST_F16C
    FRowWriter Out(Now, false);
    if (Draw.bForeground)
    {
        CellRunsAVX2(Draw, Y, X0, X1, TCellShade<ECellShade::InkLayer>{OpacityMod}, Out);
    }
    else
    {
        CellRunsAVX2(Draw, Y, X0, X1, TCellShade<ECellShade::BackgroundLayer>{OpacityMod}, Out);
    }
    return;
#endif
    const bool bForeground = Draw.bForeground;
    auto Put = [Now, X0](int32 X, FColor4 C) { QVColorVector::Store(Now + (X - X0), C); };
    ForEachCellSpan(
        Draw, Y, X0, X1,
        [&](int32 X, const FInkRow& Ink, float FracX) {
            // The background layer needs no glyph, the foreground layer no background.
            const FColor4 Layer = bForeground ? (Ink.HasInk() ? Ink.Ink(FracX) : Clear) : QVColorVector::Load(Ink.GetCell().Background);
            Put(X, Layer * OpacityMod);
        },
        [&](int32 X) { Put(X, Clear * OpacityMod); },
        [&](int32 X, const FInkRow& Ink, auto Frac) {
#if QV_COLOR_SSE2
            alignas(16) float Lanes[4];
            __m128 Coverage;
            if (!bForeground || !Ink.HasInk())
            {
                const FColor4 Layer = bForeground ? Clear : QVColorVector::Load(Ink.GetCell().Background);
                for (int32 Lane = 0; Lane < 4; ++Lane)
                {
                    Put(X + Lane, Layer * OpacityMod);
                }
            }
            else if (Ink.Coverage4(Frac, Coverage))
            {
                const FColor4 Foreground = QVColorVector::Load(Ink.GetCell().Foreground);
                _mm_store_ps(Lanes, Coverage);
                for (int32 Lane = 0; Lane < 4; ++Lane)
                {
                    Put(X + Lane, Foreground * QVColorVector::Splat(Lanes[Lane]) * OpacityMod);
                }
            }
            else
            {
                _mm_store_ps(Lanes, Frac);
                for (int32 Lane = 0; Lane < 4; ++Lane)
                {
                    Put(X + Lane, Ink.Ink(Lanes[Lane]) * OpacityMod);
                }
            }
#endif
        });
}

#if QV_FAST_F16C
/**
 * The stronger of the layer now and the faded previous afterimage, two pixels at a time from X0
 * on, the previous afterimage read straight from its half (or float) row. Returns the first pixel
 * left undone (X0 when the previous afterimage is neither).
 */
int32 BlendTwoAtATime(const FAfterimageDraw& Draw, int32 Y, int32 X0, int32 X1, const FLinearColor* Now, FRowWriter& Out)
{
    const FFloat16Color* Halves = nullptr;
    const FLinearColor* Floats = nullptr;
    if (Draw.bBlank)
    {
        const int64 RowStart = int64(Y) * Draw.Previous.GetSizeX();
        Halves = Draw.Previous.GetHalfPixels() != nullptr ? Draw.Previous.GetHalfPixels() + RowStart : nullptr;
        Floats = Draw.Previous.GetFloatPixels() != nullptr ? Draw.Previous.GetFloatPixels() + RowStart : nullptr;
        if (Halves == nullptr && Floats == nullptr)
        {
            return X0;
        }
    }
    const __m256 FadeV = _mm256_set1_ps(Draw.Fade);
    int32 X = X0;
    for (; X + 2 <= X1; X += 2)
    {
        const __m256 Layer = _mm256_loadu_ps(&Now[X - X0].R);
        __m256 Faded = _mm256_setzero_ps();
        if (Draw.bBlank)
        {
            const __m256 Previous =
                Halves != nullptr ? _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Halves + X))) : _mm256_loadu_ps(&Floats[X].R);
            const __m256 PreviousA = _mm256_permute_ps(Previous, _MM_SHUFFLE(3, 3, 3, 3));
            const __m256 Kept = _mm256_cmp_ps(PreviousA, FadeV, _CMP_GT_OQ);
            Faded = _mm256_and_ps(Kept, _mm256_mul_ps(Previous, _mm256_div_ps(_mm256_sub_ps(PreviousA, FadeV), PreviousA)));
        }
        const __m256 UseNow =
            _mm256_cmp_ps(_mm256_permute_ps(Layer, _MM_SHUFFLE(3, 3, 3, 3)), _mm256_permute_ps(Faded, _MM_SHUFFLE(3, 3, 3, 3)), _CMP_GE_OQ);
        Out.PutTwo(X - X0, _mm256_blendv_ps(Faded, Layer, UseNow));
    }
    return X;
}
#endif

void FastAfterimageKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FRowWriter& Out)
{
    TSharedPtr<const FMaterialDrawData> Own;
    const FAfterimageDraw& Draw = QVCellShading::DrawDataOf<FAfterimageDraw>(Context, Own);
    thread_local TArray<FLinearColor> PreviousScratch;
    thread_local TArray<FLinearColor> Now;
    if (Draw.bInit)
    {
        const FLinearColor* PreviousRow = Draw.PreviousRow(Y, X0, X1, PreviousScratch);
        for (int32 X = X0; X < X1; ++X)
        {
            Out.Put(X - X0, !Draw.bPrevious ? Clear
                                            : QVColorVector::Load(PreviousRow != nullptr ? PreviousRow[X - X0] : Draw.Previous.Texel(X, Y)));
        }
        return;
    }
    if (Now.Num() < X1 - X0)
    {
        Now.SetNumUninitialized(X1 - X0);
    }
    AfterimageLayer(Draw, Y, X0, X1, Now.GetData());
    int32 X = X0;
#if QV_FAST_F16C
    X = BlendTwoAtATime(Draw, Y, X0, X1, Now.GetData(), Out);
#endif
    // The rest one pixel at a time: the stronger of the layer now and the faded previous afterimage.
    const bool bBlank = Draw.bBlank;
    const float Fade = Draw.Fade;
    const int32 Rest = X;
    const FLinearColor* PreviousRow = bBlank && X < X1 ? Draw.PreviousRow(Y, Rest, X1, PreviousScratch) : nullptr;
    for (; X < X1; ++X)
    {
        const FColor4 Layer = QVColorVector::Load(Now[X - X0]);
        FColor4 Faded = Clear;
        if (bBlank)
        {
            const FColor4 Previous = QVColorVector::Load(PreviousRow != nullptr ? PreviousRow[X - Rest] : Draw.Previous.Texel(X, Y));
            const float PreviousA = QVColorVector::Alpha(Previous);
            if (PreviousA > Fade)
            {
                Faded = Previous * QVColorVector::Splat((PreviousA - Fade) / PreviousA);
            }
        }
        Out.Put(X - X0, QVColorVector::Alpha(Layer) >= QVColorVector::Alpha(Faded) ? Layer : Faded);
    }
}
} // namespace

/** The fast kernels of this file's materials. */
QVMaterialKernels::FKernels Kernels(QVMaterialKernels::EKind Kind)
{
    switch (Kind)
    {
    case QVMaterialKernels::EKind::Cells: return KernelsOf<&FastCellsKernel>(&QVCellShading::PrepareDrawData<FCellGrid>);
    case QVMaterialKernels::EKind::OpacityMask: return KernelsOf<&FastOpacityMaskKernel>(&QVCellShading::PrepareDrawData<FOpacityMaskDraw>);
    case QVMaterialKernels::EKind::Afterimage: return KernelsOf<&FastAfterimageKernel>(&QVCellShading::PrepareDrawData<FAfterimageDraw>);
    // The rectangles are one texel per cell: their reference kernel is all the work there is.
    case QVMaterialKernels::EKind::Rectangles: return QVMaterialKernels::Reference(Kind);
    default: return {};
    }
}
