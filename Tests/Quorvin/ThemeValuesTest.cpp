// Numbers that are no finite numbers never enter a terminal's theme or effects options: each way
// in refuses them with an error and keeps what was there.

#include "Logging/LogCapture.h"
#include "RootScreenTestFixture.h"
#include "Themes/QVThemeValues.h"

#include <functional>
#include <limits>

namespace
{
// NaN and infinity of both signs are the values that must be refused; -Inf is used below through
// negation.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// The fixture supplies Screen, the terminal whose theme and effects options these tests set and
// read.
class ThemeValuesTest : public FQVRootScreenTest
{
};
} // namespace

TEST(QVThemeValues, NamesTheFirstFieldThatIsNoFiniteNumber)
{
    FQuorvinTheme Theme;
    // A default theme has no non-finite field, so the result is an empty string.
    EXPECT_EQ(QVThemeValues::FindNonFinite(Theme), FString());
    Theme.EffectsOptions.ScanLinesOpacity = NaN;
    EXPECT_EQ(QVThemeValues::FindNonFinite(Theme), FString(TEXT("EffectsOptions.ScanLinesOpacity")));
    Theme.BGColor.G = -Inf;
    // With both ScanLinesOpacity and BGColor.G spoiled, BGColor.G is named, so the colour fields
    // are checked before the effects options.
    EXPECT_EQ(QVThemeValues::FindNonFinite(Theme), FString(TEXT("BGColor.G")));
    FQuorvinEffectsOptions Options;
    Options.StaticColor.A = Inf;
    EXPECT_EQ(QVThemeValues::FindNonFinite(Options), FString(TEXT("StaticColor.A")));
}

TEST_F(ThemeValuesTest, EffectParametersThatAreNoNumbersAreRefusedAndTheOldOnesKept)
{
    // A known finite state is set first, so each refusal below can be checked against 0.5.
    FQuorvinEffectsOptions Good = Screen->GetTermTheme().EffectsOptions;
    Good.bEnableScanLinesEffect = true;
    Good.ScanLinesOpacity = 0.5f;
    Screen->SetEffectsOptions(Good);
    ASSERT_EQ(Screen->GetTermTheme().EffectsOptions.ScanLinesOpacity, 0.5f);

    const struct
    {
        const char* Name;
        std::function<void(FQuorvinEffectsOptions&)> Spoil;
    } Cases[] = {
        {"jitter", [](FQuorvinEffectsOptions& O) { O.JitterAmplitude = NaN; }},
        {"barrel", [](FQuorvinEffectsOptions& O) { O.BarrelDistortionStrength = Inf; }},
        {"static", [](FQuorvinEffectsOptions& O) { O.StaticStrength = NaN; }},
        {"static colour", [](FQuorvinEffectsOptions& O) { O.StaticColor.R = NaN; }},
        {"scan lines", [](FQuorvinEffectsOptions& O) { O.ScanLinesOpacity = -Inf; }},
        {"glow", [](FQuorvinEffectsOptions& O) { O.GlowOpacity = NaN; }},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FQuorvinEffectsOptions Bad = Good;
        // The check below expects static to stay off, so enabling it here shows whether any part
        // of the refused set leaks through.
        Bad.bEnableStaticEffect = true;
        Case.Spoil(Bad);
        FLogCapture Capture;
        Screen->SetEffectsOptions(Bad);
        EXPECT_TRUE(Capture.Contains(TEXT("is not a finite number: refused, the previous value is kept.")));
        const FQuorvinEffectsOptions& Kept = Screen->GetTermTheme().EffectsOptions;
        EXPECT_TRUE(QVThemeValues::FindNonFinite(Kept).IsEmpty());
        EXPECT_FALSE(Kept.bEnableStaticEffect) << "nothing of the refused set is taken";
        EXPECT_EQ(Kept.ScanLinesOpacity, 0.5f);
    }
}

TEST_F(ThemeValuesTest, ThemesAndThemeColoursThatAreNoNumbersAreRefused)
{
    const FLinearColor Before = Screen->GetNextTermTheme().BGColor;
    FQuorvinTheme Bad = Screen->GetNextTermTheme();
    Bad.BGColor = FLinearColor(NaN, 0.0f, 0.0f, 1.0f);
    Bad.FGColor = FLinearColor(0.25f, 0.25f, 0.25f, 1.0f);
    FLogCapture Capture;
    Screen->SetTermTheme(Bad, true);
    EXPECT_TRUE(Capture.Contains(TEXT("'BGColor.R' is not a finite number")));
    EXPECT_EQ(Screen->GetNextTermTheme().BGColor, Before);
    // FGColor was finite, yet it is not taken either.
    EXPECT_NE(Screen->GetNextTermTheme().FGColor, Bad.FGColor) << "the whole theme is refused";

    Screen->SetTermThemeBackgroundColor(FLinearColor(0.0f, Inf, 0.0f, 1.0f));
    Screen->SetTermThemeForegroundColor(FLinearColor(0.0f, 0.0f, 0.0f, NaN));
    // Three refusals: the whole theme above, then each colour setter with one spoiled channel.
    EXPECT_EQ(Capture.Count(TEXT("is not a finite number")), 3);
    EXPECT_TRUE(QVThemeValues::FindNonFinite(Screen->GetNextTermTheme()).IsEmpty());

    // A finite colour still goes through.
    Screen->SetTermThemeBackgroundColor(FLinearColor(0.0f, 0.5f, 0.0f, 1.0f));
    EXPECT_EQ(Screen->GetNextTermTheme().BGColor, FLinearColor(0.0f, 0.5f, 0.0f, 1.0f));
}
