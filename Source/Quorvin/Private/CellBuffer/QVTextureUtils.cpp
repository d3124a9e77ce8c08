#include "CellBuffer/QVTextureUtils.h"

#include "RHI.h"

int32 TextureUtils::GetMaxTextureDimension()
{
    return GMaxTextureDimensions.load(std::memory_order_relaxed);
}

void TextureUtils::SetMaxTextureDimension(int32 Dimension)
{
    if (Dimension >= 1)
    {
        GMaxTextureDimensions.store(Dimension, std::memory_order_relaxed);
    }
}

void TextureUtils::ClampTextureSize(int32& X, int32& Y, int32 MaxX, int32 MaxY, bool bKeepAspect)
{
    if (MaxX < 1 || MaxY < 1)
    {
        return;
    }
    const int32 DeviceMax = GetMaxTextureDimension();
    X = FMath::Max(X, 1);
    Y = FMath::Max(Y, 1);
    const int32 LimX = FMath::Min(MaxX, DeviceMax);
    const int32 LimY = FMath::Min(MaxY, DeviceMax);
    const int32 NewX = FMath::Min(X, LimX);

    if (!bKeepAspect)
    {
        X = NewX;
        Y = FMath::Min(Y, LimY);
        return;
    }

    // Only the longer side is tested; the shorter one follows it.
    if (X > Y)
    {
        if (NewX != X)
        {
            Y = (int32)((float)NewX / (float)X * (float)Y);
            X = NewX;
        }
    }
    else
    {
        const int32 NewY = FMath::Min(Y, LimY);
        if (NewY != Y)
        {
            X = (int32)((float)NewY / (float)Y * (float)X);
            Y = NewY;
        }
    }

    // With different limits per side the shorter side can still be over its own limit; fit it
    // too, so the result never leaves the limits. A scaled side never drops below 1.
    if (Y > LimY)
    {
        X = (int32)((float)LimY / (float)Y * (float)X);
        Y = LimY;
    }
    if (X > LimX)
    {
        Y = (int32)((float)LimX / (float)X * (float)Y);
        X = LimX;
    }
    X = FMath::Max(X, 1);
    Y = FMath::Max(Y, 1);
}
