// One axis of the glow's Gaussian blur (sigma 2 texels, 5 taps each side), the glow's opacity in
// alpha; taps are clamped to the source's edges. QV_GLOW_WEIGHTS, the CPU kernel's own weights, is
// put before this file when the shader is loaded (QVTerminalShaders.cpp).

#include "/Quorvin/QVCommon.glsl"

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
