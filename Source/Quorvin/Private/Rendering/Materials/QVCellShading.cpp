#include "Rendering/Materials/QVCellShading.h"

#include "Async/ParallelFor.h"
#include "CanvasTypes.h"
#include "HAL/PlatformTime.h"
#include "Rendering/Materials/QVKeptBlocks.h"
#include "Rendering/QVCellMaterialParams.h"

#include <cmath>

namespace
{
const FName NameAnyCells(TEXT("bAnyCells"));
const FName NameFG(TEXT("TermFGColorsTexture"));
const FName NameBG(TEXT("TermBGColorsTexture"));
const FName NameHeaders(TEXT("GlyphHeaderTexture"));
const FName NameCoords(TEXT("GlyphCoordsTexture"));
const FName NameTermSize(TEXT("TermSize"));
const FName NameScreenSize(TEXT("ScreenSize"));
const FName NameRenderSize(TEXT("RenderSize"));
const FName NameAnyRectangles(TEXT("bAnyRectangles"));
const FName NameTextureRectangles(TEXT("bTextureRectangles"));
const FName NameRectanglesTexture(TEXT("RectanglesTexture"));
const FName NameNumRectangles(TEXT("NumRectangles"));
const FName NameRectangleCoords(TEXT("RectangleCoords"));
const FName NameRectangleColors(TEXT("RectangleColors"));
const FName NameEnableJitter(TEXT("bEnableJitter"));
const FName NameJitterSpeed(TEXT("JitterSpeed"));
const FName NameJitterAmplitude(TEXT("JitterAmplitude"));
const FName NameJitterPeriod(TEXT("JitterPeriod"));

const FName& PageName(int32 Page)
{
    static const FName Names[QVCellMaterialParams::MaxAtlasPages] = {
        FName(TEXT("FontAtlasTexture_0")), FName(TEXT("FontAtlasTexture_1")),  FName(TEXT("FontAtlasTexture_2")),
        FName(TEXT("FontAtlasTexture_3")), FName(TEXT("FontAtlasTexture_4")),  FName(TEXT("FontAtlasTexture_5")),
        FName(TEXT("FontAtlasTexture_6")), FName(TEXT("FontAtlasTexture_7")),  FName(TEXT("FontAtlasTexture_8")),
        FName(TEXT("FontAtlasTexture_9")), FName(TEXT("FontAtlasTexture_10")), FName(TEXT("FontAtlasTexture_11")),
    };
    return Names[Page];
}

} // namespace

namespace QVCellShading
{
double EffectTime() { return FPlatformTime::Seconds(); }

FLinearColor CompositeRectangles(const FTextureSampler& Coords, const FTextureSampler& Colors, int32 NumRectangles, int32 CellX,
                                 int32 CellY)
{
    // The first opaque rectangle hides the ones behind it.
    FLinearColor Result = FLinearColor::Transparent;
    const int32 Side = Coords.GetSizeX();
    for (int32 Index = 0; Index < NumRectangles && Side > 0 && Result.A < 1.0f; ++Index)
    {
        const FLinearColor R = Coords.Texel(Index % Side, Index / Side);
        if (CellX >= R.R && CellY >= R.G && CellX < R.B && CellY < R.A)
        {
            Result = Over(Result, Premultiplied(Colors.Texel(Index % Side, Index / Side)));
        }
    }
    return Result;
}

FCellGrid::FCellGrid(const FMaterialShadeContext& Context)
{
    bAnyCells = Context.GetScalar(NameAnyCells) > 0.5f;
    FG = &Context.GetTexture(NameFG);
    BG = &Context.GetTexture(NameBG);
    Headers = &Context.GetTexture(NameHeaders);
    Coords = &Context.GetTexture(NameCoords);
    bAnyCells = bAnyCells && FG->IsValid() && BG->IsValid() && Headers->IsValid() && Coords->IsValid();
    for (int32 Page = 0; Page < QVCellMaterialParams::MaxAtlasPages; ++Page)
    {
        Pages[Page] = &Context.GetTexture(PageName(Page));
    }
    const FLinearColor Term = Context.GetVector(NameTermSize);
    Columns = static_cast<int32>(Term.R);
    Rows = static_cast<int32>(Term.G);
    const FLinearColor Screen = Context.GetVector(NameScreenSize);
    ScreenSize = FVector2f(Screen.R, Screen.G);
    const FLinearColor Render = Context.GetVector(NameRenderSize);
    RenderSize = FVector2f(Render.R, Render.G);
    if (RenderSize.X <= 0.0f || RenderSize.Y <= 0.0f)
    {
        RenderSize = FVector2f(static_cast<float>(Context.TargetSizeX), static_cast<float>(Context.TargetSizeY));
    }
    Origin = FVector2f((RenderSize.X - ScreenSize.X) * 0.5f, (RenderSize.Y - ScreenSize.Y) * 0.5f);
    if (Columns > 0 && Rows > 0 && ScreenSize.X > 0.0f && ScreenSize.Y > 0.0f)
    {
        CellSize = FVector2f(ScreenSize.X / Columns, ScreenSize.Y / Rows);
        InvCellSize = FVector2f(1.0f / CellSize.X, 1.0f / CellSize.Y);
    }
    else
    {
        Columns = 0;
        Rows = 0;
    }
    bAnyRectangles = Context.GetScalar(NameAnyRectangles) > 0.5f;
    bTextureRectangles = Context.GetScalar(NameTextureRectangles) > 0.5f;
    RectanglesTexture = &Context.GetTexture(NameRectanglesTexture);
    RectangleCoords = &Context.GetTexture(NameRectangleCoords);
    RectangleColors = &Context.GetTexture(NameRectangleColors);
    NumRectangles = static_cast<int32>(Context.GetScalar(NameNumRectangles));
    bJitter = Context.GetScalar(NameEnableJitter) > 0.5f;
    if (bJitter)
    {
        // Amplitude in thousandths of a cell width, speed in tenths of a radian per second,
        // period in target pixels per wave.
        JitterAmplitude = Context.GetScalar(NameJitterAmplitude) * 0.001f * CellSize.X;
        JitterPhase = static_cast<float>(std::fmod(EffectTime() * Context.GetScalar(NameJitterSpeed) * 0.1, 2.0 * PI));
        JitterPeriod = FMath::Max(Context.GetScalar(NameJitterPeriod), 1.0f);
    }
    // Every row of the draw reads cells; each is fetched once here, cell rows in parallel, into
    // an ended grid's memory where there is one.
    TKeptBlocks<FCellData>::Take(Cells);
    Cells.SetNum(Columns * Rows, false);
    const EParallelForFlags Flags =
        GForceSingleThreadedMaterialDraws.load() ? EParallelForFlags::ForceSingleThread : EParallelForFlags::None;
    ParallelFor(
        Rows,
        [this](int32 CellY) {
            for (int32 CellX = 0; CellX < Columns; ++CellX)
            {
                FetchCell(CellX, CellY, Cells[CellY * Columns + CellX]);
            }
        },
        Flags);
}

FCellGrid::~FCellGrid() { TKeptBlocks<FCellData>::Give(Cells); }

float FCellGrid::JitterShift(float PY) const
{
    return bJitter ? JitterAmplitude * std::sin(JitterPhase + PY * (2.0f * PI) / JitterPeriod) : 0.0f;
}

FLinearColor FCellGrid::RectangleColor(int32 CellX, int32 CellY) const
{
    if (!bAnyRectangles)
    {
        return FLinearColor::Transparent;
    }
    if (bTextureRectangles)
    {
        return RectanglesTexture->Texel(CellX, CellY);
    }
    return CompositeRectangles(*RectangleCoords, *RectangleColors, NumRectangles, CellX, CellY);
}

void FCellGrid::FetchCell(int32 CellX, int32 CellY, FCellData& Out) const
{
    Out = FCellData();
    if (!bAnyCells)
    {
        Out.Background = RectangleColor(CellX, CellY);
        return;
    }
    // The background buffer holds the rectangles already, composited with the cells in depth
    // order; a rectangle shows from its own input only where a cell has no background at all.
    Out.Background = BG->Texel(CellX, CellY);
    if (Out.Background.A <= 0.0f && bAnyRectangles)
    {
        Out.Background = RectangleColor(CellX, CellY);
    }
    const FLinearColor Header = Headers->Texel(CellX, CellY);
    if (Header.A <= 0.0f)
    {
        return;
    }
    const int32 Page = static_cast<int32>(Header.R * 255.0f + 0.5f);
    if (Page < 0 || Page >= QVCellMaterialParams::MaxAtlasPages || !Pages[Page]->IsValid())
    {
        return;
    }
    const FLinearColor Rect = Coords->Texel(CellX, CellY);
    if (Rect.B <= 0.0f || Rect.A <= 0.0f)
    {
        return;
    }
    Out.Page = Pages[Page];
    Out.GlyphX = Rect.R;
    Out.GlyphY = Rect.G;
    Out.GlyphW = Rect.B;
    Out.GlyphH = Rect.A;
    Out.bColoredGlyph = Header.G > 0.0f;
    Out.Foreground = FG->Texel(CellX, CellY);
}

} // namespace QVCellShading
