/*
 * Gathers the inputs of one program draw. CanBind checks that every sampled image can have a GPU
 * copy; Prepare makes those copies current and records each sampler's texture name and revision;
 * AppendKey and Bind then read those records. Prepare must run before both, and all three walk
 * Program.Uniforms in the same order, so the n-th sampler in the key, the n-th bound unit and the
 * n-th recorded texture are the same one.
 */
#include "OpenGLProgramInputs.h"

#include <cstring>

namespace
{
// Uses the float's raw IEEE bit pattern, so key words compare exact bits: 1.0f gives 0x3F800000,
// and 0.0f and -0.0f give different words.
uint64 Bits(float Value)
{
    uint32 Raw = 0;
    std::memcpy(&Raw, &Value, sizeof(Raw));
    return Raw;
}
} // namespace

bool FGLProgramInputs::CanBind(int32& OutUnits) const
{
    OutUnits = 0;
    for (const FGLUniform& Uniform : Program.Uniforms)
    {
        if (Uniform.Type == GL_SAMPLER_2D)
        {
            const FTextureImage* Image = Parameters.GetTexture(Uniform.Name).GetImage();
            if (Image != nullptr && !FOpenGLImages::IsSupported(*Image))
            {
                return false;
            }
            // A sampler with no image still counts a unit; Prepare records texture 0 for it.
            ++OutUnits;
        }
    }
    return true;
}

void FGLProgramInputs::Prepare()
{
    // Starting from zero makes a repeated Prepare replace the records instead of appending to
    // them; samplers past MaxTextures get no record.
    NumTextures = 0;
    for (const FGLUniform& Uniform : Program.Uniforms)
    {
        if (Uniform.Type == GL_SAMPLER_2D && NumTextures < MaxTextures)
        {
            const FTextureImage* Image = Parameters.GetTexture(Uniform.Name).GetImage();
            FGLImage* Data = Image != nullptr ? Images.Prepare(const_cast<FTextureImage&>(*Image)) : nullptr;
            Textures[NumTextures] = Data != nullptr ? Data->Texture : 0;
            Versions[NumTextures] = Data != nullptr ? Data->Version : 0;
            ++NumTextures;
        }
    }
}

void FGLProgramInputs::AppendKey(std::vector<uint64>& Key) const
{
    Key.push_back(Program.Program);
    int32 Index = 0;
    for (const FGLUniform& Uniform : Program.Uniforms)
    {
        if (Uniform.Type == GL_SAMPLER_2D && Index < NumTextures)
        {
            // Revisions differ between images, so the revision alone names the contents.
            Key.push_back(Textures[Index]);
            Key.push_back(Versions[Index]);
            ++Index;
        }
        else if (Uniform.bTextureInfo)
        {
            const FTextureSampler& Sampler = Parameters.GetTexture(Uniform.Name);
            Key.push_back((uint64(uint32(Sampler.GetSizeX())) << 32) | uint32(Sampler.GetSizeY()));
            // Both address modes share one word, with X shifted 8 bits above Y.
            Key.push_back((uint64(Sampler.GetAddressX()) << 8) | uint64(Sampler.GetAddressY()));
        }
        else if (Uniform.Type == GL_FLOAT)
        {
            Key.push_back(Bits(Parameters.GetScalar(Uniform.Name)));
        }
        else if (Uniform.Type == GL_FLOAT_VEC4)
        {
            const FLinearColor V = Parameters.GetVector(Uniform.Name);
            // A vector takes two words: R and G in the first, B and A in the second.
            Key.push_back((Bits(V.R) << 32) | Bits(V.G));
            Key.push_back((Bits(V.B) << 32) | Bits(V.A));
        }
    }
}

int32 FGLProgramInputs::Bind() const
{
    int32 Index = 0;
    for (const FGLUniform& Uniform : Program.Uniforms)
    {
        if (Uniform.Type == GL_SAMPLER_2D && Index < NumTextures)
        {
            GL.ActiveTexture(GL_TEXTURE0 + Index);
            GL.BindTexture(GL_TEXTURE_2D, Textures[Index]);
            GL.Uniform1i(Uniform.Location, Index);
            ++Index;
        }
        else if (Uniform.bTextureInfo)
        {
            const FTextureSampler& Sampler = Parameters.GetTexture(Uniform.Name);
            GL.Uniform4i(Uniform.Location, Sampler.GetSizeX(), Sampler.GetSizeY(), static_cast<GLint>(Sampler.GetAddressX()),
                         static_cast<GLint>(Sampler.GetAddressY()));
        }
        else if (Uniform.Type == GL_FLOAT)
        {
            GL.Uniform1f(Uniform.Location, Parameters.GetScalar(Uniform.Name));
        }
        else if (Uniform.Type == GL_FLOAT_VEC4)
        {
            const FLinearColor V = Parameters.GetVector(Uniform.Name);
            GL.Uniform4f(Uniform.Location, V.R, V.G, V.B, V.A);
        }
    }
    // Unit 0 is left active so a caller's next BindTexture does not replace the texture on the
    // last unit used.
    GL.ActiveTexture(GL_TEXTURE0);
    return Index;
}
