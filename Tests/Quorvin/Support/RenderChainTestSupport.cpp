/*
 * Helpers for render-chain tests. FChainDriver owns a game world and a rooted UQVTestRenderHost
 * that is its own screen. It creates chains under the host, fills their data textures from an
 * FQVRenderData, adds links for the requested products using the host theme's settings, and steps
 * the chains a frame at a time, flushing rendering commands after each frame. FDemoTerminal runs a
 * stepped screen worker that turns cell-buffer payloads into render data and provides a fixed demo
 * scene. The free functions build synthetic render data, enable every effect, read back
 * render-target pixels and write PNGs under the process temp folder.
 */
#include "Support/RenderChainTestSupport.h"

#include "GPURenderBackend.h"

#include "CellBuffer/Payloads/QVBoxPayload.h"
#include "CellBuffer/Payloads/QVDrawTextPayload.h"
#include "CellBuffer/Payloads/QVRectanglePayload.h"
#include "CellBuffer/QVPixelBuffer.h"
#include "CellBuffer/QVRectRenderData.h"
#include "Common/QvScopedTempDir.h"
#include "CoreGlobals.h"
#include "Debug/QVDebugStats.h"
#include "Effects/QuorvinEffect.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Engine/World.h"
#include "ImageUtils.h"
#include "Misc/Paths.h"
#include "Engine/Texture2D.h"
#include "Rendering/QVDataTexturePack.h"
#include "Rendering/QVRenderChain.h"
#include "RenderingThread.h"
#include "ScreenObjects/QVScreenWorker.h"
#include "Support/QVTestRenderHost.h"
#include "Support/ScreenWorkerTestSupport.h"
#include "TextureImage.h"

#include <filesystem>
#include <unistd.h>

namespace QVRenderTest
{
// Builds a synthetic frame without a worker, using cells of 8 x 16 pixels. Every buffer is
// transparent except the extra cell data, which is white. Seed marks the frame number and two
// pixels. For example, Seed 7 on a 10 x 4 grid gives frame 107, a size of 80 x 64 pixels, red 7 at
// foreground pixel 0 and green 7 at background pixel 1.
TSharedPtr<FQVRenderData> MakeResult(int32 Columns, int32 Rows, uint8 Seed)
{
    TSharedPtr<FQVRenderData> Result = MakeShared<FQVRenderData>();
    Result->Frame = 100 + Seed;
    Result->Metrics.CellSize = FIntPoint(8, 16);
    Result->Metrics.TermSize = FIntPoint(Columns, Rows);
    Result->Metrics.SizeInPixels = FIntPoint(Columns * 8, Rows * 16);
    Result->ForegroundColors = MakeSharedColorPixelBuffer(Columns, Rows, FLinearColor::Transparent);
    Result->BackgroundColors = MakeSharedColorPixelBuffer(Columns, Rows, FLinearColor::Transparent);
    Result->GlyphHeaders = MakeSharedColorPixelBuffer(Columns, Rows, FLinearColor::Transparent);
    Result->GlyphCoords = MakeSharedFloatPixelBuffer(Columns, Rows, FLinearColor::Transparent);
    Result->ExtraCellData = MakeSharedScalarPixelBuffer(Columns, Rows, FLinearColor::White);
    Result->ForegroundColors->WriteColor(0, FColor(Seed, 2, 3, 255));
    Result->BackgroundColors->WriteColor(1, FColor(4, Seed, 6, 255));
    Result->Rectangles = MakeShared<FQVRectRenderData>();
    // One rectangle, backed by 1 x 1 coordinate and colour buffers so the count matches the
    // buffers.
    Result->Rectangles->NumRects = 1;
    Result->Rectangles->RectCoords = MakeSharedFloatPixelBuffer(1, 1, FLinearColor::Transparent);
    Result->Rectangles->RectColors = MakeSharedColorPixelBuffer(1, 1, FLinearColor::Transparent);
    return Result;
}

FChainDriver::FChainDriver()
{
    // The world's delta is fixed at 1/60 s, so anything reading the world's frame time gets the
    // same value on every run.
    World = UWorld::CreateWorld(EWorldType::Game);
    World->DeltaTimeSeconds = 1.0f / 60.0f;
    Host = NewObject<UQVTestRenderHost>(World);
    // Rooting keeps garbage collection from reclaiming the host while it lives. Setting Screen to
    // the host makes GetRenderScreen non-null unless a test clears it.
    Host->AddToRoot();
    Host->Screen = Host;
}

FChainDriver::~FChainDriver()
{
    // Queued render commands may still touch host-owned textures, so they are finished before the
    // host is unrooted and the world is destroyed.
    FlushRenderingCommands();
    Host->RemoveFromRoot();
    World->DestroyWorld();
}

UQVRenderChain* FChainDriver::NewChain() const
{
    UQVRenderChain* Chain = NewObject<UQVRenderChain>(Host);
    // The chain reaches the screen, theme, effects and shared afterimages through this host's
    // interfaces.
    Chain->Renderer = Host;
    return Chain;
}

void FChainDriver::Build(UQVRenderChain* Chain, const FQVRenderData& Result, std::initializer_list<EQVRenderProduct> Products) const
{
    TSet<EQVTexName> Changed;
    // The set of changed textures is collected but not used here. DataFrame records the current
    // frame counter as the frame the data belongs to.
    QVDataTextures::UpdateDataTextures(Host, Host->FontAtlasTextures, Chain->DataTextures, Result, Changed);
    Chain->DataFrame = GFrameCounter.load();
    BuildWithoutData(Chain, Products);
}

void FChainDriver::BuildWithoutData(UQVRenderChain* Chain, std::initializer_list<EQVRenderProduct> Products) const
{
    // The chain is prepared, then copies the host theme's effect options, background and flip
    // flags, then adds one link per product in list order, and prunes textures last. Called
    // directly, this step keeps whatever data textures the chain already holds.
    Chain->PrepareForProcessing();
    Chain->EffectsOptions = Host->Theme.EffectsOptions;
    Chain->BGColor = Host->Theme.BGColor;
    Chain->bFlipHorizontal = Host->Theme.bFlipScreenHorizontal;
    Chain->bFlipVertical = Host->Theme.bFlipScreenVertical;
    for (EQVRenderProduct Product : Products)
    {
        Chain->AddLink(Product);
    }
    Chain->PruneTextures();
}

bool FChainDriver::Step(UQVRenderChain* Chain) const
{
    // Advances the shared test frame before Process, so each Step counts as a new frame. The flush
    // lets the render-thread work queued this frame finish before the caller inspects any texture.
    QVScreenWorkerTest::NextFrame();
    const bool bFinished = Chain->Process();
    FlushRenderingCommands();
    return bFinished;
}

// Returns the 1-based number of the step on which Process reported finishing, or -1 if it did not
// finish within MaxFrames. For example, finishing on the third step returns 3, and a MaxFrames of
// 0 or less returns -1 without stepping.
int32 FChainDriver::RunToEnd(UQVRenderChain* Chain, int32 MaxFrames) const
{
    for (int32 Frame = 1; Frame <= MaxFrames; ++Frame)
    {
        if (Step(Chain))
        {
            return Frame;
        }
    }
    return -1;
}

TWeakPtr<FTextureImage> FChainDriver::DrawDemoCells(UQVRenderChain* Chain, FDemoTerminal& Demo) const
{
    // Renders the demo scene through a chain that builds only the Cells product.
    const TSharedPtr<FQVRenderData> Scene = Demo.DemoScene();
    if (!Scene.IsValid())
    {
        return nullptr;
    }
    Build(Chain, *Scene, {EQVRenderProduct::Cells});
    const UQVDataTexturePack* Pack = Chain->DataTextures;
    // Returns null when the chain never finished, which RunToEnd reports as -1, or when the pack,
    // the foreground-colour texture or its resource is missing. Otherwise a weak pointer to that
    // texture's image is returned.
    if (RunToEnd(Chain) <= 0 || Pack == nullptr || Pack->FGColorTexture == nullptr || Pack->FGColorTexture->GetResource() == nullptr)
    {
        return nullptr;
    }
    return Pack->FGColorTexture->GetResource()->GetImage();
}

namespace
{
template <typename T>
TSharedRef<T> Addressed(int32 ObjectID, int32 Columns, int32 Rows)
{
    TSharedRef<T> Payload = MakeShared<T>();
    QVScreenWorkerTest::Address(*Payload, ObjectID, FIntPoint(Columns, Rows));
    return Payload;
}
} // namespace

FDemoTerminal::FDemoTerminal(int32 InColumns, int32 InRows, FIntPoint InSizeInPixels)
    : Columns(InColumns), Rows(InRows), SizeInPixels(InSizeInPixels)
{
    // Stepped mode, so the worker advances only when this class calls Step, one frame per call.
    Worker = FQVScreenWorker::Create(FQuorvinID(QVScreenWorkerTest::RootID), MakeShared<FQVDebugStats>(),
                                     FQVScreenWorker::ERunMode::Stepped);
    QVScreenWorkerTest::NextFrame();
    Worker->SetTermTheme(QVScreenWorkerTest::MakeTheme(), 1.0f);
    // One setup frame with the theme applied fixes the cell size. Its result is taken and dropped,
    // and only the cell size is kept.
    Worker->Step();
    CellSize = Worker->GetCellSize();
    TSharedPtr<FQVRenderData> Discarded;
    Worker->GetFrameResult(Discarded);
    // A negative X requests the natural size, which is the cell size times the grid. For example,
    // 8 x 16 cells on 40 x 12 give 320 x 192. Only X is tested, so a negative Y alongside a
    // non-negative X is kept as given.
    if (SizeInPixels.X < 0)
    {
        SizeInPixels = FIntPoint(CellSize.X * Columns, CellSize.Y * Rows);
    }
}

FDemoTerminal::~FDemoTerminal() { Worker.Reset(); }

TSharedPtr<FQVRenderData> FDemoTerminal::Frame(std::initializer_list<TSharedRef<FQVCellBufferPayload>> Payloads)
{
    // Copies the initializer list into an array and forwards it to the array overload.
    TArray<TSharedRef<FQVCellBufferPayload>> List;
    for (const TSharedRef<FQVCellBufferPayload>& Payload : Payloads)
    {
        List.Add(Payload);
    }
    return Frame(List);
}

TSharedPtr<FQVRenderData> FDemoTerminal::Frame(const TArray<TSharedRef<FQVCellBufferPayload>>& Payloads)
{
    // Each call is exactly one frame: the payloads are queued in order, metrics carrying the
    // demo's pixel size are submitted, the worker steps once, and that frame's result is returned.
    QVScreenWorkerTest::NextFrame();
    for (const TSharedRef<FQVCellBufferPayload>& Payload : Payloads)
    {
        Worker->EnqueuePayload(Payload);
    }
    FQVTermMetrics Metrics = QVScreenWorkerTest::Metrics(CellSize, FIntPoint(Columns, Rows));
    Metrics.SizeInPixels = SizeInPixels;
    Worker->SubmitFrame(Metrics);
    Worker->Step();
    TSharedPtr<FQVRenderData> Result;
    Worker->GetFrameResult(Result);
    return Result;
}

TSharedRef<FQVCellBufferPayload> FDemoTerminal::Text(int32 ObjectID, int32 X, int32 Y, const TCHAR* String, const FLinearColor& Color,
                                                     const FLinearColor& Background) const
{
    TSharedRef<FQVDrawTextPayload> Payload = Addressed<FQVDrawTextPayload>(ObjectID, Columns, Rows);
    Payload->GlyphString = FQVGlyphString(FString(String));
    // Custom colours are enabled so the style carries the given foreground and background.
    Payload->GlyphString.Style.bUseCustomColors = true;
    Payload->GlyphString.Style.ForegroundColor = Color;
    Payload->GlyphString.Style.BackgroundColor = Background;
    Payload->Location = FQVCoord(X, Y);
    return Payload;
}

TSharedRef<FQVCellBufferPayload> FDemoTerminal::Box(int32 ObjectID, const FIntPoint& Min, const FIntPoint& Max, const FLinearColor& Border,
                                                    const FLinearColor& Fill) const
{
    TSharedRef<FQVBoxPayload> Payload = Addressed<FQVBoxPayload>(ObjectID, Columns, Rows);
    Payload->Rect = FQVIntRect(Min.X, Min.Y, Max.X, Max.Y);
    Payload->BoxOptions.BoxStyle = EQuorvinBoxStyle::SingleLineLight;
    Payload->BoxOptions.BorderColor = Border;
    Payload->BoxOptions.BackgroundColor = Fill;
    Payload->ForegroundColor = Border;
    return Payload;
}

TSharedRef<FQVCellBufferPayload> FDemoTerminal::Rectangle(int32 ObjectID, const FIntPoint& Min, const FIntPoint& Max,
                                                          const FLinearColor& Color) const
{
    TSharedRef<FQVRectanglePayload> Payload = Addressed<FQVRectanglePayload>(ObjectID, Columns, Rows);
    Payload->Rect = FQVIntRect(Min.X, Min.Y, Max.X, Max.Y);
    Payload->BGColor = Color;
    Payload->FGColor = Color;
    Payload->bFastRectangle = true;
    return Payload;
}

// A fixed scene placed relative to the grid. A bordered box covers the whole grid, three lines of
// text sit near the top left, and a red rectangle with an "RGB" label sits near the bottom right.
// Each payload has its own object ID from 2 to 7. On a 40 x 12 grid, for example, the rectangle
// runs from (32,8) to (34,10). Below 8 columns or 4 rows the right-hand items get negative
// coordinates.
TSharedPtr<FQVRenderData> FDemoTerminal::DemoScene()
{
    const FLinearColor Amber(1.0f, 0.6f, 0.1f);
    const FLinearColor Green(0.2f, 1.0f, 0.35f);
    const FLinearColor Cyan(0.3f, 0.9f, 1.0f);
    return Frame({
        Box(2, FIntPoint(0, 0), FIntPoint(Columns, Rows), Cyan, FLinearColor(0.003f, 0.006f, 0.03f)),
        Text(3, 2, 0, TEXT(" QUORVIN "), FLinearColor::Yellow),
        Text(4, 2, 2, TEXT("READY."), Green),
        Text(5, 2, 3, TEXT("> run crt --all"), Amber),
        Rectangle(6, FIntPoint(Columns - 8, Rows - 4), FIntPoint(Columns - 6, Rows - 2), FLinearColor(0.8f, 0.1f, 0.1f)),
        Text(7, Columns - 5, Rows - 4, TEXT("RGB"), FLinearColor::White, FLinearColor(0.1f, 0.2f, 0.9f)),
    });
}

// Sets all eight effect flags in the host theme, gives static, scan lines and roll non-default
// strengths, then activates Jitter, Roll and Flicker and ticks each of them once at 1/60 s.
void EnableEveryEffect(UQVTestRenderHost& Host)
{
    FQuorvinEffectsOptions& Options = Host.Theme.EffectsOptions;
    Options.bEnableStaticEffect = Options.bEnableGlowEffect = Options.bEnableAfterimageEffect = true;
    Options.bEnableJitterEffect = Options.bEnableScanLinesEffect = Options.bEnableBarrelDistortionEffect = true;
    Options.bEnableRollEffect = Options.bEnableFlickerEffect = true;
    Options.StaticStrength = 0.03f;
    Options.ScanLinesOpacity = 0.5f;
    Options.RollSpeedConstantY = 0.02f;
    for (EQuorvinScreenEffect Effect : {EQuorvinScreenEffect::Jitter, EQuorvinScreenEffect::Roll, EQuorvinScreenEffect::Flicker})
    {
        // Each of these three types has a case in ActivateEffect, so it returns an effect here
        // rather than null.
        Host.ActivateEffect(Effect)->TickEffect(1.0f / 60.0f);
    }
}

TArray<FLinearColor> ReadPixels(UTextureRenderTarget2D* Target)
{
    // The flush lets pending render commands finish writing before the target is read.
    FlushRenderingCommands();
    FTextureRenderTargetResource* Resource = Target ? Target->GameThread_GetRenderTargetResource() : nullptr;
    // Returns an empty array for a null target, a missing resource or an image that is not valid.
    if (Resource == nullptr || !Resource->GetImage().IsValid())
    {
        return TArray<FLinearColor>();
    }
    // Drawing that lives on the GPU alone comes back first.
    SyncTextureImageToCPU(Resource->GetImage());
    return Resource->GetImage()->GetLinearPixels();
}

FString OutputFolder()
{
    // Creation errors are ignored, so the path is returned even when the folder could not be made.
    const std::filesystem::path Folder = std::filesystem::path(QvTest::ProcessTempDir()) / "renders";
    std::error_code Ignored;
    std::filesystem::create_directories(Folder, Ignored);
    return FString(Folder.string().c_str());
}

FString WritePNG(UTextureRenderTarget2D* Target, const FString& Folder, const FString& Name)
{
    std::error_code Ignored;
    // Folder creation errors are ignored here too, and the path is returned whether or not the
    // export wrote a file.
    std::filesystem::create_directories(std::string(TCHAR_TO_UTF8(*Folder)), Ignored);
    const FString Path = FPaths::Combine(Folder, Name);
    FImageUtils::ExportRenderTargetToPNG(Target, Path);
    return Path;
}
} // namespace QVRenderTest
