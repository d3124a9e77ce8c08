#pragma once

// How a material shades on the CPU. A material is a row kernel: a plain function that fills one
// row span of the target with colours, reading the draw's parameter values (captured when the
// draw was queued) through the shade context and sampling textures through FTextureSampler.
// The draw calls the kernel once per row, on the thread pool, rows in parallel. A material may
// also have a prepare function, run once per draw before any row: what it derives from the
// parameters (tables, constants) every row then reads through the context's DrawData.

#include "CoreMinimal.h"
#include "TextureImage.h"

#include <cstring>

// Samples one texture image. An empty sampler (no image: an unset parameter or a released
// texture) reads transparent black everywhere. Coordinates outside the image follow the address
// modes (clamp, wrap or mirror).
class ENGINE_API FTextureSampler
{
public:
    FTextureSampler() = default;
    FTextureSampler(TSharedPtr<const FTextureImage> InImage, TextureFilter InFilter, TextureAddress InAddressX,
                    TextureAddress InAddressY);

    bool IsValid() const { return Image.IsValid(); }
    int32 GetSizeX() const { return SizeX; }
    int32 GetSizeY() const { return SizeY; }
    const FTextureImage* GetImage() const { return Image.Get(); }
    TextureFilter GetFilter() const { return Filter; }
    TextureAddress GetAddressX() const { return AddressX; }
    TextureAddress GetAddressY() const { return AddressY; }
    // The pixels of a 32-bit float image, row by row; null for other images and an empty sampler.
    const FLinearColor* GetFloatPixels() const { return Pixels; }
    // The pixels of a half float image, row by row; null for other images and an empty sampler.
    const FFloat16Color* GetHalfPixels() const { return HalfPixels; }
    // The bytes of a byte image (whole blocks of its format, row by row); null for float images
    // and an empty sampler.
    const uint8* GetBytes() const { return Bytes; }
    EPixelFormat GetFormat() const { return Format; }
    bool IsSRGB() const { return bSRGB; }

    // The texel at (X, Y), after the address modes.
    FLinearColor Texel(int32 X, int32 Y) const
    {
        if (SizeX <= 0)
        {
            return FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
        }
        X = Address(X, SizeX, AddressX);
        Y = Address(Y, SizeY, AddressY);
        if (Pixels != nullptr)
        {
            return Pixels[int64(Y) * SizeX + X];
        }
        if (HalfPixels != nullptr)
        {
            return HalfPixels[int64(Y) * SizeX + X].GetFloats();
        }
        if (Format == PF_A32B32G32R32F && Bytes != nullptr)
        {
            FLinearColor Texel;
            std::memcpy(&Texel, Bytes + (int64(Y) * SizeX + X) * sizeof(FLinearColor), sizeof(FLinearColor));
            return Texel;
        }
        if (Format == PF_B8G8R8A8 && Bytes != nullptr)
        {
            const uint8* P = Bytes + (int64(Y) * SizeX + X) * 4;
            if (bSRGB)
            {
                return FLinearColor(GSRGBToLinearTable[P[2]], GSRGBToLinearTable[P[1]], GSRGBToLinearTable[P[0]],
                                    P[3] * (1.0f / 255.0f));
            }
            return FLinearColor(P[2] * (1.0f / 255.0f), P[1] * (1.0f / 255.0f), P[0] * (1.0f / 255.0f), P[3] * (1.0f / 255.0f));
        }
        return DecodeTexel(*Image, X, Y);
    }

    // The texel whose area holds (U, V) (0..1 across the image).
    FLinearColor SampleNearest(float U, float V) const
    {
        return Texel(FloorToInt(U * static_cast<float>(SizeX)), FloorToInt(V * static_cast<float>(SizeY)));
    }

    // Bilinear interpolation between the four texel centres around (U, V).
    FLinearColor SampleLinear(float U, float V) const
    {
        const float PX = U * static_cast<float>(SizeX) - 0.5f;
        const float PY = V * static_cast<float>(SizeY) - 0.5f;
        const int32 X0 = FloorToInt(PX);
        const int32 Y0 = FloorToInt(PY);
        const float FX = PX - static_cast<float>(X0);
        const float FY = PY - static_cast<float>(Y0);
        const FLinearColor A = Texel(X0, Y0);
        const FLinearColor B = Texel(X0 + 1, Y0);
        const FLinearColor C = Texel(X0, Y0 + 1);
        const FLinearColor D = Texel(X0 + 1, Y0 + 1);
        const FLinearColor Top = A + (B - A) * FX;
        const FLinearColor Bottom = C + (D - C) * FX;
        return Top + (Bottom - Top) * FY;
    }

    // Nearest for TF_Nearest, bilinear otherwise.
    FLinearColor Sample(float U, float V) const
    {
        return Filter == TF_Nearest ? SampleNearest(U, V) : SampleLinear(U, V);
    }

private:
    static int32 FloorToInt(float Value)
    {
        const int32 Truncated = static_cast<int32>(Value);
        return static_cast<float>(Truncated) > Value ? Truncated - 1 : Truncated;
    }

    static int32 Address(int32 Coord, int32 Size, TextureAddress Mode)
    {
        if (Coord >= 0 && Coord < Size)
        {
            return Coord;
        }
        if (Mode == TA_Wrap)
        {
            const int32 M = Coord % Size;
            return M < 0 ? M + Size : M;
        }
        if (Mode == TA_Mirror)
        {
            const int32 Period = Size * 2;
            int32 M = Coord % Period;
            M = M < 0 ? M + Period : M;
            return M < Size ? M : Period - 1 - M;
        }
        return Coord < 0 ? 0 : Size - 1;
    }

    TSharedPtr<const FTextureImage> Image;
    const FLinearColor* Pixels = nullptr;
    const FFloat16Color* HalfPixels = nullptr;
    const uint8* Bytes = nullptr;
    int32 SizeX = 0;
    int32 SizeY = 0;
    EPixelFormat Format = PF_Unknown;
    bool bSRGB = false;
    TextureFilter Filter = TF_Default;
    TextureAddress AddressX = TA_Clamp;
    TextureAddress AddressY = TA_Clamp;
};

// The parameter values of one draw, resolved through the material instance chain (instance
// values over parent values over material defaults).
struct ENGINE_API FMaterialParameterSnapshot
{
    // Later entries of the same name replace earlier ones.
    void SetScalar(FName Name, float Value);
    void SetVector(FName Name, const FLinearColor& Value);
    void SetTexture(FName Name, FTextureSampler Sampler);

    // Unset parameters read 0, transparent black and an empty sampler.
    float GetScalar(FName Name) const;
    FLinearColor GetVector(FName Name) const;
    const FTextureSampler& GetTexture(FName Name) const;

    TArray<TPair<FName, float>> Scalars;
    TArray<TPair<FName, FLinearColor>> Vectors;
    TArray<TPair<FName, FTextureSampler>> Textures;
};

// What a material's prepare function derives for one draw; materials derive their own types.
struct ENGINE_API FMaterialDrawData
{
    virtual ~FMaterialDrawData() = default;
};

// What a row kernel sees of its draw.
struct ENGINE_API FMaterialShadeContext
{
    const FMaterialParameterSnapshot* Parameters = nullptr;
    // The material's prepared data for this draw (null without a prepare function).
    TSharedPtr<const FMaterialDrawData> DrawData;
    // The whole target, in pixels.
    int32 TargetSizeX = 0;
    int32 TargetSizeY = 0;
    // The tile being drawn: its pixel rectangle and the UVs at its corners.
    int32 TileX = 0;
    int32 TileY = 0;
    int32 TileSizeX = 0;
    int32 TileSizeY = 0;
    FVector2D UV0 = FVector2D(0.0, 0.0);
    FVector2D UV1 = FVector2D(1.0, 1.0);
    // Whether the kernel may write its out row past the caches: the row is the target's own
    // memory, and the target is far larger than the caches (a later pass reads it from memory
    // anyway). Not for a short row the draw converts at once (for half targets), nor for a small
    // target, which stays in the caches for the pass that reads it next.
    bool bOutRowIsTarget = true;

    float GetScalar(FName Name) const { return Parameters->GetScalar(Name); }
    FLinearColor GetVector(FName Name) const { return Parameters->GetVector(Name); }
    const FTextureSampler& GetTexture(FName Name) const { return Parameters->GetTexture(Name); }

    // The UV at the centre of target pixel column X / row Y.
    float PixelU(int32 X) const
    {
        return static_cast<float>(UV0.X + (UV1.X - UV0.X) * ((X - TileX) + 0.5) / TileSizeX);
    }
    float PixelV(int32 Y) const
    {
        return static_cast<float>(UV0.Y + (UV1.Y - UV0.Y) * ((Y - TileY) + 0.5) / TileSizeY);
    }
};

// Fills OutRow[0 .. X1 - X0) with the colours of target pixels X0 .. X1 - 1 of row Y.
using FMaterialRowKernel = void (*)(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow);

// Fills OutRow[0 .. X1 - X0) with the halves of the colours that the material's row kernel gives
// pixels X0 .. X1 - 1 of row Y (each channel rounded to the nearest half, ties to even), written
// straight into a half target's row.
using FMaterialHalfRowKernel = void (*)(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FFloat16Color* OutRow);

// Two draws of one material that pair (FMaterialPairing), drawn in one pass on the CPU: fills
// OutFirst and OutSecond with what the half row kernel gives row Y, pixels X0 .. X1 - 1, of each
// draw, sharing what the two read alike.
using FMaterialPairedHalfRowKernel = void (*)(const FMaterialShadeContext& First, const FMaterialShadeContext& Second, int32 Y, int32 X0,
                                              int32 X1, FFloat16Color* OutFirst, FFloat16Color* OutSecond);

// Derives a draw's shared data from its context (parameters, target and tile); may return null.
using FMaterialDrawPrepare = TSharedPtr<const FMaterialDrawData> (*)(const FMaterialShadeContext& Context);

// Derives the second draw's data of a pair for the paired kernel from its context, given the
// first draw's prepared context: it may take over what the first derived from the values they
// share. Null where the paired kernel cannot shade the pair (each draw then runs its own kernel).
using FMaterialPairPrepare = TSharedPtr<const FMaterialDrawData> (*)(const FMaterialShadeContext& Second, const FMaterialShadeContext& First);

// Sets Context.DrawData with Prepare (when there is one), once per draw before its rows.
inline void PrepareMaterialDraw(FMaterialShadeContext& Context, FMaterialDrawPrepare Prepare)
{
    Context.DrawData = Prepare != nullptr ? Prepare(Context) : TSharedPtr<const FMaterialDrawData>();
}
