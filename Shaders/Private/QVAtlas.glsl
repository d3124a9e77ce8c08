// The font atlas pages. Pages without a texture are switched off, so their fetches are not built
// into the program; pages that all clamp their coordinates take a clamp in place of the general
// address modes.

#include "/Quorvin/QVCommon.glsl"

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
