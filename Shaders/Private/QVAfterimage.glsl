// The afterimage of one layer (foreground ink or background): what shows now, or the last
// afterimage faded, whichever is more opaque.
//
// With Derived_Paired the backend draws the foreground and background layers in one pass: the
// second layer's own values come as Pair_*, its result goes to the second output.

#include "/Quorvin/QVCellGrid.glsl"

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
