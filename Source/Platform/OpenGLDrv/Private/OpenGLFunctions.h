/*
 * Holds the OpenGL functions the backend calls as plain function pointers, filled at run time
 * rather than linked. One X-macro list names each function once. The struct expands it into
 * pointer members and the loader expands it into one lookup per member, so the two always agree.
 * Callers write GL.Name(...) instead of glName(...), which is why every name drops its gl prefix.
 */
#pragma once

// The GL entry points the backend calls, loaded once through eglGetProcAddress after a context
// was made current (no loader library needed).

#include <GL/glcorearb.h>

// Each entry is X(pointer type, name). The type is the matching PFNGL...PROC typedef from
// glcorearb.h, and the name is the GL function without its gl prefix, since the loader adds "gl"
// when it looks it up. Adding a function the backend needs takes one line here with its exact
// typedef, and a misspelt name makes Load fail at run time naming it. The order only decides which
// missing function Load reports, because Load stops at the first one. Every entry but the last
// ends in a backslash so the list stays one macro.
#define QV_GL_FUNCTIONS(X)                                                                                            \
    X(PFNGLGETSTRINGPROC, GetString)                                                                                  \
    X(PFNGLGETERRORPROC, GetError)                                                                                    \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                                                              \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                                                              \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                                                        \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                                                              \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                                                \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                                                          \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                                                          \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                                              \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                                                          \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                                                      \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                                                \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                                      \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                                            \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                                                        \
    X(PFNGLVIEWPORTPROC, Viewport)                                                                                    \
    X(PFNGLSCISSORPROC, Scissor)                                                                                      \
    X(PFNGLENABLEPROC, Enable)                                                                                        \
    X(PFNGLDISABLEPROC, Disable)                                                                                      \
    X(PFNGLCLEARBUFFERFVPROC, ClearBufferfv)                                                                          \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                                                                \
    X(PFNGLREADBUFFERPROC, ReadBuffer)                                                                                \
    X(PFNGLCREATESHADERPROC, CreateShader)                                                                            \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                                            \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                                                          \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                                              \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                                                    \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                                                            \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                                          \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                                                            \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                                              \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                                            \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                                                  \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                                                          \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                                                \
    X(PFNGLGETACTIVEUNIFORMPROC, GetActiveUniform)                                                                    \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                                                \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                                                                  \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                                                                                  \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                                                                  \
    X(PFNGLUNIFORM2IPROC, Uniform2i)                                                                                  \
    X(PFNGLUNIFORM4IPROC, Uniform4i)                                                                                  \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                                                      \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                                                \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                                      \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                                                                \
    X(PFNGLDRAWBUFFERSPROC, DrawBuffers)                                                                              \
    X(PFNGLFINISHPROC, Finish)                                                                                        \
    X(PFNGLFLUSHPROC, Flush)                                                                                          \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                                                                \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                                                          \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                                                                \
    X(PFNGLBUFFERDATAPROC, BufferData)                                                                                \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                                              \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                                      \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                                                    \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                                                              \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                                                    \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                                                              \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                                                      \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                                                                  \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                                                                  \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                                                                  \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                                                                    \
    X(PFNGLUNIFORM3FPROC, Uniform3f)

// A table of function pointers with no other state, so copying it copies the pointers. Every
// member starts null, so each call through it needs a Load that returned true first. The draw
// timer keeps a const reference to a table, so that table must outlive the timer.
struct FOpenGLFunctions
{
// Declares one member per list entry, for example PFNGLGETSTRINGPROC GetString = nullptr;, so a
// pointer that was never loaded is null rather than undefined.
#define QV_GL_MEMBER(Type, Name) Type Name = nullptr;
    // After this expansion the struct has exactly as many members as the list has entries. The
    // macro is undefined right after so that its name stays free for other expansions.
    QV_GL_FUNCTIONS(QV_GL_MEMBER)
#undef QV_GL_MEMBER

    // Loads every entry point; false with the first missing name in OutMissing.
    bool Load(const char*& OutMissing);
};
