// The glow's fast kernel: one axis of the Gaussian blur (FGlowDraw), the picture of the reference
// kernel from the same per-draw values (inside the row the AVX2 build sums the taps in two halves
// with fused multiply-adds; the edges take the reference's order). In the AVX2 build half sources
// (as render targets are) are read straight from their rows: the horizontal blur slides along its
// row converting each texel once, the vertical blur converts each tap's two texels as it reads
// them (rows converted once into floats and kept by the thread for its next rows measured slower
// on all threads: each thread's run of rows converts eleven rows first, and the float rows move
// twice the bytes). Included by QVFastGlow.cpp once for the baseline and once compiled for AVX2.

namespace
{
#include "Rendering/Materials/QVFastRows.inl"

/** One blur tap sum, centre first, in the order of the reference kernel. */
template <typename FTap>
FColor4 BlurAt(FTap&& Tap, const float* Weights)
{
    FColor4 Sum = Tap(0) * QVColorVector::Splat(Weights[0]);
    for (int32 Offset = 1; Offset <= GlowRadius; ++Offset)
    {
        Sum = Sum + (Tap(-Offset) + Tap(Offset)) * QVColorVector::Splat(Weights[Offset]);
    }
    return Sum;
}

#if QV_FAST_F16C
/** The blur's weights, one in every lane. */
struct FWeights8
{
    explicit FWeights8(const float* Weights)
    {
        for (int32 Offset = 0; Offset <= GlowRadius; ++Offset)
        {
            W[Offset] = _mm256_set1_ps(Weights[Offset]);
        }
    }

    __m256 W[GlowRadius + 1];
};

/**
 * Two neighbouring blurred pixels; Tap(Offset) gives both pixels' texels at Offset (8 floats).
 * The taps are summed in two halves, near and far, with fused multiply-adds: two short chains
 * instead of one long one.
 */
template <typename FTap>
FORCEINLINE __m256 BlurTwo(FTap&& Tap, const FWeights8& W)
{
    static_assert(GlowRadius == 5, "the sums split the taps of a radius of 5");
    __m256 Near = _mm256_mul_ps(Tap(0), W.W[0]);
    __m256 Far = _mm256_mul_ps(_mm256_add_ps(Tap(-3), Tap(3)), W.W[3]);
    Near = _mm256_fmadd_ps(_mm256_add_ps(Tap(-1), Tap(1)), W.W[1], Near);
    Far = _mm256_fmadd_ps(_mm256_add_ps(Tap(-4), Tap(4)), W.W[4], Far);
    Near = _mm256_fmadd_ps(_mm256_add_ps(Tap(-2), Tap(2)), W.W[2], Near);
    Far = _mm256_fmadd_ps(_mm256_add_ps(Tap(-5), Tap(5)), W.W[5], Far);
    return _mm256_add_ps(Near, Far);
}

/** Writes two blurred pixels from Index on, the glow's opacity in alpha. */
void PutTwo(FRowWriter& Out, int32 Index, __m256 Sum, float Opacity)
{
    Out.PutTwo(Index, _mm256_blend_ps(Sum, _mm256_set1_ps(Opacity), 0x88));
}

/** Pairs of blurred pixels stored as halves straight into a row (FRowWriter::PlainHalves). */
struct FPlainHalfPairs
{
    FFloat16Color* Row;
    __m256 Opacity;

    FORCEINLINE void operator()(int32 Index, __m256 Sum) const
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Row + Index), _mm256_cvtps_ph(_mm256_blend_ps(Sum, Opacity, 0x88), _MM_FROUND_TO_NEAREST_INT));
    }
};

/** Pairs of blurred pixels through the row's writer. */
struct FWriterPairs
{
    FRowWriter& Out;
    float Opacity;

    FORCEINLINE void operator()(int32 Index, __m256 Sum) const { PutTwo(Out, Index, Sum, Opacity); }
};

/**
 * Body(Pairs) with what stores pairs of blurred pixels into Out: plain half stores where Out
 * takes them (the loops then make no choice per pair), else Out itself.
 */
template <typename FBody>
FORCEINLINE void WithPairs(FRowWriter& Out, float Opacity, FBody&& Body)
{
    if (FFloat16Color* Plain = Out.PlainHalves())
    {
        Body(FPlainHalfPairs{Plain, _mm256_set1_ps(Opacity)});
        return;
    }
    Body(FWriterPairs{Out, Opacity});
}

/** Texels At and At + 1 of a half row, as eight floats. */
FORCEINLINE __m256 HalfPair(const FFloat16Color* Row, int32 At) { return _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Row + At))); }

/** The high half of A and the low half of B: the texel pair between two pairs. */
FORCEINLINE __m256 Between(__m256 A, __m256 B) { return _mm256_permute2f128_ps(A, B, 0x21); }

/**
 * The horizontal blur's window of texel pairs: six pairs at odd offsets and five at even ones (a
 * sixth slot free), kept in slots that turn around instead of moving.
 */
struct FSlidingPairs
{
    __m256 Odd[6];
    __m256 Even[6];
};

/**
 * One step of the horizontal blur at turn R of the window: the pair at X (written through Pairs),
 * then X moved on by two and, unless that passes Inner1 (false), the next texel pair loaded into
 * the slot of the oldest odd pair and the next even pair made into the free slot. At turn R the
 * Jth odd pair (J = 0 the oldest) is in slot (R + J) % 6 and so is the Jth even pair.
 */
template <int32 R, typename FPairs>
FORCEINLINE bool SlideStep(FSlidingPairs& Window, const FFloat16Color* Row, int32 X0, int32& X, int32 Inner1, const FWeights8& W, const FPairs& Pairs)
{
    auto Tap = [&Window](int32 Offset) __attribute__((always_inline)) {
        // Offset 2J - 5 is odd pair J, offset 2J - 4 even pair J.
        const int32 J = (Offset + 5) >> 1;
        return ((Offset + 5) & 1) == 0 ? Window.Odd[(R + J) % 6] : Window.Even[(R + J) % 6];
    };
    Pairs(X - X0, BlurTwo(Tap, W));
    X += 2;
    if (X + 2 > Inner1)
    {
        return false;
    }
    Window.Odd[R] = HalfPair(Row, X + 5);
    Window.Even[(R + 5) % 6] = Between(Window.Odd[(R + 5) % 6], Window.Odd[R]);
    return true;
}

/**
 * The horizontal blur of pixels X0 .. X1 - 1 of a half row of Width texels. Inside the row it
 * slides along two pixels at a time: the texel pairs that the taps of odd offsets read are loaded
 * once each, and those of even offsets are made from two of them.
 */
void HorizontalBlurOfHalves(const FFloat16Color* Row, int32 Width, int32 X0, int32 X1, float Opacity, FRowWriter& Out)
{
    static_assert(GlowRadius == 5, "the sliding window holds the taps of a radius of 5");
    const float* Weights = GlowWeights();
    const int32 Last = Width - 1;
    auto Edge = [&](int32 X) {
        const FColor4 Sum = BlurAt(
            [Row, X, Last](int32 Offset) {
                return FColor4{_mm_cvtph_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(Row + FMath::Clamp(X + Offset, 0, Last))))};
            },
            Weights);
        Out.Put(X - X0, QVColorVector::WithAlpha(Sum, Opacity));
    };
    // The columns whose taps all lie on the row.
    const int32 Inner0 = FMath::Clamp(GlowRadius, X0, X1);
    const int32 Inner1 = FMath::Clamp(Width - GlowRadius, Inner0, X1);
    int32 X = X0;
    for (; X < Inner0; ++X)
    {
        Edge(X);
    }
    if (X + 2 <= Inner1)
    {
        // Odd[J]: texels X - 5 + 2J and the next, both pixels' taps at offset 2J - 5; Even[J]:
        // texels X - 4 + 2J and the next, the taps at offset 2J - 4 (Even[5] is the window's
        // free slot).
        FSlidingPairs Window;
        for (int32 J = 0; J < 6; ++J)
        {
            Window.Odd[J] = HalfPair(Row, X - 5 + 2 * J);
        }
        for (int32 J = 0; J < 5; ++J)
        {
            Window.Even[J] = Between(Window.Odd[J], Window.Odd[J + 1]);
        }
        Window.Even[5] = _mm256_setzero_ps();
        const FWeights8 W(Weights);
        WithPairs(Out, Opacity, [&](const auto& Pairs) __attribute__((always_inline)) {
            // Six steps a turn, each with the window's slots named anew: no register is moved.
            while (SlideStep<0>(Window, Row, X0, X, Inner1, W, Pairs) && SlideStep<1>(Window, Row, X0, X, Inner1, W, Pairs) &&
                   SlideStep<2>(Window, Row, X0, X, Inner1, W, Pairs) && SlideStep<3>(Window, Row, X0, X, Inner1, W, Pairs) &&
                   SlideStep<4>(Window, Row, X0, X, Inner1, W, Pairs) && SlideStep<5>(Window, Row, X0, X, Inner1, W, Pairs))
            {
            }
        });
    }
    for (; X < X1; ++X)
    {
        Edge(X);
    }
}

/** The vertical blur of pixels X0 .. X1 - 1 of row SY from a half source, two pixels at a time. */
void VerticalBlurOfHalves(const FTextureImage& Source, int32 SY, int32 X0, int32 X1, float Opacity, FRowWriter& Out)
{
    const float* Weights = GlowWeights();
    const FFloat16Color* Rows[2 * GlowRadius + 1];
    for (int32 Offset = -GlowRadius; Offset <= GlowRadius; ++Offset)
    {
        Rows[Offset + GlowRadius] = Source.HalfPixels.GetData() + int64(FMath::Clamp(SY + Offset, 0, Source.SizeY - 1)) * Source.SizeX;
    }
    const FWeights8 W(Weights);
    int32 X = X0;
    WithPairs(Out, Opacity, [&](const auto& Pairs) __attribute__((always_inline)) {
        for (; X + 2 <= X1; X += 2)
        {
            Pairs(X - X0, BlurTwo([&Rows, X](int32 Offset) __attribute__((always_inline)) { return HalfPair(Rows[Offset + GlowRadius], X); }, W));
        }
    });
    for (; X < X1; ++X)
    {
        auto Tap = [&Rows, X](int32 Offset) {
            return FColor4{_mm_cvtph_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(Rows[Offset + GlowRadius] + X)))};
        };
        Out.Put(X - X0, QVColorVector::WithAlpha(BlurAt(Tap, Weights), Opacity));
    }
}
#endif

/** The horizontal blur of pixels X0 .. X1 - 1 of a row of floats of Width texels. */
void HorizontalBlurOfFloats(const FLinearColor* Row, int32 Width, int32 X0, int32 X1, float Opacity, FRowWriter& Out)
{
    const float* Weights = GlowWeights();
    const int32 Last = Width - 1;
    // The interior columns, whose taps all lie on the row.
    const int32 Inner0 = FMath::Clamp(GlowRadius, X0, X1);
    const int32 Inner1 = FMath::Clamp(Width - GlowRadius, Inner0, X1);
    int32 X = X0;
#if QV_FAST_F16C
    for (; X < Inner0; ++X)
    {
        const FColor4 Sum = BlurAt([Row, X, Last](int32 Offset) { return QVColorVector::Load(Row[FMath::Clamp(X + Offset, 0, Last)]); }, Weights);
        Out.Put(X - X0, QVColorVector::WithAlpha(Sum, Opacity));
    }
    const FWeights8 W(Weights);
    for (; X + 2 <= Inner1; X += 2)
    {
        PutTwo(Out, X - X0, BlurTwo([Row, X](int32 Offset) { return _mm256_loadu_ps(&Row[X + Offset].R); }, W), Opacity);
    }
#endif
    for (; X < X1; ++X)
    {
        const bool bInner = X >= Inner0 && X < Inner1;
        const FColor4 Sum = bInner ? BlurAt([Row, X](int32 Offset) { return QVColorVector::Load(Row[X + Offset]); }, Weights)
                                   : BlurAt([Row, X, Last](int32 Offset) { return QVColorVector::Load(Row[FMath::Clamp(X + Offset, 0, Last)]); },
                                            Weights);
        Out.Put(X - X0, QVColorVector::WithAlpha(Sum, Opacity));
    }
}

/**
 * The vertical blur of pixels X0 .. X1 - 1 from float rows (the span X0 .. X1 - 1 of each source
 * row, topmost first).
 */
void VerticalBlur(const FLinearColor* const (&Rows)[2 * GlowRadius + 1], int32 X0, int32 X1, float Opacity, FRowWriter& Out)
{
    const float* Weights = GlowWeights();
    int32 Index = 0;
    const int32 Num = X1 - X0;
#if QV_FAST_F16C
    const FWeights8 W(Weights);
    for (; Index + 2 <= Num; Index += 2)
    {
        PutTwo(Out, Index, BlurTwo([&Rows, Index](int32 Offset) { return _mm256_loadu_ps(&Rows[Offset + GlowRadius][Index].R); }, W), Opacity);
    }
#endif
    for (; Index < Num; ++Index)
    {
        const FColor4 Sum = BlurAt([&Rows, Index](int32 Offset) { return QVColorVector::Load(Rows[Offset + GlowRadius][Index]); }, Weights);
        Out.Put(Index, QVColorVector::WithAlpha(Sum, Opacity));
    }
}

void FastGlowKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FRowWriter& Out)
{
    TSharedPtr<const FMaterialDrawData> Own;
    const FGlowDraw& Draw = QVCellShading::DrawDataOf<FGlowDraw>(Context, Own);
    const FTextureImage* Source = Draw.Source;
    if (Source == nullptr || Source->SizeX != Context.TargetSizeX || Source->SizeY != Context.TargetSizeY)
    {
        // No source, or one of another size (sampled at the target's places): the reference
        // kernel's rare cases.
        thread_local TArray<FLinearColor> Shaded;
        if (Shaded.Num() < X1 - X0)
        {
            Shaded.SetNumUninitialized(X1 - X0);
        }
        QVMaterialKernels::Reference(QVMaterialKernels::EKind::Glow).Kernel(Context, Y, X0, X1, Shaded.GetData());
        for (int32 X = X0; X < X1; ++X)
        {
            Out.Put(X - X0, QVColorVector::Load(Shaded[X - X0]));
        }
        return;
    }
    const int32 SW = Source->SizeX;
    const int32 SH = Source->SizeY;
    const int32 SY = FMath::Clamp(Y, 0, SH - 1);
    if (Draw.bHorizontal)
    {
#if QV_FAST_F16C
        if (Source->IsHalf())
        {
            HorizontalBlurOfHalves(Source->HalfPixels.GetData() + int64(SY) * SW, SW, X0, X1, Draw.Opacity, Out);
            return;
        }
#endif
        // The whole row: the taps reach past the span.
        thread_local TArray<FLinearColor> Scratch;
        HorizontalBlurOfFloats(FloatRowSpan(*Source, SY, 0, SW, Scratch), SW, X0, X1, Draw.Opacity, Out);
        return;
    }
#if QV_FAST_F16C
    if (Source->IsHalf())
    {
        VerticalBlurOfHalves(*Source, SY, X0, X1, Draw.Opacity, Out);
        return;
    }
#endif
    // The span's reach of each source row (a half source's rows converted into rows of this thread's own).
    thread_local TArray<FLinearColor> Scratch[2 * GlowRadius + 1];
    const FLinearColor* Rows[2 * GlowRadius + 1];
    for (int32 Offset = -GlowRadius; Offset <= GlowRadius; ++Offset)
    {
        Rows[Offset + GlowRadius] = FloatRowSpan(*Source, FMath::Clamp(SY + Offset, 0, SH - 1), X0, X1 - X0, Scratch[Offset + GlowRadius]);
    }
    VerticalBlur(Rows, X0, X1, Draw.Opacity, Out);
}
} // namespace

/** The glow's fast kernel. */
QVMaterialKernels::FKernels Kernels()
{
    return KernelsOf<&FastGlowKernel>(&QVCellShading::PrepareDrawData<FGlowDraw>);
}
