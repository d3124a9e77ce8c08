// The opacity mask: opaque white wherever the cells show anything, read from a pre-rendered cells
// image when the draw names one, else shaded from the cell grid.

#include "/Quorvin/QVCellGrid.glsl"

QV_SWITCH(bUsePreRenderedCellsTexture)
QV_SWITCH(Derived_PreRenderedInPlace)
QV_TEXTURE(PreRenderedCellsTexture)

void main()
{
    if (qvFlag(bUsePreRenderedCellsTexture))
    {
        // Of the target's size, the pixel lies on it and no address mode applies.
        vec4 Cells = qvFlag(Derived_PreRenderedInPlace) ? qvNearest(PreRenderedCellsTexture, qv_TargetSize, qvPixel())
                                                        : qvTexel(PreRenderedCellsTexture, PreRenderedCellsTexture_Info, qvPixel());
        qv_Out = qvMask(Cells);
        return;
    }
    vec4 Background;
    vec4 Ink;
    qvCellPixel(Background, Ink);
    qv_Out = qvMask(qvOver(Ink, Background));
}
