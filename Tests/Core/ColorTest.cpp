/*
 * Tests the 8-bit FColor and the floating-point FLinearColor. The tests cover FColor's byte
 * layout, packings, named constants and hex text, the sRGB and plain conversions between the two
 * types, quantizing, HSV conversion and lerping, and FLinearColor's arithmetic and helpers.
 * ColorNear compares colours with a tolerance and prints both on failure. SRGBToLinearReference
 * recomputes the sRGB decode curve from its formula, so conversions are checked against that
 * formula and not only against each other. One test seeds the shared random generator before
 * drawing a random colour, so its result repeats.
 */
#include "Math/Color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{
::testing::AssertionResult ColorNear(const FLinearColor& Actual, const FLinearColor& Expected, float Tolerance = 1e-5f)
{
    // Returning an AssertionResult instead of a bool lets EXPECT_TRUE and ASSERT_TRUE print the
    // actual and expected colours when they differ.
    if (Actual.Equals(Expected, Tolerance))
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << Actual.ToString().ToUTF8() << " is not " << Expected.ToString().ToUTF8();
}

// The sRGB decoding curve, written out independently of the implementation's table.
double SRGBToLinearReference(int32 Byte)
{
    const double C = Byte / 255.0;
    // Worked case: Byte 128 gives C ≈ 0.50196, above 0.04045, so ((0.50196 + 0.055) / 1.055)^2.4 ≈
    // 0.2158605, the value the known-points test expects for G.
    return C <= 0.04045 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4);
}
}

// --- FColor layout and packing ---

TEST(Color, MemoryOrderIsBlueGreenRedAlpha)
{
    static_assert(sizeof(FColor) == 4);
    const FColor Color(0x11, 0x22, 0x33, 0x44);
    uint8 Bytes[4];
    // Copying the raw bytes checks the in-memory order without relying on any accessor.
    std::memcpy(Bytes, &Color, sizeof Bytes);
    EXPECT_EQ(Bytes[0], 0x33); // B
    EXPECT_EQ(Bytes[1], 0x22); // G
    EXPECT_EQ(Bytes[2], 0x11); // R
    EXPECT_EQ(Bytes[3], 0x44); // A

    uint32 Word;
    std::memcpy(&Word, &Color, sizeof Word);
    EXPECT_EQ(Color.DWColor(), Word);
    // This constant assumes a little-endian machine: bytes 33 22 11 44 read as the word
    // 0x44112233, which is ARGB order; the packings below reorder the same four channels.
    EXPECT_EQ(Color.DWColor(), 0x44112233u);
    EXPECT_EQ(Color.ToPackedARGB(), 0x44112233u);
    EXPECT_EQ(Color.ToPackedRGBA(), 0x11223344u);
    EXPECT_EQ(Color.ToPackedABGR(), 0x44332211u);
    EXPECT_EQ(Color.ToPackedBGRA(), 0x33221144u);
    EXPECT_EQ(FColor(0x44112233u), Color);
}

TEST(Color, ConstructionDefaultsAndConstants)
{
    EXPECT_EQ(FColor(1, 2, 3).A, 255);
    EXPECT_EQ(FColor(), FColor(0, 0, 0, 0));
    struct FNamed { const char* Name; FColor Color; FColor Expected; };
    const FNamed Named[] = {
        {"White", FColor::White, {255, 255, 255, 255}}, {"Black", FColor::Black, {0, 0, 0, 255}},
        {"Transparent", FColor::Transparent, {0, 0, 0, 0}}, {"Red", FColor::Red, {255, 0, 0, 255}},
        {"Green", FColor::Green, {0, 255, 0, 255}}, {"Blue", FColor::Blue, {0, 0, 255, 255}},
        {"Yellow", FColor::Yellow, {255, 255, 0, 255}}, {"Cyan", FColor::Cyan, {0, 255, 255, 255}},
        {"Magenta", FColor::Magenta, {255, 0, 255, 255}}, {"Orange", FColor::Orange, {243, 156, 18, 255}},
        {"Purple", FColor::Purple, {169, 7, 228, 255}}, {"Turquoise", FColor::Turquoise, {26, 188, 156, 255}},
        {"Silver", FColor::Silver, {189, 195, 199, 255}}, {"Emerald", FColor::Emerald, {46, 204, 113, 255}},
    };
    for (const FNamed& Entry : Named)
    {
        EXPECT_EQ(Entry.Color, Entry.Expected) << Entry.Name;
    }
    EXPECT_NE(FColor::Red, FColor::Blue);
    EXPECT_EQ(GetTypeHash(FColor(1, 2, 3, 4)), GetTypeHash(FColor(1, 2, 3, 4)));
    EXPECT_NE(GetTypeHash(FColor(1, 2, 3, 4)), GetTypeHash(FColor(4, 3, 2, 1)));
    FColor Sum(200, 10, 0, 255);
    // The addition saturates per channel: 200 + 100 clamps to 255, 255 + 1 stays 255, and 10 + 10
    // gives 20.
    Sum += FColor(100, 10, 0, 1);
    EXPECT_EQ(Sum, FColor(255, 20, 0, 255));
}

TEST(Color, HexTextBothWays)
{
    EXPECT_EQ(FColor(0x01, 0xAB, 0xFF, 0x80).ToHex().ToUTF8(), "01ABFF80");
    struct FCase { const char16_t* Text; FColor Expected; };
    // Six or eight hex digits give RGB or RGBA, with alpha 255 when it is left out. Three or four
    // digits are shorthand, and each digit is doubled, so 8 becomes 0x88 = 136. One leading '#' is
    // allowed. Any other length, a non-hex digit or a second '#' yields all zeros, alpha included.
    const FCase Cases[] = {
        {u"FF8000", {255, 128, 0, 255}},   {u"#FF8000", {255, 128, 0, 255}}, {u"ff800080", {255, 128, 0, 128}},
        {u"#F80", {255, 136, 0, 255}},     {u"F808", {255, 136, 0, 136}},    {u"", {0, 0, 0, 0}},
        {u"#", {0, 0, 0, 0}},              {u"12345", {0, 0, 0, 0}},        {u"GG0000", {0, 0, 0, 0}},
        {u"FF80001", {0, 0, 0, 0}},        {u"##FF8000", {0, 0, 0, 0}},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(FColor::FromHex(FString(Case.Text)), Case.Expected) << FString(Case.Text).ToUTF8();
    }
    const FColor Colors[] = {FColor::Orange, FColor(0, 0, 0, 0), FColor(255, 255, 255, 255), FColor(18, 52, 86, 120)};
    // ToHex and FromHex must round trip for every sample, including all-zero and all-255.
    for (const FColor& Color : Colors)
    {
        EXPECT_EQ(FColor::FromHex(Color.ToHex()), Color);
    }
    EXPECT_EQ(FColor(1, 2, 3, 4).ToString().ToUTF8(), "(R=1,G=2,B=3,A=4)");
}

// --- sRGB and raw conversions ---

TEST(ColorConversion, SRGBKnownPoints)
{
    // Byte 128 decodes through the curve's power segment to about 0.2158605, while 0 and 255 land
    // exactly on 0 and 1.
    const FLinearColor Linear(FColor(0, 128, 255, 255));
    EXPECT_EQ(Linear.R, 0.0f);
    EXPECT_NEAR(Linear.G, 0.2158605, 1e-6);
    EXPECT_EQ(Linear.B, 1.0f);
    EXPECT_EQ(Linear.A, 1.0f);
    EXPECT_EQ(FLinearColor::FromSRGBColor(FColor(0, 128, 255, 255)), Linear);
    EXPECT_EQ(Linear.ToFColor(true), FColor(0, 128, 255, 255));

    // The linear segment at the dark end and half intensity in linear space.
    EXPECT_NEAR(FLinearColor(FColor(10, 0, 0)).R, 10.0 / 255.0 / 12.92, 1e-7);
    // Linear 0.5 encodes to about 0.7354 in sRGB, and 0.7354 × 255 ≈ 187.5, which rounds to 188.
    EXPECT_EQ(FLinearColor(0.5f, 0.5f, 0.5f).ToFColor(true), FColor(188, 188, 188, 255));
    EXPECT_EQ(FLinearColor(0.0031308f * 0.5f, 0, 0).ToFColor(true).R, 5); // 0.0015654 * 12.92 * 255 = 5.16
    // Alpha is never curved.
    EXPECT_NEAR(FLinearColor(FColor(0, 0, 0, 128)).A, 128.0f / 255.0f, 1e-7);
}

TEST(ColorConversion, EveryByteSurvivesTheSRGBRoundTrip)
{
    // Starting below zero lets byte 0 pass the strictly-rising check on the first pass.
    float Previous = -1.0f;
    for (int32 Byte = 0; Byte < 256; ++Byte)
    {
        const uint8 Value = static_cast<uint8>(Byte);
        // Each channel gets a different pattern (rising, falling, halved), so a mix-up between
        // channels in the round trip shows as a failure; alpha reuses R's byte.
        const FColor Original(Value, static_cast<uint8>(255 - Byte), static_cast<uint8>(Byte / 2), Value);
        const FLinearColor Linear(Original);
        EXPECT_NEAR(Linear.R, SRGBToLinearReference(Byte), 1e-7) << Byte;
        EXPECT_GT(Linear.R, Previous) << "the curve must rise at " << Byte;
        Previous = Linear.R;
        EXPECT_EQ(Linear.ToFColor(true), Original) << Byte;
        // ReinterpretAsLinear maps bytes to floats without the curve, and both ToFColor(false) and
        // QuantizeRound must give back the exact byte.
        EXPECT_EQ(Original.ReinterpretAsLinear().ToFColor(false), Original) << Byte;
        EXPECT_EQ(Original.ReinterpretAsLinear().QuantizeRound(), Original) << Byte;
    }
}

TEST(ColorConversion, NonSRGBConversionsClampAndQuantize)
{
    // The expected values match truncation without sRGB: 0.5 × 255 = 127.5 gives 127, and 0.25 ×
    // 255 = 63.75 gives 63 below. Out-of-range channels clamp to 0 and 255.
    EXPECT_EQ(FLinearColor(0.5f, 1.0f, 0.0f, 1.0f).ToFColor(false), FColor(127, 255, 0, 255));
    EXPECT_EQ(FLinearColor(-1.0f, 2.0f, 0.25f, 0.5f).ToFColor(false), FColor(0, 255, 63, 127));
    // The sRGB path clamps too, and alpha 0 stays 0 because alpha is not curved.
    EXPECT_EQ(FLinearColor(-1.0f, 2.0f, 0.0f, 0.0f).ToFColor(true), FColor(0, 255, 0, 0));
    EXPECT_NEAR(FLinearColor::FromPow22Color(FColor(128, 0, 255)).R, std::pow(128.0 / 255.0, 2.2), 1e-6);
    EXPECT_TRUE(ColorNear(FColor(51, 102, 255, 0).ReinterpretAsLinear(), FLinearColor(0.2f, 0.4f, 1.0f, 0.0f)));
}

TEST(ColorConversion, QuantizeRoundRoundsAndQuantizeTruncates)
{
    struct FCase { float Value; uint8 Rounded; uint8 Truncated; };
    // 0.5 × 255 = 127.5 rounds to 128 but truncates to 127. 0.002 × 255 = 0.51 rounds to 1, while
    // 0.0019 × 255 = 0.4845 rounds to 0, which pins the rounding threshold. Values above 1 and
    // below 0 clamp in both.
    const FCase Cases[] = {
        {0.0f, 0, 0},     {0.5f, 128, 127},  {0.498f, 127, 126}, {0.2f, 51, 51},  {0.999f, 255, 254},
        {1.0f, 255, 255}, {1.2f, 255, 255},  {-0.1f, 0, 0},      {0.0019f, 0, 0}, {0.002f, 1, 0},
    };
    for (const FCase& Case : Cases)
    {
        const FLinearColor Color(Case.Value, Case.Value, Case.Value, Case.Value);
        EXPECT_EQ(Color.QuantizeRound(), FColor(Case.Rounded, Case.Rounded, Case.Rounded, Case.Rounded)) << Case.Value;
        EXPECT_EQ(Color.Quantize(), FColor(Case.Truncated, Case.Truncated, Case.Truncated, Case.Truncated)) << Case.Value;
    }
}

// --- HSV ---

TEST(ColorHSV, KnownColoursBothWays)
{
    struct FCase { const char* Name; FLinearColor RGB; FLinearColor HSV; };
    // HSV is held in an FLinearColor as R = hue in degrees, G = saturation, B = value, with alpha
    // passed through. Worked mid colour: max 0.6 and min 0.2 give saturation 0.4 / 0.6 = 2/3 and
    // value 0.6. Blue is largest, so hue = 60 × (0.2 − 0.4) / 0.4 + 240 = 210.
    const FCase Cases[] = {
        {"red", {1, 0, 0, 1}, {0, 1, 1, 1}},
        {"green", {0, 1, 0, 1}, {120, 1, 1, 1}},
        {"blue", {0, 0, 1, 1}, {240, 1, 1, 1}},
        {"yellow", {1, 1, 0, 1}, {60, 1, 1, 1}},
        {"magenta", {1, 0, 1, 1}, {300, 1, 1, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0.5f, 1}},
        {"white", {1, 1, 1, 1}, {0, 0, 1, 1}},
        {"black", {0, 0, 0, 1}, {0, 0, 0, 1}},
        {"mid colour, alpha kept", {0.2f, 0.4f, 0.6f, 0.3f}, {210, 2.0f / 3.0f, 0.6f, 0.3f}},
        {"dark orange", {0.5f, 0.25f, 0, 1}, {30, 1, 0.5f, 1}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        EXPECT_TRUE(ColorNear(Case.RGB.LinearRGBToHSV(), Case.HSV, 1e-4f));
        EXPECT_TRUE(ColorNear(Case.HSV.HSVToLinearRGB(), Case.RGB, 1e-5f));
    }
}

TEST(ColorHSV, RoundTripsOverAGrid)
{
    for (int32 R = 0; R <= 8; ++R)
    {
        for (int32 G = 0; G <= 8; ++G)
        {
            for (int32 B = 0; B <= 8; ++B)
            {
                const FLinearColor RGB(R / 8.0f, G / 8.0f, B / 8.0f, 0.75f);
                const FLinearColor HSV = RGB.LinearRGBToHSV();
                ASSERT_GE(HSV.R, 0.0f);
                // Hue must stay in [0, 360) for every grid colour, greys included.
                ASSERT_LT(HSV.R, 360.0f);
                ASSERT_TRUE(ColorNear(HSV.HSVToLinearRGB(), RGB)) << R << "," << G << "," << B;
            }
        }
    }
    // Saturation and value are non-zero here, so the hue is defined and must come back unchanged
    // from the RGB side.
    for (int32 Hue = 0; Hue < 360; Hue += 15)
    {
        for (const float Saturation : {0.25f, 0.5f, 1.0f})
        {
            for (const float Value : {0.1f, 0.5f, 1.0f})
            {
                const FLinearColor HSV(static_cast<float>(Hue), Saturation, Value, 1.0f);
                ASSERT_TRUE(ColorNear(HSV.HSVToLinearRGB().LinearRGBToHSV(), HSV, 1e-4f))
                    << Hue << "," << Saturation << "," << Value;
            }
        }
    }
}

TEST(ColorHSV, HueWrapsAndEightBitConstruction)
{
    // Hues outside [0, 360) wrap: 360 is red, −60 acts as 300 (magenta), and 480 acts as 120
    // (green).
    EXPECT_TRUE(ColorNear(FLinearColor(360, 1, 1, 1).HSVToLinearRGB(), FLinearColor::Red));
    EXPECT_TRUE(ColorNear(FLinearColor(-60, 1, 1, 1).HSVToLinearRGB(), FLinearColor(1, 0, 1, 1)));
    EXPECT_TRUE(ColorNear(FLinearColor(480, 1, 1, 1).HSVToLinearRGB(), FLinearColor::Green));
    // MakeFromHSV8 takes hue on 0 to 255, so 85 is 85 / 255 × 360 = 120 degrees, which is green.
    EXPECT_TRUE(ColorNear(FLinearColor::MakeFromHSV8(0, 255, 255), FLinearColor::Red));
    EXPECT_TRUE(ColorNear(FLinearColor::MakeFromHSV8(85, 255, 255), FLinearColor::Green));
    EXPECT_TRUE(ColorNear(FLinearColor::MakeFromHSV8(0, 0, 255), FLinearColor::White));
    // Seeding first makes the draw repeatable. The checks only need a colour at full saturation
    // and value: largest channel 1 and smallest 0.
    FMath::RandInit(5);
    const FLinearColor Random = FLinearColor::MakeRandomColor();
    EXPECT_NEAR(Random.GetMax(), 1.0f, 1e-6f);
    EXPECT_NEAR(FMath::Min3(Random.R, Random.G, Random.B), 0.0f, 1e-6f);
}

TEST(ColorHSV, LerpUsingHSVTakesTheShortWayRoundTheHueCircle)
{
    // Hues 350 and 10 are 20 degrees apart across 0. The short way meets at 0 (red), while the
    // long way would meet at 180 (cyan). Alpha lerps straight from 1 to 0, giving 0.5.
    const FLinearColor From = FLinearColor(350, 1, 1, 1).HSVToLinearRGB();
    const FLinearColor To = FLinearColor(10, 1, 1, 0).HSVToLinearRGB();
    const FLinearColor Mid = FLinearColor::LerpUsingHSV(From, To, 0.5f);
    EXPECT_TRUE(ColorNear(Mid, FLinearColor(1, 0, 0, 0.5f), 1e-4f));
    EXPECT_TRUE(ColorNear(FLinearColor::LerpUsingHSV(To, From, 0.5f), FLinearColor(1, 0, 0, 0.5f), 1e-4f));
    // Red to green passes through yellow, not through blue.
    EXPECT_TRUE(ColorNear(FLinearColor::LerpUsingHSV(FLinearColor::Red, FLinearColor::Green, 0.5f), FLinearColor::Yellow, 1e-4f));
    EXPECT_TRUE(ColorNear(FLinearColor::LerpUsingHSV(FLinearColor::Red, FLinearColor::Green, 0.0f), FLinearColor::Red));
}

// --- FLinearColor helpers ---

TEST(LinearColor, ArithmeticAndHelpers)
{
    const FLinearColor A(0.2f, 0.4f, 0.6f, 0.8f);
    EXPECT_TRUE(ColorNear(A + A, FLinearColor(0.4f, 0.8f, 1.2f, 1.6f)));
    EXPECT_TRUE(ColorNear(A * 0.5f, FLinearColor(0.1f, 0.2f, 0.3f, 0.4f)));
    // A double scalar on the left is accepted as well as a float on the right.
    EXPECT_TRUE(ColorNear(2.0 * A, A + A));
    EXPECT_TRUE(ColorNear(A / 2, A * 0.5f));
    EXPECT_TRUE(ColorNear(A * A, FLinearColor(0.04f, 0.16f, 0.36f, 0.64f)));
    EXPECT_TRUE(ColorNear(FMath::Lerp(FLinearColor::Black, FLinearColor::White, 0.25f), FLinearColor(0.25f, 0.25f, 0.25f, 1.0f)));

    // Without arguments the clamp range is [0, 1], and all four channels are clamped, alpha
    // included.
    EXPECT_EQ(FLinearColor(-1, 0.5f, 2, 3).GetClamped(), FLinearColor(0, 0.5f, 1, 1));
    EXPECT_EQ(FLinearColor(-1, 0.5f, 2, 3).GetClamped(0.25f, 0.75f), FLinearColor(0.25f, 0.5f, 0.75f, 0.75f));
    EXPECT_EQ(A.CopyWithNewOpacity(0.1f), FLinearColor(0.2f, 0.4f, 0.6f, 0.1f));
    EXPECT_FLOAT_EQ(A.GetMax(), 0.8f);
    EXPECT_FLOAT_EQ(A.GetMin(), 0.2f);
    EXPECT_FLOAT_EQ(FLinearColor::White.GetLuminance(), 1.0f);
    // Red's luminance of 0.3 is the weight the red channel carries in GetLuminance.
    EXPECT_FLOAT_EQ(FLinearColor::Red.GetLuminance(), 0.3f);
    // These two cases bracket the IsAlmostBlack threshold: it lies above 0.002 and at or below
    // 0.01.
    EXPECT_TRUE(FLinearColor(0.001f, 0.002f, 0, 1).IsAlmostBlack());
    EXPECT_FALSE(FLinearColor(0.01f, 0, 0, 1).IsAlmostBlack());
    EXPECT_TRUE(A.Equals(FLinearColor(0.20001f, 0.4f, 0.6f, 0.8f)));
    EXPECT_FALSE(A.Equals(FLinearColor(0.21f, 0.4f, 0.6f, 0.8f)));
    // Dist treats the four channels as a vector: G = 3 and B = 4 form a 3-4-5 triangle, giving 5.
    EXPECT_FLOAT_EQ(FLinearColor::Dist(FLinearColor(0, 0, 0, 0), FLinearColor(0, 3, 4, 0)), 5.0f);

    EXPECT_EQ(A.Desaturate(0.0f), A);
    const float Lum = A.GetLuminance();
    // Full desaturation gives a grey at the colour's luminance, and the expected alpha here is 0,
    // not A's 0.8.
    EXPECT_TRUE(ColorNear(A.Desaturate(1.0f), FLinearColor(Lum, Lum, Lum, 0.0f)));
}

TEST(LinearColor, ConstantsTextAndHash)
{
    EXPECT_EQ(FLinearColor::White, FLinearColor(1, 1, 1, 1));
    EXPECT_EQ(FLinearColor::Gray, FLinearColor(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(FLinearColor::Black, FLinearColor(0, 0, 0, 1));
    EXPECT_EQ(FLinearColor::Transparent, FLinearColor(0, 0, 0, 0));
    EXPECT_EQ(FLinearColor::Red, FLinearColor(1, 0, 0, 1));
    EXPECT_EQ(FLinearColor::Green, FLinearColor(0, 1, 0, 1));
    EXPECT_EQ(FLinearColor::Blue, FLinearColor(0, 0, 1, 1));
    EXPECT_EQ(FLinearColor::Yellow, FLinearColor(1, 1, 0, 1));
    // ToString prints each channel with six decimals.
    EXPECT_EQ(FLinearColor(1, 0.5f, 0, 1).ToString().ToUTF8(), "(R=1.000000,G=0.500000,B=0.000000,A=1.000000)");
    EXPECT_EQ(GetTypeHash(FLinearColor(0.1f, 0.2f, 0.3f)), GetTypeHash(FLinearColor(0.1f, 0.2f, 0.3f)));
    EXPECT_NE(GetTypeHash(FLinearColor(0.1f, 0.2f, 0.3f)), GetTypeHash(FLinearColor(0.3f, 0.2f, 0.1f)));
    // A colour built from an FVector takes X, Y, Z as R, G, B and gets alpha 1.
    EXPECT_EQ(FLinearColor(FVector(0.5, 0.25, 1)), FLinearColor(0.5f, 0.25f, 1.0f, 1.0f));
}
