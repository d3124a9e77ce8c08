// The geometry of a master-screen row eight pixels at a time (the AVX2 build): where each pixel
// looks on the picture, whether it lies off the glass, its scan-line cover and its static noise,
// with the operations of SpanPixel in the same order on every lane. Pixels off the glass are
// measured too, from harmless stand-in values, so a group on the glass's curved edge stays on
// this path; only their OffGlass mark counts for them. Included by QVFastScreenMaster.inl inside
// its AVX2 namespace.

/** The periods of the scan lines that Rows lie in (floored) and Rows' running line measure, on four rows. */
bool LineRowsUpTo4(const FFastScreenMasterDraw& Draw, __m256d Rows, __m256d& Out)
{
    // The period's reciprocal stands in for the division: a quotient rounded across a whole
    // number puts Into at the far end of the neighbouring period, where the measure is the same.
    const __m256d Period = _mm256_set1_pd(Draw.ScanPeriod);
    const __m256d Quotient = _mm256_mul_pd(Rows, _mm256_set1_pd(Draw.InvScanPeriod));
    const __m256d Magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), Quotient);
    if (_mm256_movemask_pd(_mm256_cmp_pd(Magnitude, _mm256_set1_pd(2147483647.0), _CMP_LT_OQ)) != 0xF)
    {
        return false;
    }
    const __m256d Periods = _mm256_floor_pd(Quotient);
    const __m256d Into = _mm256_sub_pd(Rows, _mm256_mul_pd(Periods, Period));
    const __m256d Thickness = _mm256_set1_pd(static_cast<double>(Draw.Thickness));
    const __m256d Share =
        _mm256_min_pd(_mm256_max_pd(_mm256_sub_pd(Into, _mm256_set1_pd(static_cast<double>(Draw.Gap))), _mm256_setzero_pd()), Thickness);
    Out = _mm256_add_pd(_mm256_mul_pd(Periods, Thickness), Share);
    return true;
}

/** The line measure between Top and Top + Reach of four pixels; false as above. */
bool LinesWithin4(const FFastScreenMasterDraw& Draw, __m128 Down, __m128 Across, __m128 Centre, __m256d& OutLines, __m256d& OutReach)
{
    const __m256d Sum = _mm256_add_pd(_mm256_cvtps_pd(Down), _mm256_cvtps_pd(Across));
    // A reach that is no finite number is left to the one-pixel path.
    if (_mm256_movemask_pd(_mm256_cmp_pd(_mm256_sub_pd(Sum, Sum), _mm256_setzero_pd(), _CMP_EQ_OQ)) != 0xF)
    {
        return false;
    }
    OutReach = _mm256_max_pd(Sum, _mm256_set1_pd(1.0));
    const __m256d Top = _mm256_sub_pd(_mm256_cvtps_pd(Centre), _mm256_mul_pd(OutReach, _mm256_set1_pd(0.5)));
    __m256d Upper;
    __m256d Lower;
    if (!LineRowsUpTo4(Draw, _mm256_add_pd(Top, OutReach), Upper) || !LineRowsUpTo4(Draw, Top, Lower))
    {
        return false;
    }
    OutLines = _mm256_sub_pd(Upper, Lower);
    return true;
}

/** The bent scan-line cover of eight pixels from their reach and centre row; false as above. */
bool BentCover8(const FFastScreenMasterDraw& Draw, __m256 Down, __m256 Across, __m256 Centre, __m256& OutCover)
{
    __m256d LowLines;
    __m256d LowReach;
    __m256d HighLines;
    __m256d HighReach;
    if (!LinesWithin4(Draw, _mm256_castps256_ps128(Down), _mm256_castps256_ps128(Across), _mm256_castps256_ps128(Centre), LowLines, LowReach) ||
        !LinesWithin4(Draw, _mm256_extractf128_ps(Down, 1), _mm256_extractf128_ps(Across, 1), _mm256_extractf128_ps(Centre, 1), HighLines,
                      HighReach))
    {
        return false;
    }
    // The share in floats: eight lanes to one division, a rounding or two from the double quotient.
    const __m256 Lines = _mm256_set_m128(_mm256_cvtpd_ps(HighLines), _mm256_cvtpd_ps(LowLines));
    const __m256 Reach = _mm256_set_m128(_mm256_cvtpd_ps(HighReach), _mm256_cvtpd_ps(LowReach));
    OutCover = _mm256_div_ps(Lines, Reach);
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

/** Pixels X .. X + 7 (at Index of Span) eight at a time; false when one on the glass needs SpanPixel. */
bool SpanOctet(const FFastScreenMasterDraw& Draw, const FMasterRow& Row, int32 X, int32 Index, FMasterSpan& Span)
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
    if (Draw.bScanLines && Draw.Thickness > 0)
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
        _mm256_store_ps(&Span.Noise[Index], _mm256_div_ps(Low, _mm256_set1_ps(65535.0f)));
    }
    _mm256_store_ps(&Span.U[Index], U);
    _mm256_store_ps(&Span.V[Index], V);
    _mm256_store_si256(reinterpret_cast<__m256i*>(&Span.OffGlass[Index]), _mm256_castps_si256(Off));
    return true;
}
