// The cell grid: which cell a target point lies in, and from the cell pre-pass's result, the
// cell's background and its glyph's ink there.

#include "/Quorvin/QVCommon.glsl"
#include "/Quorvin/QVAtlas.glsl"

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

// The texel place Frac (0..1) of a cell reads of a glyph Size texels large from texel Origin of its
// page, as the CPU kernels find it: counted from the glyph's own first texel, a place a hair short
// of a texel's edge counted as on it, never past the glyph's last texel.
ivec2 qvGlyphTexel(vec2 Origin, vec2 Frac, vec2 Size)
{
    return ivec2(Origin) + ivec2(min(Frac * Size + 1.0 / 1024.0, Size - 1.0));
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
    vec4 Texel = qvPageTexel(Page, qvGlyphTexel(Rect.rg, Frac, vec2(Rect.b, abs(Rect.a))));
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
