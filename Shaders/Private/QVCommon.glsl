// Shared by every terminal material: texture parameters and premultiplied compositing, as the CPU
// kernels read and mix them. Flags are declared with QV_SWITCH (read only through qvFlag): the
// backend builds them in as constants.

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
