// A root screen's game-thread frame (RootTick) over a tree of 500 screen objects on a 100 x 50
// terminal: each object asks to redraw on every tick and paints one cell, so a frame runs the tick
// walk, the render walk with occlusion, 500 payloads queued on the worker and the frame submission.
// And an idle frame of the same tree, where nothing is dirty. The worker is stepped between frames
// (untimed), so that its queues do not grow; its own cost has its own benchmark.

#include "CoreGlobals.h"
#include "Engine/AssetLoading.h"
#include "Engine/DataTable.h"
#include "RootTickBenchmarkTypes.h"
#include "UserWidgets/QuorvinWidget.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int32 NumObjects = 500;
const FIntPoint HostSize(1000, 1000);

class FRootTickRig
{
public:
    FRootTickRig()
    {
        FContentMount::SetContentDir(FString(QV_CONTENT_DIR));
        Table = NewObject<UDataTable>();
        Table->AddToRoot();
        FString Error;
        Table->CreateTableFromJSONString(TEXT(R"({ "RowStruct": "QuorvinTheme", "Rows": [
            { "Name": "Default", "Font": "/Quorvin/Fonts/QuorvinDefaultFont.QuorvinDefaultFont", "DefaultFontSize": 14,
              "bForceCellSize": true, "ForcedCellSize": { "X": 10, "Y": 20 }, "FontAtlasMaxSizeMegabytes": 16.0 } ] })"),
                                         TEXT("BenchThemes"), Error);
        Widget = NewObject<UQuorvinWidget>();
        Widget->AddToRoot();
        Widget->TermThemesDataTable = Table;
        Screen = Widget->CreateRootScreen(UQVRootTickBenchScreen::StaticClass());
        // Ten panels of fifty objects each, one cell per object.
        for (int32 Panel = 0; Panel < 10; ++Panel)
        {
            UQVRootTickBenchObject* Parent = NewObject<UQVRootTickBenchObject>();
            MakeSeeThrough(Parent);
            Screen->AddScreenObject(Parent, Panel);
            Objects.Add(Parent);
            for (int32 Index = 1; Index < NumObjects / 10; ++Index)
            {
                UQVRootTickBenchObject* Child = NewObject<UQVRootTickBenchObject>();
                Child->Cell = FQVCoord(Index, Panel);
                MakeSeeThrough(Child);
                Parent->AddScreenObject(Child, Index);
                Objects.Add(Child);
            }
        }
        for (int32 Warm = 0; Warm < 4; ++Warm)
        {
            Frame();
            Step();
        }
    }

    ~FRootTickRig()
    {
        Widget->ReleaseRootScreen();
        Widget->RemoveFromRoot();
        Table->RemoveFromRoot();
        CollectGarbage();
    }

    /** Transparent backgrounds: no object hides the others, so all of them render. */
    static void MakeSeeThrough(UQVRootTickBenchObject* Object)
    {
        Object->SetBackgroundColorMode(EQuorvinScreenObjectColorMode::Transparent);
    }

    void Frame()
    {
        GFrameCounter.fetch_add(1);
        Screen->RootTick(1.0f / 60.0f, HostSize, EQuorvinFontScalingMode::Fixed);
    }

    void Step() { Screen->GetWorker()->Step(); }

    void SetAlwaysDirty(bool bSet)
    {
        for (UQVRootTickBenchObject* Object : Objects)
        {
            Object->bAlwaysDirty = bSet;
        }
    }

    UDataTable* Table = nullptr;
    UQuorvinWidget* Widget = nullptr;
    UQuorvinScreen* Screen = nullptr;
    TArray<UQVRootTickBenchObject*> Objects;
};

void BM_RootTickFullFrame(benchmark::State& State)
{
    FRootTickRig Rig;
    Rig.SetAlwaysDirty(true);
    for (auto _ : State)
    {
        Rig.Frame();
        State.PauseTiming();
        Rig.Step();
        State.ResumeTiming();
    }
    State.counters["objects"] = static_cast<double>(Rig.Screen->GetNumChildScreenObjectsRecursive() - 1);
}
BENCHMARK(BM_RootTickFullFrame)->Unit(benchmark::kMicrosecond);

void BM_RootTickIdle(benchmark::State& State)
{
    FRootTickRig Rig;
    Rig.SetAlwaysDirty(false);
    Rig.Frame();
    Rig.Step();
    Rig.Frame();
    Rig.Step();
    for (auto _ : State)
    {
        Rig.Frame();
    }
    State.counters["objects"] = static_cast<double>(Rig.Screen->GetNumChildScreenObjectsRecursive() - 1);
}
BENCHMARK(BM_RootTickIdle)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
