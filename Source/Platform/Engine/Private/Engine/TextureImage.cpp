#include "TextureImage.h"

#include "Async/ParallelFor.h"
#include "HAL/PlatformMemory.h"

#include <algorithm>
#include <cstring>

namespace
{
struct FSRGBTable
{
    float Values[256];

    FSRGBTable()
    {
        for (int32 I = 0; I < 256; ++I)
        {
            const uint8 V = static_cast<uint8>(I);
            Values[I] = FLinearColor::FromSRGBColor(FColor(V, V, V, 255)).R;
        }
    }
};

const FSRGBTable& SRGBTable()
{
    static const FSRGBTable Table;
    return Table;
}

float ReadFloat(const uint8* P)
{
    float Value;
    std::memcpy(&Value, P, sizeof(Value));
    return Value;
}

float ReadHalf(const uint8* P)
{
    uint16 Half;
    std::memcpy(&Half, P, sizeof(Half));
    return HalfToFloat(Half);
}
} // namespace

const float* const GSRGBToLinearTable = SRGBTable().Values;

namespace
{
std::atomic<uint64> GNextImageRevision{1};
} // namespace

void FTextureImage::MarkWritten()
{
    Revision.store(GNextImageRevision.fetch_add(1, std::memory_order_relaxed), std::memory_order_release);
}

FTextureImage::FTextureImage(int32 InSizeX, int32 InSizeY, EPixelFormat InFormat, bool bInSRGB)
    : SizeX(InSizeX), SizeY(InSizeY), Format(InFormat), bSRGB(bInSRGB)
{
    Bytes.SetNumZeroed(static_cast<int32>(CalcTextureMipBytes(InSizeX, InSizeY, InFormat)));
    MarkWritten();
}

FTextureImage::FTextureImage(int32 InSizeX, int32 InSizeY, const FLinearColor& Fill)
    : SizeX(InSizeX), SizeY(InSizeY), Format(PF_A32B32G32R32F), bFloat(true)
{
    // A size below zero on either side makes an empty image, as it always has.
    const int32 Columns = FMath::Max(InSizeX, 0);
    const int32 Rows = FMath::Max(InSizeY, 0);
    Pixels.SetNumUninitialized(Columns * Rows);
    FillLinearPixels(Pixels.GetData(), Columns, FIntRect(0, 0, Columns, Rows), Fill);
    MarkWritten();
}

void FillLinearPixels(FLinearColor* Pixels, int32 Width, const FIntRect& Rect, const FLinearColor& Color)
{
    if (Rect.Width() <= 0 || Rect.Height() <= 0)
    {
        return;
    }
    const auto FillRow = [Pixels, Width, &Rect, &Color](int32 RowIndex)
    {
        FLinearColor* Row = Pixels + static_cast<int64>(Rect.Min.Y + RowIndex) * Width;
        std::fill(Row + Rect.Min.X, Row + Rect.Max.X, Color);
    };
    // Below this many pixels handing rows to the pool costs more than filling them.
    constexpr int64 MinParallelPixels = 256 * 256;
    if (static_cast<int64>(Rect.Width()) * Rect.Height() < MinParallelPixels)
    {
        for (int32 RowIndex = 0; RowIndex < Rect.Height(); ++RowIndex)
        {
            FillRow(RowIndex);
        }
        return;
    }
    // The rows' pages are mapped in one go first: a fresh image would otherwise fault page by page.
    FLinearColor* const First = Pixels + static_cast<int64>(Rect.Min.Y) * Width + Rect.Min.X;
    const FLinearColor* const End = Pixels + static_cast<int64>(Rect.Max.Y - 1) * Width + Rect.Max.X;
    FPlatformMemory::PrefaultForWrite(First, static_cast<SIZE_T>(End - First) * sizeof(FLinearColor));
    ParallelFor(Rect.Height(), FillRow);
}

float HalfToFloat(uint16 Half)
{
    const uint32 Sign = (Half & 0x8000u) << 16;
    const uint32 Exponent = (Half >> 10) & 0x1F;
    uint32 Mantissa = Half & 0x3FF;
    uint32 Bits;
    if (Exponent == 0)
    {
        if (Mantissa == 0)
        {
            Bits = Sign;
        }
        else
        {
            // Subnormal: normalise it.
            int32 E = -1;
            do
            {
                ++E;
                Mantissa <<= 1;
            } while ((Mantissa & 0x400) == 0);
            Bits = Sign | (static_cast<uint32>(127 - 15 - E) << 23) | ((Mantissa & 0x3FF) << 13);
        }
    }
    else if (Exponent == 31)
    {
        Bits = Sign | 0x7F800000u | (Mantissa << 13);
    }
    else
    {
        Bits = Sign | ((Exponent + 127 - 15) << 23) | (Mantissa << 13);
    }
    float Value;
    std::memcpy(&Value, &Bits, sizeof(Value));
    return Value;
}

uint16 FloatToHalf(float Value)
{
    uint32 Bits;
    std::memcpy(&Bits, &Value, sizeof(Bits));
    const uint16 Sign = static_cast<uint16>((Bits >> 16) & 0x8000u);
    const int32 Exponent = static_cast<int32>((Bits >> 23) & 0xFF) - 127 + 15;
    const uint32 Mantissa = Bits & 0x7FFFFFu;
    if (((Bits >> 23) & 0xFF) == 0xFF)
    {
        return static_cast<uint16>(Sign | 0x7C00u | (Mantissa ? 0x200u : 0u));
    }
    if (Exponent >= 31)
    {
        return static_cast<uint16>(Sign | 0x7C00u);
    }
    if (Exponent <= 0)
    {
        if (Exponent < -10)
        {
            return Sign;
        }
        const uint32 Full = Mantissa | 0x800000u;
        const uint32 Shift = static_cast<uint32>(14 - Exponent);
        uint32 Half = Full >> Shift;
        // Round to nearest.
        if ((Full >> (Shift - 1)) & 1u)
        {
            ++Half;
        }
        return static_cast<uint16>(Sign | Half);
    }
    uint32 Half = (static_cast<uint32>(Exponent) << 10) | (Mantissa >> 13);
    if (Mantissa & 0x1000u)
    {
        ++Half;
    }
    return static_cast<uint16>(Sign | Half);
}

FLinearColor DecodeTexel(const FTextureImage& Image, int32 X, int32 Y)
{
    if (X < 0 || Y < 0 || X >= Image.SizeX || Y >= Image.SizeY)
    {
        return FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
    }
    const int64 Index = int64(Y) * Image.SizeX + X;
    if (Image.bFloat)
    {
        return Image.Pixels[static_cast<int32>(Index)];
    }
    const int32 PixelBytes = GetPixelFormatBytes(Image.Format);
    if (PixelBytes == 0 || (Index + 1) * PixelBytes > Image.Bytes.Num())
    {
        return FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
    }
    const uint8* P = Image.Bytes.GetData() + Index * PixelBytes;
    auto Channel = [&Image](uint8 V) { return Image.bSRGB ? GSRGBToLinearTable[V] : V * (1.0f / 255.0f); };
    switch (Image.Format)
    {
    case PF_B8G8R8A8: return FLinearColor(Channel(P[2]), Channel(P[1]), Channel(P[0]), P[3] * (1.0f / 255.0f));
    case PF_R8G8B8A8: return FLinearColor(Channel(P[0]), Channel(P[1]), Channel(P[2]), P[3] * (1.0f / 255.0f));
    case PF_G8: return FLinearColor(Channel(P[0]), Channel(P[0]), Channel(P[0]), 1.0f);
    case PF_R32_FLOAT: return FLinearColor(ReadFloat(P), 0.0f, 0.0f, 1.0f);
    case PF_A32B32G32R32F: return FLinearColor(ReadFloat(P), ReadFloat(P + 4), ReadFloat(P + 8), ReadFloat(P + 12));
    case PF_FloatRGBA: return FLinearColor(ReadHalf(P), ReadHalf(P + 2), ReadHalf(P + 4), ReadHalf(P + 6));
    default: return FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
    }
}

bool ReadTextureImagePixels(const FTextureImage& Image, TArray<FColor>& Out, bool bLinearToGamma)
{
    Out.Reset();
    if (!Image.bFloat && GetPixelFormatBytes(Image.Format) == 0)
    {
        return false;
    }
    Out.SetNumUninitialized(Image.SizeX * Image.SizeY);
    if (!Image.bFloat && (Image.Format == PF_B8G8R8A8 || Image.Format == PF_R8G8B8A8 || Image.Format == PF_G8))
    {
        for (int32 I = 0; I < Out.Num(); ++I)
        {
            const uint8* P = Image.Bytes.GetData() + int64(I) * GetPixelFormatBytes(Image.Format);
            switch (Image.Format)
            {
            case PF_B8G8R8A8: Out[I] = FColor(P[2], P[1], P[0], P[3]); break;
            case PF_R8G8B8A8: Out[I] = FColor(P[0], P[1], P[2], P[3]); break;
            default: Out[I] = FColor(P[0], P[0], P[0], 255); break;
            }
        }
        return true;
    }
    for (int32 Y = 0; Y < Image.SizeY; ++Y)
    {
        for (int32 X = 0; X < Image.SizeX; ++X)
        {
            const FLinearColor Linear = Image.bFloat ? Image.Pixels[Y * Image.SizeX + X] : DecodeTexel(Image, X, Y);
            Out[Y * Image.SizeX + X] = Linear.ToFColor(bLinearToGamma);
        }
    }
    return true;
}
