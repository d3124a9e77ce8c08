/*
 * Builds, caches and inspects the GL programs that run material fragment bodies. Each program
 * pairs a vertex stage that emits one viewport-covering triangle with a fragment stage made of the
 * GLSL prelude, a block of #defines and the body. Link compiles both stages, links them and
 * records the uniform locations that callers fill later. Find reads the body's QV_SWITCH names
 * once per shader through SwitchesOf, turns the switch parameters' current values into a bit key,
 * and builds one program per shader and key on first use. A shader whose build fails, or that
 * declares too many switches, is remembered in Failed and returns null from then on for every key.
 */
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
layout(location = 0) out vec4 qv_Out;

const int QV_WRAP = 0;
const int QV_CLAMP = 1;
const int QV_MIRROR = 2;

ivec2 qvPixel() { return ivec2(gl_FragCoord.xy); }

// Coordinate C after address mode Mode on an axis of Size texels. Float arithmetic and selects
// only: a software rasterizer runs both sides of every branch and splits integer division into
// one division per lane.
int qvAddress(int C, int Size, int Mode)
{
    float S = float(Size);
    float F = float(C);
    float Wrap = F - S * floor(F / S);
    Wrap += Wrap < 0.0 ? S : 0.0;
    Wrap -= Wrap >= S ? S : 0.0;
    float Period = 2.0 * S;
    float M = F - Period * floor(F / Period);
    M += M < 0.0 ? Period : 0.0;
    M -= M >= Period ? Period : 0.0;
    float Mirror = M < S ? M : Period - 1.0 - M;
    float Result = Mode == QV_WRAP ? Wrap : (Mode == QV_MIRROR ? Mirror : F);
    return int(clamp(Result, 0.0, S - 1.0));
}

// The texel at P after the texture's address modes; transparent black for an unset texture. sRGB
// byte images arrive decoded (uploaded as linear floats through the engine's table).
vec4 qvTexel(sampler2D S, ivec4 Info, ivec2 P)
{
    vec4 T = texelFetch(S, ivec2(qvAddress(P.x, Info.x, Info.z), qvAddress(P.y, Info.y, Info.w)), 0);
    return Info.x > 0 && Info.y > 0 ? T : vec4(0.0);
}

// Texel P of a texture of Size texels, clamped to its edges: every texture is bound with nearest
// filtering and edge clamp, and the sampler's path is cheaper than texelFetch on a software
// rasterizer.
vec4 qvNearest(sampler2D S, ivec2 Size, ivec2 P) { return texture(S, (vec2(P) + 0.5) / vec2(Size)); }

// qvTexel for a texture that clamps both axes when bClamped (a constant where the caller knows it,
// so the general address modes are left out of the program).
vec4 qvTexel(sampler2D S, ivec4 Info, ivec2 P, bool bClamped)
{
    vec4 T = qvNearest(S, Info.xy, P);
    return bClamped ? (Info.x > 0 && Info.y > 0 ? T : vec4(0.0)) : qvTexel(S, Info, P);
}

// Bilinear interpolation between the four texel centres around (U, V).
vec4 qvSampleLinear(sampler2D S, ivec4 Info, vec2 UV, bool bClamped)
{
    vec2 P = UV * vec2(Info.xy) - 0.5;
    vec2 F = floor(P);
    ivec2 I = ivec2(F);
    vec2 T = P - F;
    vec4 A = qvTexel(S, Info, I, bClamped);
    vec4 B = qvTexel(S, Info, I + ivec2(1, 0), bClamped);
    vec4 C = qvTexel(S, Info, I + ivec2(0, 1), bClamped);
    vec4 D = qvTexel(S, Info, I + ivec2(1, 1), bClamped);
    vec4 Top = A + (B - A) * T.x;
    vec4 Bottom = C + (D - C) * T.x;
    return Top + (Bottom - Top) * T.y;
}

vec4 qvSampleLinear(sampler2D S, ivec4 Info, vec2 UV) { return qvSampleLinear(S, Info, UV, false); }

// The UV at the centre of target pixel column X / row Y across the tile.
float qvPixelU(int X) { return qv_UV.x + (qv_UV.z - qv_UV.x) * (float(X - qv_Tile.x) + 0.5) / float(qv_Tile.z); }
float qvPixelV(int Y) { return qv_UV.y + (qv_UV.w - qv_UV.y) * (float(Y - qv_Tile.y) + 0.5) / float(qv_Tile.w); }
)GLSL";

// Switches left as uniforms, for checking that a body compiles.
const char* const UniformSwitches = "#define QV_SWITCH(Name) uniform float Name;\n";
} // namespace

// The same text that Build and BuildWithVertexStage put before every fragment body, so a body can
// use qv_Out and the qv helpers.
const char* FOpenGLPrograms::Prelude()
{
    return PreludeSource;
}

FOpenGLPrograms::~FOpenGLPrograms() = default;

// Returns the compiled shader object, or 0 with the compiler's info log in OutLog; a failed shader
// is deleted here, so the caller only ever owns nonzero results.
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
        // GL_INFO_LOG_LENGTH counts the terminating null; a reported length of 0 still gets one
        // character so data() has room to be written into.
        OutLog.assign(static_cast<size_t>(Length > 0 ? Length : 1), '\0');
        GL.GetShaderInfoLog(Shader, static_cast<GLsizei>(OutLog.size()), nullptr, OutLog.data());
        GL.DeleteShader(Shader);
        return 0;
    }
    return Shader;
}

bool FOpenGLPrograms::Build(const char* FragmentBody, const std::string& Defines, FGLProgram& Out, std::string& OutLog)
{
    return Link(VertexSource, std::string(PreludeSource) + Defines + "#line 1\n" + FragmentBody, Out, OutLog);
}

// As Build, with the caller's vertex stage and FragmentHead in place of the default vertex stage
// and Defines.
bool FOpenGLPrograms::BuildWithVertexStage(const char* VertexStage, const std::string& FragmentHead, const char* FragmentBody,
                                           FGLProgram& Out, std::string& OutLog)
{
    return Link(VertexStage, std::string(PreludeSource) + FragmentHead + "#line 1\n" + FragmentBody, Out, OutLog);
}

// On success Out holds the linked program and its uniform locations; on failure no GL object is
// left behind and OutLog holds the compiler's or linker's log.
bool FOpenGLPrograms::Link(const char* VertexStage, const std::string& FragmentStage, FGLProgram& Out, std::string& OutLog)
{
    const GLuint Vertex = Compile(GL_VERTEX_SHADER, VertexStage, OutLog);
    if (Vertex == 0)
    {
        return false;
    }
    // A failing fragment compile overwrites OutLog; the vertex shader compiled before it is
    // deleted here so it does not leak.
    const GLuint Fragment = Compile(GL_FRAGMENT_SHADER, FragmentStage, OutLog);
    if (Fragment == 0)
    {
        GL.DeleteShader(Vertex);
        return false;
    }
    const GLuint Program = GL.CreateProgram();
    GL.AttachShader(Program, Vertex);
    GL.AttachShader(Program, Fragment);
    GL.LinkProgram(Program);
    // Deleting attached shaders only flags them; GL frees them when the program is deleted, so the
    // program holds the only reference from here on.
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
    // A name the body never reads gets location -1, and glUniform calls on -1 are ignored, so
    // callers can set these without checking.
    Out.Program = Program;
    Out.TargetSize = GL.GetUniformLocation(Program, "qv_TargetSize");
    Out.Tile = GL.GetUniformLocation(Program, "qv_Tile");
    Out.UV = GL.GetUniformLocation(Program, "qv_UV");
    // Pre-pass samplers 0 to 3 fill PrePass in order; a -1 entry means this program does not read
    // that output, which the backend counts on when binding and counting units.
    for (int32 Output = 0; Output < 4; ++Output)
    {
        const std::string Name = "qv_PrePass" + std::to_string(Output);
        Out.PrePass[Output] = GL.GetUniformLocation(Program, Name.c_str());
    }
    // Every other active uniform is listed as a material parameter; the compiler drops uniforms
    // the body never reads, so only those used by this switch combination appear.
    GLint Count = 0;
    GL.GetProgramiv(Program, GL_ACTIVE_UNIFORMS, &Count);
    for (GLint Index = 0; Index < Count; ++Index)
    {
        char Name[256] = {};
        GLint Size = 0;
        GLenum Type = 0;
        GL.GetActiveUniform(Program, static_cast<GLuint>(Index), sizeof(Name), nullptr, &Size, &Type, Name);
        // Names starting with qv_ belong to the prelude or the pre-pass and were handled above.
        if (std::strncmp(Name, "qv_", 3) == 0)
        {
            continue;
        }
        FGLUniform Uniform;
        Uniform.Type = Type;
        Uniform.Location = GL.GetUniformLocation(Program, Name);
        std::string Parameter(Name);
        const std::string Suffix = "_Info";
        // An ivec4 named "<Parameter>_Info" carries a texture's size and address modes and is
        // listed under the texture's own name: "BaseColor_Info" becomes BaseColor with
        // bTextureInfo set. The length test keeps a uniform named just "_Info" as it is.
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

// Scans the body once per shader and caches the result; names come in the order their markers
// appear, and that order fixes each switch's bit in Find's key.
const FOpenGLPrograms::FSwitches& FOpenGLPrograms::SwitchesOf(const FMaterialShaderSource& Shader)
{
    if (auto Found = Switches.find(&Shader); Found != Switches.end())
    {
        return Found->second;
    }
    FSwitches Made;
    std::vector<std::string>& Names = Made.Names;
    const std::string Body(Shader.FragmentBody);
    const std::string Marker = "QV_SWITCH(";
    // The search restarts one character past each match, so every marker is found, including ones
    // inside comments; a marker with no ')' after it, or with empty parentheses, adds no name.
    for (size_t At = Body.find(Marker); At != std::string::npos; At = Body.find(Marker, At + 1))
    {
        const size_t Start = At + Marker.size();
        const size_t End = Body.find(')', Start);
        if (End != std::string::npos && End > Start)
        {
            Names.push_back(Body.substr(Start, End - Start));
        }
    }
    for (const std::string& Name : Names)
    {
        Made.Parameters.push_back(FName(UTF8_TO_TCHAR(Name.c_str())));
    }
    // unordered_map does not move its elements when others are inserted, so the returned reference
    // stays valid as more shaders are added.
    return Switches.emplace(&Shader, std::move(Made)).first->second;
}

// Returns the cached program for Shader and the switch values in Parameters, building it on first
// request.
const FGLProgram* FOpenGLPrograms::Find(const FMaterialShaderSource& Shader, const FMaterialParameterSnapshot& Parameters)
{
    if (Failed.count(&Shader) != 0 || Shader.FragmentBody == nullptr)
    {
        return nullptr;
    }
    const FSwitches& Declared = SwitchesOf(Shader);
    const std::vector<std::string>& Names = Declared.Names;
    // The key has one bit per switch in a uint64, so more than 64 switches cannot be told apart;
    // the shader is marked failed and logged only this once.
    if (Names.size() > 64)
    {
        UE_LOG(LogOpenGLPrograms, Error, TEXT("FOpenGLPrograms::Find: a material shader declares %d switches, at most 64 are kept apart; its draws run on the CPU"),
               static_cast<int32>(Names.size()));
        Failed[&Shader] = true;
        return nullptr;
    }
    // A switch is on as the shaders' qvFlag reads a flag: above one half.
    uint64 Key = 0;
    // Example: switches A, B and C with values 1.0, 0.2 and 0.7 set bits 0 and 2, so Key is 5.
    for (size_t Index = 0; Index < Names.size(); ++Index)
    {
        if (Parameters.GetScalar(Declared.Parameters[Index]) > 0.5f)
        {
            Key |= uint64(1) << Index;
        }
    }
    if (auto Found = Programs.find({&Shader, Key}); Found != Programs.end())
    {
        return &Found->second;
    }
    // Each QV_SWITCH(Name) in the body becomes a float constant taken from its QV_VALUE_ define;
    // for Key 5 above that is A 1.0, B 0.0 and C 1.0, so the compiler can drop branches on B.
    std::string Defines = "#define QV_SWITCH(Name) const float Name = QV_VALUE_##Name;\n";
    for (size_t Index = 0; Index < Names.size(); ++Index)
    {
        Defines += "#define QV_VALUE_" + Names[Index] + ((Key >> Index) & 1 ? " 1.0\n" : " 0.0\n");
    }
    FGLProgram Program;
    std::string Log;
    // A failed build marks the whole shader, so later calls with any switch values return null
    // without building again.
    if (!Build(Shader.FragmentBody, Defines, Program, Log))
    {
        UE_LOG(LogOpenGLPrograms, Error, TEXT("FOpenGLPrograms::Find: a material shader does not build; its draws run on the CPU%hs%hs%hs: %hs"),
               Shader.SourceNames != nullptr ? " (source files " : "", Shader.SourceNames != nullptr ? Shader.SourceNames : "",
               Shader.SourceNames != nullptr ? ")" : "", Log.c_str());
        Failed[&Shader] = true;
        return nullptr;
    }
    // std::map keeps element addresses stable, so the returned pointer stays valid while more
    // programs are added.
    return &Programs.emplace(std::make_pair(&Shader, Key), std::move(Program)).first->second;
}

// With switches left as uniforms the body compiles without any switch values; the program is
// deleted straight away because only the log matters, and the result is empty on success.
FString FOpenGLPrograms::CheckCompiles(const char* FragmentBody)
{
    FGLProgram Program;
    std::string Log;
    if (!Build(FragmentBody, UniformSwitches, Program, Log))
    {
        return FString(UTF8_TO_TCHAR(Log.c_str()));
    }
    GL.DeleteProgram(Program.Program);
    return FString();
}
