/*
 * Keeps the boxes of the last painted frame and repaints only the pixels whose boxes changed,
 * either into the CPU sRGB Image or as a picture update drawn by the GPU window presenter. Update
 * builds a key for each draw element and compares it by index with the previous frame's key. It
 * reports either the whole window or the union of the old and new bounds of changed boxes, and it
 * carries material layers over for unchanged boxes. Paint and PaintOnGPU call Update first and
 * then draw only the boxes that touch the reported region; ReadGPUPicture copies a GPU-kept
 * picture back into Image.
 */
#include "Slate/SlateRetainedPainter.h"

#include "GPURenderBackend.h"
#include "GPUWindowPresenter.h"
#include "HAL/PlatformMemory.h"
#include "Engine/Texture.h"
#include "Materials/Material.h"
#include "Materials/MaterialInterface.h"
#include "RenderCounters.h"
#include "RenderingThread.h"
#include "SlateGPUBoxes.h"
#include "SlateRasterizer.h"
#include "TextureImage.h"
#include "Widgets/SWindow.h"

#include <cmath>

namespace
{
/** What a sampler shows: its image's pixels as of now and how it reads them. */
struct FSampledImage
{
    const FTextureImage* Image = nullptr;
    // Taken when the key is built, so a later change to the image's pixels that moves its revision
    // makes two snapshots of the same image compare unequal.
    uint64 Revision = 0;
    TextureFilter Filter = TF_Default;
    TextureAddress AddressX = TA_Clamp;
    TextureAddress AddressY = TA_Clamp;

    explicit FSampledImage(const FTextureSampler& Sampler)
        : Image(Sampler.GetImage()), Revision(Image != nullptr ? Image->GetRevision() : 0), Filter(Sampler.GetFilter()),
          AddressX(Sampler.GetAddressX()), AddressY(Sampler.GetAddressY())
    {
    }
    FSampledImage() = default;

    bool operator==(const FSampledImage& Other) const
    {
        return Image == Other.Image && Revision == Other.Revision && Filter == Other.Filter && AddressX == Other.AddressX &&
               AddressY == Other.AddressY;
    }
};

/** Everything a box's pixels depend on besides the image size. */
struct FBoxKey
{
    // A full copy; DrawsLike reads only some of its fields.
    FSlateDrawElement Element;
    const UObject* Resource = nullptr;
    bool bResourceGone = false;
    FSampledImage Texture;
    // Set only for material resources, which is what IsMaterial tests.
    const UMaterial* Material = nullptr;
    TArray<TPair<FName, float>> Scalars;
    TArray<TPair<FName, FLinearColor>> Vectors;
    TArray<TPair<FName, FSampledImage>> Textures;

    explicit FBoxKey(const FSlateDrawElement& InElement) : Element(InElement)
    {
        UObject* Object = Element.Brush.GetResourceObject();
        Resource = Object;
        bResourceGone = Element.Brush.IsResourceGone();
        if (const UTexture* AsTexture = Cast<UTexture>(Object))
        {
            Texture = FSampledImage(AsTexture->MakeSampler());
        }
        else if (UMaterialInterface* AsMaterial = Cast<UMaterialInterface>(Object))
        {
            // Parameters are snapshotted now, so edits to the material instance before the next
            // frame show up as differing Scalars, Vectors or Textures.
            Material = AsMaterial->GetMaterial();
            FMaterialParameterSnapshot Snapshot;
            AsMaterial->GatherParameters(Snapshot);
            Scalars = MoveTemp(Snapshot.Scalars);
            Vectors = MoveTemp(Snapshot.Vectors);
            for (const TPair<FName, FTextureSampler>& Entry : Snapshot.Textures)
            {
                Textures.Add(TPair<FName, FSampledImage>(Entry.Key, FSampledImage(Entry.Value)));
            }
        }
    }

    // Parameter arrays compare element by element in order, so the same values gathered in a
    // different order count as a change and cause a redraw.
    bool DrawsLike(const FBoxKey& Other) const
    {
        const FSlateDrawElement& A = Element;
        const FSlateDrawElement& B = Other.Element;
        const bool bSameBox = A.Position == B.Position && A.Size == B.Size && A.Scale == B.Scale && A.Tint == B.Tint &&
                              A.Brush.DrawAs == B.Brush.DrawAs && A.Brush.Margin == B.Brush.Margin &&
                              A.Brush.ImageSize == B.Brush.ImageSize;
        return bSameBox && Resource == Other.Resource && bResourceGone == Other.bResourceGone && Texture == Other.Texture &&
               Material == Other.Material && Scalars == Other.Scalars && Vectors == Other.Vectors && Textures == Other.Textures;
    }

    bool IsMaterial() const { return Material != nullptr; }
};

/** One box as drawn last, with its material's kept colours (on the CPU, and as drawn on the GPU). */
struct FBoxRecord
{
    FBoxKey Key;
    // Pixel bounds at the window size of the frame this record was built for; a changed box
    // dirties both its old and its new bounds.
    FIntRect Bounds;
    SlateRasterizer::FShadedLayer Layer;
    SlateGPUBoxes::FMaterialLayer GPULayer;
};

bool HasArea(const FIntRect& Rect)
{
    return Rect.Width() > 0 && Rect.Height() > 0;
}

// Empty rects are ignored, so a box that is off-window both before and after dirties nothing. The
// first rect with area seeds Region; later ones grow it to their bounding union.
void AddToRegion(FIntRect& Region, bool& bHasRegion, const FIntRect& Rect)
{
    if (!HasArea(Rect))
    {
        return;
    }
    if (bHasRegion)
    {
        Region.Union(Rect);
    }
    else
    {
        Region = Rect;
        bHasRegion = true;
    }
}
} // namespace

struct FSlateRetainedPainter::FState
{
    // Matched to the next frame by position in the list, so inserting one box early marks every
    // later box as changed.
    TArray<FBoxRecord> Records;
    FLinearColor ClearColor = FLinearColor::Black;
    bool bValid = false;
    /** The kept picture is the GPU presenter's, not Linear. */
    bool bOnGPU = false;
    int32 Width = 0;
    int32 Height = 0;
};

FSlateRetainedPainter::FSlateRetainedPainter() : State(std::make_unique<FState>()) {}

FSlateRetainedPainter::~FSlateRetainedPainter() = default;

void FSlateRetainedPainter::Invalidate()
{
    State->bValid = false;
}

bool FSlateRetainedPainter::Update(const FSlateWindowElementList& Local, const FLinearColor& ClearColor, bool bOnGPU, FIntRect& OutRegion,
                                   bool& bOutWhole)
{
    // Rounded and clamped at zero, so a fractional size of 99.6 gives 100 and a negative size
    // gives an empty image.
    const int32 Width = std::max(static_cast<int32>(std::lround(Local.GetWindowSize().X)), 0);
    const int32 Height = std::max(static_cast<int32>(std::lround(Local.GetWindowSize().Y)), 0);
    const TArray<FSlateDrawElement>& Elements = Local.GetDrawElements();
    // A single flush covers every resource, so the loop stops at the first element that has one.
    for (const FSlateDrawElement& Element : Elements)
    {
        if (Element.Brush.GetResourceObject() != nullptr)
        {
            // Draws queued into render targets land before their pixels are compared and read.
            FlushRenderingCommands();
            break;
        }
    }
    if (!bOnGPU)
    {
        for (const FSlateDrawElement& Element : Elements)
        {
            // What a GPU backend drew comes back to the CPU pixels the painter reads; the GPU draw
            // already moved the image's revision, so the painter sees the change.
            SyncResourceObjectToCPU(Element.Brush.GetResourceObject());
        }
    }

    TArray<FBoxRecord> Records;
    Records.Reserve(Elements.Num());
    for (const FSlateDrawElement& Element : Elements)
    {
        Records.Add(FBoxRecord{FBoxKey(Element), SlateRasterizer::PixelBounds(Element, Width, Height), {}, {}});
    }

    TArray<FBoxRecord>& Previous = State->Records;
    // Any of these changes makes the old pixels useless, so the whole window is redrawn and no
    // per-box comparison takes place.
    bOutWhole = !State->bValid || State->bOnGPU != bOnGPU || Width != State->Width || Height != State->Height ||
                !(ClearColor == State->ClearColor) || Records.Num() != Previous.Num();
    OutRegion = FIntRect(0, 0, Width, Height);
    // In the whole case the region stays the full window. Otherwise it starts empty and grows only
    // from changed boxes. Example: a box moving from (10,10)-(20,20) to (30,10)-(40,20) dirties
    // (10,10)-(40,20).
    bool bHasRegion = bOutWhole;
    if (!bOutWhole)
    {
        for (int32 Index = 0; Index < Records.Num(); ++Index)
        {
            if (Records[Index].Key.DrawsLike(Previous[Index].Key))
            {
                // Unchanged: the material's colours stay good.
                Records[Index].Layer = MoveTemp(Previous[Index].Layer);
                Records[Index].GPULayer = MoveTemp(Previous[Index].GPULayer);
                continue;
            }
            AddToRegion(OutRegion, bHasRegion, Previous[Index].Bounds);
            AddToRegion(OutRegion, bHasRegion, Records[Index].Bounds);
        }
    }
    // Stored even when nothing changed, so the next frame compares against this frame's keys and
    // the moved layers are not lost.
    State->Records = MoveTemp(Records);
    if (!bHasRegion)
    {
        // No region means no frame settings changed either, so the kept state already matches.
        return false;
    }
    State->bValid = true;
    State->bOnGPU = bOnGPU;
    State->Width = Width;
    State->Height = Height;
    State->ClearColor = ClearColor;
    return true;
}

bool FSlateRetainedPainter::Paint(SWindow& Window, const FLinearColor& ClearColor)
{
    const FSlateWindowElementList Local = FSlateSoftwareRenderer::PaintLocal(Window);
    FIntRect Region;
    bool bWhole = false;
    if (!Update(Local, ClearColor, false, Region, bWhole))
    {
        return false;
    }
    const int32 Width = State->Width;
    const int32 Height = State->Height;
    if (bWhole)
    {
        // Every pixel is written below (the region is the whole window).
        Image.Width = Width;
        Image.Height = Height;
        // Uninitialized is enough only because the whole-window region makes PaintRegion write
        // every pixel. For a partial region, Image keeps its earlier pixels outside Region.
        Image.Pixels.SetNumUninitialized(Width * Height);
        FPlatformMemory::PrefaultForWrite(Image.Pixels.GetData(), Image.Pixels.Num() * sizeof(FColor));
    }
    TArray<SlateRasterizer::FBoxToDraw> Boxes;
    Boxes.Reserve(State->Records.Num());
    for (FBoxRecord& Record : State->Records)
    {
        // Intersect clips Bounds to Region in place, so only boxes that overlap the dirty area are
        // drawn.
        if (HasArea(Record.Bounds) && Record.Bounds.Intersect(Region))
        {
            // Only material boxes get a layer. An unchanged material box reuses the colours moved
            // over by Update, and a new one fills its layer on first draw.
            Boxes.Add({&Record.Key.Element, Record.Key.IsMaterial() ? &Record.Layer : nullptr});
        }
    }
    SlateRasterizer::PaintRegion(Boxes, Width, Height, Region, ClearColor, Image.Pixels);
    LastRedrawn = Region;
    FRenderCounters::AddRepaint();
    return true;
}

bool FSlateRetainedPainter::PaintOnGPU(SWindow& Window, bool bShowAnyway, const FLinearColor& ClearColor)
{
    if (GetGPUWindowPresenter() == nullptr)
    {
        return false;
    }
    const FSlateWindowElementList Local = FSlateSoftwareRenderer::PaintLocal(Window);
    // Shared so that the render command owns the update it draws.
    TSharedPtr<FGPUPictureUpdate> Picture = MakeShared<FGPUPictureUpdate>();
    bool bWhole = false;
    const bool bChanged = Update(Local, ClearColor, true, Picture->Region, bWhole);
    if (!bChanged && !bShowAnyway)
    {
        return false;
    }
    Picture->Width = State->Width;
    Picture->Height = State->Height;
    Picture->ClearColor = ClearColor;
    if (!bChanged)
    {
        // Shown again as it is.
        Picture->Region = FIntRect();
    }
    for (FBoxRecord& Record : State->Records)
    {
        FGPUPictureBox Box;
        // Boxes that MakeBox rejects are left out of the update. The region and clipping rules
        // match the CPU path in Paint.
        if (bChanged && HasArea(Record.Bounds) && Record.Bounds.Intersect(Picture->Region) &&
            SlateGPUBoxes::MakeBox(Record.Key.Element, Record.Bounds, Picture->Width, Picture->Height, Record.GPULayer, Record.Layer, Box))
        {
            Picture->Boxes.Add(MoveTemp(Box));
        }
    }
    ENQUEUE_RENDER_COMMAND(SlatePaintOnGPU)([Picture](FRHICommandListImmediate&) {
        if (IGPUWindowPresenter* Presenter = GetGPUWindowPresenter())
        {
            Presenter->Draw(*Picture);
        }
    });
    // Shown when this returns, as a present of a CPU picture is.
    FlushRenderingCommands();
    if (bChanged)
    {
        LastRedrawn = Picture->Region;
        FRenderCounters::AddRepaint();
    }
    return bChanged;
}

bool FSlateRetainedPainter::ReadGPUPicture()
{
    if (GetGPUWindowPresenter() == nullptr || !State->bOnGPU)
    {
        return false;
    }
    TArray<FLinearColor> Linear;
    int32 Width = 0, Height = 0;
    // The locals are captured by reference; the flush that follows waits for the command, so they
    // are filled before this function reads them or returns.
    ENQUEUE_RENDER_COMMAND(SlateReadGPUPicture)([&Linear, &Width, &Height](FRHICommandListImmediate&) {
        if (IGPUWindowPresenter* Presenter = GetGPUWindowPresenter())
        {
            Presenter->ReadPicture(Linear, Width, Height);
        }
    });
    FlushRenderingCommands();
    // An empty read leaves Image untouched.
    if (Linear.Num() == 0)
    {
        return false;
    }
    Image.Width = Width;
    Image.Height = Height;
    Image.Pixels.SetNumUninitialized(Width * Height);
    // The presenter's size replaces Image's size, and the whole picture is encoded to sRGB.
    SlateRasterizer::Encode(Linear, Width, FIntRect(0, 0, Width, Height), Image.Pixels);
    return true;
}
