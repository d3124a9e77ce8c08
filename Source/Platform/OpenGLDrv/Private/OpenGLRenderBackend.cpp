/*
 * Runs material draws, clears, uploads and read-backs on one GL context, owned by the thread that
 * called Init. DrawMaterial resolves derived parameters and then either draws at once through Run
 * or, inside a draw group, holds the draw in Paired so that a following draw that pairs with it
 * can go out in the same pass writing two targets (DrawPair). Clear, UpdateRegions, ReadBack,
 * Finish and the group calls draw any held draw first, so results appear in the order the calls
 * came. Run finds the program, checks that all textures bind, draws the pre-pass when the program
 * reads it, sets uniforms and draws one triangle, optionally also writing a companion result or
 * the pair's second target. NumPasses and NumDrawCalls count that work.
 */
#include "OpenGLRenderBackend.h"

#include "OpenGLDrawTimer.h"
#include "OpenGLProgramInputs.h"

#include "HAL/PlatformTLS.h"

#include <algorithm>
#include <cstdlib>

DEFINE_LOG_CATEGORY_STATIC(LogOpenGLBackend, Log, All)


bool FOpenGLRenderBackend::Init(FString& OutError, bool bForWindows, FString* OutWindowError)
{
    // The context must exist before the GL entry points can be loaded; if loading fails the
    // context is destroyed again, so a failed Init leaves nothing behind.
    if (!Context.Create(OutError, bForWindows, OutWindowError))
    {
        return false;
    }
    const char* Missing = nullptr;
    if (!GL.Load(Missing))
    {
        OutError = FString::Printf(TEXT("the GL context lacks %hs"), Missing);
        Context.Destroy();
        return false;
    }
    // The thread that gets here becomes the owner that CheckThread demands of every later call.
    OwnerThread = FPlatformTLS::GetCurrentThreadId();
    const GLubyte* Name = GL.GetString(GL_RENDERER);
    Renderer = Name != nullptr ? FString(UTF8_TO_TCHAR(reinterpret_cast<const char*>(Name))) : FString(TEXT("unknown"));
    GL.GetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &MaxTextureUnits);
    // One vertex array object stays bound for the backend's life: a core-profile context needs one
    // bound to draw, even though the triangle takes no vertex data.
    GL.GenVertexArrays(1, &VertexArray);
    GL.BindVertexArray(VertexArray);
    GL.Disable(GL_BLEND);
    GL.Disable(GL_DEPTH_TEST);
    GL.Disable(GL_DITHER);
    // The helpers below keep references to GL, Images and Programs, so those are made first here
    // and torn down after their users in Shutdown.
    Images = std::make_shared<FOpenGLImages>(GL);
    Programs = std::make_unique<FOpenGLPrograms>(GL);
    PrePasses = std::make_unique<FOpenGLPrePasses>(GL, *Images, *Programs);
    Companions = std::make_unique<FOpenGLCompanions>(GL);
    World = std::make_unique<FOpenGLWorldRenderer>(GL, *Images, *Programs, MaxTextureUnits);
    return true;
}

void FOpenGLRenderBackend::Shutdown()
{
    CheckThread();
    if (Images)
    {
        // The held draw runs before the images are released, so its result is part of what
        // ReleaseAll handles.
        DrawHeld();
        Images->ReleaseAll();
    }
    if (PrePasses)
    {
        PrePasses->Release();
    }
    // PrePasses, Companions and World go before Programs and Images, which they were given by
    // reference.
    PrePasses.reset();
    Companions.reset();
    World.reset();
    Programs.reset();
    Images.reset();
    if (VertexArray != 0)
    {
        GL.DeleteVertexArrays(1, &VertexArray);
        VertexArray = 0;
    }
    Context.Destroy();
}

void FOpenGLRenderBackend::CheckThread() const
{
    checkf(FPlatformTLS::GetCurrentThreadId() == OwnerThread,
           TEXT("FOpenGLRenderBackend: called on a thread that does not own the GL context (render commands must run on the thread that started the backend)"));
}

// Returns false when the draw is not done on the GPU; any held draw is drawn first, so whatever
// the caller does instead lands after it.
bool FOpenGLRenderBackend::DrawMaterial(FTextureImage& Target, const FGPUMaterialDraw& Draw)
{
    CheckThread();
    Images->DeletePending();
    if (Draw.Shader == nullptr || !Target.IsFloat())
    {
        DrawHeld();
        return false;
    }
    // What the shader reads beyond the captured values, derived on the CPU once per draw.
    FMaterialParameterSnapshot Derived;
    const FMaterialParameterSnapshot* Parameters = Draw.Parameters;
    // Derived is a copy, so Draw.Parameters is never changed; from here Parameters points at
    // whichever snapshot the draw uses.
    if (Draw.Shader->AddDerivedParameters != nullptr)
    {
        Derived = *Draw.Parameters;
        Draw.Shader->AddDerivedParameters(*Draw.Context, Derived);
        Parameters = &Derived;
    }
    // A held draw either pairs with this one and both go out in one pass, or is drawn alone first
    // so the draws keep the order they were called in.
    if (Paired.IsHolding())
    {
        if (Paired.Pairs(Target, Draw, *Parameters))
        {
            FGPUMaterialDraw Resolved = Draw;
            Resolved.Parameters = Parameters;
            return DrawPair(Target, Resolved);
        }
        DrawHeld();
    }
    // A draw is held only inside a draw group and only when CanDraw shows its program builds and
    // its textures bind, so its later Run is expected to succeed; DrawHeld logs when it does not.
    if (bInDrawGroup && FOpenGLPairedDraws::MayHold(Target, Draw) && CanDraw(*Draw.Shader, *Parameters))
    {
        // Drawn with its partner, or alone by the next call; the target shows it from now on.
        if (FGLImage* TargetData = Images->PrepareTarget(Target, false))
        {
            Images->MarkDrawn(Target, *TargetData);
            FGLMaterialDraw Held;
            Held.Target = &Target;
            Held.TargetRef = Draw.TargetRef;
            Held.Shader = Draw.Shader;
            Held.Parameters = *Parameters;
            Held.Context = *Draw.Context;
            Held.X0 = Draw.X0;
            Held.Y0 = Draw.Y0;
            Held.X1 = Draw.X1;
            Held.Y1 = Draw.Y1;
            Paired.Hold(std::move(Held));
            // The pass is counted now; the held draw later runs with bMarked set, which skips both
            // the mark and the count.
            NumPasses.fetch_add(1, std::memory_order_relaxed);
            return true;
        }
    }
    // Otherwise the draw runs at once, with the resolved parameters in place of the captured ones.
    FGPUMaterialDraw Resolved = Draw;
    Resolved.Parameters = Parameters;
    return Run(Target, Resolved, nullptr, false);
}

// Find builds the program for this switch combination if needed, so this check also fills the
// cache that Run uses.
bool FOpenGLRenderBackend::CanDraw(const FMaterialShaderSource& Shader, const FMaterialParameterSnapshot& Parameters)
{
    const FGLProgram* Program = Programs->Find(Shader, Parameters);
    return Program != nullptr && CanBindAll(*Program, FGLProgramInputs(GL, *Images, *Program, Parameters)) &&
           (Shader.PrePass == nullptr || Programs->Find(Shader.PrePass->Source, Parameters) != nullptr);
}

bool FOpenGLRenderBackend::CanBindAll(const FGLProgram& Program, const FGLProgramInputs& Inputs) const
{
    int32 Units = 0;
    if (!Inputs.CanBind(Units))
    {
        return false;
    }
    // Each pre-pass sampler the program still reads takes one more unit. Example: 14 input
    // textures and 2 pre-pass samplers need 16 units, which fits a limit of 16; 15 inputs would
    // not.
    Units += static_cast<int32>(std::count_if(std::begin(Program.PrePass), std::end(Program.PrePass), [](GLint At) { return At >= 0; }));
    if (Units > std::min<int32>(MaxTextureUnits, FGLProgramInputs::MaxTextures))
    {
        UE_LOG(LogOpenGLBackend, Warning, TEXT("FOpenGLRenderBackend::DrawMaterial: a material binds %d textures, the GPU %d; drawn on the CPU"),
               Units, MaxTextureUnits);
        return false;
    }
    return true;
}

void FOpenGLRenderBackend::DrawHeld()
{
    if (!Paired.IsHolding())
    {
        return;
    }
    // The held draw runs alone with bMarked set, since its target was marked and counted when it
    // was held.
    FGLMaterialDraw Held = Paired.Take();
    if (!Run(*Held.Target, Held.AsDraw(), nullptr, true))
    {
        UE_LOG(LogOpenGLBackend, Error,
               TEXT("FOpenGLRenderBackend::DrawHeld: a draw that could run on the GPU when it came failed later; its target keeps its last picture"));
    }
}

bool FOpenGLRenderBackend::DrawPair(FTextureImage& Target, const FGPUMaterialDraw& Draw)
{
    // Combined is taken from Paired before the held draw is taken out of it.
    const FMaterialParameterSnapshot Combined = Paired.Combined(*Draw.Parameters);
    FGLMaterialDraw First = Paired.Take();
    FGPUMaterialDraw Both = First.AsDraw();
    Both.Parameters = &Combined;
    FGLImage* SecondData = Images->PrepareTarget(Target, false);
    // One pass of the first draw's program with both parameter sets, writing the first target and,
    // through AttachSecond, SecondData; the second target is marked and counted here, the first
    // was when it was held.
    if (SecondData != nullptr && Run(*First.Target, Both, SecondData, true))
    {
        Images->MarkDrawn(Target, *SecondData);
        NumPasses.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    // Not together after all: one by one.
    if (!Run(*First.Target, First.AsDraw(), nullptr, true))
    {
        UE_LOG(LogOpenGLBackend, Error,
               TEXT("FOpenGLRenderBackend::DrawPair: a draw that could run on the GPU when it came failed later; its target keeps its last picture"));
    }
    // The second draw takes the normal path, which marks and counts its own target.
    return Run(Target, Draw, nullptr, false);
}

bool FOpenGLRenderBackend::Run(FTextureImage& Target, const FGPUMaterialDraw& Draw, FGLImage* Second, bool bMarked)
{
    const FMaterialParameterSnapshot& Parameters = *Draw.Parameters;
    // A result an earlier draw already left beside its own is taken, not drawn.
    if (Second == nullptr && !bMarked && Companions->TryTake(*Images, Target, Draw, Parameters))
    {
        return true;
    }
    FMaterialParameterSnapshot WithCompanion;
    const FMaterialParameterSnapshot* Used = &Parameters;
    bool bCompanion = false;
    // A companion is planned only for single draws; Plan adds its parameters to a copy, and
    // bCompanion records whether this draw will also write the companion's result.
    if (Second == nullptr && Draw.Shader->Companion != nullptr)
    {
        WithCompanion = Parameters;
        bCompanion = Companions->Plan(Target, Draw, WithCompanion);
        Used = &WithCompanion;
    }
    // The program is looked up with the companion's parameters, so they can change which switch
    // combination is used.
    const FGLProgram* Program = Programs->Find(*Draw.Shader, *Used);
    if (Program == nullptr)
    {
        return false;
    }
    // Every texture must live on the GPU before anything is drawn, or the CPU draws it all.
    FGLProgramInputs Inputs(GL, *Images, *Program, *Used);
    if (!CanBindAll(*Program, Inputs))
    {
        return false;
    }
    // The pre-pass's result first: it draws into framebuffers of its own.
    GLuint PrePassTextures[FOpenGLPrePasses::MaxOutputs] = {};
    // A program whose switches leave out every read of the pre-pass's result needs none.
    const bool bReadsPrePass = std::any_of(std::begin(Program->PrePass), std::end(Program->PrePass), [](GLint At) { return At >= 0; });
    // When the pre-pass cannot be drawn the whole draw fails; bDrew tells whether Find drew
    // anything, and only then is a pass and a draw call counted.
    if (Draw.Shader->PrePass != nullptr && bReadsPrePass)
    {
        bool bDrew = false;
        if (!PrePasses->Find(*Draw.Shader->PrePass, *Used, PrePassTextures, bDrew))
        {
            return false;
        }
        NumPasses.fetch_add(bDrew ? 1 : 0, std::memory_order_relaxed);
        NumDrawCalls.fetch_add(bDrew ? 1 : 0, std::memory_order_relaxed);
    }
    // Example: a 256 x 256 target drawn over (0, 0)-(256, 256) is covered; (0, 0)-(256, 128) is
    // not and gets a scissor.
    const bool bCovers = Draw.X0 == 0 && Draw.Y0 == 0 && Draw.X1 == Target.SizeX && Draw.Y1 == Target.SizeY;
    // Textures and target are made current first (that binds them on the active unit), then the
    // textures are bound to their units.
    Inputs.Prepare();
    FGLImage* TargetData = Images->PrepareTarget(Target, !bCovers);
    if (TargetData == nullptr)
    {
        return false;
    }
    // Extra outputs attach to the framebuffer PrepareTarget bound; each flag records whether its
    // attachment is in place, and only those are detached after the draw.
    const bool bWritesCompanion = bCompanion && Companions->Attach(*TargetData, Target);
    const bool bWritesSecond = Second != nullptr && AttachSecond(*Second);
    GL.UseProgram(Program->Program);
    // Bind returns the next free unit, so pre-pass samplers follow the material's textures,
    // matching the count CanBindAll checked.
    int32 Unit = Inputs.Bind();
    for (int32 Output = 0; Output < FOpenGLPrePasses::MaxOutputs; ++Output)
    {
        if (Program->PrePass[Output] >= 0)
        {
            GL.ActiveTexture(GL_TEXTURE0 + Unit);
            GL.BindTexture(GL_TEXTURE_2D, PrePassTextures[Output]);
            GL.Uniform1i(Program->PrePass[Output], Unit);
            ++Unit;
        }
    }
    // Unit 0 is made active again once all textures are bound.
    GL.ActiveTexture(GL_TEXTURE0);
    const FMaterialShadeContext& Shade = *Draw.Context;
    GL.Uniform2i(Program->TargetSize, Target.SizeX, Target.SizeY);
    // Tile and UV feed the prelude's qvPixelU and qvPixelV: a tile at x 0 and 256 pixels wide with
    // U from 0 to 1 gives column 0 the U 0.5 / 256.
    GL.Uniform4i(Program->Tile, Shade.TileX, Shade.TileY, Shade.TileSizeX, Shade.TileSizeY);
    GL.Uniform4f(Program->UV, static_cast<float>(Shade.UV0.X), static_cast<float>(Shade.UV0.Y), static_cast<float>(Shade.UV1.X),
                 static_cast<float>(Shade.UV1.Y));
    GL.Viewport(0, 0, Target.SizeX, Target.SizeY);
    // A draw over the whole target needs no scissor.
    if (!bCovers)
    {
        GL.Enable(GL_SCISSOR_TEST);
        GL.Scissor(Draw.X0, Draw.Y0, Draw.X1 - Draw.X0, Draw.Y1 - Draw.Y0);
    }
    const FOpenGLDrawTimer Timer(GL);
    GL.DrawArrays(GL_TRIANGLES, 0, 3);
    // A software rasterizer starts a target's drawing only when it is handed over (at the next
    // framebuffer bound, or a flush): handed over now, the drawing runs while the game thread
    // prepares the next draw instead of after it.
    GL.Flush();
    NumDrawCalls.fetch_add(1, std::memory_order_relaxed);
    Timer.Log(Program->Program, Target, bWritesSecond, Draw.X1 - Draw.X0, Draw.Y1 - Draw.Y0);
    if (!bCovers)
    {
        GL.Disable(GL_SCISSOR_TEST);
    }
    // A held draw had its target marked when it came, so marking is skipped for it.
    if (!bMarked)
    {
        Images->MarkDrawn(Target, *TargetData);
    }
    if (bWritesCompanion)
    {
        Companions->Detach(*TargetData, Target, *Draw.Shader->Companion);
    }
    if (bWritesSecond)
    {
        DetachSecond();
    }
    // When the pair's second output could not be attached, the result is reported as a failure so
    // DrawPair draws the two one by one.
    if (Second != nullptr && !bWritesSecond)
    {
        return false;
    }
    NumPasses.fetch_add(bMarked ? 0 : 1, std::memory_order_relaxed);
    return true;
}

bool FOpenGLRenderBackend::AttachSecond(const FGLImage& Second)
{
    // Attaches to the framebuffer currently bound, the target's; with both draw buffers set,
    // fragment output 0 goes to the target and output 1 to Second.
    GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, Second.Texture, 0);
    const GLenum Buffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    GL.DrawBuffers(2, Buffers);
    if (GL.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
    {
        return true;
    }
    // An incomplete framebuffer is put back to one output, so the target can still be drawn alone.
    DetachSecond();
    return false;
}

void FOpenGLRenderBackend::DetachSecond()
{
    // Back to one draw buffer and no second attachment, the state every other draw expects.
    const GLenum Buffer = GL_COLOR_ATTACHMENT0;
    GL.DrawBuffers(1, &Buffer);
    GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, 0, 0);
}

void FOpenGLRenderBackend::BeginDrawGroup()
{
    // The held draw is drawn before the group flag changes, so held draws never cross a group
    // boundary.
    CheckThread();
    DrawHeld();
    bInDrawGroup = true;
}

void FOpenGLRenderBackend::EndDrawGroup()
{
    // Ending the group draws the held draw, so nothing stays held outside a group.
    CheckThread();
    DrawHeld();
    bInDrawGroup = false;
}

void FOpenGLRenderBackend::Clear(FTextureImage& Target, const FLinearColor& Color)
{
    CheckThread();
    // The held draw goes first so the clear lands after it, in call order.
    DrawHeld();
    Images->DeletePending();
    FGLImage* TargetData = Images->PrepareTarget(Target, false);
    if (TargetData == nullptr)
    {
        // Not a float target: cleared on the CPU.
        Target.FillFloat(Color);
        Target.MarkWritten();
        return;
    }
    const GLfloat Value[4] = {Color.R, Color.G, Color.B, Color.A};
    // ClearBufferfv is limited by the scissor test, so it is turned off to clear the whole target.
    GL.Disable(GL_SCISSOR_TEST);
    GL.ClearBufferfv(GL_COLOR, 0, Value);
    Images->MarkDrawn(Target, *TargetData);
    NumPasses.fetch_add(1, std::memory_order_relaxed);
}

void FOpenGLRenderBackend::Finish()
{
    CheckThread();
    DrawHeld();
    // GL.Finish waits until all submitted GL work, including the held draw, has completed.
    GL.Finish();
}

void FOpenGLRenderBackend::UpdateRegions(FTextureImage& Image, const FUpdateTextureRegion2D* Regions, uint32 NumRegions,
                                         uint64 RevisionBefore)
{
    CheckThread();
    // The held draw goes first, so it is not drawn out of order after the upload.
    DrawHeld();
    Images->UpdateRegions(Image, Regions, NumRegions, RevisionBefore);
}

void FOpenGLRenderBackend::ReadBack(FTextureImage& Image)
{
    CheckThread();
    // The held draw goes first, so its result is in what is read back.
    DrawHeld();
    Images->ReadBack(Image);
}
