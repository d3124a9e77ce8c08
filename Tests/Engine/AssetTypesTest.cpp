#include "Curves/CurveFloat.h"
#include "Engine/Texture2D.h"
#include "Logging/LogCapture.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

TEST(Texture2D, CreateTransientHoldsOneZeroedMip)
{
    UTexture2D* Texture = UTexture2D::CreateTransient(3, 2, PF_A32B32G32R32F);
    ASSERT_NE(Texture, nullptr);
    EXPECT_EQ(Texture->GetSizeX(), 3);
    EXPECT_EQ(Texture->GetSizeY(), 2);
    EXPECT_EQ(Texture->GetPixelFormat(), PF_A32B32G32R32F);
    FTexture2DMipMap& Mip = Texture->GetPlatformData()->Mips[0];
    EXPECT_EQ(Mip.BulkData.GetBulkDataSize(), 3 * 2 * 16);
    const uint8* Bytes = static_cast<const uint8*>(Mip.BulkData.Lock(LOCK_READ_ONLY));
    for (int64 I = 0; I < Mip.BulkData.GetBulkDataSize(); ++I)
    {
        ASSERT_EQ(Bytes[I], 0);
    }
    Mip.BulkData.Unlock();
}

TEST(Texture2D, CreateTransientRefusesBadSizes)
{
    FLogCapture Capture;
    EXPECT_EQ(UTexture2D::CreateTransient(0, 4), nullptr);
    EXPECT_EQ(UTexture2D::CreateTransient(4, -1), nullptr);
    EXPECT_EQ(UTexture2D::CreateTransient(4, 4, PF_Unknown), nullptr);
    EXPECT_EQ(UTexture2D::CreateTransient(65536, 65536), nullptr);
    EXPECT_EQ(Capture.Count(TEXT("CreateTransient")), 4);
}

TEST(CurveFloat, EvaluatesLinearlyAndClampsAtTheEnds)
{
    FRichCurve Curve;
    EXPECT_EQ(Curve.Eval(1.0f, 5.0f), 5.0f);
    Curve.AddKey(2.0f, 10.0f);
    Curve.AddKey(0.0f, 0.0f);
    Curve.AddKey(1.0f, 4.0f);
    Curve.AddKey(1.0f, 2.0f); // replaces the key at 1
    ASSERT_EQ(Curve.GetNumKeys(), 3);
    struct FCase { float Time; float Expected; };
    for (const FCase& Case : {FCase{-1.0f, 0.0f}, FCase{0.5f, 1.0f}, FCase{1.0f, 2.0f}, FCase{1.5f, 6.0f}, FCase{9.0f, 10.0f}})
    {
        EXPECT_FLOAT_EQ(Curve.Eval(Case.Time), Case.Expected) << Case.Time;
    }
}
