// One whole terminal frame of a demonstration applet on a 240 x 80 terminal: the game thread's
// RootTick (tick walk, the applet's payload, frame submission, the renderer taking the previous
// result through its render chain) and the worker's iteration (applying the payload, flattening,
// building and publishing the frame result). The stress test rewrites every cell each frame; the
// rain steps on every frame here (speed 0), its heaviest case.

#include "CoreGlobals.h"
#include "DemoAppletBenchmarkTypes.h"
#include "Engine/AssetLoading.h"
#include "Engine/DataTable.h"
#include "Engine/World.h"
#include "ScreenObjects/Apps/QVRainApp.h"
#include "ScreenObjects/Apps/QVStressTestApp.h"
#include "UserWidgets/QuorvinWidget.h"

#include <benchmark/benchmark.h>

namespace
{
// 240 x 80 cells of the forced 10 x 20.
const FIntPoint HostSize(2400, 1600);

class FDemoAppletRig
{
public:
    explicit FDemoAppletRig(UQuorvinApp* App)
    {
        FContentMount::SetContentDir(FString(QV_CONTENT_DIR));
        Table = NewObject<UDataTable>();
        Table->AddToRoot();
        FString Error;
        Table->CreateTableFromJSONString(TEXT(R"({ "RowStruct": "QuorvinTheme", "Rows": [
            { "Name": "Default", "Font": "/Quorvin/Fonts/QuorvinDefaultFont.QuorvinDefaultFont", "DefaultFontSize": 14,
              "bForceCellSize": true, "ForcedCellSize": { "X": 10, "Y": 20 }, "FontAtlasMaxSizeMegabytes": 16.0 } ] })"),
                                         TEXT("DemoBenchThemes"), Error);
        // The widget lives in a world, so that the render chain's links draw their materials.
        World = UWorld::CreateWorld(EWorldType::Game);
        World->DeltaTimeSeconds = 1.0f / 60.0f;
        Widget = NewObject<UQuorvinWidget>(World);
        Widget->AddToRoot();
        Widget->TermThemesDataTable = Table;
        Screen = Widget->CreateRootScreen(UQVDemoBenchScreen::StaticClass());
        Screen->AddScreenObject(App, 0, true);
        for (int32 Warm = 0; Warm < 8; ++Warm)
        {
            Frame();
        }
    }

    ~FDemoAppletRig()
    {
        Widget->ReleaseRootScreen();
        Widget->RemoveFromRoot();
        Table->RemoveFromRoot();
        World->DestroyWorld();
        CollectGarbage();
    }

    void Frame()
    {
        GFrameCounter.fetch_add(1);
        Screen->RootTick(1.0f / 60.0f, HostSize, EQuorvinFontScalingMode::Fixed);
        Screen->GetWorker()->Step();
    }

    UDataTable* Table = nullptr;
    UWorld* World = nullptr;
    UQuorvinWidget* Widget = nullptr;
    UQuorvinScreen* Screen = nullptr;
};

void BM_StressTestFrame240x80(benchmark::State& State)
{
    FDemoAppletRig Rig(NewObject<UQVStressTestApp>());
    for (auto _ : State)
    {
        Rig.Frame();
    }
    State.counters["cells"] = 240.0 * 80.0;
}
BENCHMARK(BM_StressTestFrame240x80)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RainFrame240x80(benchmark::State& State)
{
    UQVRainApp* Rain = NewObject<UQVRainApp>();
    Rain->RainSpeed = 0.0f;
    FDemoAppletRig Rig(Rain);
    for (auto _ : State)
    {
        Rig.Frame();
    }
}
BENCHMARK(BM_RainFrame240x80)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace

BENCHMARK_MAIN();
