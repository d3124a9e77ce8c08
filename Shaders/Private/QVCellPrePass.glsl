// The cell pre-pass, drawn at one pixel per cell: everything about a cell that does not depend on
// where in the cell a target pixel lies. Outputs: the background (premultiplied, rectangles
// included), the foreground colour, the glyph's rectangle in its page (zero without a glyph; the
// height negated for a coloured glyph), and (page, 0, 0, 0).

#include "/Quorvin/QVCommon.glsl"
#include "/Quorvin/QVAtlas.glsl"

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
