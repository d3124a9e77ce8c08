/*
 * Holds a render build as a list of links plus a map from texture names to render textures, and
 * steps the links until all have drawn. Links add their targets through AddTex during Init.
 * Process then passes over the remaining links again and again, runs each one whose targets are
 * ready, and removes those that report Done. It stops early at the pause time or on a broken link.
 * The prune functions drop targets that no pending link draws into, and ReleaseTextureResources
 * tears down the data textures, targets and links together.
 */
#include "Rendering/QVRenderChain.h"

#include "Debug/QVLogUtils.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureRenderTarget2D.h"
#include "HAL/PlatformTime.h"
#include "Rendering/QVDataTexturePack.h"
#include "Rendering/Materials/QVCellSet.h"
#include "Rendering/QVRenderChainLink.h"
#include "Rendering/QVRenderTexture.h"
#include "Rendering/QVTextureUtils.h"
#include "RenderingThread.h"

void UQVRenderChain::PrepareForProcessing()
{
    // Only the broken mark is cleared here, so links emptied by Break must be added again.
    bIsBroken = false;
    ProcessingStartTime = FPlatformTime::Seconds();
}

void UQVRenderChain::AddLink(EQVRenderProduct Product)
{
    UQVRenderChainLink* Link = UQVRenderChainLink::Create(Product, this);
    // The link is added even when it is null. Process removes a null link as finished, so it never
    // holds the build back.
    ChainLinks.Add(Link);
    if (Link == nullptr)
    {
        QVLogUtils::Error(FString(TEXT("UQVRenderChain::AddLink() :: Link is nullptr for Render Product '")) +
                          QVRenderNames::ProductName(Product) + TEXT("'"));
        return;
    }
    Link->Init(Renderer.Get(), this);
}

UQVRenderTexture* UQVRenderChain::AddTex(EQVTexName Name, UMaterialInterface* Material, FIntPoint Size, bool bClearBeforeRender)
{
    if (Material == nullptr)
    {
        QVLogUtils::Error(TEXT("ERROR! UQVRenderChain::AddTex() :: Material is nullptr."));
        return nullptr;
    }
    if (Size.X < 1 || Size.Y < 1)
    {
        QVLogUtils::Error(TEXT("ERROR! UQVRenderChain::AddTex() :: TexSize is invalid."));
        return nullptr;
    }
    // An existing target under this name is reused and only the new size is passed to it, so a
    // rebuilt chain keeps its textures instead of making new ones.
    if (UQVRenderTexture* const* Existing = TexMap.Find(Name); Existing && *Existing)
    {
        (*Existing)->PrepareForReuse(Size);
        return *Existing;
    }
    UQVRenderTexture* Created = UQVRenderTexture::Create(this, Material, Size, false, FLinearColor::Black, bClearBeforeRender);
    if (Created == nullptr || !Created->IsValid())
    {
        QVLogUtils::Error(TEXT("ERROR! UQVRenderChain::AddTex() :: Tex is nullptr or invalid."));
        return nullptr;
    }
    TexMap.Add(Name, Created);
    return Created;
}

UQVRenderTexture* UQVRenderChain::GetTex(EQVTexName Name) const
{
    UQVRenderTexture* const* Found = TexMap.Find(Name);
    return Found ? *Found : nullptr;
}

UTextureRenderTarget2D* UQVRenderChain::GetTarget(EQVTexName Name) const
{
    const UQVRenderTexture* Tex = GetTex(Name);
    return Tex ? Tex->Tex : nullptr;
}

bool UQVRenderChain::TexSetExists(const TSet<EQVTexName>& Names) const
{
    for (EQVTexName Name : Names)
    {
        if (GetTex(Name) == nullptr)
        {
            return false;
        }
    }
    return true;
}

bool UQVRenderChain::TexSetIsReadyToRender(const TSet<EQVTexName>& Names) const
{
    for (EQVTexName Name : Names)
    {
        const UQVRenderTexture* Tex = GetTex(Name);
        // A name with no texture counts as ready here; TexSetExists is what catches missing ones.
        if (Tex != nullptr && !Tex->IsReady())
        {
            return false;
        }
    }
    return true;
}

bool UQVRenderChain::ShouldWaitForTexToRender(const TSet<EQVTexName>& Names) const
{
    for (EQVTexName Name : Names)
    {
        // An optional input that does not exist never causes a wait; one that exists but has not
        // drawn yet does.
        const UQVRenderTexture* Tex = GetTex(Name);
        if (Tex != nullptr && !Tex->HasRendered())
        {
            return true;
        }
    }
    return false;
}

void UQVRenderChain::Break()
{
    // With the links dropped, Process reports done at once until links are added again.
    ChainLinks.Empty();
    bIsBroken = true;
}

bool UQVRenderChain::Process()
{
    // Returns true when nothing is left to run, whether the chain finished or broke, and false
    // while links remain, so the caller must call it again.
    bPaused = false;
    if (bIsBroken || ChainLinks.Num() == 0)
    {
        return true;
    }
    int32 NumRun = 0;
    bool bRemovedAny = true;
    // One pass can finish a target that another link waits on, so passes repeat until a pass
    // removes nothing or the pause time is reached. A link that waits on a target drawn later in
    // the same pass gets its turn on the next pass.
    while (bRemovedAny && !bPaused)
    {
        bRemovedAny = false;
        TArray<int32> Finished;
        // Links may run while the pass goes on, so it walks a copy.
        const TArray<UQVRenderChainLink*> Links = ChainLinks;
        for (int32 Index = 0; Index < Links.Num(); ++Index)
        {
            UQVRenderChainLink* Link = Links[Index];
            if (Link == nullptr)
            {
                Finished.Add(Index);
                continue;
            }
            // A link that lost its renderer, screen or data, or whose targets were never made (no
            // material, no size), can never draw: the build breaks once, instead of waiting for
            // it every frame.
            if (Link->AlertIfInvalid())
            {
                Break();
                return true;
            }
            if (const EQVTexName Missing = Link->FindMissingTarget(); Missing != EQVTexName::END)
            {
                Link->AlertBrokenChain(FString(TEXT("render target '")) + QVRenderNames::TexName(Missing) + TEXT("' was never made."));
                Break();
                return true;
            }
            if (!Link->IsReadyToRender())
            {
                continue;
            }
            // PauseAfterSeconds is a point in time on the FPlatformTime clock, not a length of
            // time. The NumRun check lets at least one ready link run per call, so even a late
            // call makes progress.
            if (NumRun > 0 && PauseAfterSeconds > 0.0 && FPlatformTime::Seconds() >= PauseAfterSeconds)
            {
                bPaused = true;
                break;
            }
            ++NumRun;
            switch (Link->Render())
            {
            case EQuorvinRenderChainLinkReply::Processing:
                break;
            case EQuorvinRenderChainLinkReply::Done:
                Finished.Add(Index);
                break;
            case EQuorvinRenderChainLinkReply::Broken:
                Break();
                return true;
            }
        }
        // Removal goes from the back, so each stored index still points at its link.
        for (int32 Index = Finished.Num() - 1; Index >= 0; --Index)
        {
            ChainLinks.RemoveAt(Finished[Index]);
        }
        bRemovedAny = Finished.Num() > 0;
    }
    if (ChainLinks.Num() > 0)
    {
        return false;
    }
    bPaused = false;
    // Only a complete run clears the first-run mark and counts toward NumTimesRendered.
    bIsFirstRun = false;
    ++NumTimesRendered;
    return true;
}

void UQVRenderChain::PruneTextures() { PruneTexturesKeepingDrawn(TSet<EQVTexName>()); }

void UQVRenderChain::PruneTexturesKeepingDrawn(const TSet<EQVTexName>& StillShown)
{
    TSet<EQVTexName> Keep;
    TSet<EQVTexName> ReadByLinks;
    for (const UQVRenderChainLink* Link : ChainLinks)
    {
        if (Link != nullptr)
        {
            Keep.Append(Link->GetRenderTexSet());
            ReadByLinks.Append(Link->GetOptionalTexSet());
        }
    }
    // A kept target that a pending link reads must hold a drawn image, or that link would wait
    // for it for ever; the others (the afterimage's previous images) are kept as they are.
    for (EQVTexName Name : StillShown)
    {
        const UQVRenderTexture* Tex = GetTex(Name);
        // A shown target that has drawn is kept. One that has not drawn is dropped when a pending
        // link reads it as optional, because that link would otherwise wait on it.
        if (Tex != nullptr && (Tex->HasRendered() || !ReadByLinks.Contains(Name)))
        {
            Keep.Add(Name);
        }
    }
    PruneTexturesNotInSet(Keep);
}

void UQVRenderChain::PruneTexturesNotInSet(const TSet<EQVTexName>& Keep)
{
    TArray<EQVTexName> Dropped;
    for (const TPair<EQVTexName, UQVRenderTexture*>& Entry : TexMap)
    {
        if (!Keep.Contains(Entry.Key))
        {
            Dropped.Add(Entry.Key);
        }
    }
    for (EQVTexName Name : Dropped)
    {
        if (UQVRenderTexture* Tex = GetTex(Name))
        {
            // The texture's resource is released as well as its map entry being removed.
            Tex->ReleaseTextureResource();
        }
        TexMap.Remove(Name);
    }
}

void UQVRenderChain::ReleaseTextureResources(const TArray<UTexture2D*>& SharedTextures)
{
    if (UQVDataTexturePack* Pack = DataTextures)
    {
        for (UTexture2D** Texture : {&Pack->FGColorTexture, &Pack->BGColorTexture, &Pack->GlyphHeadersTexture, &Pack->GlyphCoordsTexture,
                                     &Pack->RectangleCoordsTexture, &Pack->RectangleColorsTexture, &Pack->ExtraCellDataTexture})
        {
            TextureUtils::DeleteTextureData(*Texture);
            *Texture = nullptr;
        }
        for (UTexture2D* Page : Pack->FontAtlasTextures)
        {
            if (SharedTextures.Contains(Page))
            {
                break;
            }
            TextureUtils::DeleteTextureData(Page);
        }
        // Pages found in SharedTextures are never deleted here. The chain then lets go of the
        // pack.
        Pack->FontAtlasTextures.Empty();
        DataTextures = nullptr;
    }
    for (const TPair<EQVTexName, UQVRenderTexture*>& Entry : TexMap)
    {
        if (Entry.Value != nullptr)
        {
            Entry.Value->ReleaseTextureResource();
        }
    }
    TexMap.Empty();
    ChainLinks.Empty();
    // The cells kept for the next draws may be this chain's: they hold its textures' images. The
    // chain's draws still queued for the rendering thread keep cells again as they run, so those
    // are let go once the draws are done too.
    QVCellShading::FCellSet::ForgetKept();
    ENQUEUE_RENDER_COMMAND(QVForgetKeptCells)([](FRHICommandListImmediate&) { QVCellShading::FCellSet::ForgetKept(); });
}

bool UQVRenderChain::SwapTargets(EQVTexName A, EQVTexName B)
{
    UQVRenderTexture* TexA = GetTex(A);
    UQVRenderTexture* TexB = GetTex(B);
    if (TexA == nullptr || TexB == nullptr)
    {
        return false;
    }
    // Only the render targets held by the two entries change places; the map and the wrapper
    // objects stay. After the swap, GetTarget(A) returns what GetTarget(B) returned before.
    Swap(TexA->Tex, TexB->Tex);
    return true;
}
