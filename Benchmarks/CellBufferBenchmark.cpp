// Flattening a 240 x 80 terminal: a full redraw through 1, 8 and 64 layers, a one-row change and a
// flatten with nothing changed; storing a cell ellipse and a cell box far larger than the terminal.
// Counters: the heap bytes each stored cell costs per layer, and the allocations of a flatten.

#include "CoreMinimal.h"
#include "CellBuffer/Payloads/QVBoxPayload.h"
#include "CellBuffer/Payloads/QVEllipsePayload.h"
#include "CellBuffer/QuorvinCellBuffer.h"
#include "CellBuffer/QuorvinFontAtlas.h"
#include "Engine/Font.h"
#include "ScreenObjects/QVScreenWorker.h"
#include "Themes/QuorvinTheme.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>

// Every heap block of the process goes through these, so the benchmark can count allocations and
// live bytes without touching the code it measures.
extern "C" void* __libc_malloc(size_t Size);
extern "C" void* __libc_calloc(size_t Count, size_t Size);
extern "C" void* __libc_realloc(void* Block, size_t Size);
extern "C" void* __libc_memalign(size_t Alignment, size_t Size);
extern "C" void __libc_free(void* Block);

namespace
{
std::atomic<int64> NumAllocations{0};
std::atomic<int64> LiveBytes{0};

void CountAllocation(void* Block)
{
    if (Block)
    {
        NumAllocations.fetch_add(1, std::memory_order_relaxed);
        LiveBytes.fetch_add(static_cast<int64>(malloc_usable_size(Block)), std::memory_order_relaxed);
    }
}

void CountFree(void* Block)
{
    if (Block)
    {
        LiveBytes.fetch_sub(static_cast<int64>(malloc_usable_size(Block)), std::memory_order_relaxed);
    }
}
} // namespace

extern "C" void* malloc(size_t Size)
{
    void* Block = __libc_malloc(Size);
    CountAllocation(Block);
    return Block;
}

extern "C" void* calloc(size_t Count, size_t Size)
{
    void* Block = __libc_calloc(Count, Size);
    CountAllocation(Block);
    return Block;
}

extern "C" void* realloc(void* Block, size_t Size)
{
    CountFree(Block);
    void* Moved = __libc_realloc(Block, Size);
    CountAllocation(Moved);
    return Moved;
}

// The cell store's chunks are line-aligned blocks.
extern "C" void* aligned_alloc(size_t Alignment, size_t Size)
{
    void* Block = __libc_memalign(Alignment, Size);
    CountAllocation(Block);
    return Block;
}

extern "C" void free(void* Block)
{
    CountFree(Block);
    __libc_free(Block);
}

namespace
{
constexpr int32 TermWidth = 240;
constexpr int32 TermHeight = 80;
constexpr int32 RootID = 1;
constexpr int32 ShapeObjectID = 77;

/** The buffer's owner: a screen worker whose thread is never started, in its first iteration. */
class FBenchmarkOwner : public FQVScreenWorker
{
public:
    FBenchmarkOwner() : FQVScreenWorker(FQuorvinID(::RootID), nullptr, ERunMode::Stepped) { IterationCount = 1; }
};

FQVLayerKeyChain LayerChain(int32 ObjectID, int32 Key)
{
    FQVLayerKeyChain Chain(FQVLayerKeyLink(RootID, 1000, FQVLayerKey(0)));
    Chain.RootID = RootID;
    Chain.AddKey(FQVLayerKeyLink(RootID, ObjectID, FQVLayerKey(Key)));
    return Chain;
}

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
        const int64 BytesBefore = LiveBytes.load();
        for (int32 Index = 0; Index < NumLayers; ++Index)
        {
            FQVCellBufLayerBase* Layer = Buffer.GetOrCreateLayer(LayerChain(Index + 1, Index), Settings);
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
        const double NumStored = static_cast<double>(TermWidth) * TermHeight * FMath::Max(NumLayers, 1);
        BytesPerCellPerLayer = static_cast<double>(LiveBytes.load() - BytesBefore) / NumStored;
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
    /** Heap bytes of the layers' cells and of the first flatten's bookkeeping, per stored cell. */
    double BytesPerCellPerLayer = 0.0;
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
    State.counters["BytesPerCellPerLayer"] = Terminal.BytesPerCellPerLayer;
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

void BM_NothingChangedFlatten(benchmark::State& State)
{
    FTerminal Terminal(static_cast<int32>(State.range(0)));
    Terminal.Buffer.Flatten();
    const int64 AllocationsBefore = NumAllocations.load();
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(Terminal.Buffer.Flatten());
    }
    State.counters["AllocationsPerFlatten"] =
        static_cast<double>(NumAllocations.load() - AllocationsBefore) / static_cast<double>(State.iterations());
}
BENCHMARK(BM_NothingChangedFlatten)->Arg(1)->Arg(64)->Unit(benchmark::kNanosecond)->UseRealTime();

/** A payload of the shape object, drawing in terminal coordinates without any clip. */
template <typename T>
TSharedRef<T> MakeShapePayload()
{
    TSharedRef<T> Payload = MakeShared<T>();
    Payload->RootID = FQuorvinID(RootID);
    Payload->ScreenObjectID = FQuorvinID(ShapeObjectID);
    Payload->LayerKeyChain = LayerChain(ShapeObjectID, 0);
    const FQVIntRect Screen(0, 0, TermWidth, TermHeight);
    Payload->DrawRect = Screen;
    Payload->ClippedDrawRect = Screen;
    Payload->ScreenRect = Screen;
    Payload->LayerSettings.DrawRect = Screen;
    Payload->LayerSettings.ClippedDrawRect = Screen;
    return Payload;
}

/** Deploys a fresh payload from MakePayload into an emptied layer per iteration; items are the cells stored. */
template <typename FMake>
void RunShape(benchmark::State& State, FMake&& MakePayload)
{
    FTerminal Terminal(0);
    int64 NumCells = 0;
    double Bytes = 0.0;
    for (auto _ : State)
    {
        State.PauseTiming();
        Terminal.Buffer.DeleteLayer(LayerChain(ShapeObjectID, 0));
        auto Payload = MakePayload();
        const int64 BytesBefore = LiveBytes.load();
        State.ResumeTiming();
        Payload->Deploy(Terminal.Buffer);
        State.PauseTiming();
        FQVCellBufLayerBase* Layer = Terminal.Buffer.GetRootLayer()->GetLayer(LayerChain(ShapeObjectID, 0));
        NumCells = Layer ? Layer->GetNumCells() : 0;
        Bytes = static_cast<double>(LiveBytes.load() - BytesBefore);
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * NumCells);
    State.counters["Cells"] = static_cast<double>(NumCells);
    State.counters["BytesPerCell"] = NumCells > 0 ? Bytes / static_cast<double>(NumCells) : 0.0;
    State.SetLabel("cells");
}

/** A cell ellipse of full width and height Size around the terminal's centre. */
void BM_GiantEllipse(benchmark::State& State)
{
    const int32 Size = static_cast<int32>(State.range(0));
    RunShape(State,
             [Size]
             {
                 TSharedRef<FQVEllipsePayload> Ellipse = MakeShapePayload<FQVEllipsePayload>();
                 Ellipse->bFastEllipse = false;
                 Ellipse->CenterLocation = FQVCoord(TermWidth / 2, TermHeight / 2);
                 Ellipse->Width = Size;
                 Ellipse->Height = Size;
                 Ellipse->GlyphCode = 'o';
                 Ellipse->FGColor = FLinearColor::White;
                 return Ellipse;
             });
}
BENCHMARK(BM_GiantEllipse)->Arg(400)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

/** A box of cells (fill and border glyphs) of Size x Size * 4 / 5, from above the terminal's top left. */
void BM_GiantBox(benchmark::State& State)
{
    const int32 Size = static_cast<int32>(State.range(0));
    RunShape(State,
             [Size]
             {
                 TSharedRef<FQVBoxPayload> Box = MakeShapePayload<FQVBoxPayload>();
                 Box->Rect = FQVIntRect(-Size / 4, -Size / 4, Size - Size / 4, Size * 4 / 5 - Size / 4);
                 Box->BoxOptions.BoxStyle = EQuorvinBoxStyle::SingleLineLight;
                 Box->BoxOptions.bFastBackground = false;
                 Box->BoxOptions.BackgroundColor = FLinearColor::Blue;
                 Box->BoxOptions.BorderColor = FLinearColor::Green;
                 Box->ForegroundColor = FLinearColor::White;
                 return Box;
             });
}
BENCHMARK(BM_GiantBox)->Arg(400)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
} // namespace

BENCHMARK_MAIN();
