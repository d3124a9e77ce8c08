/*
 * Decides whether two material draws may run as one pair, and whether a draw may be held back
 * while it waits for such a partner. Two draws pair only under these conditions: they share a
 * shader that has pairing rules; they write two different targets of equal size and half-precision
 * at the same tile placement; neither draw samples either target; and they agree on every
 * parameter the pairing does not exempt. Names in the pairing's FromFirst set, or keys of its
 * PerDraw list, are exempt from the comparison.
 */
#include "Materials/MaterialPairingRules.h"

#include <algorithm>
#include <cstring>

namespace
{
// Compares bit patterns, so identical NaNs match while 0.0 and -0.0 differ.
bool SameBits(float A, float B) { return std::memcmp(&A, &B, sizeof(float)) == 0; }

bool SameSampler(const FTextureSampler& A, const FTextureSampler& B)
{
    // Samplers match on image identity, not image contents, together with size, address modes and
    // filter.
    return A.GetImage() == B.GetImage() && A.GetSizeX() == B.GetSizeX() && A.GetSizeY() == B.GetSizeY() &&
           A.GetAddressX() == B.GetAddressX() && A.GetAddressY() == B.GetAddressY() && A.GetFilter() == B.GetFilter();
}

bool IsExempt(const FMaterialPairing& Pairing, FName Name)
{
    return Pairing.FromFirst.Contains(Name) ||
           std::any_of(Pairing.PerDraw.begin(), Pairing.PerDraw.end(), [Name](const TPair<FName, FName>& Entry) { return Entry.Key == Name; });
}

// Every value of A that is not exempt reads the same in B (unset values read as their defaults).
bool SameShared(const FMaterialPairing& Pairing, const FMaterialParameterSnapshot& A, const FMaterialParameterSnapshot& B)
{
    // Only A's names are walked, which is why Pairs runs this check in both directions.
    for (const TPair<FName, float>& Entry : A.Scalars)
    {
        if (!IsExempt(Pairing, Entry.Key) && !SameBits(A.GetScalar(Entry.Key), B.GetScalar(Entry.Key)))
        {
            return false;
        }
    }
    for (const TPair<FName, FLinearColor>& Entry : A.Vectors)
    {
        const FLinearColor X = A.GetVector(Entry.Key);
        const FLinearColor Y = B.GetVector(Entry.Key);
        if (!IsExempt(Pairing, Entry.Key) &&
            !(SameBits(X.R, Y.R) && SameBits(X.G, Y.G) && SameBits(X.B, Y.B) && SameBits(X.A, Y.A)))
        {
            return false;
        }
    }
    for (const TPair<FName, FTextureSampler>& Entry : A.Textures)
    {
        if (!IsExempt(Pairing, Entry.Key) && !SameSampler(A.GetTexture(Entry.Key), B.GetTexture(Entry.Key)))
        {
            return false;
        }
    }
    return true;
}

// True when any texture parameter in the snapshot samples exactly this image object.
bool Reads(const FMaterialParameterSnapshot& Parameters, const FTextureImage* Image)
{
    return std::any_of(Parameters.Textures.begin(), Parameters.Textures.end(),
                       [Image](const TPair<FName, FTextureSampler>& Entry) { return Entry.Value.GetImage() == Image; });
}
// Whether two draws place their tiles alike (tile and texture coordinates).
bool SamePlacement(const FMaterialShadeContext& First, const FMaterialShadeContext& Second)
{
    return First.TileX == Second.TileX && First.TileY == Second.TileY && First.TileSizeX == Second.TileSizeX &&
           First.TileSizeY == Second.TileSizeY && First.UV0 == Second.UV0 && First.UV1 == Second.UV1;
}
} // namespace

bool FMaterialPairingRules::MayWait(const FTextureImage& Target, const FMaterialShaderSource* Shader, int32 X0, int32 Y0, int32 X1, int32 Y1)
{
    // Holds back only a draw whose shader has pairing rules and no companion, onto a float target,
    // covering the whole target. Example: a 256x128 target qualifies only for X0=0, Y0=0, X1=256,
    // Y1=128.
    return Shader != nullptr && Shader->Pairing != nullptr && Shader->Companion == nullptr && Target.IsFloat() && X0 == 0 && Y0 == 0 &&
           X1 == Target.SizeX && Y1 == Target.SizeY;
}

bool FMaterialPairingRules::Pairs(const FDraw& FirstDraw, const FDraw& SecondDraw)
{
    const FTextureImage& FirstTarget = FirstDraw.Target;
    const FTextureImage& SecondTarget = SecondDraw.Target;
    const FMaterialShaderSource* Second = SecondDraw.Shader;
    const FMaterialParameterSnapshot& FirstParameters = FirstDraw.Parameters;
    const FMaterialParameterSnapshot& SecondParameters = SecondDraw.Parameters;
    // The same shader object is required, and one target written by both draws cannot pair.
    if (FirstDraw.Shader != Second || Second == nullptr || Second->Pairing == nullptr || &FirstTarget == &SecondTarget ||
        !SamePlacement(FirstDraw.Context, SecondDraw.Context))
    {
        return false;
    }
    // A half-precision target never pairs with a full-precision one, even at equal size.
    if (FirstTarget.SizeX != SecondTarget.SizeX || FirstTarget.SizeY != SecondTarget.SizeY || FirstTarget.IsHalf() != SecondTarget.IsHalf())
    {
        return false;
    }
    if (Reads(FirstParameters, &FirstTarget) || Reads(FirstParameters, &SecondTarget) || Reads(SecondParameters, &FirstTarget) ||
        Reads(SecondParameters, &SecondTarget))
    {
        return false;
    }
    const FMaterialPairing& Pairing = *Second->Pairing;
    // Example: Tint is set only in the second snapshot and is not exempt. The first pass skips it,
    // and the second pass compares it with the first's default zero color, failing unless its bits
    // are all zero.
    return SameShared(Pairing, FirstParameters, SecondParameters) && SameShared(Pairing, SecondParameters, FirstParameters);
}
