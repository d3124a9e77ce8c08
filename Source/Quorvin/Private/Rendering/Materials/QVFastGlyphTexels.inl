// The glyph texels of eight places at once, for the AVX2 builds of the fast kernels: each lane as
// QVCellShading::GlyphTexel finds it. Included by the fast kernels' .inl files inside their
// build's namespace.

#if QV_FAST_F16C
/** The texels places Frac (0..1) of their cells read along glyphs Size texels long from texel Origin. */
FORCEINLINE __m256i GlyphTexels8(__m256 Origin, __m256 Frac, __m256 Size)
{
    const __m256 Place = _mm256_min_ps(_mm256_add_ps(_mm256_mul_ps(Frac, Size), _mm256_set1_ps(QVCellShading::GlyphTexelSnap)),
                                       _mm256_sub_ps(Size, _mm256_set1_ps(1.0f)));
    return _mm256_add_epi32(_mm256_cvttps_epi32(Origin), _mm256_cvttps_epi32(Place));
}
#endif
