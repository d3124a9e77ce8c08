#pragma once

// FColor: 8-bit sRGB colour, laid out in memory as B, G, R, A (a little-endian ARGB word).
// FLinearColor: float linear-space colour.
//
// Converting FColor to FLinearColor (the constructor, FromSRGBColor) decodes the sRGB curve;
// ToFColor(true) encodes it again. ReinterpretAsLinear and QuantizeRound/Quantize move between
// the two types without any curve.

#include "HAL/Platform.h"
#include "Containers/UnrealString.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"
#include "Math/Vector4.h"
#include "Templates/TypeHash.h"

#include <type_traits>

struct CORE_API FColor
{
    uint8 B = 0;
    uint8 G = 0;
    uint8 R = 0;
    uint8 A = 0;

    static const FColor White;
    static const FColor Black;
    static const FColor Transparent;
    static const FColor Red;
    static const FColor Green;
    static const FColor Blue;
    static const FColor Yellow;
    static const FColor Cyan;
    static const FColor Magenta;
    static const FColor Orange;
    static const FColor Purple;
    static const FColor Turquoise;
    static const FColor Silver;
    static const FColor Emerald;

    // All channels 0, alpha included.
    constexpr FColor() = default;
    explicit constexpr FColor(EForceInit) {}
    constexpr FColor(uint8 InR, uint8 InG, uint8 InB, uint8 InA = 255) : B(InB), G(InG), R(InR), A(InA) {}
    // From a packed ARGB word (the value DWColor returns).
    explicit constexpr FColor(uint32 InColor)
        : B(uint8(InColor & 0xFF)), G(uint8((InColor >> 8) & 0xFF)), R(uint8((InColor >> 16) & 0xFF)),
          A(uint8((InColor >> 24) & 0xFF))
    {
    }

    // The four bytes as one word, A in the high byte and B in the low byte: the colour's memory
    // read as a little-endian uint32. Read-only here; assign FColor(Word) to set it.
    constexpr uint32 DWColor() const { return ToPackedARGB(); }

    constexpr uint32 ToPackedARGB() const { return (uint32(A) << 24) | (uint32(R) << 16) | (uint32(G) << 8) | uint32(B); }
    constexpr uint32 ToPackedABGR() const { return (uint32(A) << 24) | (uint32(B) << 16) | (uint32(G) << 8) | uint32(R); }
    constexpr uint32 ToPackedRGBA() const { return (uint32(R) << 24) | (uint32(G) << 16) | (uint32(B) << 8) | uint32(A); }
    constexpr uint32 ToPackedBGRA() const { return (uint32(B) << 24) | (uint32(G) << 16) | (uint32(R) << 8) | uint32(A); }

    constexpr bool operator==(const FColor& C) const { return R == C.R && G == C.G && B == C.B && A == C.A; }
    constexpr bool operator!=(const FColor& C) const { return !(*this == C); }
    // Adds channel by channel, saturating at 255.
    FColor& operator+=(const FColor& C)
    {
        R = uint8(FMath::Min(int32(R) + int32(C.R), 255));
        G = uint8(FMath::Min(int32(G) + int32(C.G), 255));
        B = uint8(FMath::Min(int32(B) + int32(C.B), 255));
        A = uint8(FMath::Min(int32(A) + int32(C.A), 255));
        return *this;
    }

    constexpr FColor WithAlpha(uint8 Alpha) const { return FColor(R, G, B, Alpha); }
    // Each channel divided by 255, with no sRGB decoding.
    FLinearColor ReinterpretAsLinear() const;

    // "RRGGBBAA" in upper-case hex.
    FString ToHex() const;
    // Reads "RGB", "RGBA", "RRGGBB" or "RRGGBBAA", with or without a leading '#'; a missing alpha
    // is 255. Anything else (wrong length, a non-hex digit) gives FColor(0, 0, 0, 0).
    static FColor FromHex(const FString& HexString);
    static FColor MakeRandomColor();

    FString ToString() const { return FString::Printf(TEXT("(R=%i,G=%i,B=%i,A=%i)"), R, G, B, A); }
};

inline constexpr FColor FColor::White(255, 255, 255);
inline constexpr FColor FColor::Black(0, 0, 0);
inline constexpr FColor FColor::Transparent(0, 0, 0, 0);
inline constexpr FColor FColor::Red(255, 0, 0);
inline constexpr FColor FColor::Green(0, 255, 0);
inline constexpr FColor FColor::Blue(0, 0, 255);
inline constexpr FColor FColor::Yellow(255, 255, 0);
inline constexpr FColor FColor::Cyan(0, 255, 255);
inline constexpr FColor FColor::Magenta(255, 0, 255);
inline constexpr FColor FColor::Orange(243, 156, 18);
inline constexpr FColor FColor::Purple(169, 7, 228);
inline constexpr FColor FColor::Turquoise(26, 188, 156);
inline constexpr FColor FColor::Silver(189, 195, 199);
inline constexpr FColor FColor::Emerald(46, 204, 113);

inline uint32 GetTypeHash(const FColor& Color)
{
    return Color.DWColor();
}

struct CORE_API FLinearColor
{
    float R = 0;
    float G = 0;
    float B = 0;
    float A = 0;

    static const FLinearColor White;
    static const FLinearColor Gray;
    static const FLinearColor Black;
    static const FLinearColor Transparent;
    static const FLinearColor Red;
    static const FLinearColor Green;
    static const FLinearColor Blue;
    static const FLinearColor Yellow;

    // All channels 0, alpha included.
    constexpr FLinearColor() = default;
    explicit constexpr FLinearColor(EForceInit) {}
    constexpr FLinearColor(float InR, float InG, float InB, float InA = 1.0f) : R(InR), G(InG), B(InB), A(InA) {}
    // Decodes the sRGB curve (exactly, through a table of the 256 values); alpha is linear.
    FLinearColor(const FColor& Color);
    explicit constexpr FLinearColor(const FVector& V) : R(float(V.X)), G(float(V.Y)), B(float(V.Z)), A(1.0f) {}
    explicit constexpr FLinearColor(const FVector3f& V) : R(V.X), G(V.Y), B(V.Z), A(1.0f) {}
    explicit constexpr FLinearColor(const FVector4& V) : R(float(V.X)), G(float(V.Y)), B(float(V.Z)), A(float(V.W)) {}
    explicit constexpr FLinearColor(const FVector4f& V) : R(V.X), G(V.Y), B(V.Z), A(V.W) {}

    static FLinearColor FromSRGBColor(const FColor& Color);
    // Decodes with a plain 2.2 gamma instead of the sRGB curve.
    static FLinearColor FromPow22Color(const FColor& Color);

    // Clamps to [0, 1]. With bSRGB the colour channels are encoded with the sRGB curve and rounded
    // to nearest; without it each channel becomes floor(value * 255.999). Alpha is never encoded.
    FColor ToFColor(bool bSRGB) const;
    FColor ToFColorSRGB() const { return ToFColor(true); }
    // No curve: clamp(trunc(value * 255 + 0.5)) per channel.
    FColor QuantizeRound() const;
    // No curve: clamp(trunc(value * 255)) per channel.
    FColor Quantize() const;

    // Reads this colour as RGB and returns (hue in degrees [0, 360), saturation, value, alpha) in
    // (R, G, B, A).
    FLinearColor LinearRGBToHSV() const;
    // Reads this colour as (hue in degrees, saturation, value, alpha) and returns RGB. Hues outside
    // [0, 360) wrap.
    FLinearColor HSVToLinearRGB() const;
    // Hue, saturation and value each scaled from 0..255 (hue 255 is 360 degrees); alpha 1.
    static FLinearColor MakeFromHSV8(uint8 H, uint8 S, uint8 V);
    // A fully saturated, full-value colour of random hue.
    static FLinearColor MakeRandomColor();
    // Interpolates in HSV, taking the hue the short way round the circle.
    static FLinearColor LerpUsingHSV(const FLinearColor& From, const FLinearColor& To, float Progress);

    float& Component(int32 Index) { return Index == 0 ? R : (Index == 1 ? G : (Index == 2 ? B : A)); }
    float Component(int32 Index) const { return Index == 0 ? R : (Index == 1 ? G : (Index == 2 ? B : A)); }

    constexpr FLinearColor operator+(const FLinearColor& C) const { return FLinearColor(R + C.R, G + C.G, B + C.B, A + C.A); }
    constexpr FLinearColor operator-(const FLinearColor& C) const { return FLinearColor(R - C.R, G - C.G, B - C.B, A - C.A); }
    constexpr FLinearColor operator*(const FLinearColor& C) const { return FLinearColor(R * C.R, G * C.G, B * C.B, A * C.A); }
    constexpr FLinearColor operator/(const FLinearColor& C) const { return FLinearColor(R / C.R, G / C.G, B / C.B, A / C.A); }
    template <typename FArg, std::enable_if_t<std::is_arithmetic_v<FArg>, int> = 0>
    constexpr FLinearColor operator*(FArg Scalar) const
    {
        const float S = float(Scalar);
        return FLinearColor(R * S, G * S, B * S, A * S);
    }
    template <typename FArg, std::enable_if_t<std::is_arithmetic_v<FArg>, int> = 0>
    constexpr FLinearColor operator/(FArg Scalar) const
    {
        const float Inv = 1.0f / float(Scalar);
        return FLinearColor(R * Inv, G * Inv, B * Inv, A * Inv);
    }
    template <typename FArg, std::enable_if_t<std::is_arithmetic_v<FArg>, int> = 0>
    friend constexpr FLinearColor operator*(FArg Scalar, const FLinearColor& Color) { return Color * Scalar; }
    FLinearColor& operator+=(const FLinearColor& C) { *this = *this + C; return *this; }
    FLinearColor& operator-=(const FLinearColor& C) { *this = *this - C; return *this; }
    FLinearColor& operator*=(const FLinearColor& C) { *this = *this * C; return *this; }
    FLinearColor& operator/=(const FLinearColor& C) { *this = *this / C; return *this; }
    template <typename FArg, std::enable_if_t<std::is_arithmetic_v<FArg>, int> = 0>
    FLinearColor& operator*=(FArg Scalar) { *this = *this * Scalar; return *this; }
    template <typename FArg, std::enable_if_t<std::is_arithmetic_v<FArg>, int> = 0>
    FLinearColor& operator/=(FArg Scalar) { *this = *this / Scalar; return *this; }

    constexpr bool operator==(const FLinearColor& C) const { return R == C.R && G == C.G && B == C.B && A == C.A; }
    constexpr bool operator!=(const FLinearColor& C) const { return !(*this == C); }
    bool Equals(const FLinearColor& C, float Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return FMath::Abs(R - C.R) < Tolerance && FMath::Abs(G - C.G) < Tolerance &&
               FMath::Abs(B - C.B) < Tolerance && FMath::Abs(A - C.A) < Tolerance;
    }

    // Every channel, alpha included, clamped to [InMin, InMax].
    FLinearColor GetClamped(float InMin = 0.0f, float InMax = 1.0f) const
    {
        return FLinearColor(FMath::Clamp(R, InMin, InMax), FMath::Clamp(G, InMin, InMax),
                            FMath::Clamp(B, InMin, InMax), FMath::Clamp(A, InMin, InMax));
    }
    constexpr FLinearColor CopyWithNewOpacity(float NewOpacity) const { return FLinearColor(R, G, B, NewOpacity); }
    // Rec. 601-style weights, as the engine uses.
    constexpr float GetLuminance() const { return R * 0.3f + G * 0.59f + B * 0.11f; }
    constexpr float GetMax() const { return FMath::Max(FMath::Max(FMath::Max(R, G), B), A); }
    constexpr float GetMin() const { return FMath::Min(FMath::Min(FMath::Min(R, G), B), A); }
    bool IsAlmostBlack() const
    {
        return FMath::Square(R) < UE_DELTA && FMath::Square(G) < UE_DELTA && FMath::Square(B) < UE_DELTA;
    }
    // Moves toward the grey of equal luminance by Desaturation (0..1). As in the engine, that grey
    // has alpha 0, so full desaturation also clears the alpha.
    FLinearColor Desaturate(float Desaturation) const
    {
        const float Lum = GetLuminance();
        return FMath::Lerp(*this, FLinearColor(Lum, Lum, Lum, 0), Desaturation);
    }
    // Euclidean distance over all four channels.
    static float Dist(const FLinearColor& V1, const FLinearColor& V2)
    {
        return FMath::Sqrt(FMath::Square(V2.R - V1.R) + FMath::Square(V2.G - V1.G) + FMath::Square(V2.B - V1.B) +
                           FMath::Square(V2.A - V1.A));
    }

    FString ToString() const
    {
        return FString::Printf(TEXT("(R=%f,G=%f,B=%f,A=%f)"), double(R), double(G), double(B), double(A));
    }
};

inline constexpr FLinearColor FLinearColor::White(1.0f, 1.0f, 1.0f);
inline constexpr FLinearColor FLinearColor::Gray(0.5f, 0.5f, 0.5f);
inline constexpr FLinearColor FLinearColor::Black(0.0f, 0.0f, 0.0f);
inline constexpr FLinearColor FLinearColor::Transparent(0.0f, 0.0f, 0.0f, 0.0f);
inline constexpr FLinearColor FLinearColor::Red(1.0f, 0.0f, 0.0f);
inline constexpr FLinearColor FLinearColor::Green(0.0f, 1.0f, 0.0f);
inline constexpr FLinearColor FLinearColor::Blue(0.0f, 0.0f, 1.0f);
inline constexpr FLinearColor FLinearColor::Yellow(1.0f, 1.0f, 0.0f);

inline uint32 GetTypeHash(const FLinearColor& Color)
{
    return HashCombine(HashCombine(GetTypeHash(Color.R), GetTypeHash(Color.G)),
                       HashCombine(GetTypeHash(Color.B), GetTypeHash(Color.A)));
}
