// How the fast kernels hand out their rows: a kernel's body writes its pixels through an
// FRowWriter, and the wrappers below make it a float row kernel or (where built with F16C) a row
// kernel of a half target. The halves are the float colours rounded to nearest, ties to even, as
// the canvas rounds a float row into a half target, so both kinds of row hold the same picture.
// Included by the fast kernels' .inl files inside their build's namespace.

#if QV_FAST_F16C
/**
 * Colours into a float row, as QVColorVector::FRowWriter writes them, or as halves straight into
 * a half target's row: converted in the register, and stored past the caches when the draw allows
 * it (bOutRowIsTarget of the shade context: a large target, read only by a later pass).
 */
class FRowWriter
{
public:
    FRowWriter(FLinearColor* InRow, bool bRowIsTarget) : Floats(InRow), bStream(bRowIsTarget && QVColorVector::CanStream(InRow)) {}
    FRowWriter(FFloat16Color* InRow, bool bRowIsTarget) : Halves(InRow), bStream(bRowIsTarget) {}
    ~FRowWriter()
    {
        if (bStream)
        {
            FlushPending();
            _mm_sfence();
        }
    }
    FRowWriter(const FRowWriter&) = delete;
    FRowWriter& operator=(const FRowWriter&) = delete;

    void Put(int32 Index, FColor4 C)
    {
        if (Halves != nullptr)
        {
            const __m128i Half = _mm_cvtps_ph(C.V, _MM_FROUND_TO_NEAREST_INT);
            if (!bStream)
            {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(Halves + Index), Half);
                return;
            }
            // Single pixels are paired up into whole 16-byte stores where they can be.
            if (Pending >= 0)
            {
                if (Index == Pending + 1)
                {
                    _mm_stream_si128(reinterpret_cast<__m128i*>(Halves + Pending), _mm_unpacklo_epi64(PendingHalf, Half));
                    Pending = -1;
                    return;
                }
                FlushPending();
            }
            if ((reinterpret_cast<UPTRINT>(Halves + Index) & 15) == 0)
            {
                Pending = Index;
                PendingHalf = Half;
                return;
            }
            _mm_stream_si64(reinterpret_cast<long long*>(Halves + Index), _mm_cvtsi128_si64(Half));
        }
        else if (bStream)
        {
            _mm_stream_ps(&Floats[Index].R, C.V);
        }
        else
        {
            _mm_storeu_ps(&Floats[Index].R, C.V);
        }
    }

    /**
     * The half target's row that pixels are stored into as they are (not streamed), or null where
     * they take another way: a kernel may then store its pixels there itself, with no choice to
     * make per pixel.
     */
    FFloat16Color* PlainHalves() const { return bStream ? nullptr : Halves; }

    /** Two neighbouring pixels (their eight channels) from Index on. */
    void PutTwo(int32 Index, __m256 C)
    {
        if (Halves != nullptr)
        {
            const __m128i Both = _mm256_cvtps_ph(C, _MM_FROUND_TO_NEAREST_INT);
            if (!bStream)
            {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(Halves + Index), Both);
                return;
            }
            FlushPending();
            if ((reinterpret_cast<UPTRINT>(Halves + Index) & 15) == 0)
            {
                _mm_stream_si128(reinterpret_cast<__m128i*>(Halves + Index), Both);
                return;
            }
            _mm_stream_si64(reinterpret_cast<long long*>(Halves + Index), _mm_cvtsi128_si64(Both));
            _mm_stream_si64(reinterpret_cast<long long*>(Halves + Index + 1), _mm_extract_epi64(Both, 1));
            return;
        }
        Put(Index, FColor4{_mm256_castps256_ps128(C)});
        Put(Index + 1, FColor4{_mm256_extractf128_ps(C, 1)});
    }

    /**
     * Eight neighbouring pixels from Index on, given channel by channel, where any of them may
     * be set: eight clear pixels (all bits zero, as a float or a half) are stored as they are.
     */
    FORCEINLINE void PutEightOrClear(int32 Index, __m256 R, __m256 G, __m256 B, __m256 A, int32 Num = 8)
    {
        const __m256i Any = _mm256_castps_si256(_mm256_or_ps(_mm256_or_ps(R, G), _mm256_or_ps(B, A)));
        if (Halves != nullptr && Num == 8 && _mm256_testz_si256(Any, Any))
        {
            FlushPending();
            __m128i* To = reinterpret_cast<__m128i*>(Halves + Index);
            const __m128i Zero = _mm_setzero_si128();
            if (bStream && (reinterpret_cast<UPTRINT>(To) & 15) == 0)
            {
                for (int32 Pair = 0; Pair < 4; ++Pair)
                {
                    _mm_stream_si128(To + Pair, Zero);
                }
                return;
            }
            if (!bStream)
            {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(To), _mm256_setzero_si256());
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(To + 2), _mm256_setzero_si256());
                return;
            }
        }
        PutEight(Index, R, G, B, A, Num);
    }

    /**
     * Eight neighbouring pixels from Index on, given channel by channel (R, G, B, A: lane i is
     * pixel Index + i); only the first Num (1 to 8) are written.
     */
    FORCEINLINE void PutEight(int32 Index, __m256 R, __m256 G, __m256 B, __m256 A, int32 Num = 8)
    {
        if (Halves != nullptr && Num == 8)
        {
            // Rounded channel by channel, then interleaved: the halves of each pixel side by side.
            const __m128i HR = _mm256_cvtps_ph(R, _MM_FROUND_TO_NEAREST_INT);
            const __m128i HG = _mm256_cvtps_ph(G, _MM_FROUND_TO_NEAREST_INT);
            const __m128i HB = _mm256_cvtps_ph(B, _MM_FROUND_TO_NEAREST_INT);
            const __m128i HA = _mm256_cvtps_ph(A, _MM_FROUND_TO_NEAREST_INT);
            const __m128i RG0 = _mm_unpacklo_epi16(HR, HG);
            const __m128i RG1 = _mm_unpackhi_epi16(HR, HG);
            const __m128i BA0 = _mm_unpacklo_epi16(HB, HA);
            const __m128i BA1 = _mm_unpackhi_epi16(HB, HA);
            const __m128i Pairs[4] = {_mm_unpacklo_epi32(RG0, BA0), _mm_unpackhi_epi32(RG0, BA0), _mm_unpacklo_epi32(RG1, BA1),
                                      _mm_unpackhi_epi32(RG1, BA1)};
            PutHalfPairs(Index, Pairs);
            return;
        }
        // Pixel by pixel otherwise: the channels interleaved into pixels (i and i + 4 in one vector).
        const __m256 RG0 = _mm256_unpacklo_ps(R, G);
        const __m256 RG1 = _mm256_unpackhi_ps(R, G);
        const __m256 BA0 = _mm256_unpacklo_ps(B, A);
        const __m256 BA1 = _mm256_unpackhi_ps(B, A);
        const __m256 Pixels[4] = {_mm256_shuffle_ps(RG0, BA0, _MM_SHUFFLE(1, 0, 1, 0)), _mm256_shuffle_ps(RG0, BA0, _MM_SHUFFLE(3, 2, 3, 2)),
                                  _mm256_shuffle_ps(RG1, BA1, _MM_SHUFFLE(1, 0, 1, 0)), _mm256_shuffle_ps(RG1, BA1, _MM_SHUFFLE(3, 2, 3, 2))};
        for (int32 Pixel = 0; Pixel < Num; ++Pixel)
        {
            const __m256 Both = Pixels[Pixel & 3];
            Put(Index + Pixel, FColor4{Pixel < 4 ? _mm256_castps256_ps128(Both) : _mm256_extractf128_ps(Both, 1)});
        }
    }

    /** Eight neighbouring grey pixels from Index on, each V in all four channels (lane i is pixel Index + i). */
    FORCEINLINE void PutEightGrey(int32 Index, __m256 V, int32 Num = 8)
    {
        if (Halves == nullptr || Num != 8)
        {
            PutEight(Index, V, V, V, V, Num);
            return;
        }
        const __m128i Grey = _mm256_cvtps_ph(V, _MM_FROUND_TO_NEAREST_INT);
        const __m128i Twice0 = _mm_unpacklo_epi16(Grey, Grey); // pixels 0 .. 3, each twice
        const __m128i Twice1 = _mm_unpackhi_epi16(Grey, Grey);
        const __m128i Pairs[4] = {_mm_unpacklo_epi32(Twice0, Twice0), _mm_unpackhi_epi32(Twice0, Twice0), _mm_unpacklo_epi32(Twice1, Twice1),
                                  _mm_unpackhi_epi32(Twice1, Twice1)};
        PutHalfPairs(Index, Pairs);
    }

private:
    /** Four pairs of half pixels from Index on (a half target's row). */
    FORCEINLINE void PutHalfPairs(int32 Index, const __m128i (&Pairs)[4])
    {
        FlushPending();
        __m128i* To = reinterpret_cast<__m128i*>(Halves + Index);
        const bool bAligned = (reinterpret_cast<UPTRINT>(To) & 15) == 0;
        for (int32 Pair = 0; Pair < 4; ++Pair)
        {
            if (bStream && bAligned)
            {
                _mm_stream_si128(To + Pair, Pairs[Pair]);
            }
            else if (bStream)
            {
                long long* Half = reinterpret_cast<long long*>(Halves + Index + 2 * Pair);
                _mm_stream_si64(Half, _mm_cvtsi128_si64(Pairs[Pair]));
                _mm_stream_si64(Half + 1, _mm_extract_epi64(Pairs[Pair], 1));
            }
            else
            {
                _mm_storeu_si128(To + Pair, Pairs[Pair]);
            }
        }
    }

    /** Streams the single pixel held back for a pair, if any. */
    void FlushPending()
    {
        if (Pending >= 0)
        {
            _mm_stream_si64(reinterpret_cast<long long*>(Halves + Pending), _mm_cvtsi128_si64(PendingHalf));
            Pending = -1;
        }
    }

    FLinearColor* Floats = nullptr;
    FFloat16Color* Halves = nullptr;
    bool bStream = false;
    /** A streamed half pixel at an aligned place, held back for the next pixel (-1: none). */
    int32 Pending = -1;
    __m128i PendingHalf = _mm_setzero_si128();
};
#endif

/** A kernel body: pixels X0 .. X1 - 1 of row Y through Out (index 0 is X0). */
using FKernelBody = void (*)(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FRowWriter& Out);

/** Body as a float row kernel. */
template <FKernelBody Body>
void FloatRows(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    FRowWriter Out(OutRow, Context.bOutRowIsTarget);
    Body(Context, Y, X0, X1, Out);
}

#if QV_FAST_F16C
/** Body as a half target's row kernel. */
template <FKernelBody Body>
void HalfRows(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FFloat16Color* OutRow)
{
    FRowWriter Out(OutRow, Context.bOutRowIsTarget);
    Body(Context, Y, X0, X1, Out);
}

/** The kernels of a body: its float rows, its half rows and the draw's prepare step. */
template <FKernelBody Body>
QVMaterialKernels::FKernels KernelsOf(FMaterialDrawPrepare Prepare)
{
    return {&FloatRows<Body>, Prepare, &HalfRows<Body>};
}
#else
/** The kernels of a body: its float rows and the draw's prepare step (halves come from float rows). */
template <FKernelBody Body>
QVMaterialKernels::FKernels KernelsOf(FMaterialDrawPrepare Prepare)
{
    return {&FloatRows<Body>, Prepare, nullptr};
}
#endif
