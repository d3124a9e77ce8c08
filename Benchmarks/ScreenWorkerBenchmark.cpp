// The screen worker's iteration on a 240 x 80 terminal, run on its own thread one step at a time:
// a frame of payloads that rewrites every cell (apply, flatten, copy and publish the frame result)
// with the rows on 1, 8 or 80 layers, and an idle iteration. Both include the hand-over to the
// worker thread and back; queuing the payloads and taking the result are not timed.

#include "CoreMinimal.h"
#include "CellBuffer/Payloads/QVSetCellsPayload.h"
#include "CoreGlobals.h"
#include "Debug/QVDebugStats.h"
#include "Engine/AssetLoading.h"
#include "Engine/Font.h"
#include "Rendering/QVRenderData.h"
#include "ScreenObjects/QVScreenWorker.h"
#include "Themes/QuorvinTheme.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int32 TermWidth = 240;
constexpr int32 TermHeight = 80;
constexpr int32 RootID = 1;

/** A stepped worker with the default font and a 240 x 80 terminal. */
class FWorkerRig
{
public:
    FWorkerRig()
    {
        FContentMount::SetContentDir(FString(QV_CONTENT_DIR));
        FQuorvinTheme Theme;
        Theme.Font = LoadObject<UFont>(nullptr, TEXT("/Quorvin/Fonts/QuorvinDefaultFont.QuorvinDefaultFont"));
        Theme.DefaultFontSize = 16;
        Theme.FontAtlasMaxSizeMegabytes = 16.0f;
        Worker = FQVScreenWorker::Create(FQuorvinID(RootID), MakeShared<FQVDebugStats>(),
                                         FQVScreenWorker::ERunMode::Stepped);
        Worker->SetTermTheme(Theme, 1.0f);
        Worker->Step();
        Metrics.CellSize = Worker->GetCellSize();
        Metrics.TermSize = FIntPoint(TermWidth, TermHeight);
        Metrics.SizeInPixels = FIntPoint(TermWidth * Metrics.CellSize.X, TermHeight * Metrics.CellSize.Y);
    }

    /**
     * One frame: one payload per row, the rows spread over NumLayers objects' layers, giving every
     * cell a new glyph.
     */
    void QueueFullFrame(int32 NumLayers = 1)
    {
        const uint64 Frame = GFrameCounter.fetch_add(1) + 1;
        const FQVIntRect Screen(0, 0, TermWidth, TermHeight);
        for (int32 Y = 0; Y < TermHeight; ++Y)
        {
            TSharedRef<FQVSetCellsPayload> Payload = MakeShared<FQVSetCellsPayload>();
            const int32 Layer = Y % NumLayers;
            const int32 ObjectID = 100 + Layer;
            FQVLayerKeyChain Chain(FQVLayerKeyLink(RootID, RootID, FQVLayerKey(0)));
            Chain.AddKey(FQVLayerKeyLink(RootID, ObjectID, FQVLayerKey(Layer)));
            Payload->RootID = FQuorvinID(RootID);
            Payload->ScreenObjectID = FQuorvinID(ObjectID);
            Payload->LayerKeyChain = Chain;
            Payload->DrawRect = Screen;
            Payload->ClippedDrawRect = Screen;
            Payload->ScreenRect = Screen;
            Payload->LayerSettings.DrawRect = Screen;
            Payload->LayerSettings.ClippedDrawRect = Screen;
            Payload->Cells.Reserve(TermWidth);
            for (int32 X = 0; X < TermWidth; ++X)
            {
                FQuorvinCell Cell;
                Cell.bEmpty = false;
                Cell.Glyph = 'A' + static_cast<int32>((X + Y + Frame) % 26);
                Cell.BGColor = FLinearColor(0.0f, 0.0f, 0.2f, 1.0f);
                Cell.FGColor = FLinearColor::White;
                Cell.ScreenObjectID = FQuorvinID(ObjectID);
                Payload->Cells.Add(FQVSetCellsEntry(FQVCoord(X, Y), Cell));
            }
            Worker->EnqueuePayload(Payload);
        }
        Worker->SubmitFrame(Metrics);
    }

    TSharedPtr<FQVRenderData> TakeResult()
    {
        TSharedPtr<FQVRenderData> Result;
        Worker->GetFrameResult(Result);
        return Result;
    }

    TSharedPtr<FQVScreenWorker> Worker;
    FQVTermMetrics Metrics;
};

void BM_WorkerFullFrameIteration(benchmark::State& State)
{
    const int32 NumLayers = static_cast<int32>(State.range(0));
    FWorkerRig Rig;
    Rig.QueueFullFrame(NumLayers); // puts the glyphs on the atlas
    Rig.Worker->Step();
    Rig.TakeResult();
    for (auto _ : State)
    {
        State.PauseTiming();
        Rig.QueueFullFrame(NumLayers);
        State.ResumeTiming();
        Rig.Worker->Step();
        State.PauseTiming();
        if (!Rig.TakeResult().IsValid())
        {
            State.SkipWithError("the frame built no result");
            break;
        }
        State.ResumeTiming();
    }
}
// Layers the rows are spread over: one, eight, one per row.
BENCHMARK(BM_WorkerFullFrameIteration)->Arg(1)->Arg(8)->Arg(80)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_WorkerIdleIteration(benchmark::State& State)
{
    FWorkerRig Rig;
    Rig.QueueFullFrame();
    Rig.Worker->Step();
    Rig.TakeResult();
    int64 NumResults = 0;
    for (auto _ : State)
    {
        Rig.Worker->Step();
        State.PauseTiming();
        NumResults += Rig.TakeResult().IsValid() ? 1 : 0;
        State.ResumeTiming();
    }
    // An idle terminal flattens nothing and copies nothing: no frame result may appear.
    State.counters["frame_results"] = static_cast<double>(NumResults);
    if (NumResults != 0)
    {
        State.SkipWithError("an idle iteration built a frame result");
    }
}
BENCHMARK(BM_WorkerIdleIteration)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
