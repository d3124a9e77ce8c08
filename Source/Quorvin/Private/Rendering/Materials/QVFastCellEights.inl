// The AVX2 build's cell shading, eight neighbouring pixels at a time, channel by channel: each
// lane finds its cell as LocateColumn does, fetches its cell's values from the draw's cell table
// (one load and one lane shuffle per value, for eight pixels over at most eight cells), reads its
// glyph coverage (two masked loads where the texels are two runs, as for glyphs drawn at their
// own size, else one gather), and the colours are computed for all eight at once. Pixels that
// the table cannot serve (off the grid, coloured glyphs, float pages, pages that do not clamp)
// are shaded one at a time as the scalar path does. Included by QVFastCellKernels.inl.

using QVCellInkTable::FCellInkTable;

/** Eight pixels' colours, one vector per channel (lane i is pixel i). */
struct FEight
{
    __m256 R, G, B, A;
};

/** Eight float colours from Pixels on. */
FEight LoadEight(const FLinearColor* Pixels)
{
    const __m256 P01 = _mm256_loadu_ps(&Pixels[0].R);
    const __m256 P23 = _mm256_loadu_ps(&Pixels[2].R);
    const __m256 P45 = _mm256_loadu_ps(&Pixels[4].R);
    const __m256 P67 = _mm256_loadu_ps(&Pixels[6].R);
    // Pixel i beside pixel i + 4, then the channels gathered.
    const __m256 U0 = _mm256_permute2f128_ps(P01, P45, 0x20);
    const __m256 U1 = _mm256_permute2f128_ps(P01, P45, 0x31);
    const __m256 U2 = _mm256_permute2f128_ps(P23, P67, 0x20);
    const __m256 U3 = _mm256_permute2f128_ps(P23, P67, 0x31);
    const __m256 RG01 = _mm256_unpacklo_ps(U0, U1);
    const __m256 BA01 = _mm256_unpackhi_ps(U0, U1);
    const __m256 RG23 = _mm256_unpacklo_ps(U2, U3);
    const __m256 BA23 = _mm256_unpackhi_ps(U2, U3);
    return {_mm256_shuffle_ps(RG01, RG23, _MM_SHUFFLE(1, 0, 1, 0)), _mm256_shuffle_ps(RG01, RG23, _MM_SHUFFLE(3, 2, 3, 2)),
            _mm256_shuffle_ps(BA01, BA23, _MM_SHUFFLE(1, 0, 1, 0)), _mm256_shuffle_ps(BA01, BA23, _MM_SHUFFLE(3, 2, 3, 2))};
}

/** Eight half colours from Pixels on, as floats (every half is exactly a float). */
FEight LoadEight(const FFloat16Color* Pixels)
{
    const __m128i* From = reinterpret_cast<const __m128i*>(Pixels);
    const __m128i P01 = _mm_loadu_si128(From);
    const __m128i P23 = _mm_loadu_si128(From + 1);
    const __m128i P45 = _mm_loadu_si128(From + 2);
    const __m128i P67 = _mm_loadu_si128(From + 3);
    const __m128i Even = _mm_unpacklo_epi16(P01, P23); // R0 R2 G0 G2 B0 B2 A0 A2
    const __m128i Odd = _mm_unpackhi_epi16(P01, P23);  // R1 R3 G1 G3 B1 B3 A1 A3
    const __m128i Even4 = _mm_unpacklo_epi16(P45, P67);
    const __m128i Odd4 = _mm_unpackhi_epi16(P45, P67);
    const __m128i RG = _mm_unpacklo_epi16(Even, Odd); // R0 R1 R2 R3 G0 G1 G2 G3
    const __m128i BA = _mm_unpackhi_epi16(Even, Odd);
    const __m128i RG4 = _mm_unpacklo_epi16(Even4, Odd4);
    const __m128i BA4 = _mm_unpackhi_epi16(Even4, Odd4);
    return {_mm256_cvtph_ps(_mm_unpacklo_epi64(RG, RG4)), _mm256_cvtph_ps(_mm_unpackhi_epi64(RG, RG4)),
            _mm256_cvtph_ps(_mm_unpacklo_epi64(BA, BA4)), _mm256_cvtph_ps(_mm_unpackhi_epi64(BA, BA4))};
}

/** Whether eight pixels from Pixels on are all bits zero. */
template <typename FPixel>
bool AllBitsZero(const FPixel* Pixels)
{
    const __m256i* From = reinterpret_cast<const __m256i*>(Pixels);
    __m256i Any = _mm256_or_si256(_mm256_loadu_si256(From), _mm256_loadu_si256(From + 1));
    if constexpr (sizeof(FPixel) == 16)
    {
        Any = _mm256_or_si256(Any, _mm256_or_si256(_mm256_loadu_si256(From + 2), _mm256_loadu_si256(From + 3)));
    }
    return _mm256_testz_si256(Any, Any) != 0;
}

/** The first Num (below 8) colours from Pixels on; the other lanes clear. */
template <typename FPixel>
FEight LoadSome(const FPixel* Pixels, int32 Num)
{
    FPixel Some[8];
    for (int32 Index = 0; Index < 8; ++Index)
    {
        Some[Index] = Index < Num ? Pixels[Index] : FPixel();
    }
    return LoadEight(Some);
}

FEight SplatEight(FColor4 C)
{
    alignas(16) float Lanes[4];
    _mm_store_ps(Lanes, C.V);
    return {_mm256_set1_ps(Lanes[0]), _mm256_set1_ps(Lanes[1]), _mm256_set1_ps(Lanes[2]), _mm256_set1_ps(Lanes[3])};
}

/** Lane i takes entry Start + Lanes[i] of a table (Lanes 0 .. 7). */
__m256 Pick(const float* Table, int32 Start, __m256i Lanes)
{
    return _mm256_permutevar8x32_ps(_mm256_loadu_ps(Table + Start), Lanes);
}

/** A row's glyph rows: the byte offset from the table's base of each cell's row of its glyph. */
constexpr int32 NoInkRow = -1;
constexpr int32 OtherInkRow = -2;

/** Where pixels X .. X + 7 of a row lie on the grid: their cells as lanes of the table from Start, and their places in them. */
struct FEightPlace
{
    __m256 Frac;
    __m256i Lanes;
    int32 X;
    int32 First;
    int32 Start;
};

/**
 * One target row of a cell draw, shaded eight pixels at a time as Shade makes them: the row's
 * jitter, cell row and glyph rows are found once, when it is made.
 */
template <ECellShade Mode>
class TCellRowEights
{
public:
    TCellRowEights(const FCellGrid& InGrid, const FCellInkTable& InTable, const TCellShade<Mode>& InShade, int32 Y, int32 InX0, int32 InX1)
        : Grid(InGrid), Table(InTable), Shade(InShade), OffColor(InShade.Off()), X0(InX0), X1(InX1)
    {
        const float PY = static_cast<float>(Y) + 0.5f;
        Shift = Grid.JitterShift(PY);
        bOnRows = Grid.LocateRow(PY, CellY, FracY) && Table.Columns > 0;
        Grid.GetColumnLayout(Origin, InvCellWidth, Columns);
        OpacityMod = _mm_cvtss_f32(Shade.OpacityMod.V);
        if (!bOnRows)
        {
            return;
        }
        RowStart = Table.RowStart(CellY);
        FindGridSpan();
        if constexpr (Mode != ECellShade::BackgroundLayer)
        {
            FindGlyphRows();
        }
    }

    /** The centres of pixels X .. X + 7 (X + 0.5 and on), exact below 2^23, for Shade8. */
    static __m256 Centres(int32 X)
    {
        return _mm256_add_ps(_mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(X), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7))),
                             _mm256_set1_ps(0.5f));
    }

    /** Pixels X .. X + 7, whose Centres are given. */
    FORCEINLINE FEight Shade8(int32 X, __m256 Centre) const
    {
        if (IsOff8(X))
        {
            return SplatEight(OffColor);
        }
        FEightPlace Place;
        return Locate8(X, Centre, Place) ? ShadeAt(Place) : Slow(X);
    }

    /**
     * Whether pixels X .. X + 7 all lie off the grid (a row off its rows, or beside the grid's
     * span on the row): they are all Off, as Slow would shade them one by one.
     */
    FORCEINLINE bool IsOff8(int32 X) const { return !bOnRows || X + 8 <= GridX0 || X >= GridX1; }
    FEight OffEight() const { return SplatEight(OffColor); }

    /**
     * The place of pixels X .. X + 7 (of a row on the grid's rows), whose Centres are given; false
     * where they go pixel by pixel (Slow): off the grid, or over more than eight cells. It
     * depends on the grid and the row alone, so rows of the same grid and target row share it.
     */
    FORCEINLINE bool Locate8(int32 X, __m256 Centre, FEightPlace& Out) const
    {
        const __m256 P = _mm256_sub_ps(Centre, _mm256_set1_ps(Shift));
        const __m256 L = _mm256_mul_ps(_mm256_sub_ps(P, _mm256_set1_ps(Origin)), _mm256_set1_ps(InvCellWidth));
        const __m256i Cells = _mm256_cvttps_epi32(L);
        const int32 First = _mm256_cvtsi256_si32(Cells);
        // Off the grid, or over more than eight cells: pixel by pixel. Rows find where their
        // pixels are on the grid, and whether eight pixels may span more than eight cells.
        if (X < GridX0 || X + 8 > GridX1 || !bFewCells)
        {
            const __m256 OnGrid = _mm256_and_ps(_mm256_cmp_ps(L, _mm256_setzero_ps(), _CMP_GE_OQ),
                                                _mm256_cmp_ps(L, _mm256_set1_ps(static_cast<float>(Columns)), _CMP_LT_OQ));
            if (_mm256_movemask_ps(OnGrid) != 0xFF || _mm256_extract_epi32(Cells, 7) - First > 7)
            {
                return false;
            }
        }
        Out.Frac = _mm256_sub_ps(L, _mm256_cvtepi32_ps(Cells));
        Out.Lanes = _mm256_sub_epi32(Cells, _mm256_set1_epi32(First));
        Out.X = X;
        Out.First = First;
        Out.Start = RowStart + First;
        return true;
    }

    /** The pixels at Place as Shade makes them. */
    FORCEINLINE FEight ShadeAt(const FEightPlace& Place) const
    {
        const __m256 Frac = Place.Frac;
        const __m256i Lanes = Place.Lanes;
        const int32 Start = Place.Start;
        __m256 Coverage = _mm256_setzero_ps();
        if constexpr (Mode != ECellShade::BackgroundLayer)
        {
            const __m256i Rows =
                _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(GlyphRows + Place.First)), Lanes);
            if (bAnyOtherInk && _mm256_movemask_epi8(_mm256_cmpeq_epi32(Rows, _mm256_set1_epi32(OtherInkRow))) != 0)
            {
                return Slow(Place.X);
            }
            // The texel columns as FInkRow::Ink finds them, clamped to the page as its sampler
            // clamps them (the table takes only pages that clamp).
            const __m256i TX = GlyphTexels8(Pick(Table.GlyphX, Start, Lanes), Frac, Pick(Table.GlyphW, Start, Lanes));
            const __m256i LastColumn = _mm256_permutevar8x32_epi32(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Table.LastColumn + Start)), Lanes);
            const __m256i Column = _mm256_min_epi32(_mm256_max_epi32(TX, _mm256_setzero_si256()), LastColumn);
            const __m256i Inked = _mm256_cmpgt_epi32(Rows, _mm256_set1_epi32(NoInkRow));
            const __m256i Texels = Coverages(_mm256_add_epi32(Rows, _mm256_slli_epi32(Column, 2)), Inked, _mm256_cmpeq_epi32(Lanes, _mm256_setzero_si256()));
            Coverage = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(Texels, 24)), _mm256_set1_ps(1.0f / 255.0f));
        }
        const __m256 OM = _mm256_set1_ps(OpacityMod);
        if constexpr (Mode == ECellShade::BackgroundLayer)
        {
            return {_mm256_mul_ps(Pick(Table.Background[0], Start, Lanes), OM), _mm256_mul_ps(Pick(Table.Background[1], Start, Lanes), OM),
                    _mm256_mul_ps(Pick(Table.Background[2], Start, Lanes), OM), _mm256_mul_ps(Pick(Table.Background[3], Start, Lanes), OM)};
        }
        if constexpr (Mode == ECellShade::Colour)
        {
            // Background + coverage x (foreground - background x foreground alpha): the ink over
            // the background regrouped (within a few units in the last place of the float picture).
            auto Channel = [&](int32 C) {
                return _mm256_fmadd_ps(Coverage, Pick(Table.InkOverBackground[C], Start, Lanes), Pick(Table.Background[C], Start, Lanes));
            };
            return {Channel(0), Channel(1), Channel(2), Channel(3)};
        }
        const __m256 InkA = _mm256_mul_ps(Pick(Table.Foreground[3], Start, Lanes), Coverage);
        if constexpr (Mode == ECellShade::InkLayer)
        {
            return {_mm256_mul_ps(_mm256_mul_ps(Pick(Table.Foreground[0], Start, Lanes), Coverage), OM),
                    _mm256_mul_ps(_mm256_mul_ps(Pick(Table.Foreground[1], Start, Lanes), Coverage), OM),
                    _mm256_mul_ps(_mm256_mul_ps(Pick(Table.Foreground[2], Start, Lanes), Coverage), OM), _mm256_mul_ps(InkA, OM)};
        }
        // The mask: where the ink over the background (Ink + Background x (1 - ink alpha)) shows.
        const __m256 A = _mm256_add_ps(InkA, _mm256_mul_ps(Pick(Table.Background[3], Start, Lanes), _mm256_sub_ps(_mm256_set1_ps(1.0f), InkA)));
        const __m256 Shown = _mm256_and_ps(_mm256_cmp_ps(A, _mm256_setzero_ps(), _CMP_GT_OQ), _mm256_set1_ps(1.0f));
        return {Shown, Shown, Shown, Shown};
    }

    /** Pixels X .. X + 7 one at a time, as the scalar path shades them. */
    FEight Slow(int32 X) const
    {
        alignas(32) FLinearColor Pixels[8];
        FInkRow Ink;
        int32 InkCell = -1;
        for (int32 Lane = 0; Lane < 8; ++Lane)
        {
            int32 CellX = 0;
            float FracX = 0.0f;
            FColor4 Color = OffColor;
            if (Grid.LocateColumn(static_cast<float>(X + Lane) + 0.5f - Shift, CellX, FracX))
            {
                if (CellX != InkCell)
                {
                    Ink.Set(Grid.Cell(CellX, CellY), FracY);
                    InkCell = CellX;
                }
                Color = Shade.One(Ink, FracX);
            }
            QVColorVector::Store(Pixels + Lane, Color);
        }
        return LoadEight(Pixels);
    }

private:
    /**
     * The texels at byte offsets Texels from the table's base, where Inked (else 0). A glyph shown
     * at its own size reads neighbouring texels: then the lanes of the first cell (InFirst) and
     * those of the next are two runs, each one masked load; else they are gathered.
     */
    __m256i Coverages(__m256i Texels, __m256i Inked, __m256i InFirst) const
    {
        // Where each lane's run would start; the first cell's lanes share lane 0's start, the
        // others lane 7's.
        const __m256i Starts = _mm256_sub_epi32(Texels, _mm256_setr_epi32(0, 4, 8, 12, 16, 20, 24, 28));
        const __m256i Shared = _mm256_permutevar8x32_epi32(Starts, _mm256_andnot_si256(InFirst, _mm256_set1_epi32(7)));
        if (_mm256_testc_si256(_mm256_cmpeq_epi32(Shared, Starts), Inked))
        {
            // A run's start is an address only where its lanes read (the others are masked off).
            const UPTRINT Bytes = reinterpret_cast<UPTRINT>(Table.Base);
            const int32 Low = _mm256_cvtsi256_si32(Starts);
            const int32 High = _mm256_extract_epi32(Starts, 7);
            return _mm256_or_si256(_mm256_maskload_epi32(reinterpret_cast<const int*>(Bytes + Low), _mm256_and_si256(Inked, InFirst)),
                                   _mm256_maskload_epi32(reinterpret_cast<const int*>(Bytes + High), _mm256_andnot_si256(InFirst, Inked)));
        }
        return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(Table.Base), Texels, Inked, 1);
    }

    /**
     * Pixels of X0 .. X1 - 1 on the grid, GridX0 .. GridX1 - 1: a pixel's place in the grid grows
     * with X (every rounding in it keeps the order), so they are one span, found from where the
     * grid's edges fall and checked as LocateColumn checks each pixel.
     */
    void FindGridSpan()
    {
        auto Place = [this](int32 X) { return ((static_cast<float>(X) + 0.5f - Shift) - Origin) * InvCellWidth; };
        const float Count = static_cast<float>(Columns);
        const float Start = Origin + Shift - 0.5f;
        auto Near = [this](float At) { return static_cast<int32>(FMath::Clamp(At, static_cast<float>(X0), static_cast<float>(X1))); };
        GridX0 = Near(Start);
        while (GridX0 > X0 && Place(GridX0 - 1) >= 0.0f)
        {
            --GridX0;
        }
        while (GridX0 < X1 && !(Place(GridX0) >= 0.0f))
        {
            ++GridX0;
        }
        GridX1 = FMath::Max(GridX0, Near(Start + Count / InvCellWidth));
        while (GridX1 > GridX0 && !(Place(GridX1 - 1) < Count))
        {
            --GridX1;
        }
        while (GridX1 < X1 && Place(GridX1) < Count)
        {
            ++GridX1;
        }
        // Eight pixels lie within eight cells when a cell is wide enough.
        bFewCells = InvCellWidth <= 0.875f;
    }

    /** Each cell's glyph row on this target row (the byte offset of its row), as FInkRow::Set finds it. */
    void FindGlyphRows()
    {
        thread_local TArray<int32> Rows;
        if (Rows.Num() < Columns + FCellInkTable::Padding)
        {
            Rows.SetNumUninitialized(Columns + FCellInkTable::Padding);
        }
        GlyphRows = Rows.GetData();
        const __m256 FracYV = _mm256_set1_ps(FracY);
        for (int32 Column = 0; Column < Columns; Column += 8)
        {
            const int32 At = RowStart + Column;
            auto Ints = [At](const int32* Field) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Field + At)); };
            const __m256i TY = GlyphTexels8(_mm256_loadu_ps(Table.GlyphY + At), FracYV, _mm256_loadu_ps(Table.GlyphH + At));
            const __m256i Kind = Ints(Table.Kind);
            // The glyph's row clamped to the page, as its sampler clamps it.
            const __m256i Row = _mm256_min_epi32(_mm256_max_epi32(TY, _mm256_setzero_si256()), Ints(Table.LastRow));
            const __m256i Offset = _mm256_add_epi32(Ints(Table.PageOffset), _mm256_mullo_epi32(Row, Ints(Table.RowBytes)));
            const __m256i Undirect = _mm256_blendv_epi8(_mm256_set1_epi32(OtherInkRow), _mm256_set1_epi32(NoInkRow),
                                                        _mm256_cmpeq_epi32(Kind, _mm256_set1_epi32(QVCellInkTable::NoInk)));
            const __m256i Rows = _mm256_blendv_epi8(Undirect, Offset, _mm256_cmpeq_epi32(Kind, _mm256_set1_epi32(QVCellInkTable::DirectInk)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(GlyphRows + Column), Rows);
            const int32 Valid = FMath::Min(8, Columns - Column);
            const uint32 Other = static_cast<uint32>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(Rows, _mm256_set1_epi32(OtherInkRow)))));
            bAnyOtherInk = bAnyOtherInk || (Other & ((1u << Valid) - 1u)) != 0;
        }
    }

    const FCellGrid& Grid;
    const FCellInkTable& Table;
    const TCellShade<Mode>& Shade;
    const FColor4 OffColor;
    /** The pixels the row is shaded for. */
    const int32 X0;
    const int32 X1;
    float Shift = 0.0f;
    float FracY = 0.0f;
    float Origin = 0.0f;
    float InvCellWidth = 0.0f;
    float OpacityMod = 1.0f;
    int32 CellY = 0;
    int32 Columns = 0;
    int32 RowStart = 0;
    bool bOnRows = false;
    bool bFewCells = false;
    bool bAnyOtherInk = false;
    int32 GridX0 = 0;
    int32 GridX1 = 0;
    int32* GlyphRows = nullptr;
};

/** Pixels X0 .. X1 - 1 of row Y as Shade makes them, into Out. */
template <ECellShade Mode>
void CellEights(const FCellGrid& Grid, const FCellInkTable& Table, int32 Y, int32 X0, int32 X1, const TCellShade<Mode>& Shade, FRowWriter& Out)
{
    const TCellRowEights<Mode> Row(Grid, Table, Shade, Y, X0, X1);
    __m256 Centre = Row.Centres(X0);
    for (int32 X = X0; X < X1; X += 8, Centre = _mm256_add_ps(Centre, _mm256_set1_ps(8.0f)))
    {
        const FEight C = Row.Shade8(X, Centre);
        if constexpr (Mode == ECellShade::Mask)
        {
            Out.PutEightGrey(X - X0, C.A, FMath::Min(8, X1 - X));
        }
        else
        {
            Out.PutEight(X - X0, C.R, C.G, C.B, C.A, FMath::Min(8, X1 - X));
        }
    }
}
