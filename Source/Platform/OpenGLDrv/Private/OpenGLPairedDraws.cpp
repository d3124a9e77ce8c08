#include "OpenGLPairedDraws.h"

#include <algorithm>
#include <cstring>

namespace
{
const FName NamePaired(TEXT("Derived_Paired"));

bool SameBits(float A, float B) { return std::memcmp(&A, &B, sizeof(float)) == 0; }

bool SameSampler(const FTextureSampler& A, const FTextureSampler& B)
{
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

// The pass draws both with the first's tile and texture coordinates: the second must have the same.
bool SamePlacement(const FMaterialShadeContext& A, const FMaterialShadeContext& B)
{
    return A.TileX == B.TileX && A.TileY == B.TileY && A.TileSizeX == B.TileSizeX && A.TileSizeY == B.TileSizeY && A.UV0 == B.UV0 &&
           A.UV1 == B.UV1;
}

bool Reads(const FMaterialParameterSnapshot& Parameters, const FTextureImage* Image)
{
    return std::any_of(Parameters.Textures.begin(), Parameters.Textures.end(),
                       [Image](const TPair<FName, FTextureSampler>& Entry) { return Entry.Value.GetImage() == Image; });
}

template <typename TValue>
const TValue* FindEntry(const TArray<TPair<FName, TValue>>& Entries, FName Name)
{
    // Later entries replace earlier ones.
    for (int32 Index = Entries.Num() - 1; Index >= 0; --Index)
    {
        if (Entries[Index].Key == Name)
        {
            return &Entries[Index].Value;
        }
    }
    return nullptr;
}
} // namespace

bool FOpenGLPairedDraws::MayHold(const FTextureImage& Target, const FGPUMaterialDraw& Draw)
{
    // Held past the call, the target is kept alive by the draw.
    return Draw.TargetRef.Get() == &Target && Draw.Shader != nullptr && Draw.Shader->Pairing != nullptr && Draw.Shader->Companion == nullptr && Target.IsFloat() &&
           Draw.X0 == 0 && Draw.Y0 == 0 && Draw.X1 == Target.SizeX && Draw.Y1 == Target.SizeY;
}

bool FOpenGLPairedDraws::Pairs(const FTextureImage& Target, const FGPUMaterialDraw& Second, const FMaterialParameterSnapshot& Parameters) const
{
    if (!Held.has_value() || Held->Shader != Second.Shader || !MayHold(Target, Second) || Held->Target == &Target ||
        Second.Context == nullptr || !SamePlacement(Held->Context, *Second.Context))
    {
        return false;
    }
    const FTextureImage& First = *Held->Target;
    if (First.SizeX != Target.SizeX || First.SizeY != Target.SizeY || First.IsHalf() != Target.IsHalf())
    {
        return false;
    }
    const FMaterialParameterSnapshot& Held0 = Held->Parameters;
    if (Reads(Held0, &First) || Reads(Held0, &Target) || Reads(Parameters, &First) || Reads(Parameters, &Target))
    {
        return false;
    }
    const FMaterialPairing& Pairing = *Second.Shader->Pairing;
    return SameShared(Pairing, Held0, Parameters) && SameShared(Pairing, Parameters, Held0);
}

FMaterialParameterSnapshot FOpenGLPairedDraws::Combined(const FMaterialParameterSnapshot& Second) const
{
    FMaterialParameterSnapshot Out = Held->Parameters;
    for (const TPair<FName, FName>& Entry : Held->Shader->Pairing->PerDraw)
    {
        if (const float* Scalar = FindEntry(Second.Scalars, Entry.Key))
        {
            Out.SetScalar(Entry.Value, *Scalar);
        }
        if (const FLinearColor* Vector = FindEntry(Second.Vectors, Entry.Key))
        {
            Out.SetVector(Entry.Value, *Vector);
        }
        if (const FTextureSampler* Texture = FindEntry(Second.Textures, Entry.Key))
        {
            Out.SetTexture(Entry.Value, *Texture);
        }
    }
    Out.SetScalar(NamePaired, 1.0f);
    return Out;
}

FGLMaterialDraw FOpenGLPairedDraws::Take()
{
    FGLMaterialDraw Out = std::move(*Held);
    Held.reset();
    return Out;
}
