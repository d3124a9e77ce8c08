// The geometry of a master-screen row eight pixels at a time (the AVX2 build): where each pixel
// looks on the picture, whether it lies off the glass, its scan-line cover and its static noise,
// with the operations of SpanPixel in the same order on every lane. Pixels off the glass are
// measured too, from harmless stand-in values, so a group on the glass's curved edge stays on
// this path; only their OffGlass mark counts for them. Included by QVFastScreenMaster.inl inside
// its AVX2 namespace.

/** How many scan-line periods from 0 a row may lie for the float measure below (2^22). */
constexpr float MaxNearPeriods = 4194304.0f;

/**
 * The running line measure (FScreenMasterDraw::LineRowsUpTo) of eight rows that lie within a few
 * periods of 0, in floats; false when one lies too far for that.
 */
FORCEINLINE bool NearLineRowsUpTo8(const FFastScreenMasterDraw& Draw, __m256 Rows, __m256& Out)
{
    // The period's reciprocal stands in for the division: a quotient rounded across a whole
    // number puts Into at the far end of the neighbouring period, where the measure is the same.
    const __m256 Period = _mm256_set1_ps(Draw.ScanPeriodF);
    const __m256 Quotient = _mm256_mul_ps(Rows, _mm256_set1_ps(Draw.InvScanPeriodF));
    if (_mm256_movemask_ps(_mm256_cmp_ps(_mm256_andnot_ps(_mm256_set1_ps(-0.0f), Quotient), _mm256_set1_ps(MaxNearPeriods), _CMP_LT_OQ)) != 0xFF)
    {
        return false;
    }
    const __m256 Periods = _mm256_floor_ps(Quotient);
    const __m256 Into = _mm256_sub_ps(Rows, _mm256_mul_ps(Periods, Period));
    const __m256 Thickness = _mm256_set1_ps(static_cast<float>(Draw.Thickness));
    const __m256 Share =
        _mm256_min_ps(_mm256_max_ps(_mm256_sub_ps(Into, _mm256_set1_ps(static_cast<float>(Draw.Gap))), _mm256_setzero_ps()), Thickness);
    Out = _mm256_add_ps(_mm256_mul_ps(Periods, Thickness), Share);
    return true;
}

/**
 * 1 / Value for values from 1 up to 2^100: the estimate refined by one Newton step, within about
 * 2^-22 of the quotient (a division would wait on the divider for each group).
 */
FORCEINLINE __m256 Reciprocal8(__m256 Value)
{
    const __m256 Estimate = _mm256_rcp_ps(Value);
    return _mm256_mul_ps(Estimate, _mm256_fnmadd_ps(Value, Estimate, _mm256_set1_ps(2.0f)));
}

/**
 * The bent scan-line cover of eight pixels from their reach (Down + Across) and centre row, as
 * FScreenMasterDraw::CoverOfRows finds it; false when a reach is no finite number or a row lies
 * too far out for floats (so a reach that gets to the quotient lies below 2^23 periods). The
 * measure is taken from the start of the period the centre lies in: it repeats from period to
 * period, and the small numbers keep float precision (within about 1e-6 of the measure in doubles).
 */
bool BentCover8(const FFastScreenMasterDraw& Draw, __m256 Down, __m256 Across, __m256 Centre, __m256& OutCover)
{
    const __m256 Sum = _mm256_add_ps(Down, Across);
    const __m256 CentrePeriods = _mm256_mul_ps(Centre, _mm256_set1_ps(Draw.InvScanPeriodF));
    const __m256 Finite = _mm256_cmp_ps(_mm256_sub_ps(Sum, Sum), _mm256_setzero_ps(), _CMP_EQ_OQ);
    const __m256 Near = _mm256_cmp_ps(_mm256_andnot_ps(_mm256_set1_ps(-0.0f), CentrePeriods), _mm256_set1_ps(MaxNearPeriods), _CMP_LT_OQ);
    if (_mm256_movemask_ps(_mm256_and_ps(Finite, Near)) != 0xFF)
    {
        return false;
    }
    const __m256 Reach = _mm256_max_ps(Sum, _mm256_set1_ps(1.0f));
    // The centre's place in its period: exact, both terms being floats of about its size.
    const __m256 Local = _mm256_sub_ps(Centre, _mm256_mul_ps(_mm256_floor_ps(CentrePeriods), _mm256_set1_ps(Draw.ScanPeriodF)));
    const __m256 Top = _mm256_sub_ps(Local, _mm256_mul_ps(Reach, _mm256_set1_ps(0.5f)));
    __m256 Upper;
    __m256 Lower;
    if (!NearLineRowsUpTo8(Draw, _mm256_add_ps(Top, Reach), Upper) || !NearLineRowsUpTo8(Draw, Top, Lower))
    {
        return false;
    }
    OutCover = _mm256_mul_ps(_mm256_sub_ps(Upper, Lower), Reciprocal8(Reach));
    return true;
}

/** FFastScreenMasterDraw::ScanRow on eight columns. */
__m256 ScanRow8(const FFastScreenMasterDraw& Draw, __m256 DX2, float DY, float DY2)
{
    const __m256 Bulge = _mm256_add_ps(_mm256_set1_ps(1.0f), _mm256_mul_ps(_mm256_set1_ps(Draw.Barrel), _mm256_add_ps(DX2, _mm256_set1_ps(DY2))));
    const __m256 Row = _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(DY), Bulge), _mm256_set1_ps(0.5f)), _mm256_set1_ps(0.5f));
    return _mm256_mul_ps(Row, _mm256_set1_ps(Draw.Height));
}

/** Value minus its floor, as QVMaterialDraws::Frac (whole and non-finite values floor to themselves). */
__m256 Frac8(__m256 Value) { return _mm256_sub_ps(Value, _mm256_floor_ps(Value)); }

/**
 * Pixels X .. X + 7 (at Index of Span) eight at a time, their scan-line cover where bCover; false
 * when one on the glass needs SpanPixel.
 */
bool SpanOctet(const FFastScreenMasterDraw& Draw, const FMasterRow& Row, int32 X, int32 Index, FMasterSpan& Span, bool bCover)
{
    __m256 U = _mm256_loadu_ps(&Draw.ColumnU[X]);
    __m256 V = _mm256_set1_ps(Row.V);
    __m256 Off = _mm256_setzero_ps();
    if (Draw.bBarrel)
    {
        const __m256 Bulge =
            _mm256_add_ps(_mm256_set1_ps(1.0f), _mm256_mul_ps(_mm256_set1_ps(Draw.Barrel), _mm256_add_ps(_mm256_loadu_ps(&Draw.ColumnDX2[X]), _mm256_set1_ps(Row.DY2))));
        U = _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(_mm256_loadu_ps(&Draw.ColumnDX[X]), Bulge), _mm256_set1_ps(0.5f)), _mm256_set1_ps(0.5f));
        V = _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(Row.DY), Bulge), _mm256_set1_ps(0.5f)), _mm256_set1_ps(0.5f));
        const __m256 One = _mm256_set1_ps(1.0f);
        const __m256 Zero = _mm256_setzero_ps();
        const __m256 On = _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(U, Zero, _CMP_GE_OQ), _mm256_cmp_ps(U, One, _CMP_LT_OQ)),
                                        _mm256_and_ps(_mm256_cmp_ps(V, Zero, _CMP_GE_OQ), _mm256_cmp_ps(V, One, _CMP_LT_OQ)));
        Off = _mm256_andnot_ps(On, _mm256_castsi256_ps(_mm256_set1_epi32(-1)));
        if (_mm256_movemask_ps(On) == 0)
        {
            // All bezel: nothing else of these pixels is read.
            _mm256_store_si256(reinterpret_cast<__m256i*>(&Span.OffGlass[Index]), _mm256_castps_si256(Off));
            return true;
        }
        // Off the glass a lane looks at the picture's middle: a number, whatever its bulge was.
        U = _mm256_blendv_ps(U, _mm256_set1_ps(0.5f), Off);
        V = _mm256_blendv_ps(V, _mm256_set1_ps(0.5f), Off);
    }
    const __m256 ScanV = V;
    if (Draw.bRoll)
    {
        U = Frac8(_mm256_sub_ps(U, _mm256_set1_ps(Draw.RollX)));
        V = Frac8(_mm256_add_ps(V, _mm256_set1_ps(Draw.RollY)));
    }
    if (Draw.bScanLines && Draw.Thickness > 0 && bCover)
    {
        __m256 Cover = _mm256_set1_ps(Row.FlatCover);
        if (Draw.bBarrel)
        {
            const __m256 DX2 = _mm256_loadu_ps(&Draw.ColumnDX2[X]);
            const __m256 SignBit = _mm256_set1_ps(-0.0f);
            __m256 Down = _mm256_andnot_ps(SignBit, _mm256_sub_ps(ScanRow8(Draw, DX2, Row.DYDown, Row.DYDown * Row.DYDown),
                                                                  ScanRow8(Draw, DX2, Row.DYUp, Row.DYUp * Row.DYUp)));
            __m256 Across = _mm256_andnot_ps(SignBit, _mm256_sub_ps(ScanRow8(Draw, _mm256_loadu_ps(&Draw.ColumnDX2Right[X]), Row.DY, Row.DY2),
                                                                    ScanRow8(Draw, _mm256_loadu_ps(&Draw.ColumnDX2Left[X]), Row.DY, Row.DY2)));
            Down = _mm256_andnot_ps(Off, Down);
            Across = _mm256_andnot_ps(Off, Across);
            if (!BentCover8(Draw, Down, Across, _mm256_mul_ps(ScanV, _mm256_set1_ps(Draw.Height)), Cover))
            {
                return false;
            }
        }
        _mm256_store_ps(&Span.Cover[Index], Cover);
    }
    if (Draw.bStatic)
    {
        __m256i Hash = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(&Draw.ColumnHash[X])), _mm256_set1_epi32(static_cast<int32>(Row.Hash)));
        Hash = _mm256_xor_si256(Hash, _mm256_srli_epi32(Hash, 13));
        Hash = _mm256_mullo_epi32(Hash, _mm256_set1_epi32(0x5bd1e995));
        Hash = _mm256_xor_si256(Hash, _mm256_srli_epi32(Hash, 15));
        const __m256 Low = _mm256_cvtepi32_ps(_mm256_and_si256(Hash, _mm256_set1_epi32(0xFFFF)));
        // The reciprocal's product stands in for the division (within a unit of the last place).
        _mm256_store_ps(&Span.Noise[Index], _mm256_mul_ps(Low, _mm256_set1_ps(1.0f / 65535.0f)));
    }
    _mm256_store_ps(&Span.U[Index], U);
    _mm256_store_ps(&Span.V[Index], V);
    _mm256_store_si256(reinterpret_cast<__m256i*>(&Span.OffGlass[Index]), _mm256_castps_si256(Off));
    return true;
}
