#include "CanvasTypes.h"

#include "Async/ParallelFor.h"
#include "CPUDrawGroup.h"
#include "GPURenderBackend.h"
#include "Materials/Material.h"
#include "Materials/MaterialPairingRules.h"
#include "RenderCounters.h"
#include "RenderingThread.h"

DEFINE_LOG_CATEGORY_STATIC(LogCanvas, Log, All)

std::atomic<bool> GForceSingleThreadedMaterialDraws{false};
std::atomic<int32> GMaxMaterialDrawThreads{0};
std::atomic<bool> GPairMaterialDrawsOnCPU{true};

namespace
{
// A target of at least this many bytes is written past the caches: it is far larger than what
// they keep for one core, and the pass that reads it next finds it in memory anyway. Smaller ones
// (the glow's) stay in the caches for the blur pass that reads them at once.
constexpr int64 StreamedTargetBytes = int64(4) << 20;

// The op on the GPU backend, when one is installed and can run it.
bool RunOpOnGPU(const TSharedPtr<FTextureImage>& Target, FCanvas::FBatchedOp& Op)
{
    FTextureImage& Image = *Target;
    IGPURenderBackend* Backend = GetGPURenderBackend();
    if (Backend == nullptr)
    {
        return false;
    }
    if (Op.bClear)
    {
        Backend->Clear(Image, Op.ClearColor);
        return true;
    }
    if (Op.Shader == nullptr)
    {
        return false;
    }
    FGPUMaterialDraw Draw;
    Draw.Shader = Op.Shader;
    Draw.Parameters = &Op.Parameters;
    Op.Context.Parameters = &Op.Parameters;
    Draw.Context = &Op.Context;
    Draw.X0 = Op.X0;
    Draw.Y0 = Op.Y0;
    Draw.X1 = Op.X1;
    Draw.Y1 = Op.Y1;
    Draw.TargetRef = Target;
    return Backend->DrawMaterial(Image, Draw);
}

// On the CPU: what the GPU drew into the target or the textures the op reads comes back first.
void SyncForCPU(FTextureImage& Image, const FCanvas::FBatchedOp& Op)
{
    SyncTextureImageToCPU_RenderThread(Image);
    for (const TPair<FName, FTextureSampler>& Entry : Op.Parameters.Textures)
    {
        if (const FTextureImage* Input = Entry.Value.GetImage(); Input != nullptr && Input->NeedsCPUSync())
        {
            SyncTextureImageToCPU_RenderThread(const_cast<FTextureImage&>(*Input));
        }
    }
}

EParallelForFlags DrawFlags()
{
    return GForceSingleThreadedMaterialDraws.load() ? EParallelForFlags::ForceSingleThread : EParallelForFlags::None;
}

// A thread shades at least this many pixels of a pass: waking a helper for less costs about as
// much as the rows it would shade (small targets such as one texel per cell take one thread).
constexpr int64 MinPixelsPerThread = 16384;

// The most threads that shade or clear Pixels pixels.
int32 DrawMaxThreads(int64 Pixels)
{
    const int64 ByWork = FMath::Max<int64>(Pixels / MinPixelsPerThread, 1);
    const int32 Limit = GMaxMaterialDrawThreads.load() > 0 ? GMaxMaterialDrawThreads.load() : MAX_int32;
    return static_cast<int32>(FMath::Min<int64>(ByWork, Limit));
}

int64 OpPixels(const FCanvas::FBatchedOp& Op)
{
    return int64(Op.X1 - Op.X0) * (Op.Y1 - Op.Y0);
}

void RunClear(FTextureImage& Image, const FLinearColor& Color)
{
    // Rows in parallel, like the draws: a large target's clear costs as much as a plain pass.
    FLinearColor* Pixels = Image.Pixels.GetData();
    FFloat16Color* HalfPixels = Image.HalfPixels.GetData();
    const bool bHalf = Image.IsHalf();
    const int32 Width = Image.SizeX;
    ParallelFor(
        Image.SizeY,
        [Pixels, HalfPixels, bHalf, Width, Color](int32 Row) {
            if (bHalf)
            {
                FillFloat16Colors(HalfPixels + int64(Row) * Width, Width, Color);
                return;
            }
            FLinearColor* Line = Pixels + int64(Row) * Width;
            for (int32 X = 0; X < Width; ++X)
            {
                Line[X] = Color;
            }
        },
        DrawFlags(), DrawMaxThreads(int64(Image.SizeX) * Image.SizeY));
    Image.MarkWritten();
}

// Whether Op's kernel writes Image's own rows: it does unless they are halves that it does not
// write itself.
bool ShadesDirect(const FTextureImage& Image, const FCanvas::FBatchedOp& Op)
{
    return !Image.IsHalf() || Op.HalfKernel != nullptr;
}

// Readies Op's context for its rows (the draw's prepared data made by Prepare) and returns what
// shades target row Y of the tile; those of a large target go past the caches.
TFunction<void(int32)> PrepareRows(FTextureImage& Image, FCanvas::FBatchedOp& Op, FMaterialDrawPrepare Prepare)
{
    // The snapshot lives in the op; the context refers to it.
    const bool bDirect = ShadesDirect(Image, Op);
    const bool bLarge = int64(Image.SizeX) * Image.SizeY * GetPixelFormatBytes(Image.Format) >= StreamedTargetBytes;
    Op.Context.Parameters = &Op.Parameters;
    Op.Context.bOutRowIsTarget = bDirect && bLarge;
    if (Prepare != nullptr)
    {
        PrepareMaterialDraw(Op.Context, Prepare);
    }
    const FCanvas::FBatchedOp* Shade = &Op;
    const int32 Width = Image.SizeX;
    if (Image.IsHalf() && bDirect)
    {
        FFloat16Color* Pixels = Image.HalfPixels.GetData();
        return [Shade, Pixels, Width](int32 Y) { Shade->HalfKernel(Shade->Context, Y, Shade->X0, Shade->X1, Pixels + int64(Y) * Width + Shade->X0); };
    }
    if (Image.IsHalf())
    {
        // The kernels shade float rows: each row goes through a row of the thread's own, still
        // in the cache when it is rounded into the target.
        FFloat16Color* HalfPixels = Image.HalfPixels.GetData();
        return [Shade, HalfPixels, Width, bLarge](int32 Y) {
            thread_local TArray<FLinearColor> Shaded;
            const int32 Num = Shade->X1 - Shade->X0;
            if (Shaded.Num() < Num)
            {
                Shaded.SetNumUninitialized(Num);
            }
            Shade->Kernel(Shade->Context, Y, Shade->X0, Shade->X1, Shaded.GetData());
            FFloat16Color* Target = HalfPixels + int64(Y) * Width + Shade->X0;
            bLarge ? StreamToFloat16Colors(Shaded.GetData(), Target, Num) : ConvertToFloat16Colors(Shaded.GetData(), Target, Num);
        };
    }
    FLinearColor* Pixels = Image.Pixels.GetData();
    return [Shade, Pixels, Width](int32 Y) { Shade->Kernel(Shade->Context, Y, Shade->X0, Shade->X1, Pixels + int64(Y) * Width + Shade->X0); };
}

void RunOp(const TSharedPtr<FTextureImage>& Target, FCanvas::FBatchedOp& Op)
{
    if (RunOpOnGPU(Target, Op))
    {
        return;
    }
    FTextureImage& Image = *Target;
    SyncForCPU(Image, Op);
    if (Op.bClear)
    {
        RunClear(Image, Op.ClearColor);
        return;
    }
    const TFunction<void(int32)> ShadeRow = PrepareRows(Image, Op, Op.Prepare);
    ParallelFor(Op.Y1 - Op.Y0, [&ShadeRow, &Op](int32 Row) { ShadeRow(Op.Y0 + Row); }, DrawFlags(), DrawMaxThreads(OpPixels(Op)));
    Image.MarkWritten();
    Op.Context.DrawData.Reset();
}

// One draw of the CPU's draw group, kept until the next shows whether the two pair.
struct FWaitingDraw
{
    TSharedPtr<FTextureImage> Target;
    TSharedPtr<FCanvas::FBatchedOp> Op;
};

// Render thread only.
int32 GCPUDrawGroupDepth = 0;
FWaitingDraw GWaitingDraw;

bool MayWaitOnCPU(const FTextureImage& Image, const FCanvas::FBatchedOp& Op)
{
    return GCPUDrawGroupDepth > 0 && GPairMaterialDrawsOnCPU.load() && GetGPURenderBackend() == nullptr && !Op.bClear &&
           FMaterialPairingRules::MayWait(Image, Op.Shader, Op.X0, Op.Y0, Op.X1, Op.Y1);
}

// Shades the waiting draw (First) and its partner in one pass: every row's task shades both
// layers' rows, with the material's paired kernel where both write their halves straight.
void RunPair(FWaitingDraw& First, FWaitingDraw& Second)
{
    FTextureImage& FirstImage = *First.Target;
    FTextureImage& SecondImage = *Second.Target;
    FCanvas::FBatchedOp& A = *First.Op;
    FCanvas::FBatchedOp& B = *Second.Op;
    SyncForCPU(FirstImage, A);
    SyncForCPU(SecondImage, B);
    const TFunction<void(int32)> FirstRow = PrepareRows(FirstImage, A, A.Prepare);
    // The material's paired kernel where both write their halves straight and its prepare step
    // takes the pair; else each draw's own kernel.
    bool bPairedKernel = false;
    B.Context.DrawData.Reset();
    if (A.PairedHalfKernel != nullptr && B.PreparePair != nullptr && FirstImage.IsHalf() && ShadesDirect(FirstImage, A) &&
        ShadesDirect(SecondImage, B))
    {
        B.Context.Parameters = &B.Parameters;
        B.Context.DrawData = B.PreparePair(B.Context, A.Context);
        bPairedKernel = B.Context.DrawData.IsValid();
    }
    const TFunction<void(int32)> SecondRow = PrepareRows(SecondImage, B, bPairedKernel ? nullptr : B.Prepare);
    FFloat16Color* FirstPixels = FirstImage.HalfPixels.GetData();
    FFloat16Color* SecondPixels = SecondImage.HalfPixels.GetData();
    const int32 Width = FirstImage.SizeX;
    ParallelFor(
        A.Y1 - A.Y0,
        [&](int32 Row) {
            const int32 Y = A.Y0 + Row;
            if (bPairedKernel)
            {
                A.PairedHalfKernel(A.Context, B.Context, Y, A.X0, A.X1, FirstPixels + int64(Y) * Width + A.X0,
                                  SecondPixels + int64(Y) * Width + A.X0);
                return;
            }
            FirstRow(Y);
            SecondRow(Y);
        },
        DrawFlags(), DrawMaxThreads(OpPixels(A) + OpPixels(B)));
    FirstImage.MarkWritten();
    SecondImage.MarkWritten();
    A.Context.DrawData.Reset();
    B.Context.DrawData.Reset();
}

void RunWaiting()
{
    if (GWaitingDraw.Op)
    {
        FWaitingDraw Waiting = MoveTemp(GWaitingDraw);
        GWaitingDraw = FWaitingDraw();
        RunOp(Waiting.Target, *Waiting.Op);
    }
}

// Runs Op, or keeps it waiting for its partner inside a draw group.
void RunOpInGroup(const TSharedPtr<FTextureImage>& Target, const TSharedPtr<FCanvas::FBatchedOp>& Op)
{
    const bool bMayWait = MayWaitOnCPU(*Target, *Op);
    if (GWaitingDraw.Op && bMayWait &&
        FMaterialPairingRules::Pairs({*GWaitingDraw.Target, GWaitingDraw.Op->Shader, GWaitingDraw.Op->Parameters, GWaitingDraw.Op->Context},
                                     {*Target, Op->Shader, Op->Parameters, Op->Context}))
    {
        FWaitingDraw First = MoveTemp(GWaitingDraw);
        GWaitingDraw = FWaitingDraw();
        FWaitingDraw Second{Target, Op};
        RunPair(First, Second);
        return;
    }
    RunWaiting();
    if (bMayWait)
    {
        GWaitingDraw = FWaitingDraw{Target, Op};
        return;
    }
    RunOp(Target, *Op);
}
} // namespace

FCanvas::FCanvas(FTextureRenderTargetResource* InRenderTarget, UWorld* InWorld, ECanvasDrawMode InDrawMode, float InDPIScale)
    : Target(InRenderTarget ? InRenderTarget->GetImage() : nullptr), World(InWorld), DrawMode(InDrawMode)
{
}

FCanvas::~FCanvas()
{
    Flush_GameThread();
}

void FCanvas::Clear(const FLinearColor& Color)
{
    if (!Target)
    {
        return;
    }
    TSharedPtr<FBatchedOp> Op = MakeShared<FBatchedOp>();
    Op->bClear = true;
    Op->ClearColor = Color;
    Pending.Add(Op);
    if (DrawMode == CDM_ImmediateDrawing)
    {
        Flush_GameThread();
    }
}

bool FCanvas::DrawItem(const FCanvasTileItem& Item)
{
    if (!Target || !Target->IsFloat())
    {
        UE_LOG(LogCanvas, Error, TEXT("FCanvas::DrawItem: no render target to draw into"));
        return false;
    }
    if (Item.Material == nullptr)
    {
        UE_LOG(LogCanvas, Error, TEXT("FCanvas::DrawItem: the tile has no material"));
        return false;
    }
    const UMaterial* Base = Item.Material->GetMaterial();
    if (Base == nullptr || Base->Kernel == nullptr)
    {
        UE_LOG(LogCanvas, Error, TEXT("FCanvas::DrawItem: material %s has no shading kernel"), *Item.Material->GetName());
        return false;
    }
    TSharedPtr<FBatchedOp> Op = MakeShared<FBatchedOp>();
    Item.Material->GatherParameters(Op->Parameters);
    for (const TPair<FName, FTextureSampler>& Entry : Op->Parameters.Textures)
    {
        if (Entry.Value.GetImage() == Target.Get())
        {
            UE_LOG(LogCanvas, Error,
                   TEXT("FCanvas::DrawItem: material %s binds the render target it draws into as texture parameter '%s'; a pass cannot read and write one target"),
                   *Item.Material->GetName(), *Entry.Key.ToString());
            return false;
        }
        const FTextureImage* Image = Entry.Value.GetImage();
        if (Image != nullptr && !Image->IsFloat() && GetPixelFormatBytes(Image->Format) == 0)
        {
            UE_LOG(LogCanvas, Error, TEXT("FCanvas::DrawItem: material %s binds a %s texture as '%s'; block-compressed textures cannot be sampled here"),
                   *Item.Material->GetName(), GetPixelFormatString(Image->Format), *Entry.Key.ToString());
            return false;
        }
    }
    const int64 TileX = FMath::FloorToInt(Item.Position.X);
    const int64 TileY = FMath::FloorToInt(Item.Position.Y);
    const int64 TileW = FMath::RoundToInt(Item.Size.X);
    const int64 TileH = FMath::RoundToInt(Item.Size.Y);
    Op->X0 = static_cast<int32>(FMath::Clamp<int64>(TileX, 0, Target->SizeX));
    Op->Y0 = static_cast<int32>(FMath::Clamp<int64>(TileY, 0, Target->SizeY));
    Op->X1 = static_cast<int32>(FMath::Clamp<int64>(TileX + TileW, 0, Target->SizeX));
    Op->Y1 = static_cast<int32>(FMath::Clamp<int64>(TileY + TileH, 0, Target->SizeY));
    if (Op->X0 >= Op->X1 || Op->Y0 >= Op->Y1)
    {
        // Nothing of the tile lies on the target.
        return true;
    }
    Op->Kernel = Base->Kernel;
    Op->Prepare = Base->Prepare;
    Op->HalfKernel = Base->HalfKernel;
    Op->PairedHalfKernel = Base->PairedHalfKernel;
    Op->PreparePair = Base->PreparePair;
    Op->Shader = Base->Shader;
    Op->Context.TargetSizeX = Target->SizeX;
    Op->Context.TargetSizeY = Target->SizeY;
    Op->Context.TileX = static_cast<int32>(TileX);
    Op->Context.TileY = static_cast<int32>(TileY);
    Op->Context.TileSizeX = static_cast<int32>(TileW);
    Op->Context.TileSizeY = static_cast<int32>(TileH);
    Op->Context.UV0 = Item.UV0;
    Op->Context.UV1 = Item.UV1;
    Pending.Add(Op);
    if (DrawMode == CDM_ImmediateDrawing)
    {
        Flush_GameThread();
    }
    return true;
}

bool FCanvas::CoversTarget(const FBatchedOp& Op) const
{
    return Op.bClear || (Op.X0 == 0 && Op.Y0 == 0 && Op.X1 == Target->SizeX && Op.Y1 == Target->SizeY);
}

void FCanvas::DiscardPending()
{
    Pending.Reset();
}

void FCanvas::Flush_GameThread()
{
    if (Pending.Num() == 0)
    {
        return;
    }
    TArray<TSharedPtr<FBatchedOp>> Ops;
    Ops.Reserve(Pending.Num());
    for (int32 Index = 0; Index < Pending.Num(); ++Index)
    {
        // A clear that the next op overwrites entirely (another clear, or a tile over the whole
        // target) would only cost a pass over the target: it is left out.
        const FBatchedOp& Op = *Pending[Index];
        if (Op.bClear && Index + 1 < Pending.Num() && CoversTarget(*Pending[Index + 1]))
        {
            continue;
        }
        Ops.Add(Pending[Index]);
        if (!Op.bClear)
        {
            FRenderCounters::AddPass();
        }
    }
    Pending.Reset();
    TSharedPtr<FTextureImage> Image = Target;
    ENQUEUE_RENDER_COMMAND(CanvasRenderThreadCommand)([Image, Ops = MoveTemp(Ops)](FRHICommandListImmediate&) {
        for (const TSharedPtr<FBatchedOp>& Op : Ops)
        {
            RunOpInGroup(Image, Op);
        }
    });
}

void BeginCPUDrawGroup_RenderThread()
{
    ++GCPUDrawGroupDepth;
}

void EndCPUDrawGroup_RenderThread()
{
    RunWaiting();
    GCPUDrawGroupDepth = FMath::Max(0, GCPUDrawGroupDepth - 1);
}
