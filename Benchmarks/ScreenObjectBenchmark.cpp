// One terminal frame of a tree of 500 screen objects below a root screen with its real worker in
// step mode: 20 framed panels of 24 labelled tiles each on a 200 x 60 terminal. A full frame redraws
// every object: the tick walk, the render walk with occlusion, the payloads applied by the worker,
// the flatten and the frame result. An idle frame has nothing to redraw (no payload, no flatten;
// the tests assert that). Both include the hand-over to the worker thread and back.

#include "CoreMinimal.h"
#include "CoreGlobals.h"
#include "Debug/QVDebugStats.h"
#include "Engine/AssetLoading.h"
#include "Engine/Font.h"
#include "QuadTree/QVIntRectQuadTree.h"
#include "Rendering/QVRenderData.h"
#include "ScreenObjectBenchmarkTypes.h"
#include "Themes/QuorvinTheme.h"
#include "UserWidgets/QuorvinWidget.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int32 TermWidth = 200;
constexpr int32 TermHeight = 60;
constexpr int32 PanelColumns = 5;
constexpr int32 PanelRows = 4;
constexpr int32 TileColumns = 4;
constexpr int32 TileRows = 6;
constexpr int32 TileWidth = 9;
constexpr int32 TileHeight = 2;

void PlaceFixed(UQuorvinScreenObject* Object, int32 X, int32 Y, int32 W, int32 H)
{
    Object->SetHorizontalSizingMode(EQuorvinSizingMode::Fixed);
    Object->SetVerticalSizingMode(EQuorvinSizingMode::Fixed);
    Object->SetHorizontalAlign(EQuorvinHorizontalAlign::Left);
    Object->SetVerticalAlign(EQuorvinVerticalAlign::Top);
    Object->SetFixedSize(FIntPoint(W, H));
    Object->SetOffset(FIntPoint(X, Y));
}

/** The scene: a widget, a root screen with a stepped worker, and the tree. */
class FSceneRig
{
public:
    FSceneRig()
    {
        FContentMount::SetContentDir(FString(QV_CONTENT_DIR));
        FQuorvinTheme Theme;
        Theme.Font = LoadObject<UFont>(nullptr, TEXT("/Quorvin/Fonts/QuorvinDefaultFont.QuorvinDefaultFont"));
        Theme.DefaultFontSize = 16;
        Theme.FontAtlasMaxSizeMegabytes = 16.0f;

        Widget = NewObject<UQuorvinWidget>();
        Widget->AddToRoot();
        Screen = NewObject<UQVBenchRootScreen>();
        Screen->AddToRoot();
        Screen->ScreenObjectInit(Widget);
        Worker = FQVScreenWorker::Create(Screen->GetID(), MakeShared<FQVDebugStats>(), FQVScreenWorker::ERunMode::Stepped);
        NextFrame();
        Worker->SetTermTheme(Theme, 1.0f);
        Worker->Step();
        Screen->UseWorker(Worker);
        Metrics.CellSize = Worker->GetCellSize();
        Metrics.TermSize = FIntPoint(TermWidth, TermHeight);
        Metrics.SizeInPixels = FIntPoint(TermWidth * Metrics.CellSize.X, TermHeight * Metrics.CellSize.Y);

        const int32 PanelWidth = TermWidth / PanelColumns;
        const int32 PanelHeight = TermHeight / PanelRows;
        for (int32 Panel = 0; Panel < PanelColumns * PanelRows; ++Panel)
        {
            UQVBenchScreenObject* Frame = Screen->AddNewScreenObject<UQVBenchScreenObject>();
            Frame->bPanel = true;
            PlaceFixed(Frame, (Panel % PanelColumns) * PanelWidth, (Panel / PanelColumns) * PanelHeight, PanelWidth,
                       PanelHeight);
            Frame->SetPadding(FQVIntMargin(1, 1, 1, 1));
            Objects.Add(Frame);
            for (int32 Tile = 0; Tile < TileColumns * TileRows; ++Tile)
            {
                UQVBenchScreenObject* Label = Frame->AddNewScreenObject<UQVBenchScreenObject>();
                Label->Label = FString::Printf(TEXT("T%03d"), Panel * TileColumns * TileRows + Tile);
                PlaceFixed(Label, (Tile % TileColumns) * TileWidth, (Tile / TileColumns) * TileHeight, TileWidth - 1,
                           TileHeight);
                Objects.Add(Label);
            }
        }
        // The first frame puts the glyphs on the atlas and every object on screen.
        RunFrame();
    }

    ~FSceneRig()
    {
        Screen->UseWorker(nullptr);
        Worker.Reset();
        Screen->RemoveFromRoot();
        Widget->RemoveFromRoot();
    }

    static void NextFrame() { GFrameCounter.fetch_add(1); }

    /** One frame as the root screen runs it; true when the worker published a frame result. */
    bool RunFrame()
    {
        NextFrame();
        const FQVIntRect Term(0, 0, TermWidth, TermHeight);
        Screen->ScreenObjectTick(1.0f / 60.0f, Term);
        // One cell larger than the terminal, so that the tree takes rectangles reaching its edges.
        FQVIntRectQuadTree Occlusion(FQVIntRect(0, 0, TermWidth + 1, TermHeight + 1));
        Screen->Render(false, Occlusion);
        Worker->SubmitFrame(Metrics);
        Worker->Step();
        TSharedPtr<FQVRenderData> Result;
        Worker->GetFrameResult(Result);
        return Result.IsValid();
    }

    void MarkAllDirty()
    {
        for (UQuorvinScreenObject* Object : Objects)
        {
            Object->MarkRenderDirty();
        }
    }

    UQuorvinWidget* Widget = nullptr;
    UQVBenchRootScreen* Screen = nullptr;
    TSharedPtr<FQVScreenWorker> Worker;
    FQVTermMetrics Metrics;
    TArray<UQuorvinScreenObject*> Objects;
};

void BM_ScreenObjectFullFrame(benchmark::State& State)
{
    FSceneRig Rig;
    for (auto _ : State)
    {
        State.PauseTiming();
        Rig.MarkAllDirty();
        State.ResumeTiming();
        if (!Rig.RunFrame())
        {
            State.SkipWithError("a full frame published no result");
            break;
        }
    }
    State.counters["objects"] = static_cast<double>(Rig.Objects.Num());
}
BENCHMARK(BM_ScreenObjectFullFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ScreenObjectIdleFrame(benchmark::State& State)
{
    FSceneRig Rig;
    for (auto _ : State)
    {
        Rig.RunFrame();
    }
    State.counters["objects"] = static_cast<double>(Rig.Objects.Num());
}
BENCHMARK(BM_ScreenObjectIdleFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
