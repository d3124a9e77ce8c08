// The rest of the Blueprint function library: size fitting, render targets, random values by
// range, key and character tests, vector fields, and the frame-rate and vertical-sync commands
// on their way to the engine loop.

#include "Colors/QVColorUtils.h"
#include "CoreGlobals.h"
#include "Debug/QVLogUtils.h"
#include "Engine/Engine.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "Logging/LogCapture.h"
#include "QuorvinBlueprintFunctionLibrary.h"
#include "RHI.h"
#include "Support/QVEngineFixture.h"

// Table-driven tests that call the static functions of UQuorvinBPFL and compare them with worked
// values, or, for random results, check ranges and replay the seed. Several tests change
// process-wide state and put it back before they end: GMaxTextureDimensions, the QVLogUtils debug
// flags and the random seed. The display tests use a fixture that builds a game world with one
// player controller and makes the loop's frame wait a no-op. Its TearDown sets t.MaxFPS and
// r.VSync back to 0 and clears the faked display modes, so no frame-rate setting carries over to
// later tests.
TEST(QVBPFLSizeTest, ClampAndMaintainAspectRatio)
{
    struct FCase
    {
        int32 Width, Height, ClampXMax, ClampYMax;
        FIntPoint Expected;
    };
    // Worked example: 1920 x 1080 in 1280 x 1280 scales by 1280 / 1920 = 2/3, giving 1280 x 720;
    // 1000 x 2000 in 800 x 800 scales by 0.4, giving 400 x 800. A size already inside the box is
    // not enlarged, and a zero or negative value in any field gives (0, 0).
    const FCase Cases[] = {
        {1920, 1080, 1280, 1280, FIntPoint(1280, 720)},
        {1000, 2000, 800, 800, FIntPoint(400, 800)},
        {100, 100, 200, 200, FIntPoint(100, 100)},
        // Halves round up: 1 / 4 x 2 = 0.5.
        {4, 2, 1, 10, FIntPoint(1, 1)},
        {3, 2, 1, 10, FIntPoint(1, 1)},
        // Width lost more pixels, but fitting the width would leave the height at 90 > 50: the
        // height is fitted instead.
        {1000, 100, 900, 50, FIntPoint(500, 50)},
        {100, 1000, 50, 900, FIntPoint(50, 500)},
        {640, 480, 0, 0, FIntPoint(0, 0)},
        {0, 480, 100, 100, FIntPoint(0, 0)},
        {640, -1, 100, 100, FIntPoint(0, 0)},
        {640, 480, -1, 100, FIntPoint(0, 0)},
        {640, 480, 100, -1, FIntPoint(0, 0)},
    };
    for (const FCase& Case : Cases)
    {
        // The streamed text names the failing case, because the loop would otherwise report only
        // the line of the check.
        EXPECT_EQ(UQuorvinBPFL::ClampAndMaintainAspectRatio(Case.Width, Case.Height, Case.ClampXMax, Case.ClampYMax),
                  Case.Expected)
            << Case.Width << " x " << Case.Height << " in " << Case.ClampXMax << " x " << Case.ClampYMax;
    }
}

TEST(QVBPFLSizeTest, ConstrainedScaleAndClamp)
{
    struct FCase
    {
        int32 Width, Height;
        float Scale;
        int32 ClampXMax, ClampYMax;
        FIntPoint Expected;
    };
    // Worked example: 1920 x 1080 at scale 2 is 3840 x 2160, which clamps to 1920 x 1080. 1000 x
    // 10 clamps its width to 100, so the height scales by 0.1 to 1. For 1e30, the width clamps to
    // 100 and the height is 1080 x 100 / 1920 = 56.25, truncated to 56. A zero or negative scale
    // gives (0, 0).
    const FCase Cases[] = {
        {1920, 1080, 2.0f, 1920, 1920, FIntPoint(1920, 1080)},
        {1920, 1080, 0.0f, 1920, 1920, FIntPoint(0, 0)},
        {1920, 1080, -1.0f, 1920, 1920, FIntPoint(0, 0)},
        // Scaled sizes are truncated: 333.3 x 166.6.
        {1000, 500, 1.0f / 3.0f, 5000, 5000, FIntPoint(333, 166)},
        {1000, 10, 1.0f, 100, 100, FIntPoint(100, 1)},
        {10, 1000, 1.0f, 100, 100, FIntPoint(1, 100)},
        // Width first (500 x 400), then the height (375 x 300).
        {1000, 800, 1.0f, 500, 300, FIntPoint(375, 300)},
        // A scale far beyond the integer range is only clamped.
        {1920, 1080, 1e30f, 100, 100, FIntPoint(100, 56)},
        {0, 1080, 1.0f, 100, 100, FIntPoint(0, 0)},
        {1920, 1080, 1.0f, -5, 100, FIntPoint(0, 0)},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(UQuorvinBPFL::ConstrainedScaleAndClamp(Case.Width, Case.Height, Case.Scale, Case.ClampXMax, Case.ClampYMax),
                  Case.Expected)
            << Case.Width << " x " << Case.Height << " x " << Case.Scale;
    }
}

TEST(QVBPFLSizeTest, CreateRenderTargetRefusesSizesOutOfRange)
{
    // The limit is lowered to 64 so the edge cases below need only small targets; it is saved
    // first and put back at the later assignment so later tests see the real maximum.
    const int32 SavedMax = GMaxTextureDimensions.load();
    GMaxTextureDimensions = 64;
    UObject* Parent = NewObject<UObject>();
    // Rooting keeps Parent from being collected while targets are created inside it; it is
    // unrooted again just before CollectGarbage at the end.
    Parent->AddToRoot();

    // A width of exactly 64 shows that a side equal to the maximum is accepted.
    UTextureRenderTarget2D* Target = UQuorvinBPFL::CreateRenderTarget(Parent, 64, 3, TA_Mirror, TA_Wrap);
    ASSERT_NE(Target, nullptr);
    EXPECT_EQ(Target->GetOuter(), Parent);
    EXPECT_EQ(Target->SizeX, 64);
    EXPECT_EQ(Target->SizeY, 3);
    EXPECT_EQ(Target->RenderTargetFormat, RTF_RGBA16f);
    EXPECT_EQ(Target->AddressX, TA_Mirror);
    EXPECT_EQ(Target->AddressY, TA_Wrap);
    // A non-null game-thread resource shows the target was initialised, not only constructed.
    EXPECT_NE(Target->GameThread_GetRenderTargetResource(), nullptr);
    // With the address arguments left out, both axes default to TA_Clamp.
    UTextureRenderTarget2D* Default = UQuorvinBPFL::CreateRenderTarget(Parent, 8, 8);
    ASSERT_NE(Default, nullptr);
    EXPECT_EQ(Default->AddressX, TA_Clamp);
    EXPECT_EQ(Default->AddressY, TA_Clamp);

    struct FSize
    {
        int32 Width, Height;
    };
    // Each of zero, negative or 65 (one past the maximum) on either side returns null.
    for (const FSize Size : {FSize{0, 10}, FSize{10, 0}, FSize{-1, 10}, FSize{65, 10}, FSize{10, 65}})
    {
        EXPECT_EQ(UQuorvinBPFL::CreateRenderTarget(Parent, Size.Width, Size.Height), nullptr)
            << Size.Width << " x " << Size.Height;
    }
    EXPECT_EQ(UQuorvinBPFL::CreateRenderTarget(nullptr, 8, 8), nullptr);
    // The limit is restored here because at 64 the 12000 request would be refused by the side
    // check, not by the image-size check tested below.
    GMaxTextureDimensions = SavedMax;

    // Sides within the maximum whose image is more than the layer holds are refused with an
    // error, not handed out without a resource.
    ASSERT_GE(GMaxTextureDimensions.load(), 12000);
    FLogCapture Log;
    EXPECT_EQ(UQuorvinBPFL::CreateRenderTarget(Parent, 12000, 12000), nullptr);
    EXPECT_TRUE(Log.Contains(TEXT("12000 x 12000 pixels is more than a render target can hold")));

    Parent->RemoveFromRoot();
    // With Parent unrooted, this pass can reclaim it and the targets made inside it.
    CollectGarbage();
}

TEST(QVBPFLRandomTest, RandomValuesStayInTheirRanges)
{
    // The draws repeat because a single random draw could pass by chance.
    for (int32 Draw = 0; Draw < 50; ++Draw)
    {
        EXPECT_EQ(UQuorvinBPFL::MakeRandomGlyph(65, 65), FString(TEXT("A")));
        // When the first argument is greater than the second, the first is returned.
        EXPECT_EQ(UQuorvinBPFL::MakeRandomGlyph(66, 65), FString(TEXT("B"))) << "an empty range gives its start";
    }
    TSet<FString> Digits;
    // With 1000 draws over ten digits, it is very unlikely that either end is missed, so a set of
    // ten shows that both '0' and '9' are included.
    for (int32 Draw = 0; Draw < 1000; ++Draw)
    {
        const FString Glyph = UQuorvinBPFL::MakeRandomGlyph('0', '9');
        // ASSERT ends the test at the first bad draw instead of reporting up to a thousand
        // failures.
        ASSERT_EQ(Glyph.Len(), 1);
        ASSERT_TRUE(Glyph[0] >= u'0' && Glyph[0] <= u'9') << Glyph.ToUTF8();
        Digits.Add(Glyph);
    }
    EXPECT_EQ(Digits.Num(), 10) << "both ends of the range are reached";

    for (int32 Draw = 0; Draw < 100; ++Draw)
    {
        const FLinearColor Color = UQuorvinBPFL::MakeRandomColor();
        for (const float Channel : {Color.R, Color.G, Color.B, Color.A})
        {
            ASSERT_GE(Channel, 0.0f);
            ASSERT_LE(Channel, 1.0f);
        }
        // A blend from black to white stays grey and inside the two.
        const FLinearColor Grey =
            UQuorvinBPFL::MakeRandomColorInGradient(FLinearColor::Black, FLinearColor::White, EQuorvinColorGradient::BlendColors);
        ASSERT_GE(Grey.R, 0.0f);
        ASSERT_LE(Grey.R, 1.0f);
        // Black and white have equal channels, so any blend weight gives R = G = B.
        ASSERT_FLOAT_EQ(Grey.R, Grey.G);
        ASSERT_FLOAT_EQ(Grey.G, Grey.B);
    }
}

TEST(QVBPFLRandomTest, GradientTypeChoosesTheColourPath)
{
    // Pure red and pure blue lie apart on the wheel, so the two directions give different colours.
    const FLinearColor Start(1.0f, 0.0f, 0.0f);
    const FLinearColor End(0.0f, 0.0f, 1.0f);
    struct FCase
    {
        EQuorvinColorGradient Type;
        // Path recomputes the expected colour from the blend weight T that the library is expected
        // to draw.
        TFunction<FLinearColor(float)> Path;
    };
    const FCase Cases[] = {
        {EQuorvinColorGradient::BlendColors, [&](float T) { return QVColorUtils::BlendColors(Start, End, T); }},
        {EQuorvinColorGradient::ColorWheel_Clockwise, [&](float T) { return QVColorUtils::LerpColorWheel(Start, End, T, true); }},
        {EQuorvinColorGradient::ColorWheel_Anticlockwise,
         [&](float T) { return QVColorUtils::LerpColorWheel(Start, End, T, false); }},
        {static_cast<EQuorvinColorGradient>(9), [&](float T) { return QVColorUtils::BlendColors(Start, End, T); }},
    };
    for (int32 Seed = 1; Seed <= 5; ++Seed)
    {
        for (const FCase& Case : Cases)
        {
            // The test relies on the library drawing T with one FRand as its first random call.
            // Reseeding with the same value before both calls then gives the same T here, so the
            // colour can be compared exactly.
            FMath::RandInit(Seed);
            const FLinearColor Color = UQuorvinBPFL::MakeRandomColorInGradient(Start, End, Case.Type);
            FMath::RandInit(Seed);
            const float T = FMath::FRand();
            EXPECT_EQ(Color, Case.Path(T)) << "type " << static_cast<int32>(Case.Type) << " seed " << Seed;
        }
    }
    // The two wheel directions take different ways round.
    EXPECT_NE(QVColorUtils::LerpColorWheel(Start, End, 0.5f, true), QVColorUtils::LerpColorWheel(Start, End, 0.5f, false));
}

TEST(QVBPFLInputTest, KeysCharactersAndWhitespace)
{
    struct FKeyCase
    {
        FKey Key;
        bool bLeft, bMiddle, bRight;
    };
    // Each row gives the expected result of the three button checks; the A key and the default
    // FKey match none.
    const FKeyCase Keys[] = {
        {EKeys::LeftMouseButton, true, false, false},
        {EKeys::MiddleMouseButton, false, true, false},
        {EKeys::RightMouseButton, false, false, true},
        {EKeys::A, false, false, false},
        {FKey(), false, false, false},
    };
    for (const FKeyCase& Case : Keys)
    {
        EXPECT_EQ(UQuorvinBPFL::IsLeftMouseButton(Case.Key), Case.bLeft) << Case.Key.ToString().ToUTF8();
        EXPECT_EQ(UQuorvinBPFL::IsMiddleMouseButton(Case.Key), Case.bMiddle) << Case.Key.ToString().ToUTF8();
        EXPECT_EQ(UQuorvinBPFL::IsRightMouseButton(Case.Key), Case.bRight) << Case.Key.ToString().ToUTF8();
    }

    struct FCharCase
    {
        TCHAR Character;
        const TCHAR* Expected;
    };
    // Tab, 0x1F and NUL give an empty string, while space, a letter and a character beyond ASCII
    // each come back as a one-character string.
    for (const FCharCase& Case : {FCharCase{u'\t', TEXT("")}, FCharCase{u'\x1f', TEXT("")}, FCharCase{u'\0', TEXT("")},
                                  FCharCase{u' ', TEXT(" ")}, FCharCase{u'A', TEXT("A")}, FCharCase{u'\x263A', TEXT("\x263A")}})
    {
        // The event has no modifiers, user index 0 and is not a repeat, so only the character
        // varies.
        const FCharacterEvent Event(Case.Character, FModifierKeysState(), 0, false);
        EXPECT_EQ(UQuorvinBPFL::GetCharacter(Event), FString(Case.Expected)) << static_cast<int32>(Case.Character);
    }

    // The empty string counts as whitespace, as does any mix of space, tab, CR, LF, VT and FF.
    for (const TCHAR* Blank : {TEXT(""), TEXT(" "), TEXT(" \t\r\n\v\f")})
    {
        EXPECT_TRUE(UQuorvinBPFL::IsWhitespace(Blank)) << FString(Blank).ToUTF8();
    }
    // A single non-whitespace character anywhere makes the result false.
    for (const TCHAR* Text : {TEXT("a"), TEXT("  x  "), TEXT("\t.")})
    {
        EXPECT_FALSE(UQuorvinBPFL::IsWhitespace(Text)) << FString(Text).ToUTF8();
    }

    const FGeometry Geometry(FVector2D(100, 50), FVector2D(10, 20), 2.0f);
    // The expected value is the geometry's second vector; the scale of 2 does not change it.
    EXPECT_EQ(UQuorvinBPFL::GetAbsolutePosition(Geometry), FVector2D(10, 20));
}

TEST(QVBPFLVectorTest, Make3DVectorFieldCentresAGridZOutermost)
{
    // Worked example: two points with spacing 10 start at centre - (2 / 2) x 10 = -10. With
    // integer halving, an even count sits one spacing below a symmetric layout.
    EXPECT_EQ(UQuorvinBPFL::Make3DVectorField(2, 1, 1, FVector(10, 1, 1), FVector(0, 0, 0)),
              (TArray<FVector>{FVector(-10, 0, 0), FVector(0, 0, 0)}));
    // X varies fastest, then Y, then Z. The centres come from 3 / 2 = 1 step of 1 on X (9 to 11),
    // 2 / 2 = 1 step of 2 on Y (8, 10) and one step of 3 on Z (7, 10).
    EXPECT_EQ(UQuorvinBPFL::Make3DVectorField(3, 2, 2, FVector(1, 2, 3), FVector(10, 10, 10)),
              (TArray<FVector>{FVector(9, 8, 7), FVector(10, 8, 7), FVector(11, 8, 7), FVector(9, 10, 7),
                               FVector(10, 10, 7), FVector(11, 10, 7), FVector(9, 8, 10), FVector(10, 8, 10),
                               FVector(11, 8, 10), FVector(9, 10, 10), FVector(10, 10, 10), FVector(11, 10, 10)}));
    struct FBad
    {
        int32 Width, Depth, Height;
        FVector Spacing;
    };
    // A zero or negative count, or a zero or negative spacing component, each yields an empty
    // array.
    for (const FBad& Bad : {FBad{0, 1, 1, FVector(1, 1, 1)}, FBad{1, -1, 1, FVector(1, 1, 1)}, FBad{1, 1, 0, FVector(1, 1, 1)},
                            FBad{1, 1, 1, FVector(0, 1, 1)}, FBad{1, 1, 1, FVector(1, -1, 1)}, FBad{1, 1, 1, FVector(1, 1, 0)}})
    {
        EXPECT_TRUE(UQuorvinBPFL::Make3DVectorField(Bad.Width, Bad.Depth, Bad.Height, Bad.Spacing).IsEmpty());
    }
    FLogCapture Capture;
    // 2000³ is 8 x 10⁹ points, beyond an int32 element count, so an empty array and a logged error
    // are expected.
    EXPECT_TRUE(UQuorvinBPFL::Make3DVectorField(2000, 2000, 2000).IsEmpty()) << "more points than an array holds";
    EXPECT_TRUE(Capture.Contains(TEXT("ERROR :: UQuorvinBPFL::Make3DVectorField() ::")));
}

TEST(QVBPFLMiscTest, VersionIdentifiersAndDebugSwitches)
{
    // This literal has to change together with the library's version string.
    EXPECT_EQ(UQuorvinBPFL::GetQuorvinVersion(), FString(TEXT("1.2.6 alpha")));
    EXPECT_TRUE(UQuorvinBPFL::IsEqual(FQuorvinID(5), FQuorvinID(5)));
    EXPECT_FALSE(UQuorvinBPFL::IsEqual(FQuorvinID(5), FQuorvinID(-1)));
    // The near clip plane is read straight from the engine global GNearClippingPlane.
    EXPECT_FLOAT_EQ(UQuorvinBPFL::GetNearClipPlane(), GNearClippingPlane);

    // The three flags get mixed values so each getter is shown to read its own flag and no other.
    QVLogUtils::bFoo = true;
    QVLogUtils::bBar = false;
    QVLogUtils::bBaz = true;
    EXPECT_TRUE(UQuorvinBPFL::Quorvin_DEBUG_FOO());
    EXPECT_FALSE(UQuorvinBPFL::Quorvin_DEBUG_BAR());
    EXPECT_TRUE(UQuorvinBPFL::Quorvin_DEBUG_BAZ());
    // Resetting leaves all three flags false for later tests.
    QVLogUtils::bFoo = false;
    QVLogUtils::bBaz = false;
    EXPECT_FALSE(UQuorvinBPFL::Quorvin_DEBUG_FOO());
}

namespace
{
// The frame-rate functions take a player controller, so each display test gets a fresh game world
// with one spawned controller.
class QVBPFLDisplayTest : public FQVEngineFixture
{
protected:
    void SetUp() override
    {
        FQVEngineFixture::SetUp();
        World = UWorld::CreateWorld(EWorldType::Game);
        Player = World->SpawnActor<APlayerController>();
        // A no-op wait keeps Loop.Tick from sleeping to honour a frame cap.
        Loop.FrameWait = [](double) {};
    }
    void TearDown() override
    {
        IConsoleManager::Get().FindConsoleVariable(TEXT("t.MaxFPS"))->Set(0.0f);
        IConsoleManager::Get().FindConsoleVariable(TEXT("r.VSync"))->Set(0);
        RHISetAvailableResolutions({});
        // The world is destroyed before the base fixture tears down the engine it was created in.
        World->DestroyWorld();
        FQVEngineFixture::TearDown();
    }

    UWorld* World = nullptr;
    APlayerController* Player = nullptr;
};
} // namespace

TEST_F(QVBPFLDisplayTest, FrameRateAndVSyncCommandsReachTheEngineLoop)
{
    FLogCapture Capture;
    // The new values are checked only after Loop.Tick, because the loop applies the commands
    // during the tick; the captured "Cmd:" lines show their exact text.
    UQuorvinBPFL::SetMaxFPS(Player, 30);
    UQuorvinBPFL::SetVSyncEnabled(Player, true);
    Loop.Tick();
    EXPECT_FLOAT_EQ(Loop.GetMaxFPS(), 30.0f);
    EXPECT_TRUE(Loop.IsVSyncEnabled());
    EXPECT_TRUE(Capture.Contains(TEXT("Cmd: t.MaxFPS 30")));
    EXPECT_TRUE(Capture.Contains(TEXT("Cmd: r.VSync 1")));

    UQuorvinBPFL::UncapGameFrameRate(Player);
    UQuorvinBPFL::SetVSyncEnabled(Player, false);
    Loop.Tick();
    EXPECT_FLOAT_EQ(Loop.GetMaxFPS(), 0.0f);
    EXPECT_FALSE(Loop.IsVSyncEnabled());
    EXPECT_TRUE(Capture.Contains(TEXT("Cmd: t.MaxFPS 0")));

    // Without a controller nothing is sent.
    const int32 Commands = Capture.Count(TEXT("Cmd: "));
    UQuorvinBPFL::SetMaxFPS(nullptr, 10);
    UQuorvinBPFL::SetVSyncEnabled(nullptr, true);
    UQuorvinBPFL::UncapGameFrameRate(nullptr);
    UQuorvinBPFL::LimitGameFrameRateToMaxDisplayRefreshRate(nullptr);
    EXPECT_EQ(Capture.Count(TEXT("Cmd: ")), Commands);
    // The tick rate is still 0 after the earlier uncap, which shows the null call to the
    // display-rate limit changed nothing.
    EXPECT_FLOAT_EQ(GEngine->GetMaxTickRate(0.0f), 0.0f);
}

TEST_F(QVBPFLDisplayTest, FrameRateFollowsTheFastestDisplayModeButNotBelow60)
{
    struct FCase
    {
        FScreenResolutionArray Modes;
        float Expected;
    };
    // No modes gives 60. The fastest refresh rate, 144, wins even though a slower mode is listed
    // later. Modes all below 60 are raised to 60.
    const FCase Cases[] = {
        {{}, 60.0f},
        {{{1920, 1080, 60}, {1920, 1080, 144}, {1280, 720, 75}}, 144.0f},
        {{{800, 600, 30}, {640, 480, 50}}, 60.0f},
    };
    for (const FCase& Case : Cases)
    {
        // The faked mode list is replaced for each case and cleared in TearDown.
        RHISetAvailableResolutions(Case.Modes);
        UQuorvinBPFL::LimitGameFrameRateToMaxDisplayRefreshRate(Player);
        EXPECT_FLOAT_EQ(GEngine->GetMaxTickRate(0.0f), Case.Expected) << Case.Modes.Num() << " modes";
    }
}
