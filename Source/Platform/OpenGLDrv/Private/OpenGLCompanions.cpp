/*
 * Lets a leader material's draw also write a follower material's result into a side texture, which
 * a later follower draw takes instead of drawing. Plan runs before the leader's draw and decides
 * whether to write, setting the program switches. Attach and Detach add the second output around
 * the draw and stamp the side texture with the target's new revision. TryTake runs at a follower's
 * draw, checks that the side texture is current and fits, and swaps textures. State is shared
 * through the leader image's CompanionKind, CompanionTexture, CompanionVersion and
 * bCompanionWanted.
 */
#include "OpenGLCompanions.h"

namespace
{
const FName NameWriteCompanion(TEXT("Derived_WriteCompanion"));
const FName NameCompanionHalf(TEXT("Derived_CompanionHalf"));

// True only for a rectangle over the whole target: a 256 x 128 target needs 0,0 to 256,128.
bool Covers(const FGPUMaterialDraw& Draw, const FTextureImage& Target)
{
    return Draw.X0 == 0 && Draw.Y0 == 0 && Draw.X1 == Target.SizeX && Draw.Y1 == Target.SizeY;
}
} // namespace

bool FOpenGLCompanions::TryTake(FOpenGLImages& Images, FTextureImage& Target, const FGPUMaterialDraw& Draw,
                                const FMaterialParameterSnapshot& Parameters)
{
    // Looks for an input image last drawn by a leader whose companion names this follower shader
    // and this parameter name.
    for (const TPair<FName, FTextureSampler>& Entry : Parameters.Textures)
    {
        FTextureImage* Input = const_cast<FTextureImage*>(Entry.Value.GetImage());
        FGLImage* Leader = Input != nullptr ? static_cast<FGLImage*>(Input->GPUData.get()) : nullptr;
        const FMaterialCompanion* Kind = Leader != nullptr ? Leader->CompanionKind : nullptr;
        // A draw whose target is its own input is never served from the companion.
        if (Kind == nullptr || Kind->Follower != Draw.Shader || Kind->Input != Entry.Key || Input == &Target)
        {
            continue;
        }
        // Same size, float with the same precision, a full-target draw, and the kind's own Accepts
        // test when it has one.
        const bool bFits = Input->SizeX == Target.SizeX && Input->SizeY == Target.SizeY && Input->IsFloat() && Target.IsFloat() &&
                           Input->IsHalf() == Target.IsHalf() && Covers(Draw, Target) &&
                           (Kind->Accepts == nullptr || Kind->Accepts(Parameters));
        // A follower that came while no companion was kept asks the leader's next draw for one.
        const bool bCurrent =
            Leader->CompanionVersion != 0 && Leader->CompanionVersion == Input->GetRevision() && Leader->CompanionTexture != 0;
        // Records on the leader whether this follower can use a companion, so the leader's next
        // Plan starts or stops writing one.
        Leader->bCompanionWanted = bFits;
        // The first matching input decides; false here means the follower draws normally.
        if (!bFits || !bCurrent)
        {
            return false;
        }
        FGLImage* Data = Images.PrepareTarget(Target, false);
        if (Data == nullptr)
        {
            return false;
        }
        // The target takes the companion texture and the leader keeps the target's old texture,
        // which has the same size and format, as storage for its next companion, so nothing is
        // allocated.
        std::swap(Data->Texture, Leader->CompanionTexture);
        GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, Data->Texture, 0);
        // Zero marks the companion as taken, so the leader's next Plan keeps bCompanionWanted.
        Leader->CompanionVersion = 0;
        Images.MarkDrawn(Target, *Data);
        return true;
    }
    return false;
}

bool FOpenGLCompanions::Plan(FTextureImage& Target, const FGPUMaterialDraw& Draw, FMaterialParameterSnapshot& Parameters)
{
    const FMaterialCompanion* Kind = Draw.Shader != nullptr ? Draw.Shader->Companion : nullptr;
    FGLImage* Data = static_cast<FGLImage*>(Target.GPUData.get());
    if (Data != nullptr)
    {
        // A companion nobody took: the follower stopped coming, so the next ones are left out
        // until it asks again.
        Data->bCompanionWanted = Data->bCompanionWanted && Data->CompanionVersion == 0;
        // The coming draw gives the target a new revision, so any older companion no longer
        // matches it.
        Data->CompanionVersion = 0;
        Data->CompanionKind = Kind;
    }
    // A target with no GPU data yet writes its companion; after that only while a follower has
    // asked for one.
    const bool bWrite = Kind != nullptr && Target.IsFloat() && Covers(Draw, Target) && (Data == nullptr || Data->bCompanionWanted);
    // Both switches are set on every plan, to 1 or 0.
    Parameters.SetScalar(NameWriteCompanion, bWrite ? 1.0f : 0.0f);
    Parameters.SetScalar(NameCompanionHalf, Target.IsHalf() ? 1.0f : 0.0f);
    return bWrite;
}

bool FOpenGLCompanions::Attach(FGLImage& Data, const FTextureImage& Target)
{
    // Made once per image at the target's size and format, then reused; nearest filtering, one
    // level and edge clamping.
    if (Data.CompanionTexture == 0)
    {
        GL.GenTextures(1, &Data.CompanionTexture);
        GL.BindTexture(GL_TEXTURE_2D, Data.CompanionTexture);
        GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        GL.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(FOpenGLImages::InternalFormatOf(Target)), Target.SizeX, Target.SizeY, 0, GL_RGBA,
                      GL_FLOAT, nullptr);
    }
    GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, Data.CompanionTexture, 0);
    const GLenum Buffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    GL.DrawBuffers(2, Buffers);
    // When the framebuffer is incomplete with two outputs, it falls back to one and returns false.
    if (GL.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
    {
        return true;
    }
    // Drawn without it: the program's second output goes nowhere.
    const GLenum Buffer = GL_COLOR_ATTACHMENT0;
    GL.DrawBuffers(1, &Buffer);
    GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, 0, 0);
    return false;
}

void FOpenGLCompanions::Detach(FGLImage& Data, const FTextureImage& Target, const FMaterialCompanion& Kind)
{
    const GLenum Buffer = GL_COLOR_ATTACHMENT0;
    GL.DrawBuffers(1, &Buffer);
    GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, 0, 0);
    // Stamped with the revision MarkDrawn just gave, so TryTake fails once the target is drawn
    // again.
    Data.CompanionVersion = Target.GetRevision();
    Data.CompanionKind = &Kind;
}
