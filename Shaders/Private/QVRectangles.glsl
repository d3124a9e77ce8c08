// The rectangles material: the fast rectangles composited over each pixel, one pixel per cell.

#include "/Quorvin/QVCommon.glsl"

void main()
{
    ivec2 P = qvPixel();
    qv_Out = qvCompositeRectangles(P.x, P.y, int(NumRectangles));
}
