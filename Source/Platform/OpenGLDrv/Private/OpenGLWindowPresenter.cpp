/*
 * Draws pictures made of boxes on the GPU and shows them in the window. Draw makes sure a float
 * RGBA picture texture with its own framebuffer matches the update's size, clears the update's
 * region and blends each box into it with a program chosen by ModeOf and built lazily per mode and
 * frame-only flag. Show then copies the picture into the window's default framebuffer, flipping
 * its rows and encoding sRGB, and swaps buffers. ReadPicture reads the float picture back, and
 * Release deletes the texture, framebuffer and programs. The picture persists between calls, so
 * pixels outside an update's region keep what earlier updates drew.
 */
#include "OpenGLWindowPresenter.h"

#include "HAL/PlatformTime.h"
#include "RenderCounters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

DEFINE_LOG_CATEGORY_STATIC(LogOpenGLWindow, Log, All)

namespace
{
// A quad over the pixel rectangle qvw_Rect (x0, y0, x1, y1) of a picture of qvw_PictureSize pixels,
// drawn as a strip of four corners. Picture rows are stored top row first (as every image here).
const char* const BoxVertexSource = R"GLSL(#version 330 core
uniform vec4 qvw_Rect;
uniform vec4 qvw_PictureSize;
void main()
{
    vec2 Corner = vec2((gl_VertexID & 1) != 0 ? qvw_Rect.z : qvw_Rect.x, (gl_VertexID & 2) != 0 ? qvw_Rect.w : qvw_Rect.y);
    gl_Position = vec4(Corner / qvw_PictureSize.xy * 2.0 - 1.0, 0.0, 1.0);
}
)GLSL";

// One box, as the CPU painter draws it: the tint, or the image sampled at the pixel's centre times
// the tint; a frame-only box leaves the pixels inside its margins alone. Alpha is clamped, so the
// blend (source alpha over one minus source alpha) gives the CPU's straight-alpha result.
const char* const BoxFragmentBody = R"GLSL(
uniform vec4 qvw_Box;
uniform vec4 qvw_Frame;
uniform vec4 qvw_Tint;
uniform vec4 qvw_ImageRect;
uniform sampler2D qvw_Image;
uniform ivec4 qvw_ImageInfo;
void main()
{
    vec2 C = gl_FragCoord.xy;
#if QVW_FRAME_ONLY
    vec2 L = C - qvw_Box.xy;
    if (!(L.x < qvw_Frame.x || L.y < qvw_Frame.y || L.x >= qvw_Box.z - qvw_Frame.z || L.y >= qvw_Box.w - qvw_Frame.w))
    {
        discard;
    }
#endif
    vec4 S = qvw_Tint;
#if QVW_MODE != 0
    vec2 UV = (C - qvw_ImageRect.xy) / qvw_ImageRect.zw;
#if QVW_MODE == 1
    vec4 T = qvTexel(qvw_Image, qvw_ImageInfo, ivec2(floor(UV * vec2(qvw_ImageInfo.xy))));
#elif QVW_MODE == 3
    vec4 T = texelFetch(qvw_Image, ivec2(C - qvw_ImageRect.xy), 0);
#else
    vec4 T = qvSampleLinear(qvw_Image, qvw_ImageInfo, UV, false);
#endif
    S = T * qvw_Tint;
#endif
    qv_Out = vec4(S.rgb, clamp(S.a, 0.0, 1.0));
}
)GLSL";

// A triangle over the whole viewport.
const char* const ShowVertexSource = R"GLSL(#version 330 core
void main()
{
    vec2 P = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    gl_Position = vec4(P, 0.0, 1.0);
}
)GLSL";

// The picture into the window: the window's rows run bottom up, the picture's top down; linear
// colour clamped and encoded with the sRGB curve (the byte conversion rounds to nearest, as the
// CPU's encoder does).
const char* const ShowFragmentBody = R"GLSL(
uniform sampler2D qvw_Picture;
uniform ivec2 qvw_PictureSize;
uniform ivec2 qvw_Offset;
void main()
{
    ivec2 P = ivec2(gl_FragCoord.xy) - qvw_Offset;
    vec4 C = texelFetch(qvw_Picture, ivec2(P.x, qvw_PictureSize.y - 1 - P.y), 0);
    vec3 L = clamp(C.rgb, 0.0, 1.0);
    vec3 E = mix(L * 12.92, 1.055 * pow(L, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), L));
    qv_Out = vec4(E, 1.0);
}
)GLSL";

// QV_GL_PASS_TIMES=1 waits for the GPU around each box and the window's pass and logs their times.
class FPassTimer
{
public:
    FPassTimer(const FOpenGLFunctions& InGL, const TCHAR* InWhat, int32 InMode) : GL(InGL), What(InWhat), Mode(InMode)
    {
        // Any value of QV_GL_PASS_TIMES turns timing on, and the environment is read once per
        // process; Finish before and after makes the time cover the GPU's work on the pass, at the
        // cost of stalling it.
        static const bool bEnabled = std::getenv("QV_GL_PASS_TIMES") != nullptr;
        bOn = bEnabled;
        if (bOn)
        {
            GL.Finish();
            Start = FPlatformTime::Seconds();
        }
    }
    ~FPassTimer()
    {
        if (bOn)
        {
            GL.Finish();
            UE_LOG(LogOpenGLWindow, Display, TEXT("GL window pass: %s (mode %d): %.2f ms"), What, Mode, (FPlatformTime::Seconds() - Start) * 1000.0);
        }
    }

private:
    const FOpenGLFunctions& GL;
    const TCHAR* What;
    int32 Mode;
    bool bOn = false;
    double Start = 0.0;
};

// Picks the box program: 0 tint only, 1 nearest with address modes, 2 linear sampling, 3 direct
// texelFetch. Example: a 64 x 64 image with ImageSize 64 x 64 at position (10, 20) gives 3; at
// (10.5, 20) its Filter chooses between 1 and 2.
int32 ModeOf(const FGPUPictureBox& Box)
{
    if (!Box.Image)
    {
        return 0;
    }
    // An image shown one texel per pixel on whole pixels: every pixel centre is a texel centre,
    // where either filter gives the texel itself.
    if (Box.ImageSize.X == Box.Image->SizeX && Box.ImageSize.Y == Box.Image->SizeY && Box.ImagePosition.X == std::floor(Box.ImagePosition.X) &&
        Box.ImagePosition.Y == std::floor(Box.ImagePosition.Y))
    {
        return 3;
    }
    return Box.Filter == TF_Nearest ? 1 : 2;
}
} // namespace

// One program per mode (0 to 3) and frame-only flag, built on first use; a build failure is
// remembered, so it is logged and tried only once.
const FOpenGLWindowPresenter::FBoxProgram* FOpenGLWindowPresenter::FindBoxProgram(int32 Mode, bool bFrameOnly)
{
    FBoxProgram& Found = BoxPrograms[Mode][bFrameOnly ? 1 : 0];
    if (Found.Program != 0 || bBoxProgramFailed[Mode][bFrameOnly ? 1 : 0])
    {
        return Found.Program != 0 ? &Found : nullptr;
    }
    // The mode and frame flag become #defines, so each program holds only its own branch of
    // BoxFragmentBody.
    const std::string Head = "#define QVW_MODE " + std::to_string(Mode) + "\n#define QVW_FRAME_ONLY " + (bFrameOnly ? "1" : "0") + "\n";
    FGLProgram Built;
    std::string Log;
    if (!Programs.BuildWithVertexStage(BoxVertexSource, Head, BoxFragmentBody, Built, Log))
    {
        bBoxProgramFailed[Mode][bFrameOnly ? 1 : 0] = true;
        UE_LOG(LogOpenGLWindow, Error, TEXT("FOpenGLWindowPresenter: the box program does not build: %hs"), Log.c_str());
        return nullptr;
    }
    // Only the program object is kept; the locations are looked up directly by their qvw_ names.
    Found.Program = Built.Program;
    Found.Rect = GL.GetUniformLocation(Found.Program, "qvw_Rect");
    Found.PictureSize = GL.GetUniformLocation(Found.Program, "qvw_PictureSize");
    Found.Box = GL.GetUniformLocation(Found.Program, "qvw_Box");
    Found.Frame = GL.GetUniformLocation(Found.Program, "qvw_Frame");
    Found.Tint = GL.GetUniformLocation(Found.Program, "qvw_Tint");
    Found.ImageRect = GL.GetUniformLocation(Found.Program, "qvw_ImageRect");
    Found.Image = GL.GetUniformLocation(Found.Program, "qvw_Image");
    Found.ImageInfo = GL.GetUniformLocation(Found.Program, "qvw_ImageInfo");
    return &Found;
}

// Keeps the existing texture when the size matches; otherwise texture and framebuffer are made
// anew, which discards the old picture's contents.
bool FOpenGLWindowPresenter::EnsurePicture(int32 InWidth, int32 InHeight)
{
    if (PictureTexture != 0 && Width == InWidth && Height == InHeight)
    {
        return true;
    }
    ReleasePicture();
    GL.GenTextures(1, &PictureTexture);
    GL.BindTexture(GL_TEXTURE_2D, PictureTexture);
    // Nearest filtering and a single level make the texture complete without mipmaps.
    GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Allocated without data; the clear in Draw fills the region it updates.
    GL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, InWidth, InHeight, 0, GL_RGBA, GL_FLOAT, nullptr);
    GL.GenFramebuffers(1, &PictureFramebuffer);
    GL.BindFramebuffer(GL_FRAMEBUFFER, PictureFramebuffer);
    GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, PictureTexture, 0);
    if (GL.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        UE_LOG(LogOpenGLWindow, Error, TEXT("FOpenGLWindowPresenter: a %d x %d float picture cannot be drawn into"), InWidth, InHeight);
        // ReleasePicture also zeroes Width and Height, so the next call tries again.
        ReleasePicture();
        return false;
    }
    Width = InWidth;
    Height = InHeight;
    return true;
}

void FOpenGLWindowPresenter::DrawBox(const FGPUPictureBox& Box, const FIntRect& Region)
{
    // Box bounds are clipped to the region: bounds (0, 0)-(100, 50) against region (20, 10)-(200,
    // 200) draw (20, 10)-(100, 50); an empty result draws nothing.
    const int32 X0 = std::max(Box.Bounds.Min.X, Region.Min.X), X1 = std::min(Box.Bounds.Max.X, Region.Max.X);
    const int32 Y0 = std::max(Box.Bounds.Min.Y, Region.Min.Y), Y1 = std::min(Box.Bounds.Max.Y, Region.Max.Y);
    if (X0 >= X1 || Y0 >= Y1)
    {
        return;
    }
    const int32 Mode = ModeOf(Box);
    FGLImage* Image = nullptr;
    if (Mode != 0)
    {
        // The image's GPU copy, uploaded when the CPU wrote it since; GPU drawing is used as it is.
        Image = Images.Prepare(*Box.Image);
        if (Image == nullptr)
        {
            // No GPU form (block-compressed): the CPU reads such texels as transparent black.
            return;
        }
    }
    const FBoxProgram* Program = FindBoxProgram(Mode, Box.bFrameOnly);
    if (Program == nullptr)
    {
        return;
    }
    GL.UseProgram(Program->Program);
    GL.Uniform4f(Program->Rect, float(X0), float(Y0), float(X1), float(Y1));
    // The vertex stage divides Rect by PictureSize to map pixels to clip space; its z and w are
    // unused.
    GL.Uniform4f(Program->PictureSize, float(Width), float(Height), 0.0f, 0.0f);
    GL.Uniform4f(Program->Box, float(Box.Position.X), float(Box.Position.Y), float(Box.Size.X), float(Box.Size.Y));
    GL.Uniform4f(Program->Frame, float(Box.Frame.X), float(Box.Frame.Y), float(Box.Frame.Z), float(Box.Frame.W));
    GL.Uniform4f(Program->Tint, Box.Tint.R, Box.Tint.G, Box.Tint.B, Box.Tint.A);
    // Mode 0 binds no texture, since its program reads no image uniforms.
    if (Image != nullptr)
    {
        GL.ActiveTexture(GL_TEXTURE0);
        GL.BindTexture(GL_TEXTURE_2D, Image->Texture);
        GL.Uniform1i(Program->Image, 0);
        // ImageInfo carries the image's size and its two address modes, which qvTexel applies in
        // mode 1 and the unclamped qvSampleLinear in mode 2.
        GL.Uniform4i(Program->ImageInfo, Box.Image->SizeX, Box.Image->SizeY, Box.AddressX, Box.AddressY);
        GL.Uniform4f(Program->ImageRect, float(Box.ImagePosition.X), float(Box.ImagePosition.Y), float(Box.ImageSize.X),
                     float(Box.ImageSize.Y));
    }
    FPassTimer Timer(GL, TEXT("box"), Mode);
    // Four corners as a strip make the quad over Rect; the timer is destroyed after this call, at
    // the end of DrawBox.
    GL.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// Returns false when the picture cannot be made or the window cannot be shown.
bool FOpenGLWindowPresenter::Draw(const FGPUPictureUpdate& Update)
{
    Images.DeletePending();
    if (Update.Width <= 0 || Update.Height <= 0 || !EnsurePicture(Update.Width, Update.Height))
    {
        return false;
    }
    FIntRect Region = Update.Region;
    // Example: region (-5, 10)-(300, 200) on a 256 x 256 picture becomes (0, 10)-(256, 200).
    Region.Min.X = std::max(Region.Min.X, 0);
    Region.Min.Y = std::max(Region.Min.Y, 0);
    Region.Max.X = std::min(Region.Max.X, Width);
    Region.Max.Y = std::min(Region.Max.Y, Height);
    if (Region.Min.X < Region.Max.X && Region.Min.Y < Region.Max.Y)
    {
        GL.BindFramebuffer(GL_FRAMEBUFFER, PictureFramebuffer);
        GL.Viewport(0, 0, Width, Height);
        // The scissor limits the clear and every box to the region, so the rest of the picture
        // keeps its earlier pixels.
        GL.Enable(GL_SCISSOR_TEST);
        GL.Scissor(Region.Min.X, Region.Min.Y, Region.Width(), Region.Height());
        const GLfloat Clear[4] = {Update.ClearColor.R, Update.ClearColor.G, Update.ClearColor.B, Update.ClearColor.A};
        {
            FPassTimer Timer(GL, TEXT("clear"), 0);
            GL.ClearBufferfv(GL_COLOR, 0, Clear);
        }
        GL.Enable(GL_BLEND);
        // Colour blends by source alpha over one minus source alpha, alpha by one over one minus
        // source alpha: a box of alpha 0.5 over a cleared alpha 1.0 gives 0.5 + 0.5 * 1.0 = 1.0.
        GL.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Boxes are blended in list order, each over the ones before it.
        for (const FGPUPictureBox& Box : Update.Boxes)
        {
            DrawBox(Box, Region);
        }
        GL.Disable(GL_BLEND);
        GL.Disable(GL_SCISSOR_TEST);
    }
    // The window is shown even when the region is empty, with the picture as it stands.
    return Show();
}

bool FOpenGLWindowPresenter::Show()
{
    if (!Context.HasWindow())
    {
        return false;
    }
    // Built on the first call; after a failure it is never tried again and Show returns false each
    // time.
    if (ShowProgram == 0 && !bShowProgramFailed)
    {
        FGLProgram Built;
        std::string Log;
        bShowProgramFailed = !Programs.BuildWithVertexStage(ShowVertexSource, std::string(), ShowFragmentBody, Built, Log);
        if (bShowProgramFailed)
        {
            UE_LOG(LogOpenGLWindow, Error, TEXT("FOpenGLWindowPresenter: the window program does not build: %hs"), Log.c_str());
            return false;
        }
        ShowProgram = Built.Program;
        ShowPictureSize = GL.GetUniformLocation(ShowProgram, "qvw_PictureSize");
        ShowOffset = GL.GetUniformLocation(ShowProgram, "qvw_Offset");
    }
    if (ShowProgram == 0)
    {
        return false;
    }
    // The window may already have another size than the picture (a resize on its way): the
    // picture keeps to its top-left corner, the rest is black.
    int32 WindowWidth = Width, WindowHeight = Height;
    // The size starts as the picture's; the context gives the window's.
    Context.GetWindowSize(WindowWidth, WindowHeight);
    GL.BindFramebuffer(GL_FRAMEBUFFER, 0);
    GL.Viewport(0, 0, WindowWidth, WindowHeight);
    const GLfloat Black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    GL.ClearBufferfv(GL_COLOR, 0, Black);
    // Window rows count from the bottom, so the picture's viewport is raised by the height
    // difference to sit at the top: an 800 x 600 window and an 800 x 500 picture give OffsetY 100.
    const int32 OffsetY = WindowHeight - Height;
    GL.Viewport(0, OffsetY, Width, Height);
    GL.UseProgram(ShowProgram);
    GL.ActiveTexture(GL_TEXTURE0);
    GL.BindTexture(GL_TEXTURE_2D, PictureTexture);
    GL.Uniform2i(ShowPictureSize, Width, Height);
    // The fragment stage subtracts the same offset from gl_FragCoord and flips the row, so window
    // rows 100 to 599 read picture rows 499 down to 0.
    GL.Uniform2i(ShowOffset, 0, OffsetY);
    {
        FPassTimer Timer(GL, TEXT("window"), 0);
        GL.DrawArrays(GL_TRIANGLES, 0, 3);
    }
    // This timer lives to the end of the function, so it covers the swap.
    FPassTimer Timer(GL, TEXT("swap"), 0);
    if (!Context.SwapBuffers())
    {
        UE_LOG(LogOpenGLWindow, Error, TEXT("FOpenGLWindowPresenter: the window's buffers could not be swapped"));
        return false;
    }
    FRenderCounters::AddPresent();
    return true;
}

void FOpenGLWindowPresenter::ReadPicture(TArray<FLinearColor>& Out, int32& OutWidth, int32& OutHeight)
{
    // With no picture both sizes are 0 and Out is emptied.
    OutWidth = PictureTexture != 0 ? Width : 0;
    OutHeight = PictureTexture != 0 ? Height : 0;
    Out.SetNum(OutWidth * OutHeight);
    if (Out.Num() == 0)
    {
        return;
    }
    GL.BindFramebuffer(GL_FRAMEBUFFER, PictureFramebuffer);
    GL.ReadBuffer(GL_COLOR_ATTACHMENT0);
    GL.PixelStorei(GL_PACK_ALIGNMENT, 4);
    // The bottom framebuffer row comes back first, and that is the picture's row 0 since picture
    // rows are stored top row first; float RGBA rows are multiples of four bytes, so the pack
    // alignment adds no padding.
    GL.ReadPixels(0, 0, Width, Height, GL_RGBA, GL_FLOAT, Out.GetData());
}

void FOpenGLWindowPresenter::Release()
{
    ReleasePicture();
    // Each box program is reset to an empty FBoxProgram so FindBoxProgram builds it again; the
    // failure flags are left as they are.
    for (FBoxProgram (&Row)[2] : BoxPrograms)
    {
        for (FBoxProgram& Program : Row)
        {
            if (Program.Program != 0)
            {
                GL.DeleteProgram(Program.Program);
                Program = FBoxProgram();
            }
        }
    }
    if (ShowProgram != 0)
    {
        GL.DeleteProgram(ShowProgram);
        ShowProgram = 0;
    }
}

void FOpenGLWindowPresenter::ReleasePicture()
{
    if (PictureFramebuffer != 0)
    {
        GL.DeleteFramebuffers(1, &PictureFramebuffer);
        PictureFramebuffer = 0;
    }
    if (PictureTexture != 0)
    {
        GL.DeleteTextures(1, &PictureTexture);
        PictureTexture = 0;
    }
    // Zero sizes make EnsurePicture build a new picture on its next call.
    Width = Height = 0;
}
