/*
 * Holds one material draw back and decides whether the next draw joins it in a single pass.
 * MayHold screens a draw, Pairs compares a candidate with the held one through
 * FMaterialPairingRules, Combined builds the joint parameters, and Take releases the held draw.
 * Combined and GetHeld read Held without checking it, so they need a held draw; Pairs checks it
 * itself.
 */
#include "OpenGLPairedDraws.h"

#include "Materials/MaterialPairingRules.h"

namespace
{
const FName NamePaired(TEXT("Derived_Paired"));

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
    return Draw.TargetRef.Get() == &Target && FMaterialPairingRules::MayWait(Target, Draw.Shader, Draw.X0, Draw.Y0, Draw.X1, Draw.Y1);
}

bool FOpenGLPairedDraws::Pairs(const FTextureImage& Target, const FGPUMaterialDraw& Second, const FMaterialParameterSnapshot& Parameters) const
{
    return Held.has_value() && MayHold(Target, Second) && Second.Context != nullptr &&
           FMaterialPairingRules::Pairs({*Held->Target, Held->Shader, Held->Parameters, Held->Context},
                                        {Target, Second.Shader, Parameters, *Second.Context});
}

FMaterialParameterSnapshot FOpenGLPairedDraws::Combined(const FMaterialParameterSnapshot& Second) const
{
    FMaterialParameterSnapshot Out = Held->Parameters;
    // Each PerDraw entry maps a parameter name in Second to the name the paired pass reads it
    // under. Second's value is written over the held draw's, and an entry Second lacks leaves that
    // name as the held draw set it.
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
    // The reset is needed because a moved-from optional still holds a value, so IsHolding would
    // otherwise stay true.
    Held.reset();
    return Out;
}
