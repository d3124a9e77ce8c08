// The ANSI file renderer's parse of an 80 x 500 picture (code page 437 glyphs with colour changes,
// rows wrapping after column 80) into recorded cell edits, as one drawing from memory does it on
// the game thread (BM_ParsePicture), and the same followed by the worker's replay of the edits into
// the cell buffer (BM_ParseAndFillPicture). Reported as bytes per second and files per second.

#include "CoreMinimal.h"
#include "CellBuffer/QuorvinCellBuffer.h"
#include "ScreenObjects/QVScreenWorker.h"
#include "ScreenObjects/QVANSIFileRenderer.h"
#include "Structs/QVIntRect.h"
#include "UObject/UObjectGlobals.h"
#include "UserWidgets/QuorvinWidget.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace
{
// 500 rows of 80 cells; a colour change (SGR with foreground, background and bold) every few cells.
TArray<uint8> MakePicture()
{
    std::mt19937 Random(437);
    std::string Bytes = "\x1b[0m\x1b[2J";
    for (int32 Row = 0; Row < 500; ++Row)
    {
        for (int32 Column = 0; Column < 80; ++Column)
        {
            if (Random() % 4 == 0)
            {
                Bytes += "\x1b[" + std::to_string(Random() % 2) + ";" + std::to_string(30 + Random() % 8) + ";" +
                         std::to_string(40 + Random() % 8) + "m";
            }
            static const uint8 Glyphs[] = {0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF, 0xC4, 0xCD, 0xBA, 0x20, 0x2A, 0xFA};
            Bytes += static_cast<char>(Glyphs[Random() % sizeof(Glyphs)]);
        }
    }
    Bytes += "\x1b[0m";
    TArray<uint8> Result;
    Result.Append(reinterpret_cast<const uint8*>(Bytes.data()), static_cast<int32>(Bytes.size()));
    return Result;
}

UQVANSIFileRenderer* MakeRenderer()
{
    UQuorvinWidget* Widget = NewObject<UQuorvinWidget>();
    Widget->AddToRoot();
    UQVANSIFileRenderer* Renderer = NewObject<UQVANSIFileRenderer>();
    Renderer->AddToRoot();
    Renderer->ScreenObjectInit(Widget);
    Renderer->UpdateScreenRect(FQVIntRect(0, 0, 80, 25), true);
    return Renderer;
}

void BM_ParsePicture(benchmark::State& State)
{
    static const TArray<uint8> Picture = MakePicture();
    static UQVANSIFileRenderer* const Renderer = MakeRenderer();
    const FQVCodePage437Options Options;
    int64 Edits = 0;
    for (auto _ : State)
    {
        Renderer->ResetEmulator();
        Renderer->ParseCodePage437(Picture, Options);
        Edits = Renderer->GetPendingVTEmuPayload()->Operations.Num();
        benchmark::DoNotOptimize(Edits);
    }
    Renderer->ResetEmulator();
    State.SetBytesProcessed(State.iterations() * Picture.Num());
    State.SetItemsProcessed(State.iterations());
    State.counters["file_bytes"] = Picture.Num();
    State.counters["edits_per_file"] = static_cast<double>(Edits);
}
BENCHMARK(BM_ParsePicture)->Unit(benchmark::kMillisecond);

void BM_ParseAndFillPicture(benchmark::State& State)
{
    static const TArray<uint8> Picture = MakePicture();
    static UQVANSIFileRenderer* const Renderer = MakeRenderer();
    constexpr int32 RootID = 7;
    FQVScreenWorker Owner(FQuorvinID(RootID), nullptr, FQVScreenWorker::ERunMode::Stepped);
    FQuorvinCellBuffer Buffer(&Owner, nullptr);
    Buffer.Resize(80, 25);
    const FQVCodePage437Options Options;
    FQVLayerKeyChain Chain(FQVLayerKeyLink(RootID, RootID, 0));
    Chain.AddKey(FQVLayerKeyLink(RootID, 11, 0));
    for (auto _ : State)
    {
        Renderer->ResetEmulator();
        Renderer->ParseCodePage437(Picture, Options);
        const TSharedPtr<FQVVTEmulatorPayload> Payload = Renderer->GetPendingVTEmuPayload();
        if (Payload.IsValid())
        {
            Payload->RootID = FQuorvinID(RootID);
            Payload->LayerKeyChain = Chain;
            Payload->Deploy(Buffer);
        }
        benchmark::ClobberMemory();
    }
    Renderer->ResetEmulator();
    State.SetBytesProcessed(State.iterations() * Picture.Num());
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_ParseAndFillPicture)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
