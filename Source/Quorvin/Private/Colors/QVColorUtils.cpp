#include "Colors/QVColorUtils.h"

#include <cmath>

namespace
{
constexpr float BrightnessExponent = 0.43f;
constexpr float InverseBrightnessExponent = 1.0f / BrightnessExponent;

float ClampAlpha(float Alpha)
{
    if (std::isnan(Alpha))
    {
        return 0.0f;
    }
    return FMath::Clamp(Alpha, 0.0f, 1.0f);
}

// Channel sums can be negative for colours that went through subtraction; the power curve is only
// defined for non-negative sums.
float Brightness(const FLinearColor& Color)
{
    const float Sum = FMath::Max(Color.R + Color.G + Color.B, 0.0f);
    return std::pow(Sum, BrightnessExponent);
}
}

namespace QVColorUtils
{
FLinearColor BlendColors(const FLinearColor& A, const FLinearColor& B, float Alpha)
{
    const float T = ClampAlpha(Alpha);
    const float S = 1.0f - T;

    const float R = S * A.R + T * B.R;
    const float G = S * A.G + T * B.G;
    const float Bl = S * A.B + T * B.B;

    const float BrightnessA = Brightness(A);
    const float BrightnessB = Brightness(B);
    const float TargetSum = std::pow(BrightnessA + (BrightnessB - BrightnessA) * T, InverseBrightnessExponent);

    // The mixed channels are scaled so that their sum becomes the target. Mixed-sign channels can
    // sum to zero or below even though one of them is lit; dividing by such a sum would flip the
    // colour or blow it up, so they take the even split, as unlit channels do. For channel sums
    // that are not negative the target never exceeds the mixed sum (the power curve lies below the
    // straight mix), so the scale is at most 1; a sum that cancels to nearly zero must not push it
    // past that either.
    const float MixedSum = R + G + Bl;
    const float Scale = MixedSum > 0.0f ? FMath::Min(TargetSum / MixedSum, 1.0f) : TargetSum / 3.0f;

    return FLinearColor(R * Scale, G * Scale, Bl * Scale, A.A + (B.A - A.A) * T);
}

FLinearColor LerpColor(const FLinearColor& A, const FLinearColor& B, float Alpha)
{
    const float S = 1.0f - Alpha;
    return FLinearColor(S * A.R + Alpha * B.R, S * A.G + Alpha * B.G, S * A.B + Alpha * B.B,
                        S * A.A + Alpha * B.A);
}

FLinearColor LerpColorWheel(const FLinearColor& Start, const FLinearColor& End, float Alpha, bool bClockwise)
{
    // The wheel runs from 0 to 359.
    constexpr float WheelEnd = 359.0f;
    const float T = ClampAlpha(Alpha);
    const FLinearColor HSV1 = Start.LinearRGBToHSV();
    const FLinearColor HSV2 = End.LinearRGBToHSV();
    const float H1 = HSV1.R;
    const float H2 = HSV2.R;

    float Hue;
    if (bClockwise)
    {
        const float Distance = H1 > H2 ? WheelEnd - H1 + H2 : H2 - H1;
        Hue = H1 + Distance * T;
        if (Hue > WheelEnd)
        {
            Hue -= WheelEnd;
        }
    }
    else
    {
        const float Distance = H1 >= H2 ? H1 - H2 : WheelEnd - H2 + H1;
        Hue = H1 - Distance * T;
        if (Hue < 0.0f)
        {
            Hue += WheelEnd;
        }
    }

    const FLinearColor HSV(Hue, HSV1.G + (HSV2.G - HSV1.G) * T, HSV1.B + (HSV2.B - HSV1.B) * T,
                           Start.A + (End.A - Start.A) * T);
    return HSV.HSVToLinearRGB();
}

void ColorOperation(EQuorvinColorOperation Op, float& Target, float Operand)
{
    switch (Op)
    {
    case EQuorvinColorOperation::Preserve:
        break;
    case EQuorvinColorOperation::Replace:
        Target = Operand;
        break;
    case EQuorvinColorOperation::Multiply:
        Target = Operand * Target;
        break;
    case EQuorvinColorOperation::Add:
        Target += Operand;
        break;
    case EQuorvinColorOperation::Subtract:
        Target -= Operand;
        break;
    }
}

void ColorOperation(EQuorvinColorOperation Op, EQuorvinColorChannel Channel, FLinearColor& Target,
                    const FLinearColor& Operand)
{
    const bool bRed = Channel == EQuorvinColorChannel::RGBA || Channel == EQuorvinColorChannel::RGB ||
                      Channel == EQuorvinColorChannel::R;
    const bool bGreen = Channel == EQuorvinColorChannel::RGBA || Channel == EQuorvinColorChannel::RGB ||
                        Channel == EQuorvinColorChannel::G;
    const bool bBlue = Channel == EQuorvinColorChannel::RGBA || Channel == EQuorvinColorChannel::RGB ||
                       Channel == EQuorvinColorChannel::B;
    const bool bAlpha = Channel == EQuorvinColorChannel::RGBA || Channel == EQuorvinColorChannel::A;
    if (bRed)
    {
        ColorOperation(Op, Target.R, Operand.R);
    }
    if (bGreen)
    {
        ColorOperation(Op, Target.G, Operand.G);
    }
    if (bBlue)
    {
        ColorOperation(Op, Target.B, Operand.B);
    }
    if (bAlpha)
    {
        ColorOperation(Op, Target.A, Operand.A);
    }
}

FLinearColor AlphaComposite(const FLinearColor& Top, const FLinearColor& Bottom)
{
    const float OutAlpha = 1.0f - (1.0f - Bottom.A) * (1.0f - Top.A);
    if (!(OutAlpha > 0.0f))
    {
        return FLinearColor::Transparent;
    }
    const float BottomWeight = Bottom.A * (1.0f - Top.A);
    return FLinearColor((Bottom.R * BottomWeight + Top.R * Top.A) / OutAlpha,
                        (Bottom.G * BottomWeight + Top.G * Top.A) / OutAlpha,
                        (Bottom.B * BottomWeight + Top.B * Top.A) / OutAlpha, OutAlpha);
}

void InvertColor(FLinearColor& Color)
{
    Color.R = 1.0f - Color.R;
    Color.G = 1.0f - Color.G;
    Color.B = 1.0f - Color.B;
}

void InvertColor(FColor& Color)
{
    Color.R = uint8(~Color.R);
    Color.G = uint8(~Color.G);
    Color.B = uint8(~Color.B);
}

bool StringToColor(FLinearColor& Out, const FString& R, const FString& G, const FString& B, const FString& A)
{
    if (!R.IsNumeric() || !G.IsNumeric() || !B.IsNumeric())
    {
        return false;
    }
    if (!A.IsEmpty() && !A.IsNumeric())
    {
        return false;
    }
    auto Parse = [](const FString& Text) { return FMath::Clamp(FCString::Atof(*Text), 0.0f, 1.0f); };
    Out.R = Parse(R);
    Out.G = Parse(G);
    Out.B = Parse(B);
    Out.A = A.IsEmpty() ? 1.0f : Parse(A);
    return true;
}
}
