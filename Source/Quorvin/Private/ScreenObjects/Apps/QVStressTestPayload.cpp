/*
 * Draws the stress-test pattern when the payload is dispatched. Each cell in DrawRect gets a
 * random glyph, a foreground blended by row between two colour-wheel mixes of ColorA and ColorB,
 * and a background blended the same way by column and scaled by 0.3. The clock drives a phase, so
 * the bands shift and the colours swing back and forth.
 */
#include "ScreenObjects/Apps/QVStressTestPayload.h"

#include "Colors/QVColorUtils.h"
#include "HAL/PlatformTime.h"
#include "Utils/QVRandom.h"

void FQVStressTestPayload::OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer)
{
    DrawAt(Layer, FPlatformTime::Seconds());
}

void FQVStressTestPayload::DrawAt(FQVCellBufLayerBase* Layer, double Seconds) const
{
    const int32 W = static_cast<int32>(DrawRect.Width());
    const int32 H = static_cast<int32>(DrawRect.Height());
    const int32 HalfW = W / 2;
    const int32 HalfH = H / 2;
    // Fewer than two cells on either axis draws nothing; this also keeps the later divisions by
    // HalfW and HalfH and the modulo by W and H away from zero.
    if (HalfW < 1 || HalfH < 1)
    {
        return;
    }
    const int64 T = static_cast<int64>(Seconds * 20.0);
    // T counts twentieths of a second, and P is a triangle wave with a ten-second period. For
    // example, T % 200 = 150 gives |50 - 100| × 0.005 = 0.25.
    const float P = static_cast<float>(FMath::Abs((T % 200) - 100)) * 0.005f;
    const FLinearColor C1 = QVColorUtils::LerpColorWheel(ColorA, ColorB, P, true);
    const FLinearColor C2 = QVColorUtils::LerpColorWheel(ColorA, ColorB, P, false);
    FQuorvinCell Cell = MakeCell(0, FLinearColor(), FLinearColor());
    for (int32 Y = DrawRect.Y0; Y < DrawRect.Y1; ++Y)
    {
        const int64 DY = FMath::Abs(static_cast<int64>(Y) - (T + DrawRect.Y0)) % H;
        // Row distance is folded at HalfH; for example, H = 10 and DY = 7 give (10 - 7) / 5 = 0.6.
        const float RowT = static_cast<float>(DY < HalfH ? DY : H - DY) / static_cast<float>(HalfH);
        Cell.FGColor = QVColorUtils::LerpColor(C1, C2, RowT);
        for (int32 X = DrawRect.X0; X < DrawRect.X1; ++X)
        {
            const int64 DX = FMath::Abs(static_cast<int64>(X) - (DrawRect.X0 + T)) % W;
            const float ColT = static_cast<float>(DX < HalfW ? DX : W - DX) / static_cast<float>(HalfW);
            const FLinearColor Background = QVColorUtils::LerpColor(C1, C2, ColT);
            Cell.BGColor = FLinearColor(Background.R * 0.3f, Background.G * 0.3f, Background.B * 0.3f, Background.A * 0.3f);
            Cell.Glyph = 33 + QVRandom::RandBelow(90);
            WriteCell(Layer, Cell, FIntPoint(X, Y));
        }
    }
}
