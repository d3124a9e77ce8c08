// The terminal emulator's throughput on ten generated output streams of about 1 MiB each (plain
// ASCII text with line feeds, dense SGR colour changes, cursor addressing all over the screen,
// UTF-8 box drawing, scroll-heavy short lines, plain text scrolling rows 1 to 23 under a status row,
// 78-column lines scrolling a region of 2 or of 12 rows under a header on an empty 200 x 60 screen,
// and the region stream and the plain text on a blue background;
// Tests/Quorvin/Support/TerminalOutputStreams.h),
// fed as bytes in 64 KiB frames:
//   ParseAndRecord  parsing and recording the edits into the frame payload;
//   FullPath        the same, then the worker's replay of each frame's payload into a cell buffer.
//   LibVTerm        the same bytes written to libvterm (parser, state and screen of the same size,
//                   UTF-8), when it is installed: a comparison only, the product never uses it.
// Every stream runs on 80 x 24 cells but those on an empty screen, which run on 200 x 60: there an
// 80-column program's lines in the region leave most of the screen empty, as in a wide terminal.
// ReplayFullScreen replays a payload that sets every cell of a 200 x 60 screen (cells per second).
// RandomBytesReported parses 2 MiB of random bytes (a binary file printed through the terminal) in
// 64 KiB frames with its unhandled-sequence reports on, shown in an engine's on-screen list and
// logged; "frame" is the time of one 64 KiB frame, to set against a 16.7 ms frame budget.

#include "CoreMinimal.h"
#include "CellBuffer/QuorvinCellBuffer.h"
#include "CoreGlobals.h"
#include "Debug/QVLogUtils.h"
#include "Engine/Engine.h"
#include "ScreenObjects/QVScreenWorker.h"
#include "Support/TerminalOutputStreams.h"
#include "TerminalEmulatorBenchmarkTypes.h"
#include "UserWidgets/QuorvinWidget.h"

#include <benchmark/benchmark.h>

#include <string>

#if QV_WITH_LIBVTERM
#include <vterm.h>
#endif

using QVTerminalOutputStreams::EStream;
using QVTerminalOutputStreams::MakeStream;

namespace
{
constexpr int32 Columns = 80;
constexpr int32 Rows = 24;
constexpr int32 RootID = 7;

/** The screen a stream runs on, in cells. */
FIntPoint ScreenOf(EStream Kind)
{
    const bool bEmptyScreen = Kind == EStream::EmptyScreenRegion2 || Kind == EStream::EmptyScreenRegion12;
    return bEmptyScreen ? FIntPoint(200, 60) : FIntPoint(Columns, Rows);
}
constexpr size_t StreamBytes = 1 << 20;
constexpr int32 FrameBytes = 64 * 1024;

/** Deterministic pseudo-random numbers, so every run feeds the same bytes. */
uint32 Next(uint32& State)
{
    State = State * 1664525u + 1013904223u;
    return State >> 8;
}

/** A widget, an emulator of Screen cells (Columns x Rows by default), and a cell buffer the payloads are replayed into. */
class FEmulatorRig
{
public:
    explicit FEmulatorRig(const FIntPoint& Screen = FIntPoint(Columns, Rows))
        : Owner(FQuorvinID(RootID), nullptr, FQVScreenWorker::ERunMode::Stepped), Buffer(&Owner, nullptr)
    {
        QVLogUtils::bLoggingEnabled = false;
        QVLogUtils::bLogOnScreenMessages = false;
        QVLogUtils::bShowOnScreenMessages = false;
        Widget = NewObject<UQuorvinWidget>();
        Widget->AddToRoot();
        Emulator = NewObject<UQVBenchTerminalEmulator>();
        Emulator->AddToRoot();
        Emulator->ScreenObjectInit(Widget);
        Emulator->UpdateScreenRect(FQVIntRect(0, 0, Screen.X, Screen.Y), true);
        Buffer.Resize(Screen.X, Screen.Y);
    }

    ~FEmulatorRig()
    {
        Emulator->RemoveFromRoot();
        Widget->RemoveFromRoot();
    }

    void Replay(const TSharedPtr<FQVVTEmulatorPayload>& Payload)
    {
        if (!Payload.IsValid())
        {
            return;
        }
        FQVLayerKeyChain Chain(FQVLayerKeyLink(RootID, RootID, 0));
        Chain.AddKey(FQVLayerKeyLink(RootID, 11, 0));
        Payload->RootID = FQuorvinID(RootID);
        Payload->LayerKeyChain = Chain;
        Payload->Deploy(Buffer);
    }

    FQVScreenWorker Owner;
    FQuorvinCellBuffer Buffer;
    UQuorvinWidget* Widget = nullptr;
    UQVBenchTerminalEmulator* Emulator = nullptr;
};

void RunStream(benchmark::State& State, bool bReplay)
{
    const EStream Kind = static_cast<EStream>(State.range(0));
    const FIntPoint Screen = ScreenOf(Kind);
    const std::string Stream = MakeStream(Kind, StreamBytes, Screen.X, Screen.Y);
    FEmulatorRig Rig(Screen);
    const uint8* Bytes = reinterpret_cast<const uint8*>(Stream.data());
    const int32 Total = static_cast<int32>(Stream.size());
    int64 Cells = 0;
    for (auto _ : State)
    {
        for (int32 Start = 0; Start < Total; Start += FrameBytes)
        {
            Rig.Emulator->ParseUTF8(Bytes + Start, FMath::Min(FrameBytes, Total - Start));
            TSharedPtr<FQVVTEmulatorPayload> Payload = Rig.Emulator->TakePayload();
            Cells += Payload.IsValid() ? Payload->NumSetCells : 0;
            if (bReplay)
            {
                Rig.Replay(Payload);
            }
            benchmark::DoNotOptimize(Payload.Get());
        }
    }
    State.SetBytesProcessed(State.iterations() * static_cast<int64>(Total));
    State.counters["cells"] = benchmark::Counter(static_cast<double>(Cells), benchmark::Counter::kIsRate);
}

void ParseAndRecord(benchmark::State& State)
{
    RunStream(State, false);
}

void FullPath(benchmark::State& State)
{
    RunStream(State, true);
}

#if QV_WITH_LIBVTERM
void LibVTerm(benchmark::State& State)
{
    const EStream Kind = static_cast<EStream>(State.range(0));
    const FIntPoint Screen = ScreenOf(Kind);
    const std::string Stream = MakeStream(Kind, StreamBytes, Screen.X, Screen.Y);
    VTerm* Term = vterm_new(Screen.Y, Screen.X);
    vterm_set_utf8(Term, 1);
    VTermScreen* VTScreen = vterm_obtain_screen(Term);
    vterm_screen_reset(VTScreen, 1);
    const size_t Total = Stream.size();
    for (auto _ : State)
    {
        for (size_t Start = 0; Start < Total; Start += FrameBytes)
        {
            const size_t Length = FMath::Min(static_cast<size_t>(FrameBytes), Total - Start);
            const size_t Taken = vterm_input_write(Term, Stream.data() + Start, Length);
            if (Taken != Length)
            {
                State.SkipWithError("libvterm did not take a whole write");
                break;
            }
        }
        vterm_screen_flush_damage(VTScreen);
        benchmark::ClobberMemory();
    }
    // A cell of the final screen, read back so that the work cannot be left out.
    VTermScreenCell Cell;
    vterm_screen_get_cell(VTScreen, VTermPos{Screen.Y - 1, 0}, &Cell);
    benchmark::DoNotOptimize(Cell.chars[0]);
    vterm_free(Term);
    State.SetBytesProcessed(State.iterations() * static_cast<int64>(Total));
}
#endif

void ReplayFullScreen(benchmark::State& State)
{
    constexpr int32 Width = 200;
    constexpr int32 Height = 60;
    FEmulatorRig Rig;
    Rig.Buffer.Resize(Width, Height);
    TSharedPtr<FQVVTEmulatorPayload> Payload = MakeShared<FQVVTEmulatorPayload>();
    Payload->DrawRect = FQVIntRect(0, 0, Width, Height);
    Payload->ClippedDrawRect = Payload->DrawRect;
    Payload->LayerSettings.DrawRect = Payload->DrawRect;
    Payload->LayerSettings.ClippedDrawRect = Payload->DrawRect;
    Payload->LayerSettings.LayerWriteMode = EQuorvinLayerWriteMode::Overwrite;
    for (int32 Y = 0; Y < Height; ++Y)
    {
        for (int32 X = 0; X < Width; ++X)
        {
            Payload->RecordSetCell(FQVCoord(X, Y), 'A' + (X + Y) % 26, FLinearColor(0.7f, 0.7f, 0.7f, 1.0f),
                                   FLinearColor(0.0f, 0.0f, (X % 8) / 8.0f, 1.0f));
        }
    }
    for (auto _ : State)
    {
        Rig.Replay(Payload);
        benchmark::ClobberMemory();
    }
    State.SetItemsProcessed(State.iterations() * Width * Height);
}
void RandomBytesReported(benchmark::State& State)
{
    constexpr int32 Total = 2 << 20;
    std::string Stream(Total, '\0');
    uint32 Seed = 777;
    for (char& Byte : Stream)
    {
        Byte = static_cast<char>(Next(Seed) & 0xFF);
    }
    FEmulatorRig Rig;
    // The reports go where a running game sends them: the log and the engine's on-screen list.
    QVLogUtils::bLogOnScreenMessages = true;
    QVLogUtils::bShowOnScreenMessages = true;
    UEngine* const EngineBefore = GEngine;
    UEngine* Engine = NewObject<UEngine>();
    Engine->AddToRoot();
    GEngine = Engine;
    const uint8* Bytes = reinterpret_cast<const uint8*>(Stream.data());
    int64 Frames = 0;
    for (auto _ : State)
    {
        for (int32 Start = 0; Start < Total; Start += FrameBytes)
        {
            GFrameCounter.fetch_add(1);
            Rig.Emulator->ParseUTF8(Bytes + Start, FMath::Min(FrameBytes, Total - Start));
            benchmark::DoNotOptimize(Rig.Emulator->TakePayload().Get());
            ++Frames;
        }
    }
    State.SetBytesProcessed(State.iterations() * static_cast<int64>(Total));
    State.counters["frame"] = benchmark::Counter(static_cast<double>(Frames),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    State.counters["messages"] = static_cast<double>(Engine->GetOnScreenDebugMessages().Num());
    GEngine = EngineBefore;
    Engine->RemoveFromRoot();
    QVLogUtils::bLogOnScreenMessages = false;
    QVLogUtils::bShowOnScreenMessages = false;
}
} // namespace

BENCHMARK(ParseAndRecord)->DenseRange(0, QVTerminalOutputStreams::NumStreams - 1)->ArgName("stream")->Unit(benchmark::kMillisecond);
BENCHMARK(FullPath)->DenseRange(0, QVTerminalOutputStreams::NumStreams - 1)->ArgName("stream")->Unit(benchmark::kMillisecond);
#if QV_WITH_LIBVTERM
BENCHMARK(LibVTerm)->DenseRange(0, QVTerminalOutputStreams::NumStreams - 1)->ArgName("stream")->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(ReplayFullScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(RandomBytesReported)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
