/*
 * Builds texture samplers that cache an image's size, format and pixel pointers, and parameter
 * snapshots that hold named scalars, vectors and samplers in small arrays. Snapshots replace an
 * entry when its name is set again, and they return zero values or an empty sampler for names
 * never set; the pairing comparison relies on those defaults.
 */
#include "Materials/MaterialShading.h"

#include "GPURenderBackend.h"

FTextureSampler::FTextureSampler(TSharedPtr<const FTextureImage> InImage, TextureFilter InFilter, TextureAddress InAddressX,
                                 TextureAddress InAddressY)
    : Image(MoveTemp(InImage)), Filter(InFilter), AddressX(InAddressX), AddressY(InAddressY)
{
    // A null or zero-sized image leaves size, format and pixel pointers at their declared
    // defaults.
    if (const FTextureImage* Img = Image.Get(); Img != nullptr && Img->SizeX > 0 && Img->SizeY > 0)
    {
        SizeX = Img->SizeX;
        SizeY = Img->SizeY;
        Format = Img->Format;
        bSRGB = Img->bSRGB;
        // Pixels for full-precision float images, HalfPixels for half images, Bytes for non-float
        // images. These pointers address the image's own arrays, which the shared Image pointer
        // keeps alive.
        Pixels = Img->bFloat && !Img->bHalf ? Img->Pixels.GetData() : nullptr;
        HalfPixels = Img->bHalf ? Img->HalfPixels.GetData() : nullptr;
        Bytes = Img->bFloat ? nullptr : Img->Bytes.GetData();
        // Without a GPU backend every draw reads on the CPU: a fill left pending (by a target made
        // while a backend was installed) is written now, before any reader's rows run.
        if (GetGPURenderBackend() == nullptr)
        {
            Img->EnsureCPUPixels();
        }
    }
}

namespace
{
template <typename ValueType>
void SetEntry(TArray<TPair<FName, ValueType>>& Entries, FName Name, ValueType Value)
{
    // Linear search, so each name occurs once and keeps the position where it was first set.
    for (TPair<FName, ValueType>& Entry : Entries)
    {
        if (Entry.Key == Name)
        {
            Entry.Value = MoveTemp(Value);
            return;
        }
    }
    Entries.Add(TPair<FName, ValueType>(MoveTemp(Name), MoveTemp(Value)));
}

template <typename ValueType>
const ValueType* FindEntry(const TArray<TPair<FName, ValueType>>& Entries, FName Name)
{
    for (const TPair<FName, ValueType>& Entry : Entries)
    {
        if (Entry.Key == Name)
        {
            return &Entry.Value;
        }
    }
    return nullptr;
}
} // namespace

void FMaterialParameterSnapshot::SetScalar(FName Name, float Value)
{
    SetEntry(Scalars, Name, Value);
}

void FMaterialParameterSnapshot::SetVector(FName Name, const FLinearColor& Value)
{
    SetEntry(Vectors, Name, Value);
}

void FMaterialParameterSnapshot::SetTexture(FName Name, FTextureSampler Sampler)
{
    SetEntry(Textures, Name, MoveTemp(Sampler));
}

float FMaterialParameterSnapshot::GetScalar(FName Name) const
{
    const float* Found = FindEntry(Scalars, Name);
    // Unset scalars read 0, and unset vectors read as zero in all four channels.
    return Found ? *Found : 0.0f;
}

FLinearColor FMaterialParameterSnapshot::GetVector(FName Name) const
{
    const FLinearColor* Found = FindEntry(Vectors, Name);
    return Found ? *Found : FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

const FTextureSampler& FMaterialParameterSnapshot::GetTexture(FName Name) const
{
    // A single static default sampler, so a missing name still returns a reference that outlives
    // the call.
    static const FTextureSampler Empty;
    const FTextureSampler* Found = FindEntry(Textures, Name);
    return Found ? *Found : Empty;
}
