/*
 * Checks theme and effect settings for NaN or infinite numbers and names the first one found.
 * FirstNonFinite scans the plain floats before the colours, so when both are bad the float is
 * named; colours are checked channel by channel in R, G, B, A order. An empty string means every
 * value is finite. AcceptOrLog turns the result into a pass or into a logged refusal naming the
 * caller.
 */
#include "Themes/QVThemeValues.h"

#include "Debug/QVLogUtils.h"
#include "Structs/QuorvinEffectsOptions.h"
#include "Themes/QuorvinTheme.h"

namespace
{
// A value paired with the name reported when it is not finite.
struct FNamedFloat
{
    const TCHAR* Name;
    float Value;
};

struct FNamedColor
{
    const TCHAR* Name;
    // Held by pointer, so the colour is read in place from the struct being checked.
    const FLinearColor* Color;
};

FString FirstNonFinite(std::initializer_list<FNamedFloat> Floats, std::initializer_list<FNamedColor> Colors)
{
    for (const FNamedFloat& Entry : Floats)
    {
        if (!FMath::IsFinite(Entry.Value))
        {
            return Entry.Name;
        }
    }
    for (const FNamedColor& Entry : Colors)
    {
        FString Found = QVThemeValues::FindNonFinite(*Entry.Color, Entry.Name);
        if (!Found.IsEmpty())
        {
            return Found;
        }
    }
    return FString();
}
} // namespace

FString QVThemeValues::FindNonFinite(const FLinearColor& Color, const TCHAR* Name)
{
    const FNamedFloat Channels[] = {{TEXT("R"), Color.R}, {TEXT("G"), Color.G}, {TEXT("B"), Color.B}, {TEXT("A"), Color.A}};
    for (const FNamedFloat& Channel : Channels)
    {
        if (!FMath::IsFinite(Channel.Value))
        {
            // Example: a NaN green channel in BGColor gives "BGColor.G".
            return FString(Name) + TEXT(".") + Channel.Name;
        }
    }
    return FString();
}

FString QVThemeValues::FindNonFinite(const FQuorvinEffectsOptions& O)
{
    return FirstNonFinite({{TEXT("StaticStrength"), O.StaticStrength},
                           {TEXT("StaticPixelScale"), O.StaticPixelScale},
                           {TEXT("GlowOpacity"), O.GlowOpacity},
                           {TEXT("GlowOpacityBoost"), O.GlowOpacityBoost},
                           {TEXT("GlowScale"), O.GlowScale},
                           {TEXT("AfterimageOpacity"), O.AfterimageOpacity},
                           {TEXT("AfterimageFadeSpeed"), O.AfterimageFadeSpeed},
                           {TEXT("JitterSpeed"), O.JitterSpeed},
                           {TEXT("JitterAmplitude"), O.JitterAmplitude},
                           {TEXT("JitterPeriod"), O.JitterPeriod},
                           {TEXT("ScanLinesOpacity"), O.ScanLinesOpacity},
                           {TEXT("BarrelDistortionStrength"), O.BarrelDistortionStrength},
                           {TEXT("RollSpeedConstantX"), O.RollSpeedConstantX},
                           {TEXT("RollSpeedConstantY"), O.RollSpeedConstantY},
                           {TEXT("ChanceToFlicker"), O.ChanceToFlicker},
                           {TEXT("MinFlickerOpacity"), O.MinFlickerOpacity},
                           {TEXT("MaxFlickerOpacity"), O.MaxFlickerOpacity}},
                          {{TEXT("StaticColor"), &O.StaticColor}});
}

FString QVThemeValues::FindNonFinite(const FQuorvinTheme& T)
{
    FString Found = FirstNonFinite({{TEXT("CursorBlinkRate"), T.CursorBlinkRate},
                                    {TEXT("FontAtlasMaxSizeMegabytes"), T.FontAtlasMaxSizeMegabytes},
                                    {TEXT("WindowTitleBarThickness"), T.WindowTitleBarThickness},
                                    {TEXT("WindowBorderThickness"), T.WindowBorderThickness}},
                                   {{TEXT("BGColor"), &T.BGColor},
                                    {TEXT("FGColor"), &T.FGColor},
                                    {TEXT("CursorColor"), &T.CursorColor},
                                    {TEXT("WindowTitleBarColor"), &T.WindowTitleBarColor},
                                    {TEXT("WindowBorderColor"), &T.WindowBorderColor},
                                    {TEXT("WindowTitleTextColor"), &T.WindowTitleTextColor}});
    if (!Found.IsEmpty())
    {
        return Found;
    }
    // Effect options are checked only when the theme's own values pass, and their name gets a
    // prefix, for example "EffectsOptions.StaticColor.R".
    Found = FindNonFinite(T.EffectsOptions);
    return Found.IsEmpty() ? Found : FString(TEXT("EffectsOptions.")) + Found;
}

// Returns true for an empty name. Otherwise it logs the caller and the offending name and returns
// false, and the caller keeps its previous value.
bool QVThemeValues::AcceptOrLog(const FString& Found, const TCHAR* Caller)
{
    if (Found.IsEmpty())
    {
        return true;
    }
    QVLogUtils::Error(FString(TEXT("ERROR :: ")) + Caller + TEXT(" :: '") + Found +
                      TEXT("' is not a finite number: refused, the previous value is kept."));
    return false;
}
