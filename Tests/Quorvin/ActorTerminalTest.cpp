// Terminals on the meshes of a terminal actor: which slot arguments build a terminal, the render
// size every resolution policy gives, the parameters fed to the screen material each frame, the
// screen's brightness and opacity, and what the actor's start and end do to its terminals.

#include "ActorTestFixture.h"
#include "Logging/LogCapture.h"

namespace
{
// The fixture adds nothing of its own. Each test starts from FQVActorTest's actor, whose screen
// mesh has the slots "Bezel" (0) and "Glass" (1) and whose frame has one slot.
class ActorTerminalTest : public FQVActorTest
{
};

// Each case names the slot arguments, whether a terminal is built and whether it lands on the
// bezel and the glass. Out-of-range indices and unknown names log the error. An empty index list
// and a null mesh fail without logging it.
TEST_F(ActorTerminalTest, SlotChecksDecideWhetherATerminalIsBuilt)
{
    using FAdd = TFunction<UQuorvinWidget*(AQVTestQuorvinActor*, UStaticMeshComponent*)>;
    // Captured by reference in every lambda. It lives as long as the table that holds them.
    const FQuorvinActorSettings Settings;
    struct FCase
    {
        const TCHAR* Name;
        FAdd Add;
        bool bBuilds;
        bool bBezel;
        bool bGlass;
        /** Refused with a logged error (a check of its slots failed rather than an argument missing). */
        bool bLogs = false;
    };
    // The screen has two slots, so index 2 is out of range. "indices 0, 7" and "names bezel,
    // missing" build on the slot that matched and skip the other without a log. "glass" matches
    // the slot "Glass" because FName comparison ignores case.
    const FCase Cases[] = {
        {TEXT("all slots"), [&](auto* A, auto* M) { return A->AddTerminalToMesh_AllSlots(M, Settings); }, true, true, true},
        {TEXT("index 1"), [&](auto* A, auto* M) { return A->AddTerminalToMesh_SlotIndex(M, 1, Settings); }, true, false, true},
        {TEXT("index = slot count"), [&](auto* A, auto* M) { return A->AddTerminalToMesh_SlotIndex(M, 2, Settings); }, false, false, false, true},
        {TEXT("index -1"), [&](auto* A, auto* M) { return A->AddTerminalToMesh_SlotIndex(M, -1, Settings); }, false, false, false, true},
        {TEXT("no indices"), [&](auto* A, auto* M) { return A->AddTerminalToMesh_SlotIndices(M, {}, Settings); }, false, false, false},
        {TEXT("indices 0, 7"), [&](auto* A, auto* M) { return A->AddTerminalToMesh_SlotIndices(M, {0, 7}, Settings); }, true, true, false},
        {TEXT("indices -1, 9"), [&](auto* A, auto* M) { return A->AddTerminalToMesh_SlotIndices(M, {-1, 9}, Settings); }, false, false, false, true},
        {TEXT("name glass"), [&](auto* A, auto* M) { return A->AddTerminalToMesh_SlotName(M, TEXT("glass"), Settings); }, true, false, true},
        {TEXT("missing name"), [&](auto* A, auto* M) { return A->AddTerminalToMesh_SlotName(M, TEXT("Missing"), Settings); }, false, false, false, true},
        {TEXT("names bezel, missing"), [&](auto* A, auto* M) { return A->AddTerminalToMesh_SlotNames(M, {TEXT("Bezel"), TEXT("Missing")}, Settings); }, true, true, false},
        {TEXT("names missing"), [&](auto* A, auto* M) { return A->AddTerminalToMesh_SlotNames(M, {TEXT("Missing")}, Settings); }, false, false, false, true},
        {TEXT("no mesh"), [&](auto* A, auto*) { return A->AddTerminalToMesh_AllSlots(nullptr, Settings); }, false, false, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(FString(Case.Name).ToUTF8());
        // A fresh actor per case makes the record, material and widget counts start at zero. It
        // gets the same screen mesh because the fixture keeps NextScreenMesh set until TearDown.
        AQVTestQuorvinActor* Fresh = World->SpawnActor<AQVTestQuorvinActor>();
        // The materials from before the add let the test check that a slot not chosen keeps its
        // material.
        UMaterialInterface* BezelBefore = Fresh->Screen->GetMaterial(0);
        UMaterialInterface* GlassBefore = Fresh->Screen->GetMaterial(1);
        // Capture begins just before the add, so only this case's log is searched.
        FLogCapture Capture;
        UQuorvinWidget* Widget = Case.Add(Fresh, Fresh->Screen);
        EXPECT_EQ(Widget != nullptr, Case.bBuilds);
        EXPECT_EQ(Fresh->NumRecords(), Case.bBuilds ? 1 : 0);
        EXPECT_EQ(Fresh->NumDynMats(), Case.bBuilds ? 1 : 0);
        EXPECT_EQ(Fresh->NumCreatedWidgets(), Case.bBuilds ? 1 : 0);
        // For a case that builds nothing, Screen is compared with neither slot, because bBezel and
        // bGlass are both false.
        UMaterialInstanceDynamic* Screen = Fresh->MaterialOf(Widget);
        EXPECT_EQ(Fresh->Screen->GetMaterial(0), Case.bBezel ? Screen : BezelBefore);
        EXPECT_EQ(Fresh->Screen->GetMaterial(1), Case.bGlass ? Screen : GlassBefore);
        EXPECT_EQ(Capture.Contains(TEXT("No terminal was built.")), Case.bLogs);
        if (Widget != nullptr)
        {
            EXPECT_EQ(Widget->GetParentActor(), Fresh);
            EXPECT_EQ(Widget->GetParentMode(), EQuorvinParentMode::QuorvinActor);
            EXPECT_EQ(Widget->FontScalingMode, EQuorvinFontScalingMode::Fixed);
            EXPECT_NE(Widget->GetQuorvinScreen(), nullptr) << "a new terminal initialises at once";
        }
    }
}

// Adding an existing widget to the frame adds a second record but no second dynamic material. The
// frame's slot 0 gets the widget's material. The widget list holds the widget once, while the mesh
// list holds both meshes in the order they were added.
TEST_F(ActorTerminalTest, AWidgetOnASecondMeshKeepsItsOneMaterial)
{
    UQuorvinWidget* Widget = AddTerminal();
    ASSERT_NE(Widget, nullptr);
    EXPECT_EQ(Actor->AddTerminalToMesh_SlotIndex(Actor->Frame, 0, FQuorvinActorSettings(), Widget), Widget);
    EXPECT_EQ(Actor->NumDynMats(), 1);
    EXPECT_EQ(Actor->NumRecords(), 2);
    EXPECT_EQ(Actor->Frame->GetMaterial(0), Actor->MaterialOf(Widget));
    EXPECT_EQ(Actor->GetScreenMeshes(), (TArray<UStaticMeshComponent*>{Actor->Screen, Actor->Frame}));
    EXPECT_EQ(Actor->GetQuorvinWidget(), Widget);
    EXPECT_EQ(Actor->GetQuorvinWidgets(), (TArray<UQuorvinWidget*>{Widget}));
}

// Extent is a half size, so FVector(1, 100, 50) is 200 x 100 units. At 10 pixels per unit that is
// 2000 x 1000. Under 1 pixel per unit, 0.2 counts as 1, giving 200 x 100. The axis pair picks
// width and height: XZ gives 60 x 100. A small device keeps the aspect: 2000 x 1000 capped at 1000
// becomes 1000 x 500. Fixed sizes are raised to at least 1 and capped with the aspect kept: 8000 x
// 2000 at 4096 becomes 4096 x 1024. MatchViewport keeps the viewport's height and the mesh's 2:1
// aspect: 720 gives 1440 x 720. A 0 x 0 viewport gives height 1080, and 4000 x 3000 gives 6000 x
// 3000 capped to 2048 x 1024.
TEST_F(ActorTerminalTest, RenderSizeForEveryResolutionPolicy)
{
    struct FCase
    {
        const TCHAR* Name;
        FVector Extent;
        EQuorvinActorScreenResolutionMode Mode;
        EQuorvinAxisPair Axes;
        float PixelsPerUnit;
        FIntPoint Fixed;
        FIntPoint Viewport;
        int32 MaxTexture;
        FIntPoint Expected;
    };
    using EMode = EQuorvinActorScreenResolutionMode;
    const FCase Cases[] = {
        {TEXT("200 x 100 from mesh"), FVector(1, 100, 50), EMode::FromMeshSize, EQuorvinAxisPair::YZ, 10, {}, {1920, 1080}, 16384, {2000, 1000}},
        // 10000 x 2000 kept to 4096 wide: 2000 x 4096 / 10000 = 819.2 rounds to 819.
        {TEXT("1000 x 200 clamped"), FVector(1, 500, 100), EMode::FromMeshSize, EQuorvinAxisPair::YZ, 10, {}, {1920, 1080}, 16384, {4096, 819}},
        {TEXT("fraction rounds up"), FVector(1, 10.05, 5), EMode::FromMeshSize, EQuorvinAxisPair::YZ, 10, {}, {1920, 1080}, 16384, {201, 100}},
        {TEXT("pixels per unit at least 1"), FVector(1, 100, 50), EMode::FromMeshSize, EQuorvinAxisPair::YZ, 0.2f, {}, {1920, 1080}, 16384, {200, 100}},
        {TEXT("XZ axes"), FVector(30, 100, 50), EMode::FromMeshSize, EQuorvinAxisPair::XZ, 1, {}, {1920, 1080}, 16384, {60, 100}},
        {TEXT("YX axes"), FVector(30, 100, 50), EMode::FromMeshSize, EQuorvinAxisPair::YX, 1, {}, {1920, 1080}, 16384, {200, 60}},
        {TEXT("XY axes"), FVector(30, 100, 50), EMode::FromMeshSize, EQuorvinAxisPair::XY, 1, {}, {1920, 1080}, 16384, {60, 200}},
        {TEXT("from mesh, small device"), FVector(1, 100, 50), EMode::FromMeshSize, EQuorvinAxisPair::YZ, 10, {}, {1920, 1080}, 1000, {1000, 500}},
        {TEXT("fixed"), FVector(1, 100, 50), EMode::Fixed, EQuorvinAxisPair::YZ, 10, {512, 300}, {1920, 1080}, 16384, {512, 300}},
        {TEXT("fixed at least 1"), FVector(1, 100, 50), EMode::Fixed, EQuorvinAxisPair::YZ, 10, {0, -5}, {1920, 1080}, 16384, {1, 1}},
        {TEXT("fixed beyond the device"), FVector(1, 100, 50), EMode::Fixed, EQuorvinAxisPair::YZ, 10, {8000, 2000}, {1920, 1080}, 4096, {4096, 1024}},
        {TEXT("match viewport"), FVector(1, 100, 50), EMode::MatchViewport, EQuorvinAxisPair::YZ, 10, {}, {1280, 720}, 16384, {1440, 720}},
        {TEXT("match no viewport"), FVector(1, 100, 50), EMode::MatchViewport, EQuorvinAxisPair::YZ, 10, {}, {0, 0}, 16384, {2160, 1080}},
        {TEXT("match viewport beyond the device"), FVector(1, 100, 50), EMode::MatchViewport, EQuorvinAxisPair::YZ, 10, {}, {4000, 3000}, 2048, {2048, 1024}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(FString(Case.Name).ToUTF8());
        // The viewport size and texture limit are global. TearDown resets the texture limit to
        // 16384.
        Viewport->SetViewportSize(Case.Viewport);
        TextureUtils::SetMaxTextureDimension(Case.MaxTexture);
        // This mesh has only a "Glass" slot. It also becomes the screen mesh of actors spawned
        // later in this test, including Other.
        AQVTestQuorvinActor::NextScreenMesh = MakeMesh(Case.Extent, {TEXT("Glass")});
        AQVTestQuorvinActor* Fresh = World->SpawnActor<AQVTestQuorvinActor>();
        FQuorvinActorSettings Settings;
        Settings.ScreenResolutionMode = Case.Mode;
        Settings.SizeAxisPair = Case.Axes;
        Settings.PixelsPerUnrealUnit = Case.PixelsPerUnit;
        Settings.FixedScreenSize = Case.Fixed;
        UQuorvinWidget* Widget = Fresh->AddTerminalToMesh_AllSlots(Fresh->Screen, Settings);
        ASSERT_NE(Widget, nullptr);
        EXPECT_EQ(Fresh->GetScreenResolution(Widget), Case.Expected);
    }
    // Stranger sits on the main actor's screen. Other has no record of it, so both queries fall
    // back to 1 x 1.
    UQuorvinWidget* Stranger = Actor->AddTerminalToMesh_AllSlots(Actor->Screen, FQuorvinActorSettings());
    AQVTestQuorvinActor* Other = World->SpawnActor<AQVTestQuorvinActor>();
    EXPECT_EQ(Other->GetScreenResolution(Stranger), FIntPoint(1, 1)) << "a widget on none of the actor's meshes";
    EXPECT_EQ(Other->GetScreenResolution(nullptr), FIntPoint(1, 1));
}

TEST_F(ActorTerminalTest, EachFrameFeedsTheRenderProductsToTheScreenMaterial)
{
    FQuorvinActorSettings Settings;
    // Default brightness and opacity are written to the material when the terminal is built,
    // before any frame.
    Settings.DefaultScreenBrightness = 0.8f;
    Settings.DefaultScreenOpacity = 0.6f;
    auto* Widget = Cast<UQVActorTestWidget>(Actor->AddTerminalToMesh_SlotName(Actor->Screen, TEXT("Glass"), Settings));
    ASSERT_NE(Widget, nullptr);
    UMaterialInstanceDynamic* Material = Actor->MaterialOf(Widget);
    EXPECT_FLOAT_EQ(Scalar(Material, TEXT("Brightness")), 0.8f);
    EXPECT_FLOAT_EQ(Scalar(Material, TEXT("Opacity")), 0.6f);

    // No render yet: the widget ticks, the material is left alone.
    Frames(1);
    // Before valid metrics exist, "bShow" is never set on the instance, so Scalar reads the
    // parent's value.
    EXPECT_FALSE(Material->ScalarParameterValues.ContainsByPredicate([](const FScalarParameterValue& Value)
                                                                     { return Value.ParameterName == TEXT("bShow"); }));
    EXPECT_FLOAT_EQ(Scalar(Material, TEXT("bShow")), 0.0f) << "the default screen material starts hidden";

    SetValidMetrics(Widget);
    Frames(1);
    EXPECT_FLOAT_EQ(Scalar(Material, TEXT("bShow")), 1.0f);
    FLinearColor Size;
    ASSERT_TRUE(Material->GetVectorParameterValue(TEXT("RenderSize"), Size));
    // RenderSize comes from SizeInPixels, 640 x 400.
    EXPECT_EQ(Size, FLinearColor(640, 400, 0, 1));
    ASSERT_TRUE(Material->GetVectorParameterValue(TEXT("OpacityMaskSize"), Size));
    // OpacityMaskSize is cell size times terminal size: 8 x 80 = 640 and 16 x 25 = 400.
    EXPECT_EQ(Size, FLinearColor(8 * 80, 16 * 25, 0, 1));
    ASSERT_NE(Material->FindTexture(TEXT("TermScreen")), nullptr);
    EXPECT_EQ(Material->FindTexture(TEXT("TermScreen"))->ParameterValue, Widget->GetQuorvinScreen()->GetMasterScreenTexture());
    EXPECT_NE(Material->FindTexture(TEXT("ExtraCellData")), nullptr);
    EXPECT_EQ(Material->FindTexture(TEXT("OpacityMask")), nullptr) << "only with bUseScreenOpacityMask";
    EXPECT_FLOAT_EQ(Scalar(Material, TEXT("Brightness")), 0.8f) << "not fed each frame";

    // A viewport resize hides the screen at once. The test sets metrics again before the frame
    // that shows it.
    Actor->OnViewportResized();
    EXPECT_FLOAT_EQ(Scalar(Material, TEXT("bShow")), 0.0f);
    SetValidMetrics(Widget);
    Frames(1);
    EXPECT_FLOAT_EQ(Scalar(Material, TEXT("bShow")), 1.0f);

    // Settings is a local copy, so turning the mask on affects only the second terminal, on the
    // frame.
    Settings.bUseScreenOpacityMask = true;
    auto* Masked = Cast<UQVActorTestWidget>(Actor->AddTerminalToMesh_SlotIndex(Actor->Frame, 0, Settings));
    SetValidMetrics(Masked);
    Frames(1);
    EXPECT_NE(Actor->MaterialOf(Masked)->FindTexture(TEXT("OpacityMask")), nullptr);
}

TEST_F(ActorTerminalTest, BrightnessAndOpacitySettersReachMaterialAndLerperOfTheirOwnWidget)
{
    UQVActorTestWidget* Widget = AddTerminal();
    UMaterialInstanceDynamic* Material = Actor->MaterialOf(Widget);
    // A new terminal's brightness reads 1 when its settings leave the default.
    EXPECT_FLOAT_EQ(Actor->GetScreenBrightness(Widget), 1.0f);
    Actor->SetScreenBrightness(Widget, 0.4f);
    Actor->SetScreenOpacity(Widget, 0.3f);
    EXPECT_FLOAT_EQ(Scalar(Material, TEXT("Brightness")), 0.4f);
    EXPECT_FLOAT_EQ(Scalar(Material, TEXT("Opacity")), 0.3f);
    EXPECT_FLOAT_EQ(Actor->GetScreenBrightness(Widget), 0.4f);
    EXPECT_FLOAT_EQ(Actor->GetScreenOpacity(Widget), 0.3f);

    // Another actor that holds no record of this widget neither writes to its material nor reports
    // a value other than 1.
    AQVTestQuorvinActor* Other = World->SpawnActor<AQVTestQuorvinActor>();
    Other->SetScreenBrightness(Widget, 0.1f);
    EXPECT_FLOAT_EQ(Scalar(Material, TEXT("Brightness")), 0.4f) << "a widget of another actor changes nothing";
    EXPECT_FLOAT_EQ(Other->GetScreenBrightness(Widget), 1.0f);
}

TEST_F(ActorTerminalTest, WidgetsWithoutAnEntryEachGetTheirOwnLerpers)
{
    // Widgets made elsewhere and shown on this actor's meshes: no settings, no lerper entry.
    UQuorvinWidget* First = World->SpawnActor<AQVTestQuorvinActor>()->AddTerminalToMesh_AllSlots(Actor->Frame, FQuorvinActorSettings());
    AQVTestQuorvinActor* Maker = World->SpawnActor<AQVTestQuorvinActor>();
    UQuorvinWidget* Second = Maker->AddTerminalToMesh_AllSlots(Maker->Screen, FQuorvinActorSettings());
    ASSERT_EQ(Actor->AddTerminalToMesh_SlotIndex(Actor->Screen, 0, FQuorvinActorSettings(), First), First);
    ASSERT_EQ(Actor->AddTerminalToMesh_SlotIndex(Actor->Screen, 1, FQuorvinActorSettings(), Second), Second);
    EXPECT_EQ(Actor->NumCreatedWidgets(), 0);

    Actor->SetScreenBrightness(First, 0.25f);
    // LerperB holds the target of the brightness lerp. Each widget gets its own entry even without
    // settings.
    EXPECT_FLOAT_EQ(Actor->LerpersOf(First).BrightnessLerper.LerpB, 0.25f);
    EXPECT_FLOAT_EQ(Actor->LerpersOf(Second).BrightnessLerper.LerpB, 1.0f) << "one widget's brightness leaks into another's";
    EXPECT_FLOAT_EQ(World->SpawnActor<AQVTestQuorvinActor>()->LerpersOf(Second).BrightnessLerper.LerpB, 1.0f);
    // The setter still changed First's lerper, but the getter reads only widgets this actor built,
    // so it returns 1.
    EXPECT_FLOAT_EQ(Actor->GetScreenBrightness(First), 1.0f) << "the getter reads only entries of the actor's own widgets";
}

// The fixture's spawn and zero-length tick have already run. By then every slot of both meshes
// holds a dynamic instance of the body material, and the overlay is built but fully transparent
// and not in the viewport.
TEST_F(ActorTerminalTest, StartGivesMeshesDynamicMaterialsAndBuildsTheOverlay)
{
    for (UStaticMeshComponent* Mesh : {Actor->Frame.Get(), Actor->Screen.Get()})
    {
        for (UMaterialInterface* Material : Mesh->GetMaterials())
        {
            auto* Dynamic = Cast<UMaterialInstanceDynamic>(Material);
            ASSERT_NE(Dynamic, nullptr);
            EXPECT_EQ(Dynamic->Parent, BodyMaterial);
        }
    }
    EXPECT_FLOAT_EQ(Actor->GetOverlayOpacity(), 0.0f);
    EXPECT_FALSE(Actor->IsOverlayInViewport());
}

TEST_F(ActorTerminalTest, DestroyingTheActorReleasesItsTerminalsAtOnce)
{
    UQVActorTestWidget* Widget = AddTerminal();
    UQuorvinScreen* Screen = Widget->GetQuorvinScreen();
    ASSERT_TRUE(Screen->GetWorker().IsValid());
    // The hard reset asked for in Destroyed waits for the next game-thread pump; the world may end
    // before one comes. The worker (and any child process of a shell on the screen) ends anyway.
    Widget->AddToRoot();
    Actor->Destroy();
    // The worker is invalid immediately after Destroy, without any frame being pumped.
    EXPECT_FALSE(Screen->GetWorker().IsValid());
    // Two more frames leave it invalid: nothing starts the worker again.
    Frames(2);
    EXPECT_FALSE(Screen->GetWorker().IsValid());
    // Unrooted so the widget can be collected with the world.
    Widget->RemoveFromRoot();
}
} // namespace
