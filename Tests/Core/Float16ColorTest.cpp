#include "HAL/PlatformCPUFeatures.h"
#include "Math/Float16Color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <bit>
#include <limits>
#include <random>

// Half floats: the portable conversions against known encodings, and the row conversions (F16C
// where the CPU has it) against the portable ones, bit for bit.

namespace
{
uint32 BitsOf(float Value) { return std::bit_cast<uint32>(Value); }

// Turns the extended paths off for the scope of a test.
struct FScopedPortable
{
    explicit FScopedPortable(bool bPortable) : bBefore(FPlatformCPUFeatures::IsPortableForced())
    {
        FPlatformCPUFeatures::ForcePortable(bPortable);
    }
    ~FScopedPortable() { FPlatformCPUFeatures::ForcePortable(bBefore); }
    bool bBefore;
};

// Floats that probe every rounding case: halfway points (ties to even), subnormals, the edges of
// the range, and random values across every exponent.
TArray<float> ProbeFloats()
{
    TArray<float> Values = {0.0f, -0.0f, 1.0f, -2.5f, 65504.0f, 65519.99f, 65520.0f, 1.0e6f, 6.1035156e-5f, 5.9604645e-8f,
                            2.9802322e-8f, 2.9802326e-8f, 1.0e-9f, std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    // Exact ties between neighbouring halves: 1 + k/1024 + 1/2048.
    for (int32 K = 0; K < 8; ++K)
    {
        Values.Add(1.0f + K / 1024.0f + 1.0f / 2048.0f);
        Values.Add(-(0.25f + K / 4096.0f + 1.0f / 8192.0f));
        // And ties among subnormal halves (steps of 2^-24).
        Values.Add(std::ldexp(K + 0.5f, -24));
    }
    std::mt19937 Random(7);
    for (int32 Index = 0; Index < 20000; ++Index)
    {
        // Any finite float from about 2^-30 to 2^17, either sign.
        const uint32 Bits = (Random() & 0x80000000u) | ((97u + Random() % 48u) << 23) | (Random() & 0x7FFFFFu);
        Values.Add(std::bit_cast<float>(Bits));
    }
    return Values;
}
} // namespace

TEST(Float16, KnownValuesEncodeAndDecodeExactly)
{
    struct FCase
    {
        float Value;
        uint16 Half;
    };
    const FCase Cases[] = {
        {0.0f, 0x0000},          {-0.0f, 0x8000},         {1.0f, 0x3C00},           {-2.0f, 0xC000},
        {65504.0f, 0x7BFF},      {0.5f, 0x3800},          {6.1035156e-5f, 0x0400},  {5.9604645e-8f, 0x0001},
        // Halfway between 1 and the next half: ties go to the even mantissa (down), and up from
        // the next odd one.
        {1.00048828125f, 0x3C00}, {1.00146484375f, 0x3C02}, {65520.0f, 0x7C00},      {1.0e6f, 0x7C00},
        // Half the smallest subnormal rounds to even (zero); a bit more rounds up.
        {2.9802322e-8f, 0x0000}, {2.9802326e-8f, 0x0001},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(FFloat16::FromFloat(Case.Value), Case.Half) << Case.Value;
    }
    // Every finite half decodes to a float that encodes back to it.
    for (uint32 Half = 0; Half < 0x10000u; ++Half)
    {
        if ((Half & 0x7C00u) == 0x7C00u)
        {
            continue;
        }
        ASSERT_EQ(FFloat16::FromFloat(FFloat16::ToFloat(static_cast<uint16>(Half))), Half) << Half;
    }
    EXPECT_TRUE(std::isinf(FFloat16::ToFloat(0x7C00)));
    EXPECT_TRUE(std::isnan(FFloat16::ToFloat(0x7E00)));
    EXPECT_TRUE(std::isnan(FFloat16(std::numeric_limits<float>::quiet_NaN()).GetFloat()));
    EXPECT_EQ(FFloat16::ToFloat(0x0001), 5.9604645e-8f);
}

TEST(Float16, RowConversionsGiveThePortableBitsOnEveryPath)
{
    const TArray<float> Values = ProbeFloats();
    // Odd counts, so the one-colour tail of the wide loops runs too.
    const int32 NumColors = ((Values.Num() / 4) - 1) | 1;
    const FLinearColor* Colors = reinterpret_cast<const FLinearColor*>(Values.GetData());
    TArray<FFloat16Color> Expected;
    for (int32 Index = 0; Index < NumColors; ++Index)
    {
        Expected.Add(FFloat16Color(Colors[Index]));
    }
    for (const bool bPortable : {false, true})
    {
        FScopedPortable Scope(bPortable);
        TArray<FFloat16Color> Halves;
        Halves.SetNumZeroed(NumColors);
        ConvertToFloat16Colors(Colors, Halves.GetData(), NumColors);
        TArray<FFloat16Color> Streamed;
        Streamed.SetNumZeroed(NumColors);
        StreamToFloat16Colors(Colors, Streamed.GetData(), NumColors);
        TArray<FLinearColor> Back;
        Back.SetNumZeroed(NumColors);
        ConvertFromFloat16Colors(Halves.GetData(), Back.GetData(), NumColors);
        for (int32 Index = 0; Index < NumColors; ++Index)
        {
            ASSERT_TRUE(Halves[Index] == Expected[Index]) << "colour " << Index << (bPortable ? " portable" : " fast");
            ASSERT_TRUE(Streamed[Index] == Expected[Index]) << "colour " << Index << (bPortable ? " portable" : " fast");
            ASSERT_EQ(BitsOf(Back[Index].G), BitsOf(Expected[Index].G.GetFloat())) << "colour " << Index;
        }
    }
}

TEST(Float16, FillWritesOneRoundedColour)
{
    TArray<FFloat16Color> Halves;
    Halves.SetNumZeroed(5);
    FillFloat16Colors(Halves.GetData(), 5, FLinearColor(0.1f, 1.0f, -3.0f, 0.5f));
    for (const FFloat16Color& Half : Halves)
    {
        EXPECT_EQ(Half.R.Encoded, 0x2E66);
        EXPECT_EQ(Half.B.GetFloat(), -3.0f);
        EXPECT_EQ(Half.A.GetFloat(), 0.5f);
    }
}

TEST(Float16, EmptyRowsConvertNothingOnEveryPath)
{
    // An empty image's rows come as no colours and, from an empty array, no memory: nothing is
    // read or written (under UndefinedBehaviorSanitizer a null row must not even be indexed).
    for (const bool bPortable : {false, true})
    {
        FScopedPortable Scope(bPortable);
        const FLinearColor Kept(0.25f, 0.5f, 0.75f, 1.0f);
        FLinearColor Colour = Kept;
        FFloat16Color Half(Kept);
        ConvertToFloat16Colors(nullptr, nullptr, 0);
        StreamToFloat16Colors(nullptr, nullptr, 0);
        ConvertFromFloat16Colors(nullptr, nullptr, 0);
        ConvertToFloat16Colors(&Colour, &Half, 0);
        ConvertFromFloat16Colors(&Half, &Colour, 0);
        EXPECT_TRUE(Half == FFloat16Color(Kept)) << (bPortable ? "portable" : "fast");
        EXPECT_EQ(BitsOf(Colour.B), BitsOf(Kept.B)) << (bPortable ? "portable" : "fast");
    }
}
