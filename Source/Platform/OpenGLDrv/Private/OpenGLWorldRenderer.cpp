/*
 * Draws a captured world view into a texture target. DrawWorld uploads the view's interleaved
 * vertices into one stream buffer, attaches a shared depth renderbuffer to the target's
 * framebuffer and clears both. DrawSections then draws the opaque sections, followed by the
 * translucent ones with blending. ProgramFor builds each surface shader once and caches either the
 * program or the error by shader pointer. Depth is detached again after every view, and every
 * call, destruction included, must run on the thread that constructed the renderer.
 */
#include "OpenGLWorldRenderer.h"

#include "HAL/PlatformTLS.h"
#include "OpenGLProgramInputs.h"

#include <algorithm>

DEFINE_LOG_CATEGORY_STATIC(LogOpenGLWorld, Log, All)

namespace
{
// Mesh space through the placement to the world, then to clip space.
const char* const SurfaceVertexStage = R"GLSL(#version 330 core
layout(location = 0) in vec3 qv_Position;
layout(location = 1) in vec2 qv_TexCoord;
uniform mat4 qv_Model;
uniform mat4 qv_ViewProjection;
out vec2 qv_SurfaceUV;
out vec3 qv_WorldPosition;
void main()
{
    vec4 World = qv_Model * vec4(qv_Position, 1.0);
    qv_WorldPosition = World.xyz;
    qv_SurfaceUV = qv_TexCoord;
    gl_Position = qv_ViewProjection * World;
}
)GLSL";

const char* const SurfacePreludeSource = R"GLSL(
in vec2 qv_SurfaceUV;
in vec3 qv_WorldPosition;
uniform vec3 qv_CameraLocation;

// The face's normal from how the world position changes across the pixels, turned toward the
// camera (faces are seen from both sides).
vec3 qvSurfaceNormal()
{
    vec3 N = normalize(cross(dFdx(qv_WorldPosition), dFdy(qv_WorldPosition)));
    return dot(N, qv_CameraLocation - qv_WorldPosition) < 0.0 ? -N : N;
}

// Ambient light plus one sun high over the level.
float qvSurfaceLight()
{
    const vec3 TowardSun = normalize(vec3(-0.45, -0.3, 0.85));
    return clamp(0.35 + 0.65 * max(dot(qvSurfaceNormal(), TowardSun), 0.0), 0.0, 1.0);
}
)GLSL";

// Materials without a surface shader: their base colour, lit.
const char* const LitBaseColorBody = R"GLSL(
uniform vec4 BaseColor;
uniform float Opacity;
void main()
{
    qv_Out = vec4(BaseColor.rgb * qvSurfaceLight(), Opacity);
}
)GLSL";

// Each vertex is five interleaved floats: position xyz at byte 0 and texture coordinates uv at
// byte 12, so the vertex at index 10 starts 200 bytes in.
constexpr GLsizei VertexStride = 5 * sizeof(float);
} // namespace

FOpenGLWorldRenderer::FOpenGLWorldRenderer(const FOpenGLFunctions& InGL, FOpenGLImages& InImages, FOpenGLPrograms& InPrograms,
                                           GLint InMaxTextureUnits)
    : GL(InGL), Images(InImages), MaterialPrograms(InPrograms), MaxTextureUnits(InMaxTextureUnits),
      OwnerThread(FPlatformTLS::GetCurrentThreadId())
{
}

FOpenGLWorldRenderer::~FOpenGLWorldRenderer()
{
    // Deleting GL objects needs the context that is current on the owner thread; entries in Failed
    // hold no GL object, so only Programs is walked.
    checkf(FPlatformTLS::GetCurrentThreadId() == OwnerThread, TEXT("FOpenGLWorldRenderer: destroyed off the GL context's thread"));
    for (auto& Entry : Programs)
    {
        GL.DeleteProgram(Entry.second.Program);
    }
    // DrawWorld and AttachDepth create these lazily, so a zero name means the object was never
    // made.
    if (VertexBuffer != 0)
    {
        GL.DeleteBuffers(1, &VertexBuffer);
    }
    if (VertexArray != 0)
    {
        GL.DeleteVertexArrays(1, &VertexArray);
    }
    if (DepthBuffer != 0)
    {
        GL.DeleteRenderbuffers(1, &DepthBuffer);
    }
}

const char* FOpenGLWorldRenderer::SurfacePrelude()
{
    return SurfacePreludeSource;
}

const FGLProgram* FOpenGLWorldRenderer::ProgramFor(const FMaterialShaderSource* Shader, FString& OutError)
{
    // Programs are keyed by shader pointer, and null is a key of its own that stands for the lit
    // base colour.
    if (auto Found = Programs.find(Shader); Found != Programs.end())
    {
        return &Found->second;
    }
    // A shader that failed once returns its stored message without a rebuild, so a broken shader
    // costs one compile and one log line.
    if (auto Bad = Failed.find(Shader); Bad != Failed.end())
    {
        OutError = Bad->second;
        return nullptr;
    }
    // A null shader selects the lit base colour; a shader with a null body fails below without
    // reaching the compiler.
    const char* Body = Shader != nullptr ? Shader->FragmentBody : LitBaseColorBody;
    FGLProgram Program;
    std::string Log;
    if (Body == nullptr || !MaterialPrograms.BuildWithVertexStage(SurfaceVertexStage, SurfacePreludeSource, Body, Program, Log))
    {
        const char* Names = Shader != nullptr ? Shader->SourceNames : nullptr;
        // With SourceNames "a.glsl" the message reads "a surface shader does not build (source
        // files a.glsl): " followed by the compiler log; without names the parenthesis is left
        // out.
        OutError = FString::Printf(TEXT("a surface shader does not build%hs%hs%hs: %hs"), Names != nullptr ? " (source files " : "",
                                   Names != nullptr ? Names : "", Names != nullptr ? ")" : "", Body == nullptr ? "it has no body" : Log.c_str());
        UE_LOG(LogOpenGLWorld, Error, TEXT("FOpenGLWorldRenderer: %s"), *OutError);
        Failed.emplace(Shader, OutError);
        return nullptr;
    }
    // unordered_map keeps element addresses across rehashing, so the returned pointer stays valid
    // while the entry remains.
    return &Programs.emplace(Shader, std::move(Program)).first->second;
}

bool FOpenGLWorldRenderer::AttachDepth(GLuint Framebuffer, int32 SizeX, int32 SizeY, FString& OutError)
{
    // One renderbuffer is shared by every target, and its storage follows the most recent size.
    if (DepthBuffer == 0)
    {
        GL.GenRenderbuffers(1, &DepthBuffer);
    }
    GL.BindRenderbuffer(GL_RENDERBUFFER, DepthBuffer);
    // Storage is reallocated only on a size change: drawing 640x480 twice reuses it, while
    // switching to 800x600 reallocates.
    if (DepthSizeX != SizeX || DepthSizeY != SizeY)
    {
        GL.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, SizeX, SizeY);
        DepthSizeX = SizeX;
        DepthSizeY = SizeY;
    }
    GL.BindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
    GL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, DepthBuffer);
    if (GL.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        // On failure the depth attachment is removed again, so the target's framebuffer is left
        // without depth for other draws.
        GL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        OutError = FString::Printf(TEXT("a %d x %d framebuffer with depth is incomplete"), SizeX, SizeY);
        return false;
    }
    return true;
}

bool FOpenGLWorldRenderer::DrawSections(const FWorldViewDraw& View, GLuint Framebuffer, bool bTranslucent, FString& OutError)
{
    for (const FWorldDrawSection& Section : View.Sections)
    {
        // The same list is walked once per pass, and each pass skips the other pass's sections and
        // any empty ones.
        if (Section.bTranslucent != bTranslucent || Section.NumVertices <= 0)
        {
            continue;
        }
        const FGLProgram* Program = ProgramFor(Section.SurfaceShader, OutError);
        if (Program == nullptr)
        {
            // The first failing section ends the pass; sections drawn before it stay in the
            // target.
            return false;
        }
        FGLProgramInputs Inputs(GL, Images, *Program, Section.Parameters);
        int32 Units = 0;
        if (!Inputs.CanBind(Units))
        {
            OutError = TEXT("a surface's texture has a format the GPU copies do not hold");
            return false;
        }
        // A section needing more units than either the GPU or FGLProgramInputs allows is refused
        // before anything is bound.
        if (Units > std::min<int32>(MaxTextureUnits, FGLProgramInputs::MaxTextures))
        {
            OutError = FString::Printf(TEXT("a surface binds %d textures, the GPU %d"), Units, MaxTextureUnits);
            return false;
        }
        Inputs.Prepare();
        // Preparing a texture may have bound another framebuffer.
        GL.BindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
        GL.UseProgram(Program->Program);
        Inputs.Bind();
        // Uniform locations are looked up by name on every draw. The matrices are passed
        // untransposed, so their M arrays are read column-major.
        GL.UniformMatrix4fv(GL.GetUniformLocation(Program->Program, "qv_Model"), 1, GL_FALSE, Section.Model.M);
        GL.UniformMatrix4fv(GL.GetUniformLocation(Program->Program, "qv_ViewProjection"), 1, GL_FALSE, View.ViewProjection.M);
        GL.Uniform3f(GL.GetUniformLocation(Program->Program, "qv_CameraLocation"), View.CameraLocation.X, View.CameraLocation.Y,
                     View.CameraLocation.Z);
        GL.DrawArrays(GL_TRIANGLES, Section.FirstVertex, Section.NumVertices);
    }
    return true;
}

bool FOpenGLWorldRenderer::DrawWorld(FTextureImage& Target, const FWorldViewDraw& View, FString& OutError)
{
    checkf(FPlatformTLS::GetCurrentThreadId() == OwnerThread, TEXT("FOpenGLWorldRenderer: called off the GL context's thread"));
    Images.DeletePending();
    // A null result returns before any framebuffer, depth or vertex state is touched here.
    FGLImage* TargetData = Images.PrepareTarget(Target, false);
    if (TargetData == nullptr)
    {
        OutError = TEXT("the target cannot be drawn into on the GPU");
        return false;
    }
    const GLuint Framebuffer = TargetData->Framebuffer;
    if (!AttachDepth(Framebuffer, Target.SizeX, Target.SizeY, OutError))
    {
        return false;
    }
    // The caller's vertex array binding is saved here and restored at the end.
    GLint PreviousVertexArray = 0;
    GL.GetIntegerv(GL_VERTEX_ARRAY_BINDING, &PreviousVertexArray);
    // On the first view only, the array and buffer are made together and the attribute layout is
    // recorded in the array, so later views just rebind them.
    if (VertexArray == 0)
    {
        GL.GenVertexArrays(1, &VertexArray);
        GL.GenBuffers(1, &VertexBuffer);
        GL.BindVertexArray(VertexArray);
        GL.BindBuffer(GL_ARRAY_BUFFER, VertexBuffer);
        GL.EnableVertexAttribArray(0);
        GL.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, VertexStride, nullptr);
        GL.EnableVertexAttribArray(1);
        GL.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, VertexStride, reinterpret_cast<const void*>(3 * sizeof(float)));
    }
    GL.BindVertexArray(VertexArray);
    GL.BindBuffer(GL_ARRAY_BUFFER, VertexBuffer);
    // The whole vertex list is uploaded again for each view, sized in bytes: 3 vertices of 5
    // floats are 15 floats, or 60 bytes.
    GL.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(View.Vertices.size() * sizeof(float)), View.Vertices.data(), GL_STREAM_DRAW);

    GL.Viewport(0, 0, Target.SizeX, Target.SizeY);
    // A leftover scissor would clip the clears and draws, and the depth clear only takes effect
    // while depth writes are on.
    GL.Disable(GL_SCISSOR_TEST);
    GL.DepthMask(GL_TRUE);
    const GLfloat Background[4] = {View.Background.R, View.Background.G, View.Background.B, View.Background.A};
    const GLfloat FarDepth = 1.0f;
    GL.ClearBufferfv(GL_COLOR, 0, Background);
    // Depth clears to 1, the far plane, so under GL_LESS the first fragment at any pixel passes.
    GL.ClearBufferfv(GL_DEPTH, 0, &FarDepth);
    GL.Enable(GL_DEPTH_TEST);
    GL.DepthFunc(GL_LESS);
    // Opaque surfaces first; translucent ones over them, blended, testing depth without writing it
    // (the target's alpha stays the opaque surfaces').
    bool bDrawn = DrawSections(View, Framebuffer, false, OutError);
    if (bDrawn)
    {
        GL.Enable(GL_BLEND);
        // Colour is blended by source alpha: a source of 1 at alpha 0.25 over 0 gives 0.25. Alpha
        // uses factors zero and one.
        GL.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        GL.DepthMask(GL_FALSE);
        // This pass runs only if the opaque pass succeeded; otherwise OutError keeps the opaque
        // pass's message.
        bDrawn = DrawSections(View, Framebuffer, true, OutError);
    }
    // Material draws expect no depth, no blending and their own vertex array.
    GL.Disable(GL_BLEND);
    GL.DepthMask(GL_TRUE);
    GL.Disable(GL_DEPTH_TEST);
    // The target is rebound because a section's inputs may have bound another framebuffer, and its
    // depth is then detached.
    GL.BindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
    GL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    GL.BindVertexArray(static_cast<GLuint>(PreviousVertexArray));
    GL.UseProgram(0);
    // Cleared at least: the target holds new pixels either way.
    Images.MarkDrawn(Target, *TargetData);
    // On failure the target holds the clear plus any sections drawn before the failing one.
    return bDrawn;
}
