// The fast kernels of the cells, opacity mask and afterimage materials: the pictures of the
// reference kernels (QVTerminalMaterials.cpp) from the same per-draw values, shaded a cell span
// at a time with direct texel reads and four-channel vector arithmetic (the AVX2 build: eight
// pixels at a time from a table of the cells, QVFastCellEights.inl), written past the caches.
// Included by QVFastCellKernels.cpp once for the baseline and once compiled for AVX2.

namespace
{
#include "Rendering/Materials/QVFastRows.inl"
#include "Rendering/Materials/QVFastGlyphTexels.inl"

const FColor4 Clear = QVColorVector::Splat(0.0f);

#if QV_FAST_F16C
/** A draw's prepared data as the AVX2 kernels read it: with its cell table. */
template <typename TDraw>
using TFastDraw = QVCellInkTable::TWithInkTable<TDraw>;
#else
template <typename TDraw>
using TFastDraw = TDraw;
#endif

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
/** What a cell kernel makes of each pixel's cell. */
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

/** What a cell kernel makes of each pixel's cell, fixed when the kernel is compiled. */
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

#include "Rendering/Materials/QVFastCellEights.inl"
#endif

void FastCellsKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FRowWriter& Out)
{
    TSharedPtr<const FMaterialDrawData> Own;
    const TFastDraw<FCellGrid>& Grid = QVCellShading::DrawDataOf<TFastDraw<FCellGrid>>(Context, Own);
#if QV_FAST_F16C
    CellEights(Grid, Grid.Table, Y, X0, X1, TCellShade<ECellShade::Colour>{}, Out);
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
    const TFastDraw<FOpacityMaskDraw>& Draw = QVCellShading::DrawDataOf<TFastDraw<FOpacityMaskDraw>>(Context, Own);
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
                // Eight pixels at a time: such an alpha is a float above zero.
                for (; X + 8 <= X1; X += 8)
                {
                    const __m256 Shown = _mm256_and_ps(_mm256_cmp_ps(LoadEight(Row + X).A, _mm256_setzero_ps(), _CMP_GT_OQ), _mm256_set1_ps(1.0f));
                    Out.PutEightGrey(X - X0, Shown);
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
    CellEights(*Draw.Grid, Draw.Table, Y, X0, X1, TCellShade<ECellShade::Mask>{}, Out);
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
 * Eight pixels (Num of them, from Offset of the row on) of an afterimage: the layer Now, or the
 * previous afterimage (its row from X0 on, or null without bBLANK) faded where that is stronger.
 */
template <typename FPixel>
FORCEINLINE void PutOverFaded(const FEight& Now, const FPixel* Previous, int32 Offset, int32 Num, __m256 Fade, FRowWriter& Out)
{
    const __m256 Zero = _mm256_setzero_ps();
    FEight Faded{Zero, Zero, Zero, Zero};
    // A clear previous afterimage (all bits zero, as most of it is) fades to clear.
    if (Previous != nullptr && !(Num == 8 && AllBitsZero(Previous + Offset)))
    {
        // Faded by Fade of its alpha where it has more, else gone: one division per eight pixels.
        const FEight Before = Num == 8 ? LoadEight(Previous + Offset) : LoadSome(Previous + Offset, Num);
        const __m256 Kept = _mm256_cmp_ps(Before.A, Fade, _CMP_GT_OQ);
        const __m256 Keep = _mm256_div_ps(_mm256_sub_ps(Before.A, Fade), Before.A);
        Faded = {_mm256_and_ps(Kept, _mm256_mul_ps(Before.R, Keep)), _mm256_and_ps(Kept, _mm256_mul_ps(Before.G, Keep)),
                 _mm256_and_ps(Kept, _mm256_mul_ps(Before.B, Keep)), _mm256_and_ps(Kept, _mm256_mul_ps(Before.A, Keep))};
    }
    const __m256 UseNow = _mm256_cmp_ps(Now.A, Faded.A, _CMP_GE_OQ);
    Out.PutEightOrClear(Offset, _mm256_blendv_ps(Faded.R, Now.R, UseNow), _mm256_blendv_ps(Faded.G, Now.G, UseNow),
                        _mm256_blendv_ps(Faded.B, Now.B, UseNow), _mm256_blendv_ps(Faded.A, Now.A, UseNow), Num);
}

/**
 * The afterimage in one pass, eight pixels at a time: the layer now shaded from the cells, the
 * previous afterimage (its row from X0 on, or null without bBLANK) faded, and the stronger kept.
 */
template <ECellShade Mode, typename FPixel>
void AfterimageEights(const FCellGrid& Grid, const FCellInkTable& Table, const FAfterimageValues& Draw, int32 Y, int32 X0, int32 X1,
                      const FPixel* Previous, FRowWriter& Out)
{
    const TCellShade<Mode> Shade{QVColorVector::Splat(Draw.OpacityMod)};
    const TCellRowEights<Mode> Row(Grid, Table, Shade, Y, X0, X1);
    const __m256 Fade = _mm256_set1_ps(Draw.Fade);
    __m256 Centre = Row.Centres(X0);
    for (int32 X = X0; X < X1; X += 8, Centre = _mm256_add_ps(Centre, _mm256_set1_ps(8.0f)))
    {
        PutOverFaded(Row.Shade8(X, Centre), Previous, X - X0, FMath::Min(8, X1 - X), Fade, Out);
    }
}

/**
 * Both layers of a pair over the same cells, eight pixels at a time: each eight pixels' cells are
 * found once for the two (their places depend on the grid and the row alone), and each layer is
 * shaded and written as AfterimageEights writes it.
 */
template <ECellShade ModeA, ECellShade ModeB>
void PairedAfterimageEights(const FCellGrid& Grid, const FCellInkTable& Table, const FAfterimageValues& DrawA, const FAfterimageValues& DrawB,
                            int32 Y, int32 X0, int32 X1, const FFloat16Color* PreviousA, const FFloat16Color* PreviousB, FRowWriter& OutA,
                            FRowWriter& OutB)
{
    const TCellShade<ModeA> ShadeA{QVColorVector::Splat(DrawA.OpacityMod)};
    const TCellShade<ModeB> ShadeB{QVColorVector::Splat(DrawB.OpacityMod)};
    const TCellRowEights<ModeA> RowA(Grid, Table, ShadeA, Y, X0, X1);
    const TCellRowEights<ModeB> RowB(Grid, Table, ShadeB, Y, X0, X1);
    const __m256 FadeA = _mm256_set1_ps(DrawA.Fade);
    const __m256 FadeB = _mm256_set1_ps(DrawB.Fade);
    __m256 Centre = RowA.Centres(X0);
    for (int32 X = X0; X < X1; X += 8, Centre = _mm256_add_ps(Centre, _mm256_set1_ps(8.0f)))
    {
        const int32 Num = FMath::Min(8, X1 - X);
        FEightPlace Place;
        FEight NowA;
        FEight NowB;
        if (RowA.IsOff8(X))
        {
            NowA = RowA.OffEight();
            NowB = RowB.OffEight();
        }
        else if (RowA.Locate8(X, Centre, Place))
        {
            NowA = RowA.ShadeAt(Place);
            NowB = RowB.ShadeAt(Place);
        }
        else
        {
            NowA = RowA.Slow(X);
            NowB = RowB.Slow(X);
        }
        PutOverFaded(NowA, PreviousA, X - X0, Num, FadeA, OutA);
        PutOverFaded(NowB, PreviousB, X - X0, Num, FadeB, OutB);
    }
}

/** The afterimage's layer of its kind (ink or background) over the previous afterimage, if read from floats or halves. */
template <typename FPixel>
void AfterimageEightsOf(const FCellGrid& Grid, const FCellInkTable& Table, const FAfterimageValues& Draw, int32 Y, int32 X0, int32 X1,
                        const FPixel* Previous, FRowWriter& Out)
{
    if (Draw.bForeground)
    {
        AfterimageEights<ECellShade::InkLayer>(Grid, Table, Draw, Y, X0, X1, Previous, Out);
    }
    else
    {
        AfterimageEights<ECellShade::BackgroundLayer>(Grid, Table, Draw, Y, X0, X1, Previous, Out);
    }
}

/**
 * Row Y from X0 on of the previous afterimage, straight from its floats or halves (a target's are
 * one or the other; both null without bBLANK); false when it has neither.
 */
bool PreviousPixels(const FAfterimageValues& Draw, int32 Y, int32 X0, const FLinearColor*& Floats, const FFloat16Color*& Halves)
{
    const int64 RowStart = int64(Y) * Draw.Previous.GetSizeX() + X0;
    Halves = Draw.bBlank && Draw.Previous.GetHalfPixels() != nullptr ? Draw.Previous.GetHalfPixels() + RowStart : nullptr;
    Floats = Draw.bBlank && Draw.Previous.GetFloatPixels() != nullptr ? Draw.Previous.GetFloatPixels() + RowStart : nullptr;
    return Floats != nullptr || Halves != nullptr || !Draw.bBlank;
}

/** The afterimage of a draw with these values over the cells of Grid, eight pixels at a time; false when its previous afterimage is read otherwise. */
bool AfterimageRowEights(const FCellGrid& Grid, const FCellInkTable& Table, const FAfterimageValues& Draw, int32 Y, int32 X0, int32 X1, FRowWriter& Out)
{
    const FLinearColor* Floats = nullptr;
    const FFloat16Color* Halves = nullptr;
    if (!PreviousPixels(Draw, Y, X0, Floats, Halves))
    {
        return false;
    }
    if (Floats != nullptr)
    {
        AfterimageEightsOf(Grid, Table, Draw, Y, X0, X1, Floats, Out);
    }
    else
    {
        AfterimageEightsOf(Grid, Table, Draw, Y, X0, X1, Halves, Out);
    }
    return true;
}

/**
 * The second draw of a pair of afterimage draws (the two layers of a frame, which show the same
 * cells): its own values over the first draw's cell grid and table, built once for both.
 */
struct FAfterimagePartner : FMaterialDrawData, FAfterimageValues
{
    FAfterimagePartner(const FMaterialShadeContext& Second, TSharedPtr<const FMaterialDrawData> InFirst)
        : FAfterimageValues(Second), First(MoveTemp(InFirst))
    {
    }

    /** The first draw's prepared data (TFastDraw<FAfterimageDraw>). */
    TSharedPtr<const FMaterialDrawData> First;
};

/** Whether a draw's rows all go eight pixels at a time. */
bool AllEights(const FAfterimageValues& Draw)
{
    const FLinearColor* Floats = nullptr;
    const FFloat16Color* Halves = nullptr;
    return !Draw.bInit && PreviousPixels(Draw, 0, 0, Floats, Halves);
}

/** The second draw's data of a pair, or null where either draw's rows do not all go eight pixels at a time. */
TSharedPtr<const FMaterialDrawData> PrepareAfterimagePair(const FMaterialShadeContext& Second, const FMaterialShadeContext& First)
{
    const auto* FirstDraw = static_cast<const TFastDraw<FAfterimageDraw>*>(First.DrawData.Get());
    TSharedPtr<const FAfterimagePartner> Partner = MakeShared<FAfterimagePartner>(Second, First.DrawData);
    if (FirstDraw == nullptr || !AllEights(*FirstDraw) || !AllEights(*Partner))
    {
        return nullptr;
    }
    return Partner;
}

/** Row Y of both layers of a pair (PrepareAfterimagePair), the cells found from the one table. */
void PairedAfterimageHalfRows(const FMaterialShadeContext& First, const FMaterialShadeContext& Second, int32 Y, int32 X0, int32 X1,
                              FFloat16Color* OutFirst, FFloat16Color* OutSecond)
{
    const auto& Partner = *static_cast<const FAfterimagePartner*>(Second.DrawData.Get());
    const auto& Draw = *static_cast<const TFastDraw<FAfterimageDraw>*>(Partner.First.Get());
    FRowWriter FirstOut(OutFirst, First.bOutRowIsTarget);
    FRowWriter SecondOut(OutSecond, Second.bOutRowIsTarget);
    const FLinearColor* FirstFloats = nullptr;
    const FFloat16Color* FirstHalves = nullptr;
    const FLinearColor* SecondFloats = nullptr;
    const FFloat16Color* SecondHalves = nullptr;
    PreviousPixels(Draw, Y, X0, FirstFloats, FirstHalves);
    PreviousPixels(Partner, Y, X0, SecondFloats, SecondHalves);
    // A layer of each kind over halves (as a frame's two layers are): one pass over both.
    if (FirstFloats == nullptr && SecondFloats == nullptr && Draw.bForeground != Partner.bForeground)
    {
        if (Draw.bForeground)
        {
            PairedAfterimageEights<ECellShade::InkLayer, ECellShade::BackgroundLayer>(Draw, Draw.Table, Draw, Partner, Y, X0, X1, FirstHalves,
                                                                                      SecondHalves, FirstOut, SecondOut);
        }
        else
        {
            PairedAfterimageEights<ECellShade::BackgroundLayer, ECellShade::InkLayer>(Draw, Draw.Table, Draw, Partner, Y, X0, X1, FirstHalves,
                                                                                      SecondHalves, FirstOut, SecondOut);
        }
        return;
    }
    AfterimageRowEights(Draw, Draw.Table, Draw, Y, X0, X1, FirstOut);
    AfterimageRowEights(Draw, Draw.Table, Partner, Y, X0, X1, SecondOut);
}
#endif

void FastAfterimageKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FRowWriter& Out)
{
    TSharedPtr<const FMaterialDrawData> Own;
    const TFastDraw<FAfterimageDraw>& Draw = QVCellShading::DrawDataOf<TFastDraw<FAfterimageDraw>>(Context, Own);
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
#if QV_FAST_F16C
    if (AfterimageRowEights(Draw, Draw.Table, Draw, Y, X0, X1, Out))
    {
        return;
    }
#endif
    if (Now.Num() < X1 - X0)
    {
        Now.SetNumUninitialized(X1 - X0);
    }
    AfterimageLayer(Draw, Y, X0, X1, Now.GetData());
    // One pixel at a time: the stronger of the layer now and the faded previous afterimage.
    const bool bBlank = Draw.bBlank;
    const float Fade = Draw.Fade;
    const FLinearColor* PreviousRow = bBlank ? Draw.PreviousRow(Y, X0, X1, PreviousScratch) : nullptr;
    for (int32 X = X0; X < X1; ++X)
    {
        const FColor4 Layer = QVColorVector::Load(Now[X - X0]);
        FColor4 Faded = Clear;
        if (bBlank)
        {
            const FColor4 Previous = QVColorVector::Load(PreviousRow != nullptr ? PreviousRow[X - X0] : Draw.Previous.Texel(X, Y));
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
    case QVMaterialKernels::EKind::Cells: return KernelsOf<&FastCellsKernel>(&QVCellShading::PrepareDrawData<TFastDraw<FCellGrid>>);
    case QVMaterialKernels::EKind::OpacityMask: return KernelsOf<&FastOpacityMaskKernel>(&QVCellShading::PrepareDrawData<TFastDraw<FOpacityMaskDraw>>);
    case QVMaterialKernels::EKind::Afterimage:
    {
        QVMaterialKernels::FKernels Kernels = KernelsOf<&FastAfterimageKernel>(&QVCellShading::PrepareDrawData<TFastDraw<FAfterimageDraw>>);
#if QV_FAST_F16C
        Kernels.PairedHalfKernel = &PairedAfterimageHalfRows;
        Kernels.PreparePair = &PrepareAfterimagePair;
#endif
        return Kernels;
    }
    // The rectangles are one texel per cell: their reference kernel is all the work there is.
    case QVMaterialKernels::EKind::Rectangles: return QVMaterialKernels::Reference(Kind);
    default: return {};
    }
}
