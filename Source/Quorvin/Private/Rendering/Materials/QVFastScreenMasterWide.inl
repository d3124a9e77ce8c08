// The master screen's pixels eight at a time (the AVX2 build): one vector per colour channel,
// each lane one pixel of a bent or rolled row. Where the eight pixels look on the picture, which
// of (at most two) cells they fall in, their glyph coverage and their composition are worked out
// across the eight lanes; afterimage texels are read a pixel at a time and turned into channels,
// and the glow's texels mostly as two runs of eight that each lane picks from. Each lane takes the
// operations, in the same order, that FMasterShader::Cells and Compose take for one pixel, where a
// product feeds a sum fused into one multiply-add (a rounding less: the pictures agree to a unit
// or so of the last place). Lanes off the glass look where the group's first lane on it looks
// and are shaded as the bezel. A group that this does not cover (off the grid, more than two
// cells, glyphs that are not plain byte rows, textures that are not read directly) returns false
// and goes the one-pixel way.
// Included by QVFastScreenMaster.inl inside its AVX2 namespace.

/** Eight colours, one channel per vector (lane N is pixel N). */
struct FColor8
{
    __m256 R;
    __m256 G;
    __m256 B;
    __m256 A;
};

/**
 * Eight colours given in pairs (P04 holds pixel 0 in its low half and pixel 4 in its high half,
 * and so on) as channels.
 */
FORCEINLINE FColor8 ToChannels(__m256 P04, __m256 P15, __m256 P26, __m256 P37)
{
    // A 4 x 4 transpose in each half.
    const __m256 RG01 = _mm256_unpacklo_ps(P04, P15);
    const __m256 BA01 = _mm256_unpackhi_ps(P04, P15);
    const __m256 RG23 = _mm256_unpacklo_ps(P26, P37);
    const __m256 BA23 = _mm256_unpackhi_ps(P26, P37);
    return {_mm256_shuffle_ps(RG01, RG23, 0x44), _mm256_shuffle_ps(RG01, RG23, 0xEE), _mm256_shuffle_ps(BA01, BA23, 0x44),
            _mm256_shuffle_ps(BA01, BA23, 0xEE)};
}

/** Eight colours given one per pixel (Pixels[N] is lane N) as channels. */
FORCEINLINE FColor8 ToChannels(const __m128 (&Pixels)[8])
{
    return ToChannels(_mm256_set_m128(Pixels[4], Pixels[0]), _mm256_set_m128(Pixels[5], Pixels[1]), _mm256_set_m128(Pixels[6], Pixels[2]),
                      _mm256_set_m128(Pixels[7], Pixels[3]));
}

/** A colour in every lane. */
FORCEINLINE FColor8 Splat8(const FLinearColor& C) { return {_mm256_set1_ps(C.R), _mm256_set1_ps(C.G), _mm256_set1_ps(C.B), _mm256_set1_ps(C.A)}; }

/** Lanes of B where Mask is set, of A elsewhere. */
FORCEINLINE FColor8 Pick(const FColor8& A, const FColor8& B, __m256 Mask)
{
    return {_mm256_blendv_ps(A.R, B.R, Mask), _mm256_blendv_ps(A.G, B.G, Mask), _mm256_blendv_ps(A.B, B.B, Mask), _mm256_blendv_ps(A.A, B.A, Mask)};
}

/** Premultiplied A over premultiplied B's colour channels, as QVColorVector::Over (B's alpha is not needed). */
FORCEINLINE void Over8(const FColor8& A, FColor8& B)
{
    const __m256 Rest = _mm256_sub_ps(_mm256_set1_ps(1.0f), A.A);
    B.R = _mm256_fmadd_ps(B.R, Rest, A.R);
    B.G = _mm256_fmadd_ps(B.G, Rest, A.G);
    B.B = _mm256_fmadd_ps(B.B, Rest, A.B);
}

/** The texels at Texels[N] of a direct texture as channels, clear where a lane is not bOn. */
FORCEINLINE FColor8 Texels8(const FDirectTexture& Texture, const int32 (&Texels)[8], int32 On)
{
    __m128 Pixels[8];
    if (On == 0xFF && Texture.Halves != nullptr)
    {
        // Every lane reads a half texel (as render targets keep them): no choice per lane. The
        // texels of lanes N and N + 4 are loaded side by side and converted together, which
        // gives the pairs that ToChannels starts from.
        auto Pair = [&Texture, &Texels](int32 Lane) __attribute__((always_inline)) {
            const __m128i Low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(Texture.Halves + Texels[Lane]));
            const __m128i Both = _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(Low), reinterpret_cast<const double*>(Texture.Halves + Texels[Lane + 4])));
            return _mm256_cvtph_ps(Both);
        };
        return ToChannels(Pair(0), Pair(1), Pair(2), Pair(3));
    }
    for (int32 Lane = 0; Lane < 8; ++Lane)
    {
        Pixels[Lane] = (On >> Lane & 1) != 0 ? Texture.Texel(Texels[Lane]).V : _mm_setzero_ps();
    }
    return ToChannels(Pixels);
}

/** FDirectTexture::FloorToInt on eight floats. */
FORCEINLINE __m256i FloorToInt8(__m256 Value)
{
    const __m256i Truncated = _mm256_cvttps_epi32(Value);
    return _mm256_add_epi32(Truncated, _mm256_castps_si256(_mm256_cmp_ps(_mm256_cvtepi32_ps(Truncated), Value, _CMP_GT_OQ)));
}

/** Whether every lane of a 32-bit integer mask is set. */
FORCEINLINE bool AllLanes(__m256i Mask) { return _mm256_movemask_epi8(Mask) == -1; }

/** From + (To - From) x Share. */
FORCEINLINE __m256 Lerp8(__m256 From, __m256 To, __m256 Share) { return _mm256_fmadd_ps(_mm256_sub_ps(To, From), Share, From); }

/** Texels Texels[N] of a direct texture as channels, clear where a lane is not bOn. */
FColor8 TexelsAt8(const FDirectTexture& Texture, __m256i Texels, int32 On)
{
    alignas(32) int32 Indices[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(Indices), Texels);
    return Texels8(Texture, Indices, On);
}

/** Eight neighbouring half texels from Row as channels (lane N is texel N). */
FORCEINLINE FColor8 HalfRun8(const FFloat16Color* Row)
{
    // Two texels to a conversion; then texel N in the low half and N + 4 in the high half.
    const __m128i* Source = reinterpret_cast<const __m128i*>(Row);
    const __m256 P01 = _mm256_cvtph_ps(_mm_loadu_si128(Source));
    const __m256 P23 = _mm256_cvtph_ps(_mm_loadu_si128(Source + 1));
    const __m256 P45 = _mm256_cvtph_ps(_mm_loadu_si128(Source + 2));
    const __m256 P67 = _mm256_cvtph_ps(_mm_loadu_si128(Source + 3));
    return ToChannels(_mm256_permute2f128_ps(P01, P45, 0x20), _mm256_permute2f128_ps(P01, P45, 0x31), _mm256_permute2f128_ps(P23, P67, 0x20),
                      _mm256_permute2f128_ps(P23, P67, 0x31));
}

/** Texels Start .. Start + 7 of a half texture's row Row (the last row for any below it) as channels. */
FORCEINLINE FColor8 RunOf(const FDirectTexture& Texture, int32 Row, int32 Start)
{
    return HalfRun8(Texture.Halves + int64(FMath::Min(Row, Texture.SizeY - 1)) * Texture.SizeX + Start);
}

/** FDirectTexture::SampleLinear of a direct texture at eight places (U, V), as channels. */
FColor8 SampleLinear8(const FDirectTexture& Texture, __m256 U, __m256 V)
{
    // The texel left of and above each place, and the place's share of the next one.
    const __m256 PX = _mm256_sub_ps(_mm256_mul_ps(U, _mm256_set1_ps(static_cast<float>(Texture.SizeX))), _mm256_set1_ps(0.5f));
    const __m256 PY = _mm256_sub_ps(_mm256_mul_ps(V, _mm256_set1_ps(static_cast<float>(Texture.SizeY))), _mm256_set1_ps(0.5f));
    const __m256i X0 = FloorToInt8(PX);
    const __m256i Y0 = FloorToInt8(PY);
    const __m256 FX = _mm256_sub_ps(PX, _mm256_cvtepi32_ps(X0));
    const __m256 FY = _mm256_sub_ps(PY, _mm256_cvtepi32_ps(Y0));
    // The four texels' columns and rows, clamped to the texture's edges.
    const __m256i One = _mm256_set1_epi32(1);
    const __m256i LastX = _mm256_set1_epi32(Texture.SizeX - 1);
    const __m256i LastY = _mm256_set1_epi32(Texture.SizeY - 1);
    const __m256i Zero = _mm256_setzero_si256();
    const __m256i Left = _mm256_min_epi32(_mm256_max_epi32(X0, Zero), LastX);
    const __m256i Right = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(X0, One), Zero), LastX);
    const __m256i TopRow = _mm256_min_epi32(_mm256_max_epi32(Y0, Zero), LastY);
    const __m256i BottomRow = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(Y0, One), Zero), LastY);
    // Eight neighbouring places of the smaller glow target mostly read eight neighbouring texels
    // of two rows (of three where the group crosses a row of texels): those are read whole and each
    // lane picks its texels from them.
    const int32 First = FMath::Min(_mm256_cvtsi256_si32(TopRow), _mm256_extract_epi32(TopRow, 7));
    const int32 Start = FMath::Max(FMath::Min(FMath::Min(_mm256_cvtsi256_si32(Left), _mm256_extract_epi32(Left, 7)), Texture.SizeX - 8), 0);
    const __m256i InLeft = _mm256_sub_epi32(Left, _mm256_set1_epi32(Start));
    const __m256i InRight = _mm256_sub_epi32(Right, _mm256_set1_epi32(Start));
    const __m256i TopStep = _mm256_sub_epi32(TopRow, _mm256_set1_epi32(First));
    const __m256i BottomStep = _mm256_sub_epi32(BottomRow, _mm256_set1_epi32(First));
    const __m256i Two = _mm256_set1_epi32(2);
    const __m256i Three = _mm256_set1_epi32(3);
    const __m256i Eight = _mm256_set1_epi32(8);
    const __m256i Minus1 = _mm256_set1_epi32(-1);
    const bool bRuns = Texture.Halves != nullptr && Texture.SizeX >= 8 &&
                       AllLanes(_mm256_and_si256(_mm256_and_si256(_mm256_and_si256(_mm256_cmpgt_epi32(TopStep, Minus1), _mm256_cmpgt_epi32(Two, TopStep)),
                                                                  _mm256_and_si256(_mm256_cmpgt_epi32(BottomStep, Minus1), _mm256_cmpgt_epi32(Three, BottomStep))),
                                                 _mm256_and_si256(_mm256_and_si256(_mm256_cmpgt_epi32(InLeft, Minus1), _mm256_cmpgt_epi32(Eight, InLeft)),
                                                                  _mm256_and_si256(_mm256_cmpgt_epi32(InRight, Minus1), _mm256_cmpgt_epi32(Eight, InRight)))));
    if (bRuns)
    {
        const FColor8 Run0 = RunOf(Texture, First, Start);
        const FColor8 Run1 = RunOf(Texture, First + 1, Start);
        const __m256 TopNext = _mm256_castsi256_ps(_mm256_cmpeq_epi32(TopStep, _mm256_set1_epi32(1)));
        const __m256 BottomNext = _mm256_castsi256_ps(_mm256_cmpeq_epi32(BottomStep, _mm256_set1_epi32(1)));
        const __m256 BottomLast = _mm256_castsi256_ps(_mm256_cmpeq_epi32(BottomStep, Two));
        const bool bLast = _mm256_movemask_ps(BottomLast) != 0;
        // Mostly every lane's upper texels lie on the first run's row and its lower ones on the next.
        const bool bPlain = _mm256_movemask_ps(TopNext) == 0 && _mm256_movemask_ps(BottomNext) == 0xFF;
        const FColor8 Run2 = bLast ? RunOf(Texture, First + 2, Start) : Run0;
        // A channel at a time (few registers live at once): each lane picks its four texels from
        // the runs, then the two lerps across and the one down.
        auto Channel = [&](__m256 Upper, __m256 Lower, __m256 Last) __attribute__((always_inline)) {
            const __m256 UpperLeft = _mm256_permutevar8x32_ps(Upper, InLeft);
            const __m256 UpperRight = _mm256_permutevar8x32_ps(Upper, InRight);
            const __m256 LowerLeft = _mm256_permutevar8x32_ps(Lower, InLeft);
            const __m256 LowerRight = _mm256_permutevar8x32_ps(Lower, InRight);
            __m256 TopLeft = UpperLeft;
            __m256 TopRight = UpperRight;
            __m256 BottomLeft = LowerLeft;
            __m256 BottomRight = LowerRight;
            if (!bPlain)
            {
                TopLeft = _mm256_blendv_ps(UpperLeft, LowerLeft, TopNext);
                TopRight = _mm256_blendv_ps(UpperRight, LowerRight, TopNext);
                BottomLeft = _mm256_blendv_ps(UpperLeft, LowerLeft, BottomNext);
                BottomRight = _mm256_blendv_ps(UpperRight, LowerRight, BottomNext);
                if (bLast)
                {
                    BottomLeft = _mm256_blendv_ps(BottomLeft, _mm256_permutevar8x32_ps(Last, InLeft), BottomLast);
                    BottomRight = _mm256_blendv_ps(BottomRight, _mm256_permutevar8x32_ps(Last, InRight), BottomLast);
                }
            }
            return Lerp8(Lerp8(TopLeft, TopRight, FX), Lerp8(BottomLeft, BottomRight, FX), FY);
        };
        return {Channel(Run0.R, Run1.R, Run2.R), Channel(Run0.G, Run1.G, Run2.G), Channel(Run0.B, Run1.B, Run2.B), Channel(Run0.A, Run1.A, Run2.A)};
    }
    // Else each lane's texels one by one.
    const __m256i Width = _mm256_set1_epi32(Texture.SizeX);
    const __m256i TopTexel = _mm256_mullo_epi32(TopRow, Width);
    const __m256i BottomTexel = _mm256_mullo_epi32(BottomRow, Width);
    const FColor8 A = TexelsAt8(Texture, _mm256_add_epi32(TopTexel, Left), 0xFF);
    const FColor8 B = TexelsAt8(Texture, _mm256_add_epi32(TopTexel, Right), 0xFF);
    const FColor8 C = TexelsAt8(Texture, _mm256_add_epi32(BottomTexel, Left), 0xFF);
    const FColor8 D = TexelsAt8(Texture, _mm256_add_epi32(BottomTexel, Right), 0xFF);
    return {Lerp8(Lerp8(A.R, B.R, FX), Lerp8(C.R, D.R, FX), FY), Lerp8(Lerp8(A.G, B.G, FX), Lerp8(C.G, D.G, FX), FY),
            Lerp8(Lerp8(A.B, B.B, FX), Lerp8(C.B, D.B, FX), FY), Lerp8(Lerp8(A.A, B.A, FX), Lerp8(C.A, D.A, FX), FY)};
}

/** The cells' background and ink of eight pixels at picture points (PX, PY); false as above. */
bool WideCells(const FMasterShader& Shader, __m256 PX, __m256 PY, FColor8& OutBackground, FColor8& OutInk)
{
    const FFastScreenMasterDraw& Draw = Shader.Draw;
    // The jitter shift of each pixel's picture row, as FMasterShader::ShiftAt finds it.
    const __m256i ShiftRow = _mm256_cvttps_epi32(PY);
    if (!AllLanes(_mm256_and_si256(_mm256_cmpgt_epi32(ShiftRow, _mm256_set1_epi32(-1)),
                                   _mm256_cmpgt_epi32(_mm256_set1_epi32(Draw.RowShift.Num()), ShiftRow))))
    {
        return false;
    }
    // Eight neighbours mostly lie on one picture row: its shift is read once.
    const int32 FirstRow = _mm256_cvtsi256_si32(ShiftRow);
    const __m256 Shift = AllLanes(_mm256_cmpeq_epi32(ShiftRow, _mm256_set1_epi32(FirstRow))) ? _mm256_set1_ps(Draw.RowShift[FirstRow])
                                                                                            : _mm256_i32gather_ps(Draw.RowShift.GetData(), ShiftRow, 4);
    // FCellGrid::Locate on both axes; every pixel must lie on the grid.
    float OriginX = 0.0f;
    float InvCellWidth = 0.0f;
    int32 Columns = 0;
    Draw.GetColumnLayout(OriginX, InvCellWidth, Columns);
    float OriginY = 0.0f;
    float InvCellHeight = 0.0f;
    int32 Rows = 0;
    Draw.GetRowLayout(OriginY, InvCellHeight, Rows);
    const __m256 LX = _mm256_mul_ps(_mm256_sub_ps(_mm256_sub_ps(PX, Shift), _mm256_set1_ps(OriginX)), _mm256_set1_ps(InvCellWidth));
    const __m256 LY = _mm256_mul_ps(_mm256_sub_ps(PY, _mm256_set1_ps(OriginY)), _mm256_set1_ps(InvCellHeight));
    const __m256 Zero = _mm256_setzero_ps();
    const __m256 OnGrid = _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(LX, Zero, _CMP_GE_OQ), _mm256_cmp_ps(LX, _mm256_set1_ps(static_cast<float>(Columns)), _CMP_LT_OQ)),
                                        _mm256_and_ps(_mm256_cmp_ps(LY, Zero, _CMP_GE_OQ), _mm256_cmp_ps(LY, _mm256_set1_ps(static_cast<float>(Rows)), _CMP_LT_OQ)));
    if (_mm256_movemask_ps(OnGrid) != 0xFF)
    {
        return false;
    }
    const __m256i CellX = _mm256_cvttps_epi32(LX);
    const __m256i CellY = _mm256_cvttps_epi32(LY);
    const __m256 FracX = _mm256_sub_ps(LX, _mm256_cvtepi32_ps(CellX));
    const __m256 FracY = _mm256_sub_ps(LY, _mm256_cvtepi32_ps(CellY));
    // The first and last pixels' cells; every pixel must lie in one of the two.
    const __m256i Cell = _mm256_add_epi32(_mm256_mullo_epi32(CellY, _mm256_set1_epi32(Columns)), CellX);
    const __m256i FirstCell = _mm256_permutevar8x32_epi32(Cell, _mm256_setzero_si256());
    const __m256i LastCell = _mm256_permutevar8x32_epi32(Cell, _mm256_set1_epi32(7));
    const __m256i InFirst = _mm256_cmpeq_epi32(Cell, FirstCell);
    if (!AllLanes(_mm256_or_si256(InFirst, _mm256_cmpeq_epi32(Cell, LastCell))))
    {
        return false;
    }
    // Each lane's value of a field of the cells' table: the first cell's or the last cell's.
    const QVCellInkTable::FCellInkTable& Table = *Draw.InkTable;
    const int32 A = _mm256_cvtsi256_si32(Cell);
    const int32 B = _mm256_extract_epi32(Cell, 7);
    const __m256 InLast = _mm256_castsi256_ps(_mm256_andnot_si256(InFirst, _mm256_set1_epi32(-1)));
    auto Field = [&InLast, A, B](const float* Values) __attribute__((always_inline)) {
        return _mm256_blendv_ps(_mm256_set1_ps(Values[A]), _mm256_set1_ps(Values[B]), InLast);
    };
    // Both glyphs' ink is read directly (or there is none).
    if (Table.Kind[A] == QVCellInkTable::OtherInk || Table.Kind[B] == QVCellInkTable::OtherInk)
    {
        return false;
    }
    OutBackground = {Field(Table.Background[0]), Field(Table.Background[1]), Field(Table.Background[2]), Field(Table.Background[3])};
    const __m256 HasInk = _mm256_blendv_ps(_mm256_castsi256_ps(_mm256_set1_epi32(Table.Kind[A] == QVCellInkTable::DirectInk ? -1 : 0)),
                                           _mm256_castsi256_ps(_mm256_set1_epi32(Table.Kind[B] == QVCellInkTable::DirectInk ? -1 : 0)), InLast);
    OutInk = {Zero, Zero, Zero, Zero};
    if (_mm256_movemask_ps(HasInk) == 0)
    {
        return true;
    }
    // The glyph texel of each pixel, as FInkRow::Set and Ink find it; all on the page.
    const __m256i TX = GlyphTexels8(Field(Table.GlyphX), FracX, Field(Table.GlyphW));
    const __m256i TY = GlyphTexels8(Field(Table.GlyphY), FracY, Field(Table.GlyphH));
    auto IntField = [&InLast, A, B](const int32* Values) __attribute__((always_inline)) {
        return _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(_mm256_set1_epi32(Values[A])), _mm256_castsi256_ps(_mm256_set1_epi32(Values[B])), InLast));
    };
    const __m256i Minus1 = _mm256_set1_epi32(-1);
    const __m256i OnPage = _mm256_and_si256(_mm256_andnot_si256(_mm256_cmpgt_epi32(TX, IntField(Table.LastColumn)), _mm256_cmpgt_epi32(TX, Minus1)),
                                            _mm256_andnot_si256(_mm256_cmpgt_epi32(TY, IntField(Table.LastRow)), _mm256_cmpgt_epi32(TY, Minus1)));
    if (!AllLanes(_mm256_or_si256(OnPage, _mm256_castps_si256(_mm256_xor_ps(HasInk, _mm256_castsi256_ps(Minus1))))))
    {
        return false;
    }
    // The alpha bytes of the texels: the top byte of each B8G8R8A8 texel, read one by one (a
    // lane without ink reads the first page's first byte, then drops it).
    alignas(32) int32 Offsets[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(Offsets),
                       _mm256_and_si256(_mm256_castps_si256(HasInk), _mm256_add_epi32(IntField(Table.PageOffset),
                                                                                      _mm256_add_epi32(_mm256_mullo_epi32(TY, IntField(Table.RowBytes)), _mm256_slli_epi32(TX, 2)))));
    const uint8* Alpha = Table.Base + 3;
    const __m256i Texels = _mm256_setr_epi32(Alpha[Offsets[0]], Alpha[Offsets[1]], Alpha[Offsets[2]], Alpha[Offsets[3]], Alpha[Offsets[4]], Alpha[Offsets[5]],
                                             Alpha[Offsets[6]], Alpha[Offsets[7]]);
    const __m256 Coverage = _mm256_mul_ps(_mm256_cvtepi32_ps(Texels), _mm256_set1_ps(1.0f / 255.0f));
    OutInk = {_mm256_and_ps(HasInk, _mm256_mul_ps(Field(Table.Foreground[0]), Coverage)), _mm256_and_ps(HasInk, _mm256_mul_ps(Field(Table.Foreground[1]), Coverage)),
              _mm256_and_ps(HasInk, _mm256_mul_ps(Field(Table.Foreground[2]), Coverage)), _mm256_and_ps(HasInk, _mm256_mul_ps(Field(Table.Foreground[3]), Coverage))};
    return true;
}

/**
 * Pixels Index .. Index + 7 of Span (written from OutIndex on), as the one-pixel path shades them;
 * false (nothing written) when the group needs that path.
 */
FORCEINLINE bool WideGroup(const FMasterShader& Shader, const FMasterSpan& Span, int32 Index, FRowWriter& Out, int32 OutIndex)
{
    const FFastScreenMasterDraw& Draw = Shader.Draw;
    const __m256 On = _mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(&Span.OffGlass[Index])), _mm256_setzero_si256()));
    const int32 OnLanes = _mm256_movemask_ps(On);
    if (OnLanes == 0)
    {
        // Outside the curved glass: the dark bezel.
        const __m256 Zero = _mm256_setzero_ps();
        Out.PutEight(OutIndex, Zero, Zero, Zero, _mm256_set1_ps(1.0f));
        return true;
    }
    if (Draw.bAfterimage && !Draw.bDirectAfterimage)
    {
        return false;
    }
    __m256 U = _mm256_load_ps(&Span.U[Index]);
    __m256 V = _mm256_load_ps(&Span.V[Index]);
    if (OnLanes != 0xFF)
    {
        // Lanes off the glass look where the first lane on it looks (adding no cell), and are
        // shaded as the bezel at the end.
        const __m256i First = _mm256_set1_epi32(__builtin_ctz(static_cast<uint32>(OnLanes)));
        U = _mm256_blendv_ps(_mm256_permutevar8x32_ps(U, First), U, On);
        V = _mm256_blendv_ps(_mm256_permutevar8x32_ps(V, First), V, On);
    }
    const __m256 PX = _mm256_mul_ps(U, _mm256_set1_ps(Draw.Width));
    const __m256 PY = _mm256_mul_ps(V, _mm256_set1_ps(Draw.Height));
    FColor8 Background;
    FColor8 InkColor;
    if (!WideCells(Shader, PX, PY, Background, InkColor))
    {
        return false;
    }
    FColor8 Color = Splat8(Draw.Base);
    if (Draw.bAfterimage)
    {
        const FDirectTexture& BG = Draw.AfterimageBGTexture;
        const FVector2f Origin = Draw.GetOrigin();
        const __m256i GX = _mm256_cvttps_epi32(_mm256_floor_ps(_mm256_sub_ps(PX, _mm256_set1_ps(Origin.X))));
        const __m256i GY = _mm256_cvttps_epi32(_mm256_floor_ps(_mm256_sub_ps(PY, _mm256_set1_ps(Origin.Y))));
        const __m256i Minus1 = _mm256_set1_epi32(-1);
        const __m256i OnTarget = _mm256_and_si256(_mm256_and_si256(_mm256_cmpgt_epi32(GX, Minus1), _mm256_cmpgt_epi32(_mm256_set1_epi32(BG.SizeX), GX)),
                                                  _mm256_and_si256(_mm256_cmpgt_epi32(GY, Minus1), _mm256_cmpgt_epi32(_mm256_set1_epi32(BG.SizeY), GY)));
        alignas(32) int32 Texels[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(Texels), _mm256_add_epi32(_mm256_mullo_epi32(GY, _mm256_set1_epi32(BG.SizeX)), GX));
        const int32 On = _mm256_movemask_ps(_mm256_castsi256_ps(OnTarget));
        Over8(Texels8(BG, Texels, On), Color);
        Over8(Background, Color);
        Over8(Texels8(Draw.AfterimageFGTexture, Texels, On), Color);
        Over8(InkColor, Color);
    }
    else
    {
        Over8(Background, Color);
        Over8(InkColor, Color);
    }
    // From here on only the colour channels count: the written alpha is 1.
    if (Draw.bGlow)
    {
        FColor8 Bloom;
        if (Draw.GlowTexture.bDirect)
        {
            Bloom = SampleLinear8(Draw.GlowTexture, U, V);
        }
        else
        {
            alignas(32) float Us[8];
            alignas(32) float Vs[8];
            _mm256_store_ps(Us, U);
            _mm256_store_ps(Vs, V);
            __m128 Samples[8];
            for (int32 Lane = 0; Lane < 8; ++Lane)
            {
                Samples[Lane] = Draw.GlowTexture.SampleLinear(Us[Lane], Vs[Lane]).V;
            }
            Bloom = ToChannels(Samples);
        }
        const __m256 Gain = _mm256_mul_ps(Bloom.A, _mm256_set1_ps(GlowGain));
        Color.R = _mm256_fmadd_ps(Bloom.R, Gain, Color.R);
        Color.G = _mm256_fmadd_ps(Bloom.G, Gain, Color.G);
        Color.B = _mm256_fmadd_ps(Bloom.B, Gain, Color.B);
    }
    if (Draw.bReverse)
    {
        const __m256 One = _mm256_set1_ps(1.0f);
        const __m256 Zero = _mm256_setzero_ps();
        Color.R = _mm256_sub_ps(One, _mm256_max_ps(_mm256_min_ps(Color.R, One), Zero));
        Color.G = _mm256_sub_ps(One, _mm256_max_ps(_mm256_min_ps(Color.G, One), Zero));
        Color.B = _mm256_sub_ps(One, _mm256_max_ps(_mm256_min_ps(Color.B, One), Zero));
    }
    if (Draw.bScanLines && Draw.Thickness > 0)
    {
        const __m256 Keep = _mm256_fnmadd_ps(_mm256_set1_ps(1.0f - Draw.ScanLineKeep), _mm256_loadu_ps(&Span.Cover[Index]), _mm256_set1_ps(1.0f));
        Color.R = _mm256_mul_ps(Color.R, Keep);
        Color.G = _mm256_mul_ps(Color.G, Keep);
        Color.B = _mm256_mul_ps(Color.B, Keep);
    }
    if (Draw.bStatic)
    {
        const __m256 Noise = _mm256_loadu_ps(&Span.Noise[Index]);
        const __m256 Mix = _mm256_set1_ps(Draw.StaticStrength * Draw.StaticColor.A);
        Color.R = _mm256_fmadd_ps(_mm256_fmsub_ps(_mm256_set1_ps(Draw.StaticColor.R), Noise, Color.R), Mix, Color.R);
        Color.G = _mm256_fmadd_ps(_mm256_fmsub_ps(_mm256_set1_ps(Draw.StaticColor.G), Noise, Color.G), Mix, Color.G);
        Color.B = _mm256_fmadd_ps(_mm256_fmsub_ps(_mm256_set1_ps(Draw.StaticColor.B), Noise, Color.B), Mix, Color.B);
    }
    // Off the glass (lanes clear in On) the bezel is black.
    const __m256 Flicker = _mm256_set1_ps(Draw.Flicker);
    Out.PutEight(OutIndex, _mm256_and_ps(On, _mm256_mul_ps(Color.R, Flicker)), _mm256_and_ps(On, _mm256_mul_ps(Color.G, Flicker)),
                 _mm256_and_ps(On, _mm256_mul_ps(Color.B, Flicker)), _mm256_set1_ps(1.0f));
    return true;
}
