// Flattening a 240 x 80 terminal: a full redraw through 1, 8 and 64 layers, and a one-row change.

#include "CoreMinimal.h"
#include "CellBuffer/QuorvinCellBuffer.h"
#include "CellBuffer/QuorvinFontAtlas.h"
#include "Engine/Font.h"
#include "ScreenObjects/QVScreenWorker.h"
#include "Themes/QuorvinTheme.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int32 TermWidth = 240;
constexpr int32 TermHeight = 80;
constexpr int32 RootID = 1;

/** The buffer's owner: a screen worker whose thread is never started, in its first iteration. */
class FBenchmarkOwner : public FQVScreenWorker
{
public:
    FBenchmarkOwner() : FQVScreenWorker(FQuorvinID(::RootID), nullptr, ERunMode::Stepped) { IterationCount = 1; }
};

/** A terminal whose layers each cover the whole screen with glyph cells. */
class FTerminal
{
public:
    explicit FTerminal(int32 NumLayers) : Buffer(&Owner, &Atlas)
    {
        FQuorvinTheme AtlasTheme;
        AtlasTheme.Font = NewObject<UFont>();
        AtlasTheme.FontAtlasMaxSizeMegabytes = 16.0f;
        Atlas.UpdateSettings(AtlasTheme);
        Atlas.LoadFont(FName(TEXT("DEFAULT")), FString(QV_CONTENT_DIR) + TEXT("/Fonts/DejaVuSansMono.ttf"), false);
        Atlas.UpdateFontSize(16, 1.0f);
        Buffer.Resize(TermWidth, TermHeight);

        Settings.DrawRect = FQVIntRect(0, 0, TermWidth, TermHeight);
        Settings.ClippedDrawRect = Settings.DrawRect;
        for (int32 Index = 0; Index < NumLayers; ++Index)
        {
            FQVLayerKeyChain Chain(FQVLayerKeyLink(RootID, 1000, FQVLayerKey(0)));
            Chain.RootID = RootID;
            Chain.AddKey(FQVLayerKeyLink(RootID, Index + 1, FQVLayerKey(Index)));
            FQVCellBufLayerBase* Layer = Buffer.GetOrCreateLayer(Chain, Settings);
            // Translucent backgrounds make compositing walk every layer; the bottom one is opaque.
            const float Alpha = Index == 0 ? 1.0f : 0.15f;
            for (int32 Y = 0; Y < TermHeight; ++Y)
            {
                for (int32 X = 0; X < TermWidth; ++X)
                {
                    Put(Layer, X, Y, 'A' + (X + Y + Index) % 26, Alpha);
                }
            }
            Layers.Add(Layer);
        }
        Buffer.Flatten();
    }

    void Put(FQVCellBufLayerBase* Layer, int32 X, int32 Y, int32 Glyph, float Alpha)
    {
        FQuorvinCell Cell;
        Cell.bEmpty = false;
        Cell.Glyph = Glyph;
        Cell.BGColor = FLinearColor(X / float(TermWidth), Y / float(TermHeight), 0.5f, Alpha);
        Cell.FGColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
        FIntPoint Coordinate(X, Y);
        Layer->SetCell(Cell, Coordinate, NoModifiers);
    }

    FBenchmarkOwner Owner;
    FQuorvinFontAtlas Atlas;
    FQuorvinCellBuffer Buffer;
    FQVCellBufLayerSettings Settings;
    TArray<FQVCellBufLayerBase*> Layers;
    TArray<FQVDrawOverflowData> NoModifiers;
};

void BM_FullFlatten(benchmark::State& State)
{
    FTerminal Terminal(static_cast<int32>(State.range(0)));
    for (auto _ : State)
    {
        Terminal.Buffer.MarkAllDirty();
        benchmark::DoNotOptimize(Terminal.Buffer.Flatten());
    }
    State.SetItemsProcessed(State.iterations() * TermWidth * TermHeight);
    State.SetLabel("cells");
}
BENCHMARK(BM_FullFlatten)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OneRowChange(benchmark::State& State)
{
    FTerminal Terminal(static_cast<int32>(State.range(0)));
    FQVCellBufLayerBase* Top = Terminal.Layers.Last();
    int32 Frame = 0;
    for (auto _ : State)
    {
        const int32 Row = Frame % TermHeight;
        for (int32 X = 0; X < TermWidth; ++X)
        {
            Terminal.Put(Top, X, Row, 'a' + (X + Frame) % 26, 0.15f);
        }
        benchmark::DoNotOptimize(Terminal.Buffer.Flatten());
        ++Frame;
    }
    State.SetItemsProcessed(State.iterations() * TermWidth);
    State.SetLabel("cells");
}
BENCHMARK(BM_OneRowChange)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
