#include "OpenGLPrograms.h"

#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogOpenGLPrograms, Log, All)

namespace
{
// A triangle that covers the viewport; no vertex data.
const char* const VertexSource = R"GLSL(#version 330 core
void main()
{
    vec2 P = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    gl_Position = vec4(P, 0.0, 1.0);
}
)GLSL";

// Image rows are stored top row first, so the framebuffer's row Y is the image's row Y.
const char* const PreludeSource = R"GLSL(#version 330 core
uniform ivec2 qv_TargetSize;
uniform ivec4 qv_Tile;
uniform vec4 qv_UV;
// The engine's sRGB decoding, 256 values: byte textures marked sRGB are decoded through it, so the
// GPU reads the same linear values as the CPU.
uniform sampler2D qv_SRGBTable;
out vec4 qv_Out;

const int QV_SRGB = 16;

const int QV_WRAP = 0;
const int QV_CLAMP = 1;
const int QV_MIRROR = 2;

ivec2 qvPixel() { return ivec2(gl_FragCoord.xy); }

int qvAddress(int C, int Size, int Mode)
{
    if (C >= 0 && C < Size) return C;
    if (Mode == QV_WRAP) { int M = C % Size; return M < 0 ? M + Size : M; }
    if (Mode == QV_MIRROR)
    {
        int Period = Size * 2;
        int M = C % Period;
        M = M < 0 ? M + Period : M;
        return M < Size ? M : Period - 1 - M;
    }
    return C < 0 ? 0 : Size - 1;
}

// The texel at P after the texture's address modes; transparent black for an unset texture.
vec4 qvTexel(sampler2D S, ivec4 Info, ivec2 P)
{
    if (Info.x <= 0 || Info.y <= 0) return vec4(0.0);
    vec4 T = texelFetch(S, ivec2(qvAddress(P.x, Info.x, Info.z & 15), qvAddress(P.y, Info.y, Info.w)), 0);
    if ((Info.z & QV_SRGB) != 0)
    {
        ivec3 Bytes = ivec3(T.rgb * 255.0 + 0.5);
        T.rgb = vec3(texelFetch(qv_SRGBTable, ivec2(Bytes.r, 0), 0).r, texelFetch(qv_SRGBTable, ivec2(Bytes.g, 0), 0).r,
                     texelFetch(qv_SRGBTable, ivec2(Bytes.b, 0), 0).r);
    }
    return T;
}

// Bilinear interpolation between the four texel centres around (U, V).
vec4 qvSampleLinear(sampler2D S, ivec4 Info, vec2 UV)
{
    vec2 P = UV * vec2(Info.xy) - 0.5;
    vec2 F = floor(P);
    ivec2 I = ivec2(F);
    vec2 T = P - F;
    vec4 A = qvTexel(S, Info, I);
    vec4 B = qvTexel(S, Info, I + ivec2(1, 0));
    vec4 C = qvTexel(S, Info, I + ivec2(0, 1));
    vec4 D = qvTexel(S, Info, I + ivec2(1, 1));
    vec4 Top = A + (B - A) * T.x;
    vec4 Bottom = C + (D - C) * T.x;
    return Top + (Bottom - Top) * T.y;
}

// The UV at the centre of target pixel column X / row Y across the tile.
float qvPixelU(int X) { return qv_UV.x + (qv_UV.z - qv_UV.x) * (float(X - qv_Tile.x) + 0.5) / float(qv_Tile.z); }
float qvPixelV(int Y) { return qv_UV.y + (qv_UV.w - qv_UV.y) * (float(Y - qv_Tile.y) + 0.5) / float(qv_Tile.w); }
#line 1
)GLSL";
} // namespace

const char* FOpenGLPrograms::Prelude()
{
    return PreludeSource;
}

FOpenGLPrograms::~FOpenGLPrograms() = default;

GLuint FOpenGLPrograms::Compile(GLenum Stage, const std::string& Source, std::string& OutLog)
{
    const GLuint Shader = GL.CreateShader(Stage);
    const char* Text = Source.c_str();
    GL.ShaderSource(Shader, 1, &Text, nullptr);
    GL.CompileShader(Shader);
    GLint Ok = GL_FALSE;
    GL.GetShaderiv(Shader, GL_COMPILE_STATUS, &Ok);
    if (Ok != GL_TRUE)
    {
        GLint Length = 0;
        GL.GetShaderiv(Shader, GL_INFO_LOG_LENGTH, &Length);
        OutLog.assign(static_cast<size_t>(Length > 0 ? Length : 1), '\0');
        GL.GetShaderInfoLog(Shader, static_cast<GLsizei>(OutLog.size()), nullptr, OutLog.data());
        GL.DeleteShader(Shader);
        return 0;
    }
    return Shader;
}

bool FOpenGLPrograms::Build(const char* FragmentBody, FGLProgram& Out, std::string& OutLog)
{
    const GLuint Vertex = Compile(GL_VERTEX_SHADER, VertexSource, OutLog);
    if (Vertex == 0)
    {
        return false;
    }
    const GLuint Fragment = Compile(GL_FRAGMENT_SHADER, std::string(PreludeSource) + FragmentBody, OutLog);
    if (Fragment == 0)
    {
        GL.DeleteShader(Vertex);
        return false;
    }
    const GLuint Program = GL.CreateProgram();
    GL.AttachShader(Program, Vertex);
    GL.AttachShader(Program, Fragment);
    GL.LinkProgram(Program);
    GL.DeleteShader(Vertex);
    GL.DeleteShader(Fragment);
    GLint Ok = GL_FALSE;
    GL.GetProgramiv(Program, GL_LINK_STATUS, &Ok);
    if (Ok != GL_TRUE)
    {
        GLint Length = 0;
        GL.GetProgramiv(Program, GL_INFO_LOG_LENGTH, &Length);
        OutLog.assign(static_cast<size_t>(Length > 0 ? Length : 1), '\0');
        GL.GetProgramInfoLog(Program, static_cast<GLsizei>(OutLog.size()), nullptr, OutLog.data());
        GL.DeleteProgram(Program);
        return false;
    }
    Out.Program = Program;
    Out.TargetSize = GL.GetUniformLocation(Program, "qv_TargetSize");
    Out.Tile = GL.GetUniformLocation(Program, "qv_Tile");
    Out.UV = GL.GetUniformLocation(Program, "qv_UV");
    Out.SRGBTable = GL.GetUniformLocation(Program, "qv_SRGBTable");
    GLint Count = 0;
    GL.GetProgramiv(Program, GL_ACTIVE_UNIFORMS, &Count);
    for (GLint Index = 0; Index < Count; ++Index)
    {
        char Name[256] = {};
        GLint Size = 0;
        GLenum Type = 0;
        GL.GetActiveUniform(Program, static_cast<GLuint>(Index), sizeof(Name), nullptr, &Size, &Type, Name);
        if (std::strncmp(Name, "qv_", 3) == 0)
        {
            continue;
        }
        FGLUniform Uniform;
        Uniform.Type = Type;
        Uniform.Location = GL.GetUniformLocation(Program, Name);
        std::string Parameter(Name);
        const std::string Suffix = "_Info";
        if (Type == GL_INT_VEC4 && Parameter.size() > Suffix.size() &&
            Parameter.compare(Parameter.size() - Suffix.size(), Suffix.size(), Suffix) == 0)
        {
            Parameter.resize(Parameter.size() - Suffix.size());
            Uniform.bTextureInfo = true;
        }
        Uniform.Name = FName(UTF8_TO_TCHAR(Parameter.c_str()));
        Out.Uniforms.push_back(Uniform);
    }
    return true;
}

const FGLProgram* FOpenGLPrograms::Find(const FMaterialShaderSource& Shader)
{
    if (auto Found = Programs.find(&Shader); Found != Programs.end())
    {
        return &Found->second;
    }
    if (Failed.count(&Shader) != 0 || Shader.FragmentBody == nullptr)
    {
        return nullptr;
    }
    FGLProgram Program;
    std::string Log;
    if (!Build(Shader.FragmentBody, Program, Log))
    {
        UE_LOG(LogOpenGLPrograms, Error, TEXT("FOpenGLPrograms::Find: a material shader does not build; its draws run on the CPU: %hs"),
               Log.c_str());
        Failed[&Shader] = true;
        return nullptr;
    }
    return &Programs.emplace(&Shader, std::move(Program)).first->second;
}

FString FOpenGLPrograms::CheckCompiles(const char* FragmentBody)
{
    FGLProgram Program;
    std::string Log;
    if (!Build(FragmentBody, Program, Log))
    {
        return FString(UTF8_TO_TCHAR(Log.c_str()));
    }
    GL.DeleteProgram(Program.Program);
    return FString();
}
