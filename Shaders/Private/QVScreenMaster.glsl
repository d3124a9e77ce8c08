// The master screen: the cells, afterimages and glow through flips, barrel distortion, roll and
// jitter, then reverse video, scan lines, static and flicker.

#include "/Quorvin/QVCellGrid.glsl"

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
