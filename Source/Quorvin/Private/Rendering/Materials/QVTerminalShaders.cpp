#include "Rendering/Materials/QVTerminalShaders.h"

#include "Rendering/Materials/QVCellShading.h"
#include "Rendering/Materials/QVMaterialDraws.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

namespace
{
// Texture parameters and premultiplied compositing, as the CPU kernels read and mix them. Flags are
// declared with QV_SWITCH (read only through qvFlag): the backend builds them in as constants.
const char* const CommonGLSL = R"GLSL(
#define QV_TEXTURE(Name) uniform sampler2D Name; uniform ivec4 Name##_Info;
vec4 qvOver(vec4 A, vec4 B) { float Rest = 1.0 - A.a; return vec4(A.rgb + B.rgb * Rest, A.a + B.a * Rest); }
vec4 qvPremultiplied(vec4 C) { return vec4(C.rgb * C.a, C.a); }
bool qvFlag(float Value) { return Value > 0.5; }

QV_TEXTURE(RectangleCoords)
QV_TEXTURE(RectangleColors)
uniform float NumRectangles;

// The first Num rectangles over cell (CellX, CellY), front to back; the first opaque one hides the
// rest. Callers pass 0 where a uniform rules the rectangles out: a software rasterizer runs a loop
// for as many rounds as any lane's own bound asks, even inside a branch no lane takes.
vec4 qvCompositeRectangles(int CellX, int CellY, int Num)
{
    vec4 Result = vec4(0.0);
    int Side = RectangleCoords_Info.x;
    for (int Index = 0; Index < Num && Side > 0 && Result.a < 1.0; ++Index)
    {
        ivec2 At = ivec2(Index % Side, Index / Side);
        vec4 R = qvTexel(RectangleCoords, RectangleCoords_Info, At);
        if (float(CellX) >= R.r && float(CellY) >= R.g && float(CellX) < R.b && float(CellY) < R.a)
        {
            Result = qvOver(Result, qvPremultiplied(qvTexel(RectangleColors, RectangleColors_Info, At)));
        }
    }
    return Result;
}
)GLSL";

// The font atlas pages. Pages without a texture are switched off, so their fetches are not built
// into the program; pages that all clamp their coordinates take a clamp in place of the general
// address modes.
const char* const AtlasGLSL = R"GLSL(
QV_TEXTURE(FontAtlasTexture_0)
QV_TEXTURE(FontAtlasTexture_1)
QV_TEXTURE(FontAtlasTexture_2)
QV_TEXTURE(FontAtlasTexture_3)
QV_TEXTURE(FontAtlasTexture_4)
QV_TEXTURE(FontAtlasTexture_5)
QV_TEXTURE(FontAtlasTexture_6)
QV_TEXTURE(FontAtlasTexture_7)
QV_TEXTURE(FontAtlasTexture_8)
QV_TEXTURE(FontAtlasTexture_9)
QV_TEXTURE(FontAtlasTexture_10)
QV_TEXTURE(FontAtlasTexture_11)
QV_SWITCH(Derived_AtlasPage0)
QV_SWITCH(Derived_AtlasPage1)
QV_SWITCH(Derived_AtlasPage2)
QV_SWITCH(Derived_AtlasPage3)
QV_SWITCH(Derived_AtlasPage4)
QV_SWITCH(Derived_AtlasPage5)
QV_SWITCH(Derived_AtlasPage6)
QV_SWITCH(Derived_AtlasPage7)
QV_SWITCH(Derived_AtlasPage8)
QV_SWITCH(Derived_AtlasPage9)
QV_SWITCH(Derived_AtlasPage10)
QV_SWITCH(Derived_AtlasPage11)
QV_SWITCH(Derived_AtlasClamped)

vec4 qvAtlasTexel(sampler2D S, ivec4 Info, ivec2 P)
{
    return qvTexel(S, Info, P, qvFlag(Derived_AtlasClamped));
}

vec4 qvPageTexel(int Page, ivec2 P)
{
    switch (Page)
    {
    case 0: return qvFlag(Derived_AtlasPage0) ? qvAtlasTexel(FontAtlasTexture_0, FontAtlasTexture_0_Info, P) : vec4(0.0);
    case 1: return qvFlag(Derived_AtlasPage1) ? qvAtlasTexel(FontAtlasTexture_1, FontAtlasTexture_1_Info, P) : vec4(0.0);
    case 2: return qvFlag(Derived_AtlasPage2) ? qvAtlasTexel(FontAtlasTexture_2, FontAtlasTexture_2_Info, P) : vec4(0.0);
    case 3: return qvFlag(Derived_AtlasPage3) ? qvAtlasTexel(FontAtlasTexture_3, FontAtlasTexture_3_Info, P) : vec4(0.0);
    case 4: return qvFlag(Derived_AtlasPage4) ? qvAtlasTexel(FontAtlasTexture_4, FontAtlasTexture_4_Info, P) : vec4(0.0);
    case 5: return qvFlag(Derived_AtlasPage5) ? qvAtlasTexel(FontAtlasTexture_5, FontAtlasTexture_5_Info, P) : vec4(0.0);
    case 6: return qvFlag(Derived_AtlasPage6) ? qvAtlasTexel(FontAtlasTexture_6, FontAtlasTexture_6_Info, P) : vec4(0.0);
    case 7: return qvFlag(Derived_AtlasPage7) ? qvAtlasTexel(FontAtlasTexture_7, FontAtlasTexture_7_Info, P) : vec4(0.0);
    case 8: return qvFlag(Derived_AtlasPage8) ? qvAtlasTexel(FontAtlasTexture_8, FontAtlasTexture_8_Info, P) : vec4(0.0);
    case 9: return qvFlag(Derived_AtlasPage9) ? qvAtlasTexel(FontAtlasTexture_9, FontAtlasTexture_9_Info, P) : vec4(0.0);
    case 10: return qvFlag(Derived_AtlasPage10) ? qvAtlasTexel(FontAtlasTexture_10, FontAtlasTexture_10_Info, P) : vec4(0.0);
    default: return qvFlag(Derived_AtlasPage11) ? qvAtlasTexel(FontAtlasTexture_11, FontAtlasTexture_11_Info, P) : vec4(0.0);
    }
}
)GLSL";

// The cell pre-pass, drawn at one pixel per cell: everything about a cell that does not depend on
// where in the cell a target pixel lies. Outputs: the background (premultiplied, rectangles
// included), the foreground colour, the glyph's rectangle in its page (zero without a glyph; the
// height negated for a coloured glyph), and (page, 0, 0, 0).
const char* const CellPrePassGLSL = R"GLSL(
QV_SWITCH(bAnyCells)
QV_TEXTURE(TermFGColorsTexture)
QV_TEXTURE(TermBGColorsTexture)
QV_TEXTURE(GlyphHeaderTexture)
QV_TEXTURE(GlyphCoordsTexture)
QV_TEXTURE(RectanglesTexture)
QV_SWITCH(bAnyRectangles)
QV_SWITCH(bTextureRectangles)
layout(location = 1) out vec4 qv_Out1;
layout(location = 2) out vec4 qv_Out2;
layout(location = 3) out vec4 qv_Out3;

bool qvPageValid(int Page)
{
    int Sizes[12] = int[12](FontAtlasTexture_0_Info.x, FontAtlasTexture_1_Info.x, FontAtlasTexture_2_Info.x, FontAtlasTexture_3_Info.x,
                            FontAtlasTexture_4_Info.x, FontAtlasTexture_5_Info.x, FontAtlasTexture_6_Info.x, FontAtlasTexture_7_Info.x,
                            FontAtlasTexture_8_Info.x, FontAtlasTexture_9_Info.x, FontAtlasTexture_10_Info.x, FontAtlasTexture_11_Info.x);
    return Page >= 0 && Page < 12 && Sizes[clamp(Page, 0, 11)] > 0;
}

vec4 qvRectangleColor(int CellX, int CellY)
{
    if (!qvFlag(bAnyRectangles))
    {
        return vec4(0.0);
    }
    if (qvFlag(bTextureRectangles))
    {
        return qvTexel(RectanglesTexture, RectanglesTexture_Info, ivec2(CellX, CellY));
    }
    bool bLoop = qvFlag(bAnyRectangles) && !qvFlag(bTextureRectangles);
    return qvCompositeRectangles(CellX, CellY, bLoop ? int(NumRectangles) : 0);
}

void main()
{
    ivec2 C = qvPixel();
    vec4 Background = vec4(0.0);
    vec4 Foreground = vec4(0.0);
    vec4 Glyph = vec4(0.0);
    vec4 Kind = vec4(0.0);
    bool bCells = qvFlag(bAnyCells) && TermFGColorsTexture_Info.x > 0 && TermBGColorsTexture_Info.x > 0 &&
                  GlyphHeaderTexture_Info.x > 0 && GlyphCoordsTexture_Info.x > 0;
    if (!bCells)
    {
        Background = qvRectangleColor(C.x, C.y);
    }
    else
    {
        // The background buffer holds the rectangles already; a rectangle shows from its own input
        // only where a cell has no background at all.
        Background = qvTexel(TermBGColorsTexture, TermBGColorsTexture_Info, C);
        if (Background.a <= 0.0 && qvFlag(bAnyRectangles))
        {
            Background = qvRectangleColor(C.x, C.y);
        }
        vec4 Header = qvTexel(GlyphHeaderTexture, GlyphHeaderTexture_Info, C);
        int Page = int(Header.r * 255.0 + 0.5);
        vec4 Rect = qvTexel(GlyphCoordsTexture, GlyphCoordsTexture_Info, C);
        if (Header.a > 0.0 && qvPageValid(Page) && Rect.b > 0.0 && Rect.a > 0.0)
        {
            Foreground = qvTexel(TermFGColorsTexture, TermFGColorsTexture_Info, C);
            // A coloured glyph's height is stored negated (glyph heights are above zero).
            Glyph = vec4(Rect.rgb, Header.g > 0.0 ? -Rect.a : Rect.a);
            Kind = vec4(float(Page), 0.0, 0.0, 0.0);
        }
    }
    qv_Out = Background;
    qv_Out1 = Foreground;
    qv_Out2 = Glyph;
    qv_Out3 = Kind;
}
)GLSL";

// The cell grid: which cell a target point lies in, and from the cell pre-pass's result, the
// cell's background and its glyph's ink there.
const char* const CellGridGLSL = R"GLSL(
uniform sampler2D qv_PrePass0;
uniform sampler2D qv_PrePass1;
uniform sampler2D qv_PrePass2;
uniform sampler2D qv_PrePass3;
QV_SWITCH(Derived_AtlasMultiPage)
uniform float Derived_AtlasFirstPage;
// The grid, found once per draw on the CPU as the CPU kernels find it: its origin in the target,
// (1 / cell width, 1 / cell height, columns, rows), no columns or rows when there is no grid, and
// the jitter's amplitude in target pixels.
uniform vec4 Derived_GridOrigin;
uniform vec4 Derived_GridCells;
QV_SWITCH(bEnableJitter)
uniform float Derived_JitterAmplitude;
uniform float JitterPeriod;
uniform float Derived_JitterPhase;

const float QV_PI = 3.1415926535897932;

// The horizontal jitter shift of target row PY, in target pixels.
float qvJitterShift(float PY)
{
    if (!qvFlag(bEnableJitter))
    {
        return 0.0;
    }
    float Period = max(JitterPeriod, 1.0);
    return Derived_JitterAmplitude * sin(Derived_JitterPhase + PY * (2.0 * QV_PI) / Period);
}

// Background (premultiplied, rectangles included) and the glyph's premultiplied ink at (Frac) of
// cell (CellX, CellY), a cell of the grid (so of the pre-pass's result).
void qvCell(int CellX, int CellY, vec2 Frac, out vec4 Background, out vec4 Ink)
{
    ivec2 C = ivec2(CellX, CellY);
    ivec2 Cells = ivec2(Derived_GridCells.zw);
    Background = qvNearest(qv_PrePass0, Cells, C);
    vec4 Rect = qvNearest(qv_PrePass2, Cells, C);
    // With one page set, every glyph lies on it: its page need not be fetched.
    int Page = qvFlag(Derived_AtlasMultiPage) ? int(qvNearest(qv_PrePass3, Cells, C).x) : int(Derived_AtlasFirstPage);
    vec4 Texel = qvPageTexel(Page, ivec2(int(Rect.r + Frac.x * Rect.b), int(Rect.g + Frac.y * abs(Rect.a))));
    vec4 Colored = qvPremultiplied(Texel);
    vec4 Plain = qvNearest(qv_PrePass1, Cells, C) * Texel.a;
    Ink = Rect.b > 0.0 ? (Rect.a < 0.0 ? Colored : Plain) : vec4(0.0);
}

// Background and ink at target point (PX, PY); false off the grid.
bool qvShadePoint(float PX, float PY, out vec4 Background, out vec4 Ink)
{
    Background = vec4(0.0);
    Ink = vec4(0.0);
    vec2 L = (vec2(PX, PY) - Derived_GridOrigin.xy) * Derived_GridCells.xy;
    // Off the grid before the cast, so the truncation is a floor (and a NaN is off the grid).
    if (!(L.x >= 0.0) || !(L.y >= 0.0) || L.x >= Derived_GridCells.z || L.y >= Derived_GridCells.w)
    {
        return false;
    }
    ivec2 C = ivec2(L);
    qvCell(C.x, C.y, L - vec2(C), Background, Ink);
    return true;
}

// The opacity mask of a colour: opaque white where it shows anything.
vec4 qvMask(vec4 C) { float V = C.a > 0.0 ? 1.0 : 0.0; return vec4(V); }

// Background and ink at the centre of this fragment's pixel, jitter applied.
void qvCellPixel(out vec4 Background, out vec4 Ink)
{
    ivec2 P = qvPixel();
    float PY = float(P.y) + 0.5;
    qvShadePoint(float(P.x) + 0.5 - qvJitterShift(PY), PY, Background, Ink);
}
)GLSL";

const char* const RectanglesGLSL = R"GLSL(
void main()
{
    ivec2 P = qvPixel();
    qv_Out = qvCompositeRectangles(P.x, P.y, int(NumRectangles));
}
)GLSL";

// With Derived_WriteCompanion the opacity mask of the result is written beside it, as the mask
// material would draw it from the stored result: a half target stores alphas below the smallest
// half (2^-24) as zero (render targets round toward zero).
const char* const CellsGLSL = R"GLSL(
QV_SWITCH(Derived_WriteCompanion)
QV_SWITCH(Derived_CompanionHalf)
layout(location = 1) out vec4 qv_Out1;

void main()
{
    vec4 Background;
    vec4 Ink;
    qvCellPixel(Background, Ink);
    qv_Out = qvOver(Ink, Background);
    if (qvFlag(Derived_WriteCompanion))
    {
        float Stored = qvFlag(Derived_CompanionHalf) && qv_Out.a < 5.9604645e-8 ? 0.0 : qv_Out.a;
        qv_Out1 = qvMask(vec4(Stored));
    }
}
)GLSL";

const char* const OpacityMaskGLSL = R"GLSL(
QV_SWITCH(bUsePreRenderedCellsTexture)
QV_SWITCH(Derived_PreRenderedInPlace)
QV_TEXTURE(PreRenderedCellsTexture)

void main()
{
    if (qvFlag(bUsePreRenderedCellsTexture))
    {
        // Of the target's size, the pixel lies on it and no address mode applies.
        vec4 Cells = qvFlag(Derived_PreRenderedInPlace) ? qvNearest(PreRenderedCellsTexture, qv_TargetSize, qvPixel())
                                                        : qvTexel(PreRenderedCellsTexture, PreRenderedCellsTexture_Info, qvPixel());
        qv_Out = qvMask(Cells);
        return;
    }
    vec4 Background;
    vec4 Ink;
    qvCellPixel(Background, Ink);
    qv_Out = qvMask(qvOver(Ink, Background));
}
)GLSL";

// One axis of the glow's Gaussian blur (sigma 2 texels, 5 taps each side), the glow's opacity in
// alpha; taps are clamped to the source's edges.
const char* const GlowGLSL = R"GLSL(
QV_TEXTURE(GaussianBlurScreenTexture)
QV_SWITCH(bHorizontal)
uniform float Derived_GlowOpacity;
QV_SWITCH(Derived_GlowSourceIsFloat)

vec4 qvAt(int X, int Y) { return qvNearest(GaussianBlurScreenTexture, GaussianBlurScreenTexture_Info.xy, ivec2(X, Y)); }

void main()
{
    ivec2 Size = GaussianBlurScreenTexture_Info.xy;
    if (Size.x < 1 || Size.y < 1 || !qvFlag(Derived_GlowSourceIsFloat))
    {
        qv_Out = vec4(0.0);
        return;
    }
    ivec2 P = qvPixel();
    float ScaleX = float(Size.x) / float(qv_TargetSize.x);
    float ScaleY = float(Size.y) / float(qv_TargetSize.y);
    int SY = clamp(int((float(P.y) + 0.5) * ScaleY), 0, Size.y - 1);
    int SX = int((float(P.x) + 0.5) * ScaleX);
    bool bH = qvFlag(bHorizontal);
    vec4 Light = qvAt(SX, SY) * QV_GLOW_WEIGHTS[0];
    for (int Tap = 1; Tap <= 5; ++Tap)
    {
        vec4 A = bH ? qvAt(SX - Tap, SY) : qvAt(SX, SY - Tap);
        vec4 B = bH ? qvAt(SX + Tap, SY) : qvAt(SX, SY + Tap);
        Light += (A + B) * QV_GLOW_WEIGHTS[Tap];
    }
    qv_Out = vec4(Light.rgb, Derived_GlowOpacity);
}
)GLSL";

// With Derived_Paired the backend draws the foreground and background layers in one pass: the
// second layer's own values come as Pair_*, its result goes to the second output.
const char* const AfterimageGLSL = R"GLSL(
QV_TEXTURE(Afterimage)
QV_SWITCH(bINIT)
QV_SWITCH(bForeground)
QV_SWITCH(bBLANK)
uniform float OpacityMod;
uniform float FadeOpacity;
QV_SWITCH(Derived_Paired)
QV_TEXTURE(Pair_Afterimage)
QV_SWITCH(Pair_bForeground)
QV_SWITCH(Pair_bBLANK)
uniform float Pair_OpacityMod;
uniform float Pair_FadeOpacity;
layout(location = 1) out vec4 qv_Out1;

// The last afterimage at P; of the target's size, P lies on it and no address mode applies.
vec4 qvOld(sampler2D S, ivec4 Info, ivec2 P, out bool bPrevious)
{
    bPrevious = Info.x == qv_TargetSize.x && Info.y == qv_TargetSize.y;
    return bPrevious ? qvNearest(S, qv_TargetSize, P) : vec4(0.0);
}

// One layer: what shows now, or the last afterimage faded, whichever is more opaque.
vec4 qvLayer(vec4 Now, vec4 Old, bool bPrevious, bool bBlank, float FadeOpacity)
{
    vec4 Faded = vec4(0.0);
    float Fade = max(FadeOpacity, 0.0);
    if (bBlank && bPrevious && Old.a > Fade)
    {
        Faded = Old * ((Old.a - Fade) / Old.a);
    }
    return Now.a >= Faded.a ? Now : Faded;
}

void main()
{
    ivec2 P = qvPixel();
    bool bPrevious = false;
    bool bPairPrevious = false;
    vec4 Old = qvOld(Afterimage, Afterimage_Info, P, bPrevious);
    vec4 PairOld = qvFlag(Derived_Paired) ? qvOld(Pair_Afterimage, Pair_Afterimage_Info, P, bPairPrevious) : vec4(0.0);
    if (qvFlag(bINIT))
    {
        qv_Out = Old;
        qv_Out1 = PairOld;
        return;
    }
    vec4 Background;
    vec4 Ink;
    qvCellPixel(Background, Ink);
    qv_Out = qvLayer((qvFlag(bForeground) ? Ink : Background) * OpacityMod, Old, bPrevious, qvFlag(bBLANK), FadeOpacity);
    if (qvFlag(Derived_Paired))
    {
        qv_Out1 = qvLayer((qvFlag(Pair_bForeground) ? Ink : Background) * Pair_OpacityMod, PairOld, bPairPrevious, qvFlag(Pair_bBLANK),
                          Pair_FadeOpacity);
    }
}
)GLSL";

const char* const ScreenMasterGLSL = R"GLSL(
QV_TEXTURE(Glow)
QV_TEXTURE(Afterimage_FG)
QV_TEXTURE(Afterimage_BG)
uniform vec4 BGColor;
QV_SWITCH(bReverseVideo)
QV_SWITCH(bFlipHorizontal)
QV_SWITCH(bFlipVertical)
QV_SWITCH(bEnableBarrelDistortion)
QV_SWITCH(bEnableRoll)
QV_SWITCH(bEnableGlow)
QV_SWITCH(bEnableAfterimage)
QV_SWITCH(bEnableScanLines)
uniform float ScanLinesGap;
uniform float ScanLinesThickness;
uniform float ScanLinesOpacity;
QV_SWITCH(bEnableStatic)
uniform float StaticStrength;
uniform float StaticPixelScale;
uniform vec4 StaticColor;
QV_SWITCH(bEnableFlicker)
uniform float FlickerOpacity;
uniform float Derived_Barrel;
uniform float Derived_RollX;
uniform float Derived_RollY;
uniform float Derived_StaticFrameLow;
uniform float Derived_StaticFrameHigh;
QV_SWITCH(Derived_GlowClamped)

float qvFrac(float V) { return V - floor(V); }

vec2 qvDistort(vec2 UV)
{
    UV.x = qvFlag(bFlipHorizontal) ? 1.0 - UV.x : UV.x;
    UV.y = qvFlag(bFlipVertical) ? 1.0 - UV.y : UV.y;
    if (qvFlag(bEnableBarrelDistortion))
    {
        vec2 D = UV * 2.0 - 1.0;
        float Bulge = 1.0 + Derived_Barrel * (D.x * D.x + D.y * D.y);
        UV = D * Bulge * 0.5 + 0.5;
    }
    return UV;
}

// How much of the rows from 0 to Row lies on scan lines.
float qvLineRowsUpTo(float Row, float Gap, float Thickness)
{
    float Period = Gap + Thickness;
    float Periods = floor(Row / Period);
    float Into = Row - Periods * Period;
    return Periods * Thickness + clamp(Into - Gap, 0.0, Thickness);
}

// The share of the pixel that the scan lines cover; under barrel distortion a pixel spans the
// glass rows its square maps onto.
float qvScanLineCover(ivec2 P, float CentreV, float Gap, float Thickness)
{
    vec2 Size = vec2(qv_TargetSize);
    float Centre = CentreV * Size.y;
    float Reach = 1.0;
    if (qvFlag(bEnableBarrelDistortion))
    {
        vec2 C = vec2(P) + 0.5;
        float Down = abs(qvDistort(vec2(C.x, C.y + 0.5) / Size).y - qvDistort(vec2(C.x, C.y - 0.5) / Size).y) * Size.y;
        float Across = abs(qvDistort(vec2(C.x + 0.5, C.y) / Size).y - qvDistort(vec2(C.x - 0.5, C.y) / Size).y) * Size.y;
        Reach = max(Down + Across, 1.0);
        if (isinf(Reach) || isnan(Reach))
        {
            return 0.0;
        }
    }
    float Top = Centre - Reach * 0.5;
    return (qvLineRowsUpTo(Top + Reach, Gap, Thickness) - qvLineRowsUpTo(Top, Gap, Thickness)) / Reach;
}

uint qvNoiseHash(uint X, uint Y, uint Frame)
{
    uint H = X * 73856093u ^ Y * 19349663u ^ Frame * 83492791u;
    H ^= H >> 13;
    H *= 0x5bd1e995u;
    H ^= H >> 15;
    return H;
}

void main()
{
    ivec2 P = qvPixel();
    vec2 Size = vec2(qv_TargetSize);
    vec2 UV = qvDistort((vec2(P) + 0.5) / Size);
    if (qvFlag(bEnableBarrelDistortion) && !(UV.x >= 0.0 && UV.x < 1.0 && UV.y >= 0.0 && UV.y < 1.0))
    {
        qv_Out = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    float ScanV = UV.y;
    if (qvFlag(bEnableRoll))
    {
        UV = vec2(qvFrac(UV.x - Derived_RollX), qvFrac(UV.y + Derived_RollY));
    }
    float PX = UV.x * Size.x;
    float PY = UV.y * Size.y;
    // Jitter moves whole target rows.
    float Shift = qvJitterShift(float(int(PY)) + 0.5);
    vec4 Background;
    vec4 Ink;
    qvShadePoint(PX - Shift, PY, Background, Ink);
    vec4 Color = qvPremultiplied(BGColor);
    if (qvFlag(bEnableAfterimage))
    {
        int GX = int(floor(PX - Derived_GridOrigin.x));
        int GY = int(floor(PY - Derived_GridOrigin.y));
        // On the grid means inside an afterimage: no address mode applies.
        bool bOnBG = GX >= 0 && GY >= 0 && GX < Afterimage_BG_Info.x && GY < Afterimage_BG_Info.y;
        bool bOnFG = GX >= 0 && GY >= 0 && GX < Afterimage_FG_Info.x && GY < Afterimage_FG_Info.y;
        Color = qvOver(bOnBG ? qvNearest(Afterimage_BG, Afterimage_BG_Info.xy, ivec2(GX, GY)) : vec4(0.0), Color);
        Color = qvOver(Background, Color);
        Color = qvOver(bOnFG ? qvNearest(Afterimage_FG, Afterimage_FG_Info.xy, ivec2(GX, GY)) : vec4(0.0), Color);
        Color = qvOver(Ink, Color);
    }
    else
    {
        Color = qvOver(Ink, qvOver(Background, Color));
    }
    if (qvFlag(bEnableGlow))
    {
        vec4 Bloom = qvSampleLinear(Glow, Glow_Info, UV, qvFlag(Derived_GlowClamped));
        Color.rgb += Bloom.rgb * (Bloom.a * 1.5);
    }
    if (qvFlag(bReverseVideo))
    {
        Color.rgb = 1.0 - clamp(Color.rgb, 0.0, 1.0);
    }
    float Gap = float(max(int(ScanLinesGap), 0));
    float Thickness = float(max(int(ScanLinesThickness), 0));
    if (qvFlag(bEnableScanLines) && Thickness > 0.0)
    {
        float Keep = 1.0 - clamp(ScanLinesOpacity, 0.0, 1.0);
        Color.rgb *= 1.0 - (1.0 - Keep) * qvScanLineCover(P, ScanV, Gap, Thickness);
    }
    if (qvFlag(bEnableStatic))
    {
        float Scale = max(StaticPixelScale, 1.0);
        uint Frame = uint(Derived_StaticFrameLow) | (uint(Derived_StaticFrameHigh) << 16);
        uint Hash = qvNoiseHash(uint(float(P.x) / Scale), uint(float(P.y) / Scale), Frame);
        float Noise = float(Hash & 0xFFFFu) / 65535.0;
        float Mix = clamp(StaticStrength, 0.0, 1.0) * StaticColor.a;
        Color.rgb += (StaticColor.rgb * Noise - Color.rgb) * Mix;
    }
    float Flicker = qvFlag(bEnableFlicker) ? clamp(FlickerOpacity, 0.0, 1.0) : 1.0;
    qv_Out = vec4(Color.rgb * Flicker, 1.0);
}
)GLSL";

// Parameter names, made once: a name is looked up in the process-wide name table.
const FName NameBarrelDistortionStrength(TEXT("BarrelDistortionStrength"));
const FName NameDerivedAtlasClamped(TEXT("Derived_AtlasClamped"));
const FName NameDerivedAtlasFirstPage(TEXT("Derived_AtlasFirstPage"));
const FName NameDerivedAtlasMultiPage(TEXT("Derived_AtlasMultiPage"));
const FName NameDerivedBarrel(TEXT("Derived_Barrel"));
const FName NameDerivedGlowClamped(TEXT("Derived_GlowClamped"));
const FName NameDerivedGlowOpacity(TEXT("Derived_GlowOpacity"));
const FName NameDerivedGlowSourceIsFloat(TEXT("Derived_GlowSourceIsFloat"));
const FName NameDerivedGridCells(TEXT("Derived_GridCells"));
const FName NameDerivedGridOrigin(TEXT("Derived_GridOrigin"));
const FName NameDerivedJitterAmplitude(TEXT("Derived_JitterAmplitude"));
const FName NameDerivedJitterPhase(TEXT("Derived_JitterPhase"));
const FName NameDerivedPreRenderedInPlace(TEXT("Derived_PreRenderedInPlace"));
const FName NameUsePreRenderedCellsTexture(TEXT("bUsePreRenderedCellsTexture"));
const FName NameDerivedRollX(TEXT("Derived_RollX"));
const FName NameDerivedRollY(TEXT("Derived_RollY"));
const FName NameDerivedStaticFrameHigh(TEXT("Derived_StaticFrameHigh"));
const FName NameDerivedStaticFrameLow(TEXT("Derived_StaticFrameLow"));
const FName NameGlow(TEXT("Glow"));
const FName NameJitterAmplitude(TEXT("JitterAmplitude"));
const FName NamePreRenderedCellsTexture(TEXT("PreRenderedCellsTexture"));
const FName NameRenderSize(TEXT("RenderSize"));
const FName NameRollTimeX(TEXT("RollTimeX"));
const FName NameRollTimeY(TEXT("RollTimeY"));
const FName NameScreenSize(TEXT("ScreenSize"));
const FName NameTermSize(TEXT("TermSize"));
const FName NameEnableRoll(TEXT("bEnableRoll"));
const FName NameEnableJitter(TEXT("bEnableJitter"));
const FName NameJitterSpeed(TEXT("JitterSpeed"));
const FName NameBlurSource(TEXT("GaussianBlurScreenTexture"));
const FName NameOpacity(TEXT("Opacity"));
const FName NameOpacityBoost(TEXT("OpacityBoost"));

float FiniteOrZero(float Value) { return FMath::IsFinite(Value) ? Value : 0.0f; }

bool IsClamped(const FTextureSampler& Sampler) { return Sampler.GetAddressX() == TA_Clamp && Sampler.GetAddressY() == TA_Clamp; }

// The jitter's phase on the engine clock, as the CPU grid finds it, and which atlas pages are set.
void AddCellGridParameters(const FMaterialShadeContext& Context, FMaterialParameterSnapshot& Out)
{
    static const auto Names = [] {
        std::array<std::pair<FName, FName>, 12> Made;
        for (int32 Page = 0; Page < 12; ++Page)
        {
            Made[Page] = {FName(*FString::Printf(TEXT("FontAtlasTexture_%d"), Page)), FName(*FString::Printf(TEXT("Derived_AtlasPage%d"), Page))};
        }
        return Made;
    }();
    bool bClamped = true;
    int32 NumPages = 0;
    int32 FirstPage = 0;
    for (int32 Index = 0; Index < static_cast<int32>(Names.size()); ++Index)
    {
        const FTextureSampler& Page = Context.GetTexture(Names[Index].first);
        const bool bSet = Page.GetImage() != nullptr;
        Out.SetScalar(Names[Index].second, bSet ? 1.0f : 0.0f);
        bClamped = bClamped && (!bSet || IsClamped(Page));
        FirstPage = bSet && NumPages == 0 ? Index : FirstPage;
        NumPages += bSet ? 1 : 0;
    }
    Out.SetScalar(NameDerivedAtlasClamped, bClamped ? 1.0f : 0.0f);
    Out.SetScalar(NameDerivedAtlasMultiPage, NumPages > 1 ? 1.0f : 0.0f);
    Out.SetScalar(NameDerivedAtlasFirstPage, static_cast<float>(FirstPage));
    // The grid, in the CPU grid's float arithmetic (QVCellShading::FCellGrid).
    const FLinearColor Term = Context.GetVector(NameTermSize);
    const FLinearColor Screen = Context.GetVector(NameScreenSize);
    FLinearColor Render = Context.GetVector(NameRenderSize);
    if (Render.R <= 0.0f || Render.G <= 0.0f)
    {
        Render = FLinearColor(static_cast<float>(Context.TargetSizeX), static_cast<float>(Context.TargetSizeY), 0.0f, 0.0f);
    }
    const int32 Columns = static_cast<int32>(Term.R);
    const int32 Rows = static_cast<int32>(Term.G);
    const bool bGrid = Columns > 0 && Rows > 0 && Screen.R > 0.0f && Screen.G > 0.0f;
    const float CellWidth = bGrid ? Screen.R / Columns : 1.0f;
    const float CellHeight = bGrid ? Screen.G / Rows : 1.0f;
    Out.SetVector(NameDerivedGridOrigin, FLinearColor((Render.R - Screen.R) * 0.5f, (Render.G - Screen.G) * 0.5f, 0.0f, 0.0f));
    Out.SetVector(NameDerivedGridCells, bGrid ? FLinearColor(1.0f / CellWidth, 1.0f / CellHeight, static_cast<float>(Columns),
                                                                         static_cast<float>(Rows))
                                                          : FLinearColor(0.0f, 0.0f, 0.0f, 0.0f));
    float Phase = 0.0f;
    float Amplitude = 0.0f;
    if (Context.GetScalar(NameEnableJitter) > 0.5f)
    {
        Phase = static_cast<float>(std::fmod(QVCellShading::EffectTime() * Context.GetScalar(NameJitterSpeed) * 0.1, 2.0 * PI));
        Amplitude = Context.GetScalar(NameJitterAmplitude) * 0.001f * CellWidth;
    }
    Out.SetScalar(NameDerivedJitterPhase, Phase);
    Out.SetScalar(NameDerivedJitterAmplitude, Amplitude);
}

void AddGlowParameters(const FMaterialShadeContext& Context, FMaterialParameterSnapshot& Out)
{
    const float Opacity = FMath::Clamp(FiniteOrZero(Context.GetScalar(NameOpacity) + Context.GetScalar(NameOpacityBoost)), 0.0f, 16.0f);
    Out.SetScalar(NameDerivedGlowOpacity, Opacity);
    const FTextureImage* Source = Context.GetTexture(NameBlurSource).GetImage();
    Out.SetScalar(NameDerivedGlowSourceIsFloat, Source != nullptr && Source->IsFloat() ? 1.0f : 0.0f);
}

float Frac(float Value) { return Value - std::floor(Value); }


void AddOpacityMaskParameters(const FMaterialShadeContext& Context, FMaterialParameterSnapshot& Out)
{
    AddCellGridParameters(Context, Out);
    const FTextureImage* Cells = Context.GetTexture(NamePreRenderedCellsTexture).GetImage();
    const bool bInPlace = Cells != nullptr && Cells->SizeX == Context.TargetSizeX && Cells->SizeY == Context.TargetSizeY;
    Out.SetScalar(NameDerivedPreRenderedInPlace, bInPlace ? 1.0f : 0.0f);
}

// Whether a mask draw reads a pre-rendered cells image of its own size: its pixels are then the
// mask of that image's, pixel for pixel.
bool MaskReadsCellsInPlace(const FMaterialParameterSnapshot& Parameters)
{
    return Parameters.GetScalar(NameUsePreRenderedCellsTexture) > 0.5f && Parameters.GetScalar(NameDerivedPreRenderedInPlace) > 0.5f;
}

// The cell pre-pass draws one pixel per cell of the grid, as the grid finds its columns and rows;
// none when the grid has none. Sizes past what any texture holds are passed on for the backend to
// refuse.
FIntPoint CellPrePassSize(const FMaterialParameterSnapshot& Parameters)
{
    const FLinearColor Term = Parameters.GetVector(NameTermSize);
    const FLinearColor Screen = Parameters.GetVector(NameScreenSize);
    if (!(Term.R >= 1.0f) || !(Term.G >= 1.0f) || !(Screen.R > 0.0f) || !(Screen.G > 0.0f))
    {
        return FIntPoint(0, 0);
    }
    constexpr float Most = 1 << 24;
    return FIntPoint(static_cast<int32>(FMath::Min(Term.R, Most)), static_cast<int32>(FMath::Min(Term.G, Most)));
}

void AddScreenMasterParameters(const FMaterialShadeContext& Context, FMaterialParameterSnapshot& Out)
{
    AddCellGridParameters(Context, Out);
    Out.SetScalar(NameDerivedGlowClamped, IsClamped(Context.GetTexture(NameGlow)) ? 1.0f : 0.0f);
    const bool bRoll = Context.GetScalar(NameEnableRoll) > 0.5f;
    Out.SetScalar(NameDerivedBarrel, FiniteOrZero(Context.GetScalar(NameBarrelDistortionStrength)));
    Out.SetScalar(NameDerivedRollX, bRoll ? Frac(FiniteOrZero(Context.GetScalar(NameRollTimeX))) : 0.0f);
    Out.SetScalar(NameDerivedRollY, bRoll ? Frac(FiniteOrZero(Context.GetScalar(NameRollTimeY))) : 0.0f);
    // One noise frame for the whole draw, in two exact halves (a float holds 24 bits).
    const uint32 Frame = static_cast<uint32>(static_cast<int64>(QVCellShading::EffectTime() * 60.0));
    Out.SetScalar(NameDerivedStaticFrameLow, static_cast<float>(Frame & 0xFFFFu));
    Out.SetScalar(NameDerivedStaticFrameHigh, static_cast<float>(Frame >> 16));
}

// A shader's source text with the material's view of it; kept for the life of the process, since
// materials hold pointers to it.
struct FBuiltShader
{
    FBuiltShader(std::string InBody, void (*Derived)(const FMaterialShadeContext&, FMaterialParameterSnapshot&),
                 const FMaterialPrePass* PrePass = nullptr, const FMaterialCompanion* Companion = nullptr,
                 const FMaterialPairing* Pairing = nullptr)
        : Body(std::move(InBody)), Source{Body.c_str(), Derived, PrePass, Companion, Pairing}
    {
    }

    std::string Body;
    FMaterialShaderSource Source;
};

// The pre-pass of every material that reads the cell grid: its result serves all of a frame's
// cell-grid draws.
const FMaterialPrePass* CellPrePass()
{
    static const std::string Body = std::string(CommonGLSL) + AtlasGLSL + CellPrePassGLSL;
    static const FMaterialPrePass PrePass{{Body.c_str(), nullptr, nullptr}, 4, &CellPrePassSize};
    return &PrePass;
}

// The blur's weights, the CPU kernel's own, as constants of the program rather than per-pixel work.
std::string GlowWeightsGLSL()
{
    static_assert(QVMaterialDraws::GlowRadius == 5, "the glow shader takes five taps each side");
    const float* Weights = QVMaterialDraws::GlowWeights();
    std::string Text = "const float QV_GLOW_WEIGHTS[6] = float[6](";
    for (int32 Tap = 0; Tap <= 5; ++Tap)
    {
        char Number[32];
        std::snprintf(Number, sizeof(Number), "%.9g%s", Weights[Tap], Tap < 5 ? ", " : ");\n");
        Text += Number;
    }
    return Text;
}

std::string CellGridBody(const char* Main) { return std::string(CommonGLSL) + AtlasGLSL + CellGridGLSL + Main; }
} // namespace

namespace QVTerminalShaders
{
const FMaterialShaderSource& Rectangles()
{
    static const FBuiltShader Shader(std::string(CommonGLSL) + RectanglesGLSL, nullptr);
    return Shader.Source;
}

const FMaterialShaderSource& Cells()
{
    // The opacity mask of the cells target, drawn beside it for the mask pass that reads it.
    static const FMaterialCompanion Mask{&OpacityMask(), NamePreRenderedCellsTexture, &MaskReadsCellsInPlace};
    static const FBuiltShader Shader(CellGridBody(CellsGLSL), &AddCellGridParameters, CellPrePass(), &Mask);
    return Shader.Source;
}

const FMaterialShaderSource& OpacityMask()
{
    static const FBuiltShader Shader(CellGridBody(OpacityMaskGLSL), &AddOpacityMaskParameters, CellPrePass());
    return Shader.Source;
}

const FMaterialShaderSource& Glow()
{
    static const FBuiltShader Shader(std::string(CommonGLSL) + GlowWeightsGLSL() + GlowGLSL, &AddGlowParameters);
    return Shader.Source;
}

const FMaterialShaderSource& Afterimage()
{
    // The foreground and background layers of a frame read the same cells: drawn together where
    // the backend can. The jitter's phase is read from the clock once per draw; the pair takes the
    // first's.
    static const FMaterialPairing Pairing{{{FName(TEXT("bForeground")), FName(TEXT("Pair_bForeground"))},
                                           {FName(TEXT("bBLANK")), FName(TEXT("Pair_bBLANK"))},
                                           {FName(TEXT("Afterimage")), FName(TEXT("Pair_Afterimage"))},
                                           {FName(TEXT("OpacityMod")), FName(TEXT("Pair_OpacityMod"))},
                                           {FName(TEXT("FadeOpacity")), FName(TEXT("Pair_FadeOpacity"))}},
                                          {NameDerivedJitterPhase}};
    static const FBuiltShader Shader(CellGridBody(AfterimageGLSL), &AddCellGridParameters, CellPrePass(), nullptr, &Pairing);
    return Shader.Source;
}

const FMaterialShaderSource& ScreenMaster()
{
    static const FBuiltShader Shader(CellGridBody(ScreenMasterGLSL), &AddScreenMasterParameters, CellPrePass());
    return Shader.Source;
}
} // namespace QVTerminalShaders
