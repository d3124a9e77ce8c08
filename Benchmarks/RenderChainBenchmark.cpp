// One terminal frame through a whole render chain: a 160 x 50 terminal shown at 1280 x 800 pixels
// (its cell targets are cell size x terminal size: 2080 x 1200 with the demo font) full of
// coloured text, with every screen effect on. "FullFrame" uploads a new frame result and runs
// every pass (rectangles, cells, glow, afterimage, opacity mask and master screen) on all cores;
// "UnchangedCells" is the build of a frame whose cells did not change, where ticking effects
// redraw the master screen alone. Both report the CPU time of the whole process (every thread).
// "FullFrameGL" is the full frame on the OpenGL backend (it waits for the GPU to finish each
// frame); its "ThreadCPUms" counter is the CPU time of the thread that runs the game and render
// commands, apart from the GL driver's own threads (llvmpipe rasterizes on threads of its own),
// "ThreadUserms" the user-mode part of it (without the kernel's sleeps and wake-ups),
// and "Passes" and "DrawCalls" count the GPU's passes and draw calls per frame
// (QV_GL_PASS_TIMES=1 logs each draw's time, QV_GL_PASS_TIMES=submit what each draw call costs
// the game thread, waits for earlier draws included).

#include "CellBuffer/QVPixelBuffer.h"
#include "CanvasTypes.h"
#include "CellBuffer/QVRectRenderData.h"
#include "CoreGlobals.h"
#include "Effects/QuorvinEffect.h"
#include "Engine/TextureRenderTarget2D.h"
#include "OpenGLDrv.h"
#include "HAL/PlatformTime.h"
#include "Rendering/QVDataTexturePack.h"
#include "Rendering/QVRenderChain.h"
#include "RenderingThread.h"
#include "Support/QVTestRenderHost.h"
#include "Support/RenderChainTestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <string>

namespace
{
constexpr int32 Columns = 160;
constexpr int32 Rows = 50;

TSharedPtr<FQVPixelBuffer> Copy(const TSharedPtr<FQVPixelBuffer>& Buffer)
{
    return Buffer.IsValid() ? TSharedPtr<FQVPixelBuffer>(MakeShared<FQVPixelBuffer>(*Buffer)) : TSharedPtr<FQVPixelBuffer>();
}

// A copy whose buffers own their pixels, for one upload.
FQVRenderData CopyResult(const FQVRenderData& Source)
{
    FQVRenderData Result = Source;
    Result.ForegroundColors = Copy(Source.ForegroundColors);
    Result.BackgroundColors = Copy(Source.BackgroundColors);
    Result.GlyphHeaders = Copy(Source.GlyphHeaders);
    Result.GlyphCoords = Copy(Source.GlyphCoords);
    Result.ExtraCellData = Copy(Source.ExtraCellData);
    Result.FontAtlasPages.Reset();
    if (Source.Rectangles.IsValid())
    {
        Result.Rectangles = MakeShared<FQVRectRenderData>(*Source.Rectangles);
        Result.Rectangles->RectCoords = Copy(Source.Rectangles->RectCoords);
        Result.Rectangles->RectColors = Copy(Source.Rectangles->RectColors);
    }
    return Result;
}

struct FScene
{
    // bStill leaves out the effects that follow the clock (static and jitter).
    explicit FScene(bool bStill = false) : Terminal(Columns, Rows, FIntPoint(1280, 800))
    {
        FQuorvinEffectsOptions& Options = Driver.Host->Theme.EffectsOptions;
        Options.bEnableStaticEffect = Options.bEnableGlowEffect = Options.bEnableAfterimageEffect = true;
        Options.bEnableJitterEffect = Options.bEnableScanLinesEffect = Options.bEnableBarrelDistortionEffect = true;
        if (bStill)
        {
            Options.bEnableStaticEffect = Options.bEnableJitterEffect = false;
        }
        Options.bEnableRollEffect = Options.bEnableFlickerEffect = true;
        for (EQuorvinScreenEffect Effect : {EQuorvinScreenEffect::Jitter, EQuorvinScreenEffect::Roll, EQuorvinScreenEffect::Flicker})
        {
            Driver.Host->ActivateEffect(Effect);
        }
        TArray<TSharedRef<FQVCellBufferPayload>> Lines;
        const FLinearColor Colors[] = {FLinearColor(0.2f, 1.0f, 0.35f), FLinearColor(1.0f, 0.6f, 0.1f), FLinearColor(0.3f, 0.9f, 1.0f)};
        for (int32 Row = 0; Row < Rows; ++Row)
        {
            FString Text;
            for (int32 Column = 0; Column < Columns; ++Column)
            {
                Text.AppendChar(static_cast<TCHAR>('!' + (Row * 7 + Column * 13) % 90));
            }
            Lines.Add(Terminal.Text(10 + Row, 0, Row, *Text, Colors[Row % 3],
                                    Row % 5 == 0 ? FLinearColor(0.05f, 0.05f, 0.3f) : FLinearColor::Transparent));
        }
        Lines.Add(Terminal.Rectangle(9, FIntPoint(100, 10), FIntPoint(140, 30), FLinearColor(0.4f, 0.0f, 0.0f)));
        Result = Terminal.Frame(Lines);
        if (!Result.IsValid() || Result->FontAtlasPages.Num() == 0)
        {
            Fail("the demo terminal made no frame result with font atlas pages");
        }
        Chain = Driver.NewChain();
        Chain->AddToRoot();
        // An upload takes the pixels of the buffers it is given, so every build gets a copy and
        // Result keeps its pixels for the frames to come. The first build makes the targets and
        // the shared atlas pages; two runs prepare the chain.
        FQVRenderData First = CopyResult(*Result);
        First.FontAtlasPages = Result->FontAtlasPages;
        Driver.Build(Chain, First, QVRenderTest::AllProducts);
        Driver.RunToEnd(Chain);
        Driver.Build(Chain, CopyResult(*Result), QVRenderTest::AllProducts);
        if (!HasCellData())
        {
            Fail("a build of the frame result uploaded no cell data");
        }
        Driver.RunToEnd(Chain);
    }

    // Whether the last build uploaded every cell buffer and the chain sees atlas pages: without
    // them the cells pass draws no glyphs.
    bool HasCellData() const
    {
        return Chain->DataTextures != nullptr && Chain->DataTextures->AnyCellData() && Chain->DataTextures->FontAtlasTextures.Num() > 0;
    }

    [[noreturn]] static void Fail(const char* Why)
    {
        std::fprintf(stderr, "RenderChainBenchmark: %s\n", Why);
        std::exit(1);
    }

    ~FScene() { Chain->RemoveFromRoot(); }

    QVRenderTest::FChainDriver Driver;
    QVRenderTest::FDemoTerminal Terminal;
    TSharedPtr<FQVRenderData> Result;
    UQVRenderChain* Chain = nullptr;
};

FScene& Scene()
{
    static FScene Instance;
    return Instance;
}

// User-mode CPU seconds of the calling thread: its own work apart from the kernel's (the futex
// sleeps and wake-ups of waits, whose cost swings with the host's load).
double ThreadUserSeconds()
{
    rusage Usage{};
    getrusage(RUSAGE_THREAD, &Usage);
    return static_cast<double>(Usage.ru_utime.tv_sec) + static_cast<double>(Usage.ru_utime.tv_usec) * 1.0e-6;
}

// CPU seconds of the calling thread.
double ThreadSeconds()
{
    timespec Now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) * 1.0e-9;
}

// One full frame per iteration; with bGL the GPU's work is waited for too.
void RunFullFrames(benchmark::State& State, FScene& S, bool bGL)
{
    double ThreadTime = 0.0;
    double UserTime = 0.0;
    for (auto _ : State)
    {
        State.PauseTiming();
        FQVRenderData Fresh = CopyResult(*S.Result);
        ++GFrameCounter;
        State.ResumeTiming();
        const double ThreadStart = ThreadSeconds();
        const double UserStart = ThreadUserSeconds();
        S.Driver.Build(S.Chain, Fresh, QVRenderTest::AllProducts);
        const bool bFinished = S.Chain->Process();
        FlushRenderingCommands();
        if (bGL)
        {
            FOpenGLDrv::Finish();
        }
        ThreadTime += ThreadSeconds() - ThreadStart;
        UserTime += ThreadUserSeconds() - UserStart;
        if (!bFinished || !S.HasCellData())
        {
            State.SkipWithError(bFinished ? "the frame uploaded no cell data" : "the chain did not finish in one frame");
            break;
        }
    }
    const double Frames = static_cast<double>(std::max<int64>(State.iterations(), 1));
    State.counters["ThreadCPUms"] = benchmark::Counter(ThreadTime * 1000.0 / Frames);
    State.counters["ThreadUserms"] = benchmark::Counter(UserTime * 1000.0 / Frames);
}

// RunFullFrames on the GL backend, counting the GPU's passes and draw calls per frame (two draws
// made in one pass take one draw call).
void RunFullFramesGL(benchmark::State& State, FScene& S)
{
    FlushRenderingCommands();
    const uint64 Passes = FOpenGLDrv::GetNumGPUPasses();
    const uint64 Draws = FOpenGLDrv::GetNumGPUDrawCalls();
    RunFullFrames(State, S, true);
    const double Frames = static_cast<double>(std::max<int64>(State.iterations(), 1));
    State.counters["Passes"] = benchmark::Counter(static_cast<double>(FOpenGLDrv::GetNumGPUPasses() - Passes) / Frames);
    State.counters["DrawCalls"] = benchmark::Counter(static_cast<double>(FOpenGLDrv::GetNumGPUDrawCalls() - Draws) / Frames);
}

void BM_FullFrame(benchmark::State& State)
{
    RunFullFrames(State, Scene(), false);
}
// Both full-frame benchmarks warm up first, so one-off costs (shader programs built on a frame's
// first draws, first allocations of targets) stay out of the per-frame figures.
BENCHMARK(BM_FullFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinWarmUpTime(0.5);

void BM_UnchangedCells(benchmark::State& State)
{
    FScene& S = Scene();
    for (auto _ : State)
    {
        ++GFrameCounter;
        S.Driver.BuildWithoutData(S.Chain, {EQVRenderProduct::MasterScreen});
        const bool bFinished = S.Chain->Process();
        FlushRenderingCommands();
        if (!bFinished)
        {
            State.SkipWithError("the chain did not finish in one frame");
            break;
        }
    }
}
BENCHMARK(BM_UnchangedCells)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// One product's passes alone, on data already uploaded: where a full frame's time goes (wall and
// the CPU time of every thread).
void BM_OneProduct(benchmark::State& State)
{
    FScene& S = Scene();
    const EQVRenderProduct Product = static_cast<EQVRenderProduct>(State.range(0));
    State.SetLabel(TCHAR_TO_UTF8(*QVRenderNames::ProductName(Product)));
    ++GFrameCounter;
    S.Driver.BuildWithoutData(S.Chain, {Product});
    S.Chain->Process();
    FlushRenderingCommands();
    for (auto _ : State)
    {
        ++GFrameCounter;
        S.Driver.BuildWithoutData(S.Chain, {Product});
        S.Chain->Process();
        FlushRenderingCommands();
    }
}
BENCHMARK(BM_OneProduct)->DenseRange(0, static_cast<int32>(EQVRenderProduct::END) - 1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The passes that stream the most bytes (afterimage, opacity mask) on at most a given number of
// threads: whether a pass stops gaining wall time before it uses every core, and what the threads
// past that point cost in CPU time.
void BM_OneProductThreads(benchmark::State& State)
{
    GMaxMaterialDrawThreads = static_cast<int32>(State.range(1));
    BM_OneProduct(State);
    GMaxMaterialDrawThreads = 0;
    State.SetLabel(TCHAR_TO_UTF8(*QVRenderNames::ProductName(static_cast<EQVRenderProduct>(State.range(0)))) + std::string(" on ") +
                   std::to_string(State.range(1)) + " threads");
}
BENCHMARK(BM_OneProductThreads)
    ->ArgsProduct({{static_cast<int64>(EQVRenderProduct::Afterimage), static_cast<int64>(EQVRenderProduct::CellsOpacityMask)}, {2, 3, 4, 6}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The master screen's and the glow's passes on one thread: their shading work apart from what
// handing rows to the pool's threads costs (compare the CPU time of the same pass on every thread).
BENCHMARK(BM_OneProductThreads)
    ->ArgsProduct({{static_cast<int64>(EQVRenderProduct::MasterScreen), static_cast<int64>(EQVRenderProduct::Glow)}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The full frame on the OpenGL backend (registered last: the backend stays installed once
// started, for the scene whose targets live on the GPU).
void BM_FullFrameGL(benchmark::State& State)
{
    static FString Error;
    static const bool bStarted = [] {
        FString Renderer;
        const bool bOk = FOpenGLDrv::Start(Renderer, Error);
        std::fprintf(stderr, "RenderChainBenchmark: OpenGL on %s\n", bOk ? TCHAR_TO_UTF8(*Renderer) : "nothing");
        return bOk;
    }();
    if (!bStarted)
    {
        State.SkipWithError(TCHAR_TO_UTF8(*(TEXT("no OpenGL context: ") + Error)));
        return;
    }
    static FScene GLScene;
    RunFullFramesGL(State, GLScene);
}
BENCHMARK(BM_FullFrameGL)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinWarmUpTime(0.5);
} // namespace

// With QV_RENDER_DUMP=<folder> the program renders one full frame at a fixed clock instead and
// writes every target's float pixels to <folder> (raw RGBA) and as PNG beside them, for comparing
// the pictures of two builds; QV_RENDER_STILL=1 leaves out static and jitter.
int main(int argc, char** argv)
{
    if (const char* Folder = std::getenv("QV_RENDER_DUMP"))
    {
        FScopedTestClock Clock([] { return 1234.567; });
        FScene S(std::getenv("QV_RENDER_STILL") != nullptr);
        // The flicker effect shows the picture at full strength from its first tick on.
        S.Driver.Host->GetActiveScreenEffect(EQuorvinScreenEffect::Flicker)->TickEffect(1.0f / 60.0f);
        ++GFrameCounter;
        S.Driver.Build(S.Chain, CopyResult(*S.Result), QVRenderTest::AllProducts);
        if (!S.HasCellData())
        {
            FScene::Fail("the frame to dump uploaded no cell data");
        }
        S.Chain->Process();
        FlushRenderingCommands();
        for (int32 Index = static_cast<int32>(EQVTexName::Rectangles); Index <= static_cast<int32>(EQVTexName::MasterScreen); ++Index)
        {
            UTextureRenderTarget2D* Target = S.Chain->GetTarget(static_cast<EQVTexName>(Index));
            if (Target == nullptr)
            {
                continue;
            }
            const TArray<FLinearColor> Pixels = QVRenderTest::ReadPixels(Target);
            char Path[1024];
            std::snprintf(Path, sizeof(Path), "%s/%02d_%dx%d.raw", Folder, Index, Target->SizeX, Target->SizeY);
            FILE* File = std::fopen(Path, "wb");
            const bool bWritten =
                File != nullptr && std::fwrite(Pixels.GetData(), sizeof(FLinearColor), Pixels.Num(), File) == static_cast<size_t>(Pixels.Num());
            if (File == nullptr || std::fclose(File) != 0 || !bWritten)
            {
                std::fprintf(stderr, "cannot write %s\n", Path);
                return 1;
            }
            QVRenderTest::WritePNG(Target, FString(Folder), FString::Printf(TEXT("Target%02d.png"), Index));
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FOpenGLDrv::Stop();
    return 0;
}
