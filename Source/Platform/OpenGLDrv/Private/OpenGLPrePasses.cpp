/*
 * Runs materials' pre-passes into float targets and keeps up to eight results. Find builds a key
 * from the target size and everything the program reads. A kept result with that key is returned
 * as it is; otherwise the least recently used slot is redrawn, reusing its framebuffer and
 * textures when the size and output count match. UseCount is a per-call counter that orders slots
 * by LastUse. Release must run while the GL context is current.
 */
#include "OpenGLPrePasses.h"

#include "OpenGLProgramInputs.h"

#include <algorithm>

DEFINE_LOG_CATEGORY_STATIC(LogOpenGLPrePasses, Log, All)

namespace
{
// Several terminals may draw in one frame; each keeps its result while the others draw theirs.
constexpr size_t MaxResults = 8;
} // namespace

FOpenGLPrePasses::FOpenGLPrePasses(const FOpenGLFunctions& InGL, FOpenGLImages& InImages, FOpenGLPrograms& InPrograms)
    : GL(InGL), Images(InImages), Programs(InPrograms)
{
    // Asked once: a query per draw would go through the driver's state each time.
    GL.GetIntegerv(GL_MAX_TEXTURE_SIZE, &MaxSize);
}

void FOpenGLPrePasses::Release()
{
    for (FResult& Result : Results)
    {
        Delete(Result);
    }
    Results.clear();
}

void FOpenGLPrePasses::Delete(FResult& Result)
{
    if (Result.Framebuffer != 0)
    {
        GL.DeleteFramebuffers(1, &Result.Framebuffer);
    }
    // All MaxOutputs names are passed; GL ignores the name 0, so outputs never created cost
    // nothing. Resetting the result clears its key and size, so a deleted slot never matches a
    // lookup or counts as reusable.
    GL.DeleteTextures(MaxOutputs, Result.Textures);
    Result = FResult();
}

bool FOpenGLPrePasses::MakeTargets(FResult& Result, int32 SizeX, int32 SizeY, int32 NumOutputs)
{
    Delete(Result);
    GL.GenFramebuffers(1, &Result.Framebuffer);
    GL.BindFramebuffer(GL_FRAMEBUFFER, Result.Framebuffer);
    GL.GenTextures(NumOutputs, Result.Textures);
    GLenum Buffers[MaxOutputs] = {};
    for (int32 Output = 0; Output < NumOutputs; ++Output)
    {
        GL.BindTexture(GL_TEXTURE_2D, Result.Textures[Output]);
        GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // A single mip level with nearest filtering keeps the texture complete without mipmaps, so
        // later passes can sample it.
        GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        GL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, SizeX, SizeY, 0, GL_RGBA, GL_FLOAT, nullptr);
        GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + Output, GL_TEXTURE_2D, Result.Textures[Output], 0);
        Buffers[Output] = GL_COLOR_ATTACHMENT0 + Output;
    }
    // The draw-buffer list belongs to the framebuffer object, so a reused result keeps it without
    // this call being made again.
    GL.DrawBuffers(NumOutputs, Buffers);
    if (GL.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        UE_LOG(LogOpenGLPrePasses, Error, TEXT("FOpenGLPrePasses: a %d x %d framebuffer of %d float outputs is incomplete"), SizeX, SizeY,
               NumOutputs);
        Delete(Result);
        return false;
    }
    Result.SizeX = SizeX;
    Result.SizeY = SizeY;
    return true;
}

FOpenGLPrePasses::FResult& FOpenGLPrePasses::Slot()
{
    if (Results.size() < MaxResults)
    {
        return Results.emplace_back();
    }
    // The least recently used (its textures are kept when the size matches).
    return *std::min_element(Results.begin(), Results.end(), [](const FResult& A, const FResult& B) { return A.LastUse < B.LastUse; });
}

bool FOpenGLPrePasses::Find(const FMaterialPrePass& PrePass, const FMaterialParameterSnapshot& Parameters, GLuint (&OutTextures)[MaxOutputs],
                            bool& bOutDrew)
{
    std::fill(std::begin(OutTextures), std::end(OutTextures), 0u);
    bOutDrew = false;
    // A pre-pass with no Size callback, or with a zero or negative size, has nothing to draw: it
    // succeeds with all outputs 0.
    const FIntPoint Size = PrePass.Size != nullptr ? PrePass.Size(Parameters) : FIntPoint(0, 0);
    if (Size.X <= 0 || Size.Y <= 0)
    {
        return true;
    }
    const int32 NumOutputs = PrePass.NumOutputs;
    if (Size.X > MaxSize || Size.Y > MaxSize || NumOutputs < 1 || NumOutputs > MaxOutputs)
    {
        return false;
    }
    const FGLProgram* Program = Programs.Find(PrePass.Source, Parameters);
    if (Program == nullptr)
    {
        return false;
    }
    FGLProgramInputs Inputs(GL, Images, *Program, Parameters);
    int32 Units = 0;
    if (!Inputs.CanBind(Units))
    {
        return false;
    }
    Inputs.Prepare();
    Key.clear();
    // The size leads the key, X in the high word and Y in the low one: 256 x 128 gives (256 << 32)
    // | 128.
    Key.push_back((uint64(uint32(Size.X)) << 32) | uint32(Size.Y));
    Inputs.AppendKey(Key);
    ++UseCount;
    for (FResult& Kept : Results)
    {
        if (Kept.Key == Key)
        {
            Kept.LastUse = UseCount;
            std::copy(std::begin(Kept.Textures), std::end(Kept.Textures), std::begin(OutTextures));
            return true;
        }
    }
    FResult& Result = Slot();
    Result.Key.clear();
    // Reuse needs the same size and exactly NumOutputs live textures. A slot drawn with 2 outputs
    // and asked for 3 is rebuilt, as is one with 3 asked for 2, whose third texture would
    // otherwise be returned.
    const bool bReuse = Result.SizeX == Size.X && Result.SizeY == Size.Y && Result.Framebuffer != 0 &&
                        std::count_if(std::begin(Result.Textures), std::end(Result.Textures), [](GLuint T) { return T != 0; }) == NumOutputs;
    if (!bReuse && !MakeTargets(Result, Size.X, Size.Y, NumOutputs))
    {
        return false;
    }
    GL.BindFramebuffer(GL_FRAMEBUFFER, Result.Framebuffer);
    GL.UseProgram(Program->Program);
    Inputs.Bind();
    GL.Uniform2i(Program->TargetSize, Size.X, Size.Y);
    GL.Uniform4i(Program->Tile, 0, 0, Size.X, Size.Y);
    GL.Uniform4f(Program->UV, 0.0f, 0.0f, 1.0f, 1.0f);
    GL.Viewport(0, 0, Size.X, Size.Y);
    // A scissor left on by an earlier draw would clip the pass; the viewport and tile set here
    // cover the whole target.
    GL.Disable(GL_SCISSOR_TEST);
    GL.DrawArrays(GL_TRIANGLES, 0, 3);
    Result.Key = Key;
    Result.LastUse = UseCount;
    std::copy(std::begin(Result.Textures), std::end(Result.Textures), std::begin(OutTextures));
    bOutDrew = true;
    return true;
}
