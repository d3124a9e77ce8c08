// The cells material: each pixel's cell background with its glyph's ink over it.
//
// With Derived_WriteCompanion the opacity mask of the result is written beside it, as the mask
// material would draw it from the stored result: a half target stores alphas below the smallest
// half (2^-24) as zero (render targets round toward zero).

#include "/Quorvin/QVCellGrid.glsl"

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
