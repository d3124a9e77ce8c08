// Conversions between FColor and FLinearColor, and the HSV helpers.

#include "Math/Color.h"
#include "Math/ColorQuantize.h"

#include <array>
#include <cmath>

namespace
{
// The 256 sRGB byte values decoded to linear, computed once in double precision.
const std::array<float, 256>& SRGBToLinearTable()
{
    // Filled on first use; a function-local static is initialised once, even with concurrent
    // callers. Example: byte 10 is 0.0392, below 0.04045, so it takes the linear segment and gives
    // about 0.00304. Byte 11 (0.0431) takes the power curve.
    static const std::array<float, 256> Table = []
    {
        std::array<float, 256> Result{};
        for (int32 Index = 0; Index < 256; ++Index)
        {
            const double Encoded = Index / 255.0;
            const double Linear = (Encoded <= 0.04045) ? Encoded / 12.92 : std::pow((Encoded + 0.055) / 1.055, 2.4);
            Result[Index] = static_cast<float>(Linear);
        }
        return Result;
    }();
    return Table;
}

// Linear [0, 1] to an sRGB byte, rounded to nearest.
uint8 LinearToSRGBByte(float Linear)
{
    // Input is clamped first, so negatives give 0 and values above 1 give 255. Example: 0.5
    // encodes to about 0.7354; times 255 is 187.5, and adding 0.5 then truncating gives 188.
    const double C = FMath::Clamp(static_cast<double>(Linear), 0.0, 1.0);
    const double Encoded = (C <= 0.0031308) ? C * 12.92 : 1.055 * std::pow(C, 1.0 / 2.4) - 0.055;
    return static_cast<uint8>(FMath::Clamp(static_cast<int32>(Encoded * 255.0 + 0.5), 0, 255));
}

uint8 QuantizeChannel(float Value, float Bias)
{
    // Truncates unless a Bias is added, and the clamp keeps negative or too-large values inside a
    // byte. Example: 0.5 gives 127.5, which truncates to 127.
    return static_cast<uint8>(FMath::Clamp(FMath::TruncToInt(Value * 255.0f + Bias), 0, 255));
}

// The value of one hex digit, or -1.
int32 HexDigitValue(TCHAR Char)
{
    if (Char >= TEXT('0') && Char <= TEXT('9')) { return Char - TEXT('0'); }
    if (Char >= TEXT('a') && Char <= TEXT('f')) { return Char - TEXT('a') + 10; }
    if (Char >= TEXT('A') && Char <= TEXT('F')) { return Char - TEXT('A') + 10; }
    return -1;
}
}

// ------------------------------------------------------------------------------------- FColor

FLinearColor FColor::ReinterpretAsLinear() const
{
    return FLinearColor(R / 255.0f, G / 255.0f, B / 255.0f, A / 255.0f);
}

FString FColor::ToHex() const
{
    return FString::Printf(TEXT("%02X%02X%02X%02X"), R, G, B, A);
}

FColor FColor::FromHex(const FString& HexString)
{
    const TCHAR* Digits = *HexString;
    int32 Count = HexString.Len();
    if (Count > 0 && Digits[0] == TEXT('#'))
    {
        ++Digits;
        --Count;
    }
    // Only 3, 4, 6 or 8 digits after an optional leading '#' are accepted. Any other length, or a
    // non-hex digit, gives all zeros (transparent black). Three or six digits leave alpha at 255.
    if (Count != 3 && Count != 4 && Count != 6 && Count != 8)
    {
        return FColor(0, 0, 0, 0);
    }
    // Short forms repeat each digit ("F80" is "FF8800").
    const bool bShort = Count <= 4;
    const int32 Channels = bShort ? Count : Count / 2;
    uint8 Values[4] = {0, 0, 0, 255};
    for (int32 Channel = 0; Channel < Channels; ++Channel)
    {
        int32 Value;
        if (bShort)
        {
            const int32 Digit = HexDigitValue(Digits[Channel]);
            if (Digit < 0)
            {
                return FColor(0, 0, 0, 0);
            }
            // Multiplying by 17 repeats the digit: 8 becomes 0x88, which is 136.
            Value = Digit * 17;
        }
        else
        {
            const int32 High = HexDigitValue(Digits[Channel * 2]);
            const int32 Low = HexDigitValue(Digits[Channel * 2 + 1]);
            if (High < 0 || Low < 0)
            {
                return FColor(0, 0, 0, 0);
            }
            Value = High * 16 + Low;
        }
        Values[Channel] = static_cast<uint8>(Value);
    }
    return FColor(Values[0], Values[1], Values[2], Values[3]);
}

FColor FColor::MakeRandomColor()
{
    return FLinearColor::MakeRandomColor().ToFColor(true);
}

// ------------------------------------------------------------------------------- FLinearColor

FLinearColor::FLinearColor(const FColor& Color)
{
    // The colour channels are decoded from sRGB through the table; alpha is treated as linear and
    // only divided by 255.
    const std::array<float, 256>& Table = SRGBToLinearTable();
    R = Table[Color.R];
    G = Table[Color.G];
    B = Table[Color.B];
    A = Color.A / 255.0f;
}

FLinearColor FLinearColor::FromSRGBColor(const FColor& Color)
{
    return FLinearColor(Color);
}

FLinearColor FLinearColor::FromPow22Color(const FColor& Color)
{
    // This is a plain 2.2 power, not the piecewise sRGB curve, so results differ slightly from the
    // FColor constructor.
    const auto Decode = [](uint8 Channel) { return static_cast<float>(std::pow(Channel / 255.0, 2.2)); };
    return FLinearColor(Decode(Color.R), Decode(Color.G), Decode(Color.B), Color.A / 255.0f);
}

FColor FLinearColor::ToFColor(bool bSRGB) const
{
    const float ClampedA = FMath::Clamp(A, 0.0f, 1.0f);
    // Multiplying by 255.999 and flooring spreads [0, 1] evenly over the 256 byte values: 1.0
    // gives 255 and 0.5 gives 127.
    const uint8 OutA = static_cast<uint8>(FMath::FloorToInt(ClampedA * 255.999f));
    if (bSRGB)
    {
        return FColor(LinearToSRGBByte(R), LinearToSRGBByte(G), LinearToSRGBByte(B), OutA);
    }
    const auto Encode = [](float Channel)
    { return static_cast<uint8>(FMath::FloorToInt(FMath::Clamp(Channel, 0.0f, 1.0f) * 255.999f)); };
    return FColor(Encode(R), Encode(G), Encode(B), OutA);
}

FColor FLinearColor::QuantizeRound() const { return ColorQuantize::Round(*this); }

FColor FLinearColor::Quantize() const
{
    return FColor(QuantizeChannel(R, 0.0f), QuantizeChannel(G, 0.0f), QuantizeChannel(B, 0.0f), QuantizeChannel(A, 0.0f));
}

FLinearColor FLinearColor::LinearRGBToHSV() const
{
    const float RGBMin = FMath::Min3(R, G, B);
    const float RGBMax = FMath::Max3(R, G, B);
    const float RGBRange = RGBMax - RGBMin;

    float Hue = 0.0f;
    if (RGBRange > 0.0f)
    {
        if (RGBMax == R)
        {
            // Example: (1, 0, 0.5) has R as its maximum and a range of 1, so the hue is -30 + 360
            // = 330. Fmod sends pure red, which would be 360, to 0.
            Hue = FMath::Fmod((G - B) / RGBRange * 60.0f + 360.0f, 360.0f);
        }
        else if (RGBMax == G)
        {
            Hue = (B - R) / RGBRange * 60.0f + 120.0f;
        }
        else
        {
            Hue = (R - G) / RGBRange * 60.0f + 240.0f;
        }
    }
    const float Saturation = (RGBMax == 0.0f) ? 0.0f : RGBRange / RGBMax;
    // The result packs hue in degrees [0, 360) into R, saturation into G and value into B; alpha
    // is unchanged.
    return FLinearColor(Hue, Saturation, RGBMax, A);
}

FLinearColor FLinearColor::HSVToLinearRGB() const
{
    // Any hue wraps into [0, 360), negatives included: -30 becomes 330.
    float Hue = FMath::Fmod(R, 360.0f);
    if (Hue < 0.0f)
    {
        Hue += 360.0f;
    }
    const float Saturation = G;
    const float Value = B;

    // The hue circle is six sectors of 60 degrees; within each one channel is at Value, one at the
    // minimum and one moves linearly between them.
    const float Sector = Hue / 60.0f;
    const int32 SectorIndex = FMath::FloorToInt(Sector) % 6;
    const float Fraction = Sector - FMath::FloorToFloat(Sector);
    const float Min = Value * (1.0f - Saturation);
    const float Falling = Value * (1.0f - Fraction * Saturation);
    const float Rising = Value * (1.0f - (1.0f - Fraction) * Saturation);

    // Example: hue 90 with saturation 1 and value 1 gives sector 1.5, index 1, fraction 0.5,
    // Falling 0.5 and Min 0, so the result is (0.5, 1, 0).
    switch (SectorIndex)
    {
    case 0: return FLinearColor(Value, Rising, Min, A);
    case 1: return FLinearColor(Falling, Value, Min, A);
    case 2: return FLinearColor(Min, Value, Rising, A);
    case 3: return FLinearColor(Min, Falling, Value, A);
    case 4: return FLinearColor(Rising, Min, Value, A);
    default: return FLinearColor(Value, Min, Falling, A);
    }
}

FLinearColor FLinearColor::MakeFromHSV8(uint8 H, uint8 S, uint8 V)
{
    // H maps 0..255 onto 0..360 degrees, so both 0 and 255 land on red.
    return FLinearColor(H * 360.0f / 255.0f, S / 255.0f, V / 255.0f, 1.0f).HSVToLinearRGB();
}

FLinearColor FLinearColor::MakeRandomColor()
{
    const uint8 Hue = static_cast<uint8>(FMath::RandRange(0, 255));
    // Saturation and value are full, so only the hue varies.
    return MakeFromHSV8(Hue, 255, 255);
}

FLinearColor FLinearColor::LerpUsingHSV(const FLinearColor& From, const FLinearColor& To, float Progress)
{
    const FLinearColor FromHSV = From.LinearRGBToHSV();
    const FLinearColor ToHSV = To.LinearRGBToHSV();

    float FromHue = FromHSV.R;
    float ToHue = ToHSV.R;
    // Going the short way round: lift the smaller hue by a full turn when they are over half apart.
    if (FMath::Abs(FromHue - ToHue) > 180.0f)
    {
        if (ToHue > FromHue)
        {
            FromHue += 360.0f;
        }
        else
        {
            ToHue += 360.0f;
        }
    }
    // Example: going from 350 to 10, the gap is 340, so To becomes 370. Halfway gives 360, which
    // Fmod wraps to 0.
    float Hue = FMath::Fmod(FMath::Lerp(FromHue, ToHue, Progress), 360.0f);
    if (Hue < 0.0f)
    {
        Hue += 360.0f;
    }
    // Saturation, value and alpha are interpolated linearly in HSV space, and the result is
    // converted back to RGB.
    return FLinearColor(Hue, FMath::Lerp(FromHSV.G, ToHSV.G, Progress), FMath::Lerp(FromHSV.B, ToHSV.B, Progress),
                        FMath::Lerp(FromHSV.A, ToHSV.A, Progress))
        .HSVToLinearRGB();
}
