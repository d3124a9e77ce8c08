#include "CanvasTypes.h"

#include "Async/ParallelFor.h"
#include "GPURenderBackend.h"
#include "Materials/Material.h"
#include "RenderCounters.h"
#include "RenderingThread.h"

DEFINE_LOG_CATEGORY_STATIC(LogCanvas, Log, All)

std::atomic<bool> GForceSingleThreadedMaterialDraws{false};
std::atomic<int32> GMaxMaterialDrawThreads{0};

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

void RunOp(const TSharedPtr<FTextureImage>& Target, FCanvas::FBatchedOp& Op)
{
    if (RunOpOnGPU(Target, Op))
    {
        return;
    }
    FTextureImage& Image = *Target;
    // On the CPU: what the GPU drew into the target or the textures it reads comes back first.
    SyncTextureImageToCPU_RenderThread(Image);
    for (const TPair<FName, FTextureSampler>& Entry : Op.Parameters.Textures)
    {
        if (const FTextureImage* Input = Entry.Value.GetImage(); Input != nullptr && Input->NeedsCPUSync())
        {
            SyncTextureImageToCPU_RenderThread(const_cast<FTextureImage&>(*Input));
        }
    }
    const EParallelForFlags Flags =
        GForceSingleThreadedMaterialDraws.load() ? EParallelForFlags::ForceSingleThread : EParallelForFlags::None;
    const int32 MaxThreads = GMaxMaterialDrawThreads.load() > 0 ? GMaxMaterialDrawThreads.load() : MAX_int32;
    if (Op.bClear)
    {
        // Rows in parallel, like the draws: a large target's clear costs as much as a plain pass.
        FLinearColor* Pixels = Image.Pixels.GetData();
        FFloat16Color* HalfPixels = Image.HalfPixels.GetData();
        const bool bHalf = Image.IsHalf();
        const int32 Width = Image.SizeX;
        const FLinearColor Color = Op.ClearColor;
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
            Flags, MaxThreads);
        Image.MarkWritten();
        return;
    }
    // The snapshot lives in the op; the context refers to it. A kernel writes the target's own
    // rows unless they are halves that it does not write itself; those of a large target go past
    // the caches.
    const bool bDirect = !Image.IsHalf() || Op.HalfKernel != nullptr;
    const bool bLarge = int64(Image.SizeX) * Image.SizeY * GetPixelFormatBytes(Image.Format) >= StreamedTargetBytes;
    Op.Context.Parameters = &Op.Parameters;
    Op.Context.bOutRowIsTarget = bDirect && bLarge;
    PrepareMaterialDraw(Op.Context, Op.Prepare);
    const FCanvas::FBatchedOp& Shade = Op;
    const int32 Width = Image.SizeX;
    // Each row of the tile by Kernel, straight into the target's row of Pixels.
    const auto ShadeRows = [&Shade, Width, Flags, MaxThreads](auto* Pixels, auto Kernel) {
        ParallelFor(
            Shade.Y1 - Shade.Y0,
            [&Shade, Pixels, Width, Kernel](int32 Row) {
                const int32 Y = Shade.Y0 + Row;
                Kernel(Shade.Context, Y, Shade.X0, Shade.X1, Pixels + int64(Y) * Width + Shade.X0);
            },
            Flags, MaxThreads);
    };
    if (Image.IsHalf() && bDirect)
    {
        ShadeRows(Image.HalfPixels.GetData(), Shade.HalfKernel);
    }
    else if (Image.IsHalf())
    {
        // The kernels shade float rows: each row goes through a row of the thread's own, still
        // in the cache when it is rounded into the target.
        FFloat16Color* HalfPixels = Image.HalfPixels.GetData();
        ParallelFor(
            Op.Y1 - Op.Y0,
            [&Shade, HalfPixels, Width, bLarge](int32 Row) {
                thread_local TArray<FLinearColor> Shaded;
                const int32 Num = Shade.X1 - Shade.X0;
                if (Shaded.Num() < Num)
                {
                    Shaded.SetNumUninitialized(Num);
                }
                const int32 Y = Shade.Y0 + Row;
                Shade.Kernel(Shade.Context, Y, Shade.X0, Shade.X1, Shaded.GetData());
                FFloat16Color* Target = HalfPixels + int64(Y) * Width + Shade.X0;
                bLarge ? StreamToFloat16Colors(Shaded.GetData(), Target, Num) : ConvertToFloat16Colors(Shaded.GetData(), Target, Num);
            },
            Flags, MaxThreads);
    }
    else
    {
        ShadeRows(Image.Pixels.GetData(), Shade.Kernel);
    }
    Image.MarkWritten();
    Op.Context.DrawData.Reset();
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
            RunOp(Image, *Op);
        }
    });
}
