/*
 * Table-driven gtest cases check the colour helpers in QVColorUtils and the CGA palette from
 * UQuorvinColorPalettes against hand-computed results. Each table test builds an array of cases
 * and loops over it, naming each case in the failure output through SCOPED_TRACE or a streamed
 * message. The anonymous-namespace helpers compare colours channel by channel within a tolerance
 * and convert between RGB and HSV through FLinearColor's own conversions. The cases cover
 * blending, lerping, per-channel operations, compositing, inversion, packing and string parsing,
 * including clamped, NaN and out-of-range inputs.
 */
#include "Colors/QVColorUtils.h"
#include "Colors/QuorvinColorPalettes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace
{
// Default per-channel tolerance; hand-written expectations such as 0.19946 are rounded to five
// digits, which stays well inside it.
constexpr float Tolerance = 1e-4f;
// A quiet NaN used as a blend alpha; the blend table expects it to give the same result as alpha
// 0.
const float NaN = std::numeric_limits<float>::quiet_NaN();

// Checks all four channels, alpha included, each within Tol; passing 0 demands exact equality,
// which the string-parsing test uses.
void ExpectColorNear(const FLinearColor& Actual, const FLinearColor& Expected, float Tol = Tolerance)
{
    EXPECT_NEAR(Actual.R, Expected.R, Tol);
    EXPECT_NEAR(Actual.G, Expected.G, Tol);
    EXPECT_NEAR(Actual.B, Expected.B, Tol);
    EXPECT_NEAR(Actual.A, Expected.A, Tol);
}

// True only when none of the four channels is NaN or infinite.
bool IsFinite(const FLinearColor& Color)
{
    return std::isfinite(Color.R) && std::isfinite(Color.G) && std::isfinite(Color.B) && std::isfinite(Color.A);
}

// FLinearColor's HSV form keeps the hue in R, in degrees, so this reads the hue of an RGB colour.
float HueOf(const FLinearColor& Color)
{
    return Color.LinearRGBToHSV().R;
}

// Builds a fully saturated, full-value, opaque RGB colour at the given hue, so the wheel tests
// start from a known hue.
FLinearColor FromHue(float Hue)
{
    return FLinearColor(Hue, 1.0f, 1.0f, 1.0f).HSVToLinearRGB();
}
}

TEST(QVColorUtils, BlendColorsTable)
{
    const FLinearColor Red(1.0f, 0.0f, 0.0f, 1.0f);
    const FLinearColor Teal(0.0f, 0.4f, 0.6f, 0.5f);
    const FLinearColor Black(0.0f, 0.0f, 0.0f, 1.0f);
    const FLinearColor White(1.0f, 1.0f, 1.0f, 1.0f);
    struct FCase
    {
        FLinearColor A;
        FLinearColor B;
        float Alpha;
        FLinearColor Expected;
    };
    // The first five rows fix the Alpha rules: 0 gives A, 1 gives B, values below 0 or above 1
    // clamp to the nearer end, and NaN gives A. For Black to White at 0.5 the plain mix is 0.5 per
    // channel, a sum of 1.5, which is rescaled to the 0.598 target: 0.5 * 0.598 / 1.5 = 0.19946
    // each. Swapping the inputs gives the same result.
    const FCase Cases[] = {
        {Red, Teal, 0.0f, Red},
        {Red, Teal, 1.0f, Teal},
        {Red, Teal, -3.0f, Red},
        {Red, Teal, 7.0f, Teal},
        {Red, Teal, NaN, Red},
        // The channel sum follows the power curve: (0.5 * 3^0.43)^(1/0.43) = 0.598, not 1.5.
        {Black, White, 0.5f, FLinearColor(0.19946f, 0.19946f, 0.19946f, 1.0f)},
        {White, Black, 0.5f, FLinearColor(0.19946f, 0.19946f, 0.19946f, 1.0f)},
        // Alpha moves linearly.
        {FLinearColor(0.0f, 0.0f, 0.0f, 0.0f), FLinearColor(0.0f, 0.0f, 0.0f, 1.0f), 0.25f,
         FLinearColor(0.0f, 0.0f, 0.0f, 0.25f)},
    };
    for (const FCase& Case : Cases)
    {
        // Adds the alpha to every failure message from this iteration so a failing row can be
        // identified.
        SCOPED_TRACE(testing::Message() << "Alpha " << Case.Alpha);
        ExpectColorNear(QVColorUtils::BlendColors(Case.A, Case.B, Case.Alpha), Case.Expected);
    }
}

TEST(QVColorUtils, BlendColorsStaysBoundedForNegativeAndMixedSignChannels)
{
    // Every ordered pairing of these six inputs runs at four alphas, 144 blends in all.
    const FLinearColor Hostile[] = {
        FLinearColor(-1.0f, -1.0f, -1.0f, 1.0f), // negative sum raised to a power
        FLinearColor(1.0f, -1.0f, 0.0f, 1.0f),   // a lit channel whose sum is exactly zero
        FLinearColor(0.5f, -2.0f, 0.25f, 1.0f),  // a lit channel with a negative sum
        FLinearColor(1e-30f, 0.0f, 0.0f, 1.0f),  // a nearly dark sum
        FLinearColor(0.0f, 0.0f, 0.0f, 1.0f),
        FLinearColor(1.0f, 1.0f, 1.0f, 1.0f),
    };
    for (const FLinearColor& A : Hostile)
    {
        for (const FLinearColor& B : Hostile)
        {
            for (const float Alpha : {0.0f, 0.3f, 0.5f, 1.0f})
            {
                const FLinearColor Result = QVColorUtils::BlendColors(A, B, Alpha);
                SCOPED_TRACE(testing::Message() << "A " << A.R << "," << A.G << "," << A.B << " B " << B.R << ","
                                                << B.G << "," << B.B << " alpha " << Alpha);
                // ASSERT rather than EXPECT: a NaN or infinite result ends the test at once,
                // before the bound checks below run on it.
                ASSERT_TRUE(IsFinite(Result));
                // The scale never exceeds 1, so no channel grows past the inputs' largest (2 here).
                for (const float Channel : {Result.R, Result.G, Result.B})
                {
                    // Only R, G and B are bounded here; alpha is not checked.
                    EXPECT_LE(std::fabs(Channel), 2.0f);
                }
            }
        }
    }
}

// The expected channels are the plain 50/50 mix, (-0.5 + 1) / 2 = 0.25 and (-2 + 1) / 2 = -0.5.
// Each is multiplied by 0.19946, the same per-channel factor as the Black/White row.
TEST(QVColorUtils, BlendColorsOfMixedSignChannelsWithoutPositiveSumTakesTheEvenSplit)
{
    // A negative sum blended with white: mixed (0.25, -0.5, 0.25) sums to 0, the target is
    // (0.5 * 3^0.43)^(1/0.43) = 0.598, so each channel is scaled by 0.598 / 3.
    ExpectColorNear(QVColorUtils::BlendColors(FLinearColor(-0.5f, -2.0f, -0.5f, 1.0f),
                                              FLinearColor(1.0f, 1.0f, 1.0f, 1.0f), 0.5f),
                    FLinearColor(0.25f * 0.19946f, -0.5f * 0.19946f, 0.25f * 0.19946f, 1.0f));
}

// Alpha 2 extrapolates past B on every channel, alpha included: G goes 1 + 2 * (0 - 1) = -1 and A
// reaches 2, with no clamping.
TEST(QVColorUtils, LerpColorIsUnclampedOnAllChannels)
{
    const FLinearColor A(0.0f, 1.0f, 0.5f, 0.0f);
    const FLinearColor B(1.0f, 0.0f, 0.5f, 1.0f);
    ExpectColorNear(QVColorUtils::LerpColor(A, B, 0.25f), FLinearColor(0.25f, 0.75f, 0.5f, 0.25f));
    ExpectColorNear(QVColorUtils::LerpColor(A, B, 2.0f), FLinearColor(2.0f, -1.0f, 0.5f, 2.0f));
}

TEST(QVColorUtils, LerpColorWheelTable)
{
    struct FCase
    {
        float StartHue;
        float EndHue;
        float Alpha;
        bool bClockwise;
        float ExpectedHue;
    };
    // Hues are compared after an HSV round trip, hence the 0.05 degree tolerance below. Clockwise
    // from 100 to 200 at 0.25 moves up by 25 to reach 125; anticlockwise it moves down by 0.25 *
    // 259 = 64.75 to reach 35.25. Alphas outside 0..1 clamp to the start or end hue.
    const FCase Cases[] = {
        {350.0f, 10.0f, 0.5f, true, 0.5f},    // d = 19 across the wheel's end: 359.5 - 359
        {350.0f, 10.0f, 0.5f, false, 180.0f}, // d = 340 the long way round
        {10.0f, 350.0f, 0.5f, false, 0.5f},   // 10 - 9.5
        {10.0f, 350.0f, 0.5f, true, 180.0f},
        {100.0f, 200.0f, 0.25f, true, 125.0f},
        {100.0f, 200.0f, 0.25f, false, 35.25f}, // d = 259 the other way
        {100.0f, 200.0f, -1.0f, true, 100.0f}, // clamped
        {100.0f, 200.0f, 5.0f, true, 200.0f},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << Case.StartHue << " -> " << Case.EndHue << " at " << Case.Alpha
                                        << (Case.bClockwise ? " clockwise" : " anticlockwise"));
        const FLinearColor Result =
            QVColorUtils::LerpColorWheel(FromHue(Case.StartHue), FromHue(Case.EndHue), Case.Alpha, Case.bClockwise);
        EXPECT_NEAR(HueOf(Result), Case.ExpectedHue, 0.05f);
        // Both endpoints are opaque, so alpha must stay 1 whichever way round the wheel the hue
        // goes.
        EXPECT_NEAR(Result.A, 1.0f, Tolerance);
    }
}

// At the midpoint, saturation 1 to 0.5 and value 1 to 0.5 both land on 0.75, alpha 0 to 1 lands on
// 0.5, and hue 0 to 120 clockwise lands on 60.
TEST(QVColorUtils, LerpColorWheelLerpsSaturationValueAndAlpha)
{
    const FLinearColor Start = FLinearColor(0.0f, 1.0f, 1.0f, 0.0f).HSVToLinearRGB();
    const FLinearColor End = FLinearColor(120.0f, 0.5f, 0.5f, 1.0f).HSVToLinearRGB();
    // Converting the result back to HSV lets each component be checked on its own.
    const FLinearColor HSV = QVColorUtils::LerpColorWheel(Start, End, 0.5f, true).LinearRGBToHSV();
    EXPECT_NEAR(HSV.R, 60.0f, 0.05f);
    EXPECT_NEAR(HSV.G, 0.75f, Tolerance);
    EXPECT_NEAR(HSV.B, 0.75f, Tolerance);
    EXPECT_NEAR(HSV.A, 0.5f, Tolerance);
}

TEST(QVColorUtils, ColorOperationOnOneFloat)
{
    struct FCase
    {
        EQuorvinColorOperation Op;
        float Expected;
    };
    // Each row applies its operation to 0.5 with operand 0.25. Multiply gives 0.5 * 0.25 = 0.125
    // and Subtract gives 0.5 - 0.25 = 0.25; Preserve leaves 0.5 and Replace takes 0.25.
    const FCase Cases[] = {
        {EQuorvinColorOperation::Preserve, 0.5f}, {EQuorvinColorOperation::Replace, 0.25f},
        {EQuorvinColorOperation::Multiply, 0.125f}, {EQuorvinColorOperation::Add, 0.75f},
        {EQuorvinColorOperation::Subtract, 0.25f},
    };
    for (const FCase& Case : Cases)
    {
        float Target = 0.5f;
        // The result is written into Target in place, so Target is reset to 0.5 at the top of each
        // iteration.
        QVColorUtils::ColorOperation(Case.Op, Target, 0.25f);
        EXPECT_FLOAT_EQ(Target, Case.Expected) << int(Case.Op);
    }
}

TEST(QVColorUtils, ColorOperationTouchesOnlyTheSelectedChannels)
{
    const FLinearColor Start(0.5f, 0.5f, 0.5f, 0.5f);
    const FLinearColor Operand(0.2f, 0.4f, 0.6f, 0.8f);
    struct FCase
    {
        EQuorvinColorOperation Op;
        EQuorvinColorChannel Channel;
        FLinearColor Expected;
    };
    // Unselected channels must keep Start's 0.5. The Subtract row takes B to 0.5 - 0.6 = -0.1,
    // which shows results are not clamped to 0..1.
    const FCase Cases[] = {
        {EQuorvinColorOperation::Multiply, EQuorvinColorChannel::RGBA, FLinearColor(0.1f, 0.2f, 0.3f, 0.4f)},
        {EQuorvinColorOperation::Multiply, EQuorvinColorChannel::RGB, FLinearColor(0.1f, 0.2f, 0.3f, 0.5f)},
        {EQuorvinColorOperation::Replace, EQuorvinColorChannel::A, FLinearColor(0.5f, 0.5f, 0.5f, 0.8f)},
        {EQuorvinColorOperation::Add, EQuorvinColorChannel::R, FLinearColor(0.7f, 0.5f, 0.5f, 0.5f)},
        {EQuorvinColorOperation::Add, EQuorvinColorChannel::G, FLinearColor(0.5f, 0.9f, 0.5f, 0.5f)},
        {EQuorvinColorOperation::Subtract, EQuorvinColorChannel::B, FLinearColor(0.5f, 0.5f, -0.1f, 0.5f)},
        {EQuorvinColorOperation::Preserve, EQuorvinColorChannel::RGBA, Start},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << "op " << int(Case.Op) << " channel " << int(Case.Channel));
        FLinearColor Target = Start;
        QVColorUtils::ColorOperation(Case.Op, Case.Channel, Target, Operand);
        ExpectColorNear(Target, Case.Expected);
    }
}

TEST(QVColorUtils, AlphaCompositeTable)
{
    struct FCase
    {
        FLinearColor Top;
        FLinearColor Bottom;
        FLinearColor Expected;
    };
    // Inputs are straight, not premultiplied, colours. In the fourth row the result alpha is 0.5 +
    // 0.5 * (1 - 0.5) = 0.75, red is 1 * 0.5 / 0.75 = 2/3 and blue is 1 * 0.25 / 0.75 = 1/3. Two
    // fully transparent inputs must give Transparent with no NaN, and a top with alpha 0 leaves
    // the bottom unchanged.
    const FCase Cases[] = {
        {FLinearColor(1.0f, 1.0f, 1.0f, 0.0f), FLinearColor(0.5f, 0.5f, 0.5f, 0.0f), FLinearColor::Transparent},
        {FLinearColor(0.2f, 0.3f, 0.4f, 1.0f), FLinearColor(1.0f, 1.0f, 1.0f, 0.5f), FLinearColor(0.2f, 0.3f, 0.4f, 1.0f)},
        {FLinearColor(1.0f, 0.0f, 0.0f, 0.5f), FLinearColor(0.0f, 0.0f, 1.0f, 1.0f), FLinearColor(0.5f, 0.0f, 0.5f, 1.0f)},
        {FLinearColor(1.0f, 0.0f, 0.0f, 0.5f), FLinearColor(0.0f, 0.0f, 1.0f, 0.5f),
         FLinearColor(2.0f / 3.0f, 0.0f, 1.0f / 3.0f, 0.75f)},
        {FLinearColor(1.0f, 0.0f, 0.0f, 0.0f), FLinearColor(0.0f, 1.0f, 0.0f, 0.25f), FLinearColor(0.0f, 1.0f, 0.0f, 0.25f)},
    };
    for (const FCase& Case : Cases)
    {
        ExpectColorNear(QVColorUtils::AlphaComposite(Case.Top, Case.Bottom), Case.Expected);
    }
}

TEST(QVColorUtils, InvertAndPack)
{
    FLinearColor Linear(0.25f, 0.5f, 1.0f, 0.3f);
    // Linear inversion maps each colour channel x to 1 - x and leaves alpha alone.
    QVColorUtils::InvertColor(Linear);
    ExpectColorNear(Linear, FLinearColor(0.75f, 0.5f, 0.0f, 0.3f));

    FColor Bytes(10, 20, 30, 40);
    // The byte form maps x to 255 - x on R, G and B, again keeping alpha.
    QVColorUtils::InvertColor(Bytes);
    EXPECT_EQ(Bytes.R, 245);
    EXPECT_EQ(Bytes.G, 235);
    EXPECT_EQ(Bytes.B, 225);
    EXPECT_EQ(Bytes.A, 40);

    // The first argument lands in the top byte and the last in the bottom, so 0x11 to 0x44 read
    // left to right.
    EXPECT_EQ(QVColorUtils::PackARGB(0x11, 0x22, 0x33, 0x44), 0x11223344u);
    EXPECT_EQ(QVColorUtils::PackARGB(0xFF, 0, 0, 0x01), 0xFF000001u);
}

TEST(QVColorUtils, StringToColorTable)
{
    struct FCase
    {
        const TCHAR* R;
        const TCHAR* G;
        const TCHAR* B;
        const TCHAR* A;
        bool bParsed;
        FLinearColor Expected;
    };
    const FLinearColor Untouched(0.1f, 0.2f, 0.3f, 0.4f);
    // Parsed channels clamp to 0..1, so 2 becomes 1, -1 becomes 0 and 9 becomes 1. An empty alpha
    // string defaults to 1, while an empty or non-numeric colour channel, or a non-numeric alpha,
    // makes the parse fail.
    const FCase Cases[] = {
        {TEXT("1"), TEXT("0.5"), TEXT("2"), TEXT(""), true, FLinearColor(1.0f, 0.5f, 1.0f, 1.0f)},
        {TEXT("0"), TEXT("-1"), TEXT("0.25"), TEXT("0.5"), true, FLinearColor(0.0f, 0.0f, 0.25f, 0.5f)},
        {TEXT("0"), TEXT("0"), TEXT("0"), TEXT("9"), true, FLinearColor(0.0f, 0.0f, 0.0f, 1.0f)},
        {TEXT("red"), TEXT("0"), TEXT("0"), TEXT(""), false, Untouched},
        {TEXT("1"), TEXT(""), TEXT("0"), TEXT(""), false, Untouched},
        {TEXT("1"), TEXT("1"), TEXT("1"), TEXT("opaque"), false, Untouched},
    };
    for (const FCase& Case : Cases)
    {
        // The pointer difference gives the row's index in Cases.
        SCOPED_TRACE(testing::Message() << "case " << (&Case - Cases));
        FLinearColor Out = Untouched;
        // On failure the call must leave Out exactly as Untouched, which the zero tolerance below
        // enforces.
        EXPECT_EQ(QVColorUtils::StringToColor(Out, Case.R, Case.G, Case.B, Case.A), Case.bParsed);
        ExpectColorNear(Out, Case.Expected, 0.0f);
    }
}

TEST(QuorvinColorPalettes, CGAPaletteHasSixteenColoursInOrder)
{
    const TMap<FName, FLinearColor> Palette = UQuorvinColorPalettes::GetColorPalette(EQuorvinColorPalette::CGA);
    // ASSERT because the loop below indexes Names, which has exactly 16 entries.
    ASSERT_EQ(Palette.Num(), 16);

    const TCHAR* const Names[] = {TEXT("Black"),        TEXT("Red"),         TEXT("Green"),       TEXT("Yellow"),
                                  TEXT("Blue"),         TEXT("Magenta"),     TEXT("Cyan"),        TEXT("White"),
                                  TEXT("BrightBlack"),  TEXT("BrightRed"),   TEXT("BrightGreen"), TEXT("BrightYellow"),
                                  TEXT("BrightBlue"),   TEXT("BrightMagenta"), TEXT("BrightCyan"), TEXT("BrightWhite")};
    // The loop relies on the map iterating in the order the palette added its entries, which is
    // what the test name's "in order" checks.
    int32 Index = 0;
    for (const auto& Pair : Palette)
    {
        EXPECT_EQ(Pair.Key, FName(Names[Index])) << Index;
        EXPECT_EQ(Pair.Value.A, 1.0f);
        ++Index;
    }

    const FLinearColor Yellow = Palette.FindChecked(FName(TEXT("Yellow")));
    // Channels are compared by exact bit pattern rather than within a tolerance, so any change in
    // how the palette computes them shows up; Yellow's green and BrightCyan's red share one
    // pattern.
    EXPECT_EQ(std::bit_cast<uint32>(Yellow.R), 0x3ECCCCCDu);
    EXPECT_EQ(std::bit_cast<uint32>(Yellow.G), 0x3DB8B8AEu);
    EXPECT_EQ(Yellow.B, 0.0f);
    const FLinearColor BrightCyan = Palette.FindChecked(FName(TEXT("BrightCyan")));
    EXPECT_EQ(std::bit_cast<uint32>(BrightCyan.R), 0x3DB8B8AEu);
    EXPECT_EQ(BrightCyan.G, 1.0f);
    EXPECT_EQ(BrightCyan.B, 1.0f);
}
