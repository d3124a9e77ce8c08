/*
 * Makes render chain links by product, checks their inputs and creates their targets on the chain.
 * Create picks the link class for a product. Init binds the renderer and chain, runs ExtraInit,
 * then adds each target in RenderTexSet, sized by QVRenderSizes and given the theme's material or
 * the terminal default. Before each draw the chain asks IsReadyToRender, which needs every target
 * present and ready and every existing optional input drawn. The base Render only reports a broken
 * chain and returns Broken.
 */
#include "Rendering/QVRenderChainLink.h"

#include "CoreGlobals.h"
#include "Debug/QVLogUtils.h"
#include "Engine/AssetLoading.h"
#include "Materials/Material.h"
#include "Rendering/Links/QVRenderChainLink_Afterimage.h"
#include "Rendering/Links/QVRenderChainLink_Cells.h"
#include "Rendering/Links/QVRenderChainLink_CellsOpacityMask.h"
#include "Rendering/Links/QVRenderChainLink_Glow.h"
#include "Rendering/Links/QVRenderChainLink_MasterScreen.h"
#include "Rendering/Links/QVRenderChainLink_Rectangles.h"
#include "Rendering/QVDataTexturePack.h"
#include "Rendering/QVRenderChain.h"
#include "Rendering/QVRenderChainHost.h"
#include "Rendering/QVRenderSizes.h"
#include "Rendering/QVRenderTexture.h"
#include "Rendering/QVTerminalMaterials.h"
#include "Themes/QuorvinTheme.h"

IQVRenderChainHost* QVRenderChainHost::Get(UObject* Object)
{
    // Null, invalid or pending-kill objects give null, and so do objects that do not implement the
    // host interface.
    return ::IsValid(Object) ? dynamic_cast<IQVRenderChainHost*>(Object) : nullptr;
}

UQVRenderChainLink* UQVRenderChainLink::Create(EQVRenderProduct Product, UQVRenderChain* InChain)
{
    UClass* Class = nullptr;
    switch (Product)
    {
    case EQVRenderProduct::MasterScreen:
        Class = UQVRenderChainLink_MasterScreen::StaticClass();
        break;
    case EQVRenderProduct::Rectangles:
        Class = UQVRenderChainLink_Rectangles::StaticClass();
        break;
    case EQVRenderProduct::Cells:
        Class = UQVRenderChainLink_Cells::StaticClass();
        break;
    case EQVRenderProduct::Glow:
        Class = UQVRenderChainLink_Glow::StaticClass();
        break;
    case EQVRenderProduct::Afterimage:
        Class = UQVRenderChainLink_Afterimage::StaticClass();
        break;
    case EQVRenderProduct::CellsOpacityMask:
        Class = UQVRenderChainLink_CellsOpacityMask::StaticClass();
        break;
    default:
        QVLogUtils::Warning(TEXT("UQVRenderChainLink::Create() :: Render product enume type unhandled!"));
        return nullptr;
    }
    // Links are outered to their chain, or to the transient package when no chain is given.
    return NewObject<UQVRenderChainLink>(InChain ? static_cast<UObject*>(InChain) : GetTransientPackage(), Class);
}

IQVRenderChainHost* UQVRenderChainLink::GetHost() const { return QVRenderChainHost::Get(Renderer.Get()); }

bool UQVRenderChainLink::IsValid() const
{
    const IQVRenderChainHost* Host = GetHost();
    if (Host == nullptr)
    {
        QVLogUtils::Error(TEXT("UQVRenderChainLink::IsValid() :: Renderer is nullptr."));
        return false;
    }
    if (Host->GetRenderScreen() == nullptr)
    {
        QVLogUtils::Error(TEXT("UQVRenderChainLink::IsValid() :: Renderer->ParentScreen is nullptr."));
        return false;
    }
    const UQVRenderChain* TheChain = Chain.Get();
    if (TheChain == nullptr)
    {
        QVLogUtils::Error(TEXT("UQVRenderChainLink::IsValid() :: Chain is nullptr."));
        return false;
    }
    if (TheChain->DataTextures == nullptr)
    {
        QVLogUtils::Error(TEXT("UQVRenderChainLink::IsValid() :: Chain->DataTextures is nullptr."));
        return false;
    }
    return true;
}

// The theme's material wins when set; otherwise the terminal material at the path is fetched. Glow
// cells share the cell material, and both glow targets share the glow material. Names with no
// material give null, and AddTex then refuses the target.
UMaterialInterface* UQVRenderChainLink::GetMaterialFor(EQVTexName Name, const FQuorvinTheme& Theme)
{
    UMaterial* Override = nullptr;
    const TCHAR* Path = nullptr;
    switch (Name)
    {
    case EQVTexName::Rectangles:
        Override = Theme.DrawRectangleMaterial;
        Path = QVTerminalMaterials::RectanglesPath;
        break;
    case EQVTexName::Cells:
    case EQVTexName::GlowCells:
        Override = Theme.CellMaterial;
        Path = QVTerminalMaterials::CellsPath;
        break;
    case EQVTexName::CellsOpacityMask:
        Override = Theme.OpacityMaskMaterial;
        Path = QVTerminalMaterials::OpacityMaskPath;
        break;
    case EQVTexName::GlowA:
    case EQVTexName::GlowB:
        Override = Theme.GlowMaterial;
        Path = QVTerminalMaterials::GlowPath;
        break;
    case EQVTexName::AfterimageFG_A:
    case EQVTexName::AfterimageFG_B:
    case EQVTexName::AfterimageBG_A:
    case EQVTexName::AfterimageBG_B:
        Override = Theme.AfterimageMaterial;
        Path = QVTerminalMaterials::AfterimagePath;
        break;
    case EQVTexName::MasterScreen:
        Override = Theme.ScreenMasterMaterial;
        Path = QVTerminalMaterials::ScreenMasterPath;
        break;
    default:
        return nullptr;
    }
    if (Override != nullptr)
    {
        return Override;
    }
    return QVTerminalMaterials::Get(Path);
}

void UQVRenderChainLink::Init(UObject* InRenderer, UQVRenderChain* InChain)
{
    Renderer = InRenderer;
    Chain = InChain;
    // An invalid link gets no targets, and Process later finds it invalid and breaks the chain.
    if (!IsValid())
    {
        return;
    }
    // ExtraInit runs before the loop below reads RenderTexSet.
    ExtraInit();
    const FQuorvinTheme& Theme = GetHost()->GetRenderTheme();
    UQVRenderChain* TheChain = Chain.Get();
    for (EQVTexName Name : RenderTexSet)
    {
        const FIntPoint Size = QVRenderSizes::GetRenderSize(Name, TheChain->DataTextures->TermMetrics, TheChain->EffectsOptions);
        // AddTex refuses a null material or a size below 1 by 1, which leaves the target missing.
        // FindMissingTarget then reports it and Process breaks the chain.
        TheChain->AddTex(Name, GetMaterialFor(Name, Theme), Size, true);
    }
}

EQVTexName UQVRenderChainLink::FindMissingTarget() const
{
    const UQVRenderChain* TheChain = Chain.Get();
    for (EQVTexName Name : RenderTexSet)
    {
        // Returns the first name with no target, or the first name of all when there is no chain.
        // It returns END when every target exists or RenderTexSet is empty.
        if (TheChain == nullptr || TheChain->GetTex(Name) == nullptr)
        {
            return Name;
        }
    }
    return EQVTexName::END;
}

bool UQVRenderChainLink::IsReadyToRender()
{
    if (!IsValid())
    {
        return false;
    }
    UQVRenderChain* TheChain = Chain.Get();
    if (!TheChain->TexSetExists(RenderTexSet))
    {
        AlertBrokenChain(FString());
        return false;
    }
    // Required targets must all be ready. Optional inputs hold the link back only when they exist
    // and have not drawn yet.
    return TheChain->TexSetIsReadyToRender(RenderTexSet) && !TheChain->ShouldWaitForTexToRender(OptionalTexSet);
}

void UQVRenderChainLink::AlertBrokenChain(const FString& Reason) const
{
    const FString Text = FString(TEXT("ERROR! BROKEN RENDER CHAIN! (This should never happen!) :: ")) + Reason;
    // The frame counter is appended to the on-screen text.
    QVLogUtils::AddOnScreenDebugMessage(Text + FString::Printf(TEXT("%llu"), static_cast<unsigned long long>(GFrameCounter.load())),
                                        105753689, 5.0f);
    QVLogUtils::Error(Text);
    QVLogUtils::LogStackTrace(ELogVerbosity::Verbose);
}

bool UQVRenderChainLink::AlertIfInvalid() const
{
    if (IsValid())
    {
        return false;
    }
    AlertBrokenChain(FString());
    return true;
}

EQuorvinRenderChainLinkReply UQVRenderChainLink::Render()
{
    // The base class draws nothing: a link with no override of Render breaks the chain on its
    // first turn.
    AlertBrokenChain(FString());
    return EQuorvinRenderChainLinkReply::Broken;
}
