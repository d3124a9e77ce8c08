// The master screen's fast kernel: the picture of the reference ScreenMasterKernel from the same
// per-draw values. What depends on the column alone (the flipped place on the glass, its barrel
// terms, the static noise's column hash) and on the row alone (jitter shifts, the unbent scan-line
// cover) is worked out once per draw or row; texels are read directly from float targets; the
// colour arithmetic runs on four channels at once. Included by QVFastScreenMaster.cpp once for
// the baseline and once compiled for AVX2 (where half texels are read with F16C).

namespace
{
#include "Rendering/Materials/QVFastRows.inl"
#include "Rendering/Materials/QVFastGlyphTexels.inl"

const FColor4 Clear = QVColorVector::Splat(0.0f);

/** A half texel as linear floats: one F16C instruction where compiled for it. */
#if QV_FAST_F16C
FColor4 LoadHalfTexel(const FFloat16Color& C) { return {_mm_cvtph_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&C)))}; }
#else
FColor4 LoadHalfTexel(const FFloat16Color& C) { return QVColorVector::LoadHalf(C); }
#endif

/**
 * A float texture (32-bit or half) read directly, clamped at its edges; bDirect false when it is
 * not such a one.
 */
struct FDirectTexture
{
    explicit FDirectTexture(const FTextureSampler& InSampler) : Sampler(InSampler)
    {
        if (Sampler.GetAddressX() == TA_Clamp && Sampler.GetAddressY() == TA_Clamp)
        {
            Pixels = Sampler.GetFloatPixels();
            Halves = Sampler.GetHalfPixels();
        }
        bDirect = Pixels != nullptr || Halves != nullptr;
        SizeX = Sampler.GetSizeX();
        SizeY = Sampler.GetSizeY();
    }

    /** The texel at Index of a direct texture. */
    FColor4 Texel(int64 Index) const { return Halves != nullptr ? LoadHalfTexel(Halves[Index]) : QVColorVector::Load(Pixels[Index]); }

    /** Where the texel at Index of a direct texture lies. */
    const void* Address(int64 Index) const { return Halves != nullptr ? static_cast<const void*>(Halves + Index) : static_cast<const void*>(Pixels + Index); }

    FColor4 At(int32 X, int32 Y) const { return Texel(int64(FMath::Clamp(Y, 0, SizeY - 1)) * SizeX + FMath::Clamp(X, 0, SizeX - 1)); }

    static int32 FloorToInt(float Value)
    {
        const int32 Truncated = static_cast<int32>(Value);
        return static_cast<float>(Truncated) > Value ? Truncated - 1 : Truncated;
    }

    /** FTextureSampler::SampleLinear. */
    FColor4 SampleLinear(float U, float V) const
    {
        if (!bDirect)
        {
            return QVColorVector::Load(Sampler.SampleLinear(U, V));
        }
        const float PX = U * static_cast<float>(SizeX) - 0.5f;
        const float PY = V * static_cast<float>(SizeY) - 0.5f;
        const int32 X0 = FloorToInt(PX);
        const int32 Y0 = FloorToInt(PY);
        const FColor4 FX = QVColorVector::Splat(PX - static_cast<float>(X0));
        const FColor4 FY = QVColorVector::Splat(PY - static_cast<float>(Y0));
        const FColor4 A = At(X0, Y0);
        const FColor4 B = At(X0 + 1, Y0);
        const FColor4 C = At(X0, Y0 + 1);
        const FColor4 D = At(X0 + 1, Y0 + 1);
        const FColor4 Top = A + (B - A) * FX;
        const FColor4 Bottom = C + (D - C) * FX;
        return Top + (Bottom - Top) * FY;
    }

    const FTextureSampler& Sampler;
    const FLinearColor* Pixels = nullptr;
    const FFloat16Color* Halves = nullptr;
    bool bDirect = false;
    int32 SizeX = 0;
    int32 SizeY = 0;
};

struct FFastScreenMasterDraw : FScreenMasterDraw
{
    explicit FFastScreenMasterDraw(const FMaterialShadeContext& Context)
        : FScreenMasterDraw(Context), GlowTexture(Glow), AfterimageFGTexture(AfterimageFG), AfterimageBGTexture(AfterimageBG)
    {
        const int32 Columns = Context.TargetSizeX;
        bBentScanLines = bBarrel && bScanLines && Thickness > 0;
        ScanPeriod = static_cast<double>(Gap) + Thickness;
        InvScanPeriod = ScanPeriod > 0.0 ? 1.0 / ScanPeriod : 0.0;
        ScanPeriodF = static_cast<float>(ScanPeriod);
        InvScanPeriodF = static_cast<float>(InvScanPeriod);
        ColumnU.SetNumUninitialized(Columns);
        ColumnDX.SetNumUninitialized(bBarrel ? Columns : 0);
        ColumnDX2.SetNumUninitialized(bBarrel ? Columns : 0);
        ColumnDX2Left.SetNumUninitialized(bBentScanLines ? Columns : 0);
        ColumnDX2Right.SetNumUninitialized(bBentScanLines ? Columns : 0);
        ColumnHash.SetNumUninitialized(bStatic ? Columns : 0);
        for (int32 X = 0; X < Columns; ++X)
        {
            const float CX = static_cast<float>(X) + 0.5f;
            const float U = FlippedU(CX / Width);
            ColumnU[X] = U;
            if (bBarrel)
            {
                ColumnDX[X] = U * 2.0f - 1.0f;
                ColumnDX2[X] = ColumnDX[X] * ColumnDX[X];
            }
            if (bBentScanLines)
            {
                ColumnDX2Left[X] = SquaredDX((CX - 0.5f) / Width);
                ColumnDX2Right[X] = SquaredDX((CX + 0.5f) / Width);
            }
            if (bStatic)
            {
                ColumnHash[X] = static_cast<uint32>(X / StaticScale) * 73856093u;
            }
        }
        // Jitter moves whole rows of the picture: one shift per row it can land on.
        RowShift.SetNumUninitialized(Context.TargetSizeY + 1);
        for (int32 Row = 0; Row < RowShift.Num(); ++Row)
        {
            RowShift[Row] = JitterShift(static_cast<float>(Row) + 0.5f);
        }
        bDirectAfterimage = AfterimageFGTexture.bDirect && AfterimageBGTexture.bDirect &&
                            AfterimageFGTexture.SizeX == AfterimageBGTexture.SizeX && AfterimageFGTexture.SizeY == AfterimageBGTexture.SizeY;
#if QV_FAST_F16C
        InkTable = &GetInkTable();
#endif
        if (bBentScanLines)
        {
            FQVBentCoverKey Key;
            Key.Build = QV_FAST_F16C;
            Key.SizeX = Context.TargetSizeX;
            Key.SizeY = Context.TargetSizeY;
            Key.Width = Width;
            Key.Height = Height;
            Key.Barrel = Barrel;
            Key.Gap = Gap;
            Key.Thickness = Thickness;
            Key.bFlipH = bFlipH ? 1 : 0;
            Key.bFlipV = bFlipV ? 1 : 0;
            Covers = FQVBentCoverRows::Find(Key);
        }
    }

    /**
     * Asks the caches for the afterimage texels that a later pixel, looking at picture place
     * (U, V), will read: bent rows wander across the large afterimage targets, whose texels would
     * otherwise come from memory one at a time.
     */
    void PrefetchAfterimage(float U, float V) const
    {
        if (!bAfterimage || !bDirectAfterimage)
        {
            return;
        }
        const FVector2f Origin = GetOrigin();
        const int32 GX = static_cast<int32>(Floor(U * Width - Origin.X));
        const int32 GY = static_cast<int32>(Floor(V * Height - Origin.Y));
        if (GX >= 0 && GY >= 0 && GX < AfterimageBGTexture.SizeX && GY < AfterimageBGTexture.SizeY)
        {
            const int64 Texel = int64(GY) * AfterimageBGTexture.SizeX + GX;
            __builtin_prefetch(AfterimageBGTexture.Address(Texel));
            __builtin_prefetch(AfterimageFGTexture.Address(Texel));
        }
    }

    float FlippedU(float U) const { return bFlipH ? 1.0f - U : U; }
    float FlippedV(float V) const { return bFlipV ? 1.0f - V : V; }
    float SquaredDX(float U) const
    {
        const float DX = FlippedU(U) * 2.0f - 1.0f;
        return DX * DX;
    }
    /** The bent scan row (in target rows) of a point given by its barrel terms. */
    float ScanRow(float DX2, float DY, float DY2) const
    {
        const float Bulge = 1.0f + Barrel * (DX2 + DY2);
        return (DY * Bulge * 0.5f + 0.5f) * Height;
    }

    FDirectTexture GlowTexture;
    FDirectTexture AfterimageFGTexture;
    FDirectTexture AfterimageBGTexture;
    bool bDirectAfterimage = false;
    bool bBentScanLines = false;
#if QV_FAST_F16C
    /** The wide path's table of the cells (shared with the other draws of the same cells). */
    const QVCellInkTable::FCellInkTable* InkTable = nullptr;
#endif
    /** The bent scan-line covers kept for this target and look (bBentScanLines only). */
    TSharedPtr<FQVBentCoverRows> Covers;
    /** The scan lines' period in rows (gap and line) and its reciprocal. */
    double ScanPeriod = 0.0;
    double InvScanPeriod = 0.0;
    float ScanPeriodF = 0.0f;
    float InvScanPeriodF = 0.0f;
    TArray<float> ColumnU;
    TArray<float> ColumnDX;
    TArray<float> ColumnDX2;
    TArray<float> ColumnDX2Left;
    TArray<float> ColumnDX2Right;
    TArray<uint32> ColumnHash;
    TArray<float> RowShift;
};

/** What the kernel needs of one target row. */
struct FMasterRow
{
    FMasterRow(const FFastScreenMasterDraw& Draw, int32 Y)
    {
        const float CY = static_cast<float>(Y) + 0.5f;
        V = Draw.FlippedV(CY / Draw.Height);
        DY = V * 2.0f - 1.0f;
        DY2 = DY * DY;
        if (Draw.bBentScanLines)
        {
            DYUp = Draw.FlippedV((CY - 0.5f) / Draw.Height) * 2.0f - 1.0f;
            DYDown = Draw.FlippedV((CY + 0.5f) / Draw.Height) * 2.0f - 1.0f;
        }
        if (Draw.bScanLines && Draw.Thickness > 0 && !Draw.bBarrel)
        {
            // Unbent, each pixel is one row: the cover is the row's.
            FlatCover = Draw.CoverOfRows(V * Draw.Height - 0.5, 1.0);
        }
        if (Draw.bStatic)
        {
            Hash = static_cast<uint32>(Y / Draw.StaticScale) * 19349663u ^ Draw.StaticFrame * 83492791u;
        }
    }

    float V = 0.0f;
    float DY = 0.0f;
    float DY2 = 0.0f;
    float DYUp = 0.0f;
    float DYDown = 0.0f;
    float FlatCover = 0.0f;
    uint32 Hash = 0;
};

/** The scan-line cover of pixel X of a bent row, as FScreenMasterDraw::ScanLineCover. */
float BentCover(const FFastScreenMasterDraw& Draw, const FMasterRow& Row, int32 X, float ScanV)
{
    const float Centre = ScanV * Draw.Height;
    const float DX2 = Draw.ColumnDX2[X];
    const double Down = std::fabs(Draw.ScanRow(DX2, Row.DYDown, Row.DYDown * Row.DYDown) - Draw.ScanRow(DX2, Row.DYUp, Row.DYUp * Row.DYUp));
    const double Across = std::fabs(Draw.ScanRow(Draw.ColumnDX2Right[X], Row.DY, Row.DY2) - Draw.ScanRow(Draw.ColumnDX2Left[X], Row.DY, Row.DY2));
    const double Reach = FMath::Max(Down + Across, 1.0);
    if (!FMath::IsFinite(Reach))
    {
        return 0.0f;
    }
    return Draw.CoverOfRows(Centre - Reach * 0.5, Reach);
}

/**
 * The geometry of a run of pixels of one row, worked out before any texel is read: where each
 * pixel looks on the picture (after barrel distortion and roll), whether it lies off the glass,
 * its scan-line cover and its static noise.
 */
struct FMasterSpan
{
    static constexpr int32 MaxPixels = 256;
    alignas(32) float U[MaxPixels];
    alignas(32) float V[MaxPixels];
    alignas(32) float Cover[MaxPixels];
    alignas(32) float Noise[MaxPixels];
    alignas(32) int32 OffGlass[MaxPixels];

    /** The cover and noise of the pixel at Index, 0 for an effect that is off (never worked out). */
    float CoverAt(const FScreenMasterDraw& Draw, int32 Index) const { return Draw.bScanLines && Draw.Thickness > 0 ? Cover[Index] : 0.0f; }
    float NoiseAt(const FScreenMasterDraw& Draw, int32 Index) const { return Draw.bStatic ? Noise[Index] : 0.0f; }
};

/** Pixel X (at Index of Span), one at a time, as the reference kernel works it out (its scan-line cover where bCover). */
void SpanPixel(const FFastScreenMasterDraw& Draw, const FMasterRow& Row, int32 X, int32 Index, FMasterSpan& Span, bool bCover)
{
    float U = Draw.ColumnU[X];
    float V = Row.V;
    Span.OffGlass[Index] = 0;
    if (Draw.bBarrel)
    {
        const float Bulge = 1.0f + Draw.Barrel * (Draw.ColumnDX2[X] + Row.DY2);
        U = Draw.ColumnDX[X] * Bulge * 0.5f + 0.5f;
        V = Row.DY * Bulge * 0.5f + 0.5f;
        // A bulge past the float range gives no number: that is off the glass too.
        if (!(U >= 0.0f && U < 1.0f && V >= 0.0f && V < 1.0f))
        {
            // Shaded as the bezel; its other values only need to be numbers.
            Span.OffGlass[Index] = -1;
            Span.U[Index] = Span.V[Index] = Span.Cover[Index] = Span.Noise[Index] = 0.5f;
            return;
        }
    }
    const float ScanV = V;
    // Positive roll moves the picture right and up.
    Span.U[Index] = Draw.bRoll ? Frac(U - Draw.RollX) : U;
    Span.V[Index] = Draw.bRoll ? Frac(V + Draw.RollY) : V;
    if (Draw.bScanLines && Draw.Thickness > 0 && bCover)
    {
        Span.Cover[Index] = Draw.bBarrel ? BentCover(Draw, Row, X, ScanV) : Row.FlatCover;
    }
    if (Draw.bStatic)
    {
        uint32 Hash = Draw.ColumnHash[X] ^ Row.Hash;
        Hash ^= Hash >> 13;
        Hash *= 0x5bd1e995u;
        Hash ^= Hash >> 15;
        Span.Noise[Index] = static_cast<float>(Hash & 0xFFFF) / 65535.0f;
    }
}

#if QV_COLOR_SSE2 && !QV_FAST_F16C
/** Floor, as QVMaterialDraws::Floor does it, on four floats. */
__m128 Floor4(__m128 Value)
{
    const __m128 Magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), Value);
    const __m128 Small = _mm_cmplt_ps(Magnitude, _mm_set1_ps(8388608.0f));
    const __m128 Truncated = _mm_cvtepi32_ps(_mm_cvttps_epi32(Value));
    const __m128 Floored = _mm_sub_ps(Truncated, _mm_and_ps(_mm_cmpgt_ps(Truncated, Value), _mm_set1_ps(1.0f)));
    return _mm_or_ps(_mm_and_ps(Small, Floored), _mm_andnot_ps(Small, Value));
}

__m128 Frac4(__m128 Value) { return _mm_sub_ps(Value, Floor4(Value)); }

/** The low 32 bits of four products (SSE2 has no such multiply). */
__m128i MultiplyLow(__m128i A, __m128i B)
{
    const __m128i Even = _mm_mul_epu32(A, B);
    const __m128i Odd = _mm_mul_epu32(_mm_srli_epi64(A, 32), _mm_srli_epi64(B, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(Even, _MM_SHUFFLE(0, 0, 2, 0)), _mm_shuffle_epi32(Odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

/** FFastScreenMasterDraw::ScanRow on four columns. */
__m128 ScanRow4(const FFastScreenMasterDraw& Draw, __m128 DX2, float DY, float DY2)
{
    const __m128 Bulge = _mm_add_ps(_mm_set1_ps(1.0f), _mm_mul_ps(_mm_set1_ps(Draw.Barrel), _mm_add_ps(DX2, _mm_set1_ps(DY2))));
    const __m128 Row = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(_mm_set1_ps(DY), Bulge), _mm_set1_ps(0.5f)), _mm_set1_ps(0.5f));
    return _mm_mul_ps(Row, _mm_set1_ps(Draw.Height));
}

/** FScreenMasterDraw::LineRowsUpTo on two rows; false when a quotient is too large for this. */
bool LineRowsUpTo2(const FFastScreenMasterDraw& Draw, __m128d Rows, __m128d& Out)
{
    // The period's reciprocal stands in for the division, as in the AVX2 build.
    const __m128d Period = _mm_set1_pd(Draw.ScanPeriod);
    const __m128d Quotient = _mm_mul_pd(Rows, _mm_set1_pd(Draw.InvScanPeriod));
    const __m128d Limit = _mm_set1_pd(2147483647.0);
    if (_mm_movemask_pd(_mm_cmplt_pd(_mm_andnot_pd(_mm_set1_pd(-0.0), Quotient), Limit)) != 3)
    {
        return false;
    }
    const __m128d Truncated = _mm_cvtepi32_pd(_mm_cvttpd_epi32(Quotient));
    const __m128d Periods = _mm_sub_pd(Truncated, _mm_and_pd(_mm_cmpgt_pd(Truncated, Quotient), _mm_set1_pd(1.0)));
    const __m128d Into = _mm_sub_pd(Rows, _mm_mul_pd(Periods, Period));
    const __m128d Thickness = _mm_set1_pd(static_cast<double>(Draw.Thickness));
    const __m128d Share = _mm_min_pd(_mm_max_pd(_mm_sub_pd(Into, _mm_set1_pd(static_cast<double>(Draw.Gap))), _mm_setzero_pd()), Thickness);
    Out = _mm_add_pd(_mm_mul_pd(Periods, Thickness), Share);
    return true;
}

/** The bent scan-line cover of two pixels from their reach and centre row; false as above. */
bool BentCover2(const FFastScreenMasterDraw& Draw, __m128d Down, __m128d Across, __m128d Centre, __m128& Cover, bool bHigh)
{
    const __m128d Sum = _mm_add_pd(Down, Across);
    // A reach that is no finite number is left to the one-pixel path.
    const __m128d Finite = _mm_cmpeq_pd(_mm_sub_pd(Sum, Sum), _mm_setzero_pd());
    if (_mm_movemask_pd(Finite) != 3)
    {
        return false;
    }
    const __m128d Reach = _mm_max_pd(Sum, _mm_set1_pd(1.0));
    const __m128d Top = _mm_sub_pd(Centre, _mm_mul_pd(Reach, _mm_set1_pd(0.5)));
    __m128d Upper;
    __m128d Lower;
    if (!LineRowsUpTo2(Draw, _mm_add_pd(Top, Reach), Upper) || !LineRowsUpTo2(Draw, Top, Lower))
    {
        return false;
    }
    const __m128 Pair = _mm_cvtpd_ps(_mm_div_pd(_mm_sub_pd(Upper, Lower), Reach));
    Cover = bHigh ? _mm_movelh_ps(Cover, Pair) : Pair;
    return true;
}

/** Pixels X .. X + 3 (at Index of Span) four at a time; false when one of them needs SpanPixel. */
bool SpanQuad(const FFastScreenMasterDraw& Draw, const FMasterRow& Row, int32 X, int32 Index, FMasterSpan& Span, bool bCover)
{
    __m128 U = _mm_loadu_ps(&Draw.ColumnU[X]);
    __m128 V = _mm_set1_ps(Row.V);
    __m128 Off = _mm_setzero_ps();
    if (Draw.bBarrel)
    {
        const __m128 Bulge = _mm_add_ps(_mm_set1_ps(1.0f), _mm_mul_ps(_mm_set1_ps(Draw.Barrel), _mm_add_ps(_mm_loadu_ps(&Draw.ColumnDX2[X]), _mm_set1_ps(Row.DY2))));
        U = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(_mm_loadu_ps(&Draw.ColumnDX[X]), Bulge), _mm_set1_ps(0.5f)), _mm_set1_ps(0.5f));
        V = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(_mm_set1_ps(Row.DY), Bulge), _mm_set1_ps(0.5f)), _mm_set1_ps(0.5f));
        const __m128 One = _mm_set1_ps(1.0f);
        const __m128 Zero = _mm_setzero_ps();
        const __m128 On = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(U, Zero), _mm_cmplt_ps(U, One)), _mm_and_ps(_mm_cmpge_ps(V, Zero), _mm_cmplt_ps(V, One)));
        Off = _mm_andnot_ps(On, _mm_castsi128_ps(_mm_set1_epi32(-1)));
    }
    const __m128 ScanV = V;
    if (Draw.bRoll)
    {
        U = Frac4(_mm_sub_ps(U, _mm_set1_ps(Draw.RollX)));
        V = Frac4(_mm_add_ps(V, _mm_set1_ps(Draw.RollY)));
    }
    if (Draw.bScanLines && Draw.Thickness > 0 && bCover)
    {
        __m128 Cover = _mm_set1_ps(Row.FlatCover);
        if (Draw.bBarrel)
        {
            const __m128 DX2 = _mm_loadu_ps(&Draw.ColumnDX2[X]);
            const __m128 SignBit = _mm_set1_ps(-0.0f);
            const __m128 Down = _mm_andnot_ps(SignBit, _mm_sub_ps(ScanRow4(Draw, DX2, Row.DYDown, Row.DYDown * Row.DYDown),
                                                                  ScanRow4(Draw, DX2, Row.DYUp, Row.DYUp * Row.DYUp)));
            const __m128 Across = _mm_andnot_ps(SignBit, _mm_sub_ps(ScanRow4(Draw, _mm_loadu_ps(&Draw.ColumnDX2Right[X]), Row.DY, Row.DY2),
                                                                    ScanRow4(Draw, _mm_loadu_ps(&Draw.ColumnDX2Left[X]), Row.DY, Row.DY2)));
            const __m128 Centre = _mm_mul_ps(ScanV, _mm_set1_ps(Draw.Height));
            if (_mm_movemask_ps(Off) != 0 ||
                !BentCover2(Draw, _mm_cvtps_pd(Down), _mm_cvtps_pd(Across), _mm_cvtps_pd(Centre), Cover, false) ||
                !BentCover2(Draw, _mm_cvtps_pd(_mm_movehl_ps(Down, Down)), _mm_cvtps_pd(_mm_movehl_ps(Across, Across)),
                            _mm_cvtps_pd(_mm_movehl_ps(Centre, Centre)), Cover, true))
            {
                return false;
            }
        }
        _mm_store_ps(&Span.Cover[Index], Cover);
    }
    if (Draw.bStatic)
    {
        __m128i Hash = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&Draw.ColumnHash[X])), _mm_set1_epi32(static_cast<int32>(Row.Hash)));
        Hash = _mm_xor_si128(Hash, _mm_srli_epi32(Hash, 13));
        Hash = MultiplyLow(Hash, _mm_set1_epi32(0x5bd1e995));
        Hash = _mm_xor_si128(Hash, _mm_srli_epi32(Hash, 15));
        const __m128 Low = _mm_cvtepi32_ps(_mm_and_si128(Hash, _mm_set1_epi32(0xFFFF)));
        _mm_store_ps(&Span.Noise[Index], _mm_div_ps(Low, _mm_set1_ps(65535.0f)));
    }
    _mm_store_ps(&Span.U[Index], U);
    _mm_store_ps(&Span.V[Index], V);
    _mm_store_si128(reinterpret_cast<__m128i*>(&Span.OffGlass[Index]), _mm_castps_si128(Off));
    return true;
}
#endif

#if QV_FAST_F16C
#include "Rendering/Materials/QVFastScreenMasterSpan8.inl"
#endif

/**
 * The geometry of pixels X0 .. X0 + Count - 1 of the row into Span; their bent scan-line covers
 * are copied from KnownCovers (from X0 on) where given.
 */
void MeasureSpan(const FFastScreenMasterDraw& Draw, const FMasterRow& Row, int32 X0, int32 Count, FMasterSpan& Span, const float* KnownCovers)
{
    const bool bCover = KnownCovers == nullptr;
    if (!bCover)
    {
        std::memcpy(Span.Cover, KnownCovers, sizeof(float) * Count);
    }
    int32 Index = 0;
#if QV_FAST_F16C
    for (; Index + 8 <= Count; Index += 8)
    {
        if (!SpanOctet(Draw, Row, X0 + Index, Index, Span, bCover))
        {
            for (int32 Lane = Index; Lane < Index + 8; ++Lane)
            {
                SpanPixel(Draw, Row, X0 + Lane, Lane, Span, bCover);
            }
        }
    }
#elif QV_COLOR_SSE2
    for (; Index + 4 <= Count; Index += 4)
    {
        if (!SpanQuad(Draw, Row, X0 + Index, Index, Span, bCover))
        {
            for (int32 Lane = Index; Lane < Index + 4; ++Lane)
            {
                SpanPixel(Draw, Row, X0 + Lane, Lane, Span, bCover);
            }
        }
    }
#endif
    for (; Index < Count; ++Index)
    {
        SpanPixel(Draw, Row, X0 + Index, Index, Span, bCover);
    }
}

/** What one draw's rows share: the draw's constants as vectors and the cell met last. */
class FMasterShader
{
public:
    explicit FMasterShader(const FFastScreenMasterDraw& InDraw)
        : Draw(InDraw), Base(QVColorVector::Load(InDraw.Base)), StaticColor(QVColorVector::Load(InDraw.StaticColor)),
          StaticMix(QVColorVector::Splat(InDraw.StaticStrength * InDraw.StaticColor.A)), Flicker(QVColorVector::Splat(InDraw.Flicker)),
          ScanLineShade(1.0f - InDraw.ScanLineKeep), bScanLines(InDraw.bScanLines && InDraw.Thickness > 0)
    {
    }

    /** The jitter shift of the picture row at PY. */
    float ShiftAt(float PY) const
    {
        const int32 ShiftRow = static_cast<int32>(PY);
        return ShiftRow >= 0 && ShiftRow < Draw.RowShift.Num() ? Draw.RowShift[ShiftRow]
                                                               : Draw.JitterShift(static_cast<float>(ShiftRow) + 0.5f);
    }

    /** The cell's background and ink at picture point (PX, PY), as FPointCells::Shade finds them. */
    void Cells(float PX, float PY, FColor4& OutBackground, FColor4& OutInk)
    {
        OutBackground = Clear;
        OutInk = Clear;
        int32 CellX = 0;
        int32 CellY = 0;
        float FracX = 0.0f;
        float FracY = 0.0f;
        if (Draw.Locate(PX - ShiftAt(PY), PY, CellX, CellY, FracX, FracY))
        {
            UseCell(CellX, CellY, FracY);
            OutBackground = QVColorVector::Load(Ink.GetCell().Background);
            OutInk = Ink.HasInk() ? Ink.Ink(FracX) : Clear;
        }
    }

    /** Makes Ink the glyph row of cell (CellX, CellY) at FracY. */
    void UseCell(int32 CellX, int32 CellY, float FracY)
    {
        if (CellX != InkCellX || CellY != InkCellY || FracY != InkFracY)
        {
            Ink.Set(Draw.Cell(CellX, CellY), FracY);
            InkCellX = CellX;
            InkCellY = CellY;
            InkFracY = FracY;
        }
    }

    /** The final colour of a pixel that looks at picture place (U, V), from its cell's colours on. */
    FORCEINLINE FColor4 Compose(float U, float V, float PX, float PY, FColor4 Background, FColor4 InkColor, float Cover, float Noise) const
    {
        FColor4 Color = Base;
        if (Draw.bAfterimage)
        {
            const FDirectTexture& FG = Draw.AfterimageFGTexture;
            const FDirectTexture& BG = Draw.AfterimageBGTexture;
            const FVector2f Origin = Draw.GetOrigin();
            const int32 GX = static_cast<int32>(Floor(PX - Origin.X));
            const int32 GY = static_cast<int32>(Floor(PY - Origin.Y));
            const bool bOnGrid = GX >= 0 && GY >= 0 && GX < BG.SizeX && GY < BG.SizeY;
            FColor4 Behind = Clear;
            FColor4 Before = Clear;
            if (bOnGrid)
            {
                const int64 Texel = int64(GY) * BG.SizeX + GX;
                Behind = Draw.bDirectAfterimage ? BG.Texel(Texel) : QVColorVector::Load(BG.Sampler.Texel(GX, GY));
                Before = Draw.bDirectAfterimage ? FG.Texel(Texel) : QVColorVector::Load(FG.Sampler.Texel(GX, GY));
            }
            Color = QVColorVector::Over(Behind, Color);
            Color = QVColorVector::Over(Background, Color);
            Color = QVColorVector::Over(Before, Color);
            Color = QVColorVector::Over(InkColor, Color);
        }
        else
        {
            Color = QVColorVector::Over(InkColor, QVColorVector::Over(Background, Color));
        }
        // From here on only the colour channels count: the written alpha is 1.
        if (Draw.bGlow)
        {
            // Light, not paint: the bloom adds to what is there, at the glow's opacity.
            const FColor4 Bloom = Draw.GlowTexture.SampleLinear(U, V);
            Color = Color + Bloom * QVColorVector::Splat(QVColorVector::Alpha(Bloom) * GlowGain);
        }
        if (Draw.bReverse)
        {
            Color = QVColorVector::Splat(1.0f) - QVColorVector::Saturate(Color);
        }
        if (bScanLines)
        {
            Color = Color * QVColorVector::Splat(1.0f - ScanLineShade * Cover);
        }
        if (Draw.bStatic)
        {
            Color = Color + (StaticColor * QVColorVector::Splat(Noise) - Color) * StaticMix;
        }
        return QVColorVector::WithAlpha(Color * Flicker, 1.0f);
    }

    const FFastScreenMasterDraw& Draw;
    QVFastCellInk::FInkRow Ink;

private:
    int32 InkCellX = -1;
    int32 InkCellY = -1;
    float InkFracY = -1.0f;
    FColor4 Base;
    FColor4 StaticColor;
    FColor4 StaticMix;
    FColor4 Flicker;
    float ScanLineShade;
    bool bScanLines;
};

#if QV_COLOR_SSE2
/**
 * Four pixels of a row of an unbent, unrolled picture (X .. X + 3 at Index of Span) when they
 * all lie in one cell: the cell and its glyph row are found once and the coverage read four at a
 * time. False when they do not (then each pixel goes its own way).
 */
/** What the pixels of a row of an unbent, unrolled picture share: its picture row and cell row. */
struct FFlatRow
{
    FFlatRow(const FMasterShader& Shader, float V)
    {
        const FFastScreenMasterDraw& Draw = Shader.Draw;
        PY = V * Draw.Height;
        bOnGrid = Draw.LocateRow(PY, CellY, FracY);
        float Origin = 0.0f;
        float InvCellWidth = 0.0f;
        int32 Columns = 0;
        Draw.GetColumnLayout(Origin, InvCellWidth, Columns);
        ShiftV = _mm_set1_ps(Shader.ShiftAt(PY));
        OriginV = _mm_set1_ps(Origin);
        InvV = _mm_set1_ps(InvCellWidth);
        CountV = _mm_set1_ps(static_cast<float>(Columns));
        WidthV = _mm_set1_ps(Draw.Width);
    }

    float PY = 0.0f;
    bool bOnGrid = false;
    int32 CellY = 0;
    float FracY = 0.0f;
    __m128 ShiftV;
    __m128 OriginV;
    __m128 InvV;
    __m128 CountV;
    __m128 WidthV;
};

FORCEINLINE bool FlatQuad(FMasterShader& Shader, const FFlatRow& Flat, int32 Index, const FMasterSpan& Span, FRowWriter& Out, int32 OutIndex)
{
    const FFastScreenMasterDraw& Draw = Shader.Draw;
    if (!Flat.bOnGrid)
    {
        return false;
    }
    const float PY = Flat.PY;
    const int32 CellY = Flat.CellY;
    const float FracY = Flat.FracY;
    const __m128 PX = _mm_mul_ps(_mm_loadu_ps(&Span.U[Index]), Flat.WidthV);
    const __m128 L = _mm_mul_ps(_mm_sub_ps(_mm_sub_ps(PX, Flat.ShiftV), Flat.OriginV), Flat.InvV);
    const int OnGrid = _mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(L, _mm_setzero_ps()), _mm_cmplt_ps(L, Flat.CountV)));
    const __m128i Cells = _mm_cvttps_epi32(L);
    if (OnGrid != 0xF || _mm_movemask_epi8(_mm_cmpeq_epi32(Cells, _mm_shuffle_epi32(Cells, _MM_SHUFFLE(0, 0, 0, 0)))) != 0xFFFF)
    {
        return false;
    }
    Shader.UseCell(_mm_cvtsi128_si32(Cells), CellY, FracY);
    const QVFastCellInk::FInkRow& Ink = Shader.Ink;
    const FColor4 Background = QVColorVector::Load(Ink.GetCell().Background);
    const __m128 Frac = _mm_sub_ps(L, _mm_cvtepi32_ps(Cells));
    alignas(16) float Lanes[4];
    FColor4 Inks[4] = {Clear, Clear, Clear, Clear};
    __m128 Coverage;
    if (Ink.HasInk() && Ink.Coverage4(Frac, Coverage))
    {
        const FColor4 Foreground = QVColorVector::Load(Ink.GetCell().Foreground);
        _mm_store_ps(Lanes, Coverage);
        for (int32 Lane = 0; Lane < 4; ++Lane)
        {
            Inks[Lane] = Foreground * QVColorVector::Splat(Lanes[Lane]);
        }
    }
    else if (Ink.HasInk())
    {
        _mm_store_ps(Lanes, Frac);
        for (int32 Lane = 0; Lane < 4; ++Lane)
        {
            Inks[Lane] = Ink.Ink(Lanes[Lane]);
        }
    }
    alignas(16) float PXs[4];
    _mm_store_ps(PXs, PX);
    for (int32 Lane = 0; Lane < 4; ++Lane)
    {
        const int32 At = Index + Lane;
        Out.Put(OutIndex + Lane,
                Shader.Compose(Span.U[At], Span.V[At], PXs[Lane], PY, Background, Inks[Lane], Span.CoverAt(Draw, At), Span.NoiseAt(Draw, At)));
    }
    return true;
}
#endif

#if QV_FAST_F16C
#include "Rendering/Materials/QVFastScreenMasterWide.inl"
#endif

void FastScreenMasterKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FRowWriter& Out)
{
    TSharedPtr<const FMaterialDrawData> Own;
    const FFastScreenMasterDraw& Draw = QVCellShading::DrawDataOf<FFastScreenMasterDraw>(Context, Own);
    const FMasterRow Row(Draw, Y);
    const FColor4 Bezel = QVColorVector::Make(0.0f, 0.0f, 0.0f, 1.0f);
    // Without bending or rolling every pixel of the row looks at one picture row, left to right.
    const bool bFlat = !Draw.bBarrel && !Draw.bRoll;
    FMasterShader Shader(Draw);
#if QV_COLOR_SSE2
    const FFlatRow Flat(Shader, Row.V);
#endif
    FMasterSpan Span;
    // A whole row's bent scan-line covers are read back when kept, else kept for the next frames
    // (by this thread unless another is writing them).
    const bool bWholeRow = Draw.Covers.IsValid() && X0 == 0 && X1 == Context.TargetSizeX;
    const float* KnownCovers = bWholeRow ? Draw.Covers->ReadyRow(Y) : nullptr;
    float* NewCovers = bWholeRow && KnownCovers == nullptr ? Draw.Covers->ClaimRow(Y) : nullptr;
    for (int32 SpanX = X0; SpanX < X1; SpanX += FMasterSpan::MaxPixels)
    {
        const int32 Count = FMath::Min(FMasterSpan::MaxPixels, X1 - SpanX);
        MeasureSpan(Draw, Row, SpanX, Count, Span, KnownCovers != nullptr ? KnownCovers + SpanX : nullptr);
        if (NewCovers != nullptr)
        {
            std::memcpy(NewCovers + SpanX, Span.Cover, sizeof(float) * Count);
        }
        constexpr int32 PrefetchAhead = 16;
        auto Prefetch = [&](int32 Index) __attribute__((always_inline)) {
            if (Index + PrefetchAhead < Count && Span.OffGlass[Index + PrefetchAhead] == 0)
            {
                Draw.PrefetchAfterimage(Span.U[Index + PrefetchAhead], Span.V[Index + PrefetchAhead]);
            }
        };
        auto OnePixel = [&](int32 Index) __attribute__((always_inline)) {
            const int32 X = SpanX + Index;
            Prefetch(Index);
            if (Span.OffGlass[Index] != 0)
            {
                // Outside the curved glass: the dark bezel.
                Out.Put(X - X0, Bezel);
                return;
            }
            const float U = Span.U[Index];
            const float V = Span.V[Index];
            const float PX = U * Draw.Width;
            const float PY = V * Draw.Height;
            FColor4 Background;
            FColor4 InkColor;
            Shader.Cells(PX, PY, Background, InkColor);
            Out.Put(X - X0, Shader.Compose(U, V, PX, PY, Background, InkColor, Span.CoverAt(Draw, Index), Span.NoiseAt(Draw, Index)));
        };
        for (int32 Index = 0; Index < Count;)
        {
#if QV_COLOR_SSE2
            if (bFlat && Index + 4 <= Count && FlatQuad(Shader, Flat, Index, Span, Out, SpanX + Index - X0))
            {
                Index += 4;
                continue;
            }
#endif
#if QV_FAST_F16C
            if (!bFlat && Index + 8 <= Count)
            {
                Prefetch(Index);
                Prefetch(Index + 7);
                if (!WideGroup(Shader, Span, Index, Out, SpanX + Index - X0))
                {
                    // The group the lanes do not cover goes the one-pixel way.
                    for (const int32 End = Index + 8; Index < End; ++Index)
                    {
                        OnePixel(Index);
                    }
                    continue;
                }
                Index += 8;
                continue;
            }
#endif
            OnePixel(Index);
            ++Index;
        }
    }
    if (NewCovers != nullptr)
    {
        Draw.Covers->Publish(Y);
    }
}
} // namespace

/** The master screen's fast kernel. */
QVMaterialKernels::FKernels Kernels()
{
    return KernelsOf<&FastScreenMasterKernel>(&QVCellShading::PrepareDrawData<FFastScreenMasterDraw>);
}
