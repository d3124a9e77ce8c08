// The actor's screen material on a surface of the world view: the screen image at the mesh's
// texture coordinate (bilinear, as the image's default filter samples it), unlit, times the
// brightness, at the opacity.

uniform sampler2D TermScreen;
uniform ivec4 TermScreen_Info;
uniform float bShow;
uniform float Brightness;
uniform float Opacity;
void main()
{
    bool Show = bShow > 0.0 && TermScreen_Info.x > 0 && TermScreen_Info.y > 0;
    vec4 Color = Show ? qvSampleLinear(TermScreen, TermScreen_Info, qv_SurfaceUV) : vec4(0.0, 0.0, 0.0, 1.0);
    qv_Out = vec4(Color.rgb * Brightness, Opacity);
}
