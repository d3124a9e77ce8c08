/*
 * Turns a material's parameter snapshot into GL program state in two steps.
 * PrepareMaterialTextures first checks every sampler's image and the unit count, and only then
 * makes GPU copies current, collecting one texture name per sampler in uniform order.
 * SetMaterialUniforms, with the program in use, binds that list to units 0, 1, ... in the same
 * order and sets the texture-info, scalar and vector uniforms. Both walk Program.Uniforms
 * identically, so the n-th sampler gets the n-th texture.
 */
#include "OpenGLMaterialUniforms.h"

bool PrepareMaterialTextures(FOpenGLImages& Images, const FGLProgram& Program, const FMaterialParameterSnapshot& Parameters,
                             GLint MaxUnits, std::vector<GLuint>& OutTextures, FString& OutReason)
{
    OutTextures.clear();
    // Null images still count here: their sampler keeps a unit, and the second loop gives it
    // texture 0.
    int32 Units = 0;
    for (const FGLUniform& Uniform : Program.Uniforms)
    {
        if (Uniform.Type == GL_SAMPLER_2D)
        {
            const FTextureImage* Image = Parameters.GetTexture(Uniform.Name).GetImage();
            if (Image != nullptr && !FOpenGLImages::IsSupported(*Image))
            {
                // An ordinary case (the CPU draws such materials): no reason.
                OutReason.Reset();
                return false;
            }
            ++Units;
        }
    }
    if (Units > MaxUnits || Units > 64)
    {
        OutReason = FString::Printf(TEXT("a material binds %d textures, the GPU %d"), Units, static_cast<int32>(MaxUnits));
        return false;
    }
    for (const FGLUniform& Uniform : Program.Uniforms)
    {
        if (Uniform.Type == GL_SAMPLER_2D)
        {
            const FTextureImage* Image = Parameters.GetTexture(Uniform.Name).GetImage();
            FGLImage* Data = Image != nullptr ? Images.Prepare(const_cast<FTextureImage&>(*Image)) : nullptr;
            OutTextures.push_back(Data != nullptr ? Data->Texture : 0);
        }
    }
    return true;
}

void SetMaterialUniforms(const FOpenGLFunctions& GL, const FGLProgram& Program, const FMaterialParameterSnapshot& Parameters,
                         const std::vector<GLuint>& Textures)
{
    size_t Index = 0;
    for (const FGLUniform& Uniform : Program.Uniforms)
    {
        // Index guards against a Textures list shorter than the program's samplers; any extra
        // samplers are left unset here.
        if (Uniform.Type == GL_SAMPLER_2D && Index < Textures.size())
        {
            GL.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(Index));
            GL.BindTexture(GL_TEXTURE_2D, Textures[Index]);
            GL.Uniform1i(Uniform.Location, static_cast<GLint>(Index));
            ++Index;
        }
    }
    // Unit 0 is left active so a caller's next BindTexture does not replace a material texture on
    // a higher unit; with three textures, unit 2 would otherwise still be active.
    GL.ActiveTexture(GL_TEXTURE0);
    for (const FGLUniform& Uniform : Program.Uniforms)
    {
        if (Uniform.bTextureInfo)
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
}
