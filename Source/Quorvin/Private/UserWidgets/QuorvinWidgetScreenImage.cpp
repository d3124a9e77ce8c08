// Terminal widget: the Slate tree that shows the rendered terminal image over the window
// background, the screen opacity, the root overlay, the background image or video, the window
// events.

#include "UserWidgets/QuorvinWidget.h"

#include "Debug/QVLogUtils.h"
#include "Engine/AssetLoading.h"
#include "Engine/DataTable.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Materials/MaterialShading.h"
#include "ScreenObjects/QuorvinScreen.h"
#include "Widgets/Images/SImage.h"
#include "Widgets/Layout/SSpacer.h"
#include "Widgets/SOverlay.h"

// The same path is used both to register the built-in kernel and to load the material.
const TCHAR* const UQuorvinWidget::DefaultWindowBackgroundMaterialPath =
    TEXT("Material'/Quorvin/Materials/Widget/M_Quorvin_WindowBackgroundEdges.M_Quorvin_WindowBackgroundEdges'");

namespace
{
// These parameter names are shared by the kernel and by UpdateWindowBackground, which sets their
// values.
const FName NameBGColor(TEXT("BGColor"));
const FName NameScreenSize(TEXT("ScreenSize"));
const FName NameWindowSize(TEXT("WindowSize"));

/**
 * The default window background: the theme's background colour on the edges of the window that
 * the terminal image (at the top-left, ScreenSize pixels) leaves uncovered; transparent under it.
 */
void WindowBackgroundEdgesKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    // ScreenSize and WindowSize carry their sizes in the R and G channels. Window-space position
    // is PixelU or PixelV times the window size, so with a 640x480 screen, a pixel at window x=700
    // gets BGColor and one at (100, 100) is transparent.
    const FLinearColor Color = Context.GetVector(NameBGColor);
    const FLinearColor Screen = Context.GetVector(NameScreenSize);
    const FLinearColor Window = Context.GetVector(NameWindowSize);
    const float WindowY = Context.PixelV(Y) * Window.G;
    for (int32 X = X0; X < X1; ++X)
    {
        const float WindowX = Context.PixelU(X) * Window.R;
        const bool bUnderScreen = WindowX < Screen.R && WindowY < Screen.G;
        OutRow[X - X0] = bUnderScreen ? FLinearColor(0.0f, 0.0f, 0.0f, 0.0f) : Color;
    }
}

UMaterialInterface* LoadDefaultWindowBackgroundMaterial()
{
    // The kernel is registered only when nothing is registered under the path yet, so repeated
    // loads don't register it twice.
    if (FContentMount::FindRegisteredAsset(UQuorvinWidget::DefaultWindowBackgroundMaterialPath) == nullptr)
    {
        UMaterial::RegisterMaterial(UQuorvinWidget::DefaultWindowBackgroundMaterialPath, &WindowBackgroundEdgesKernel);
    }
    return Cast<UMaterialInterface>(StaticLoadObject(UMaterial::StaticClass(), nullptr, UQuorvinWidget::DefaultWindowBackgroundMaterialPath));
}

} // namespace

// -------------------------------------------------------------------------------------------------
// Slate tree

TSharedRef<SWidget> UQuorvinWidget::RebuildWidget()
{
    // If the overlay could not be created, an empty spacer is returned instead.
    InitSlateWidgets();
    if (RootOverlay.IsValid())
    {
        return RootOverlay.ToSharedRef();
    }
    return SNew(SSpacer);
}

void UQuorvinWidget::InitSlateWidgets()
{
    // Image sizes start at zero; UpdateSlateScreenImages and UpdateWindowBackground set the real
    // sizes.
    WindowBackgroundBrush.SetImageSize(FVector2D(0.0, 0.0));
    TermScreenBrush.SetImageSize(FVector2D(0.0, 0.0));
    // Slate widgets are created once and reused across rebuilds, while the canvas slots below are
    // recreated on every rebuild.
    if (!WindowBackgroundImage.IsValid())
    {
        WindowBackgroundImage = SNew(SImage).Image(&WindowBackgroundBrush);
    }
    if (!TermScreenImage.IsValid())
    {
        TermScreenImage = SNew(SImage).Image(&TermScreenBrush);
    }
    if (!TermScreenCanvas.IsValid())
    {
        TermScreenCanvas = SNew(SCanvas);
        // HitTestInvisible keeps the canvas and its images out of hit testing.
        TermScreenCanvas->SetVisibility(EVisibility::HitTestInvisible);
    }

    // The background's slot comes first, so it is painted behind the terminal image.
    TermScreenCanvas->ClearChildren();
    WindowBackgroundCanvasSlot = nullptr;
    TermScreenCanvasSlot = nullptr;
    if (WindowBackgroundImage.IsValid())
    {
        // Each slot starts with a spacer; Expose stores the slot pointer so the real image can be
        // attached later.
        TermScreenCanvas->AddSlot().HAlign(HAlign_Left).VAlign(VAlign_Top)[SNew(SSpacer)].Expose(WindowBackgroundCanvasSlot);
    }
    if (TermScreenImage.IsValid())
    {
        TermScreenCanvas->AddSlot().HAlign(HAlign_Left).VAlign(VAlign_Top)[SNew(SSpacer)].Expose(TermScreenCanvasSlot);
    }

    if (!RootOverlay.IsValid())
    {
        RootOverlay = SNew(SOverlay);
    }
    // Clearing the overlay also drops any widgets added through AddWidgetToOverlay; only the
    // canvas is put back, at TermScreenZOrder.
    RootOverlay->ClearChildren();
    RootOverlay->AddSlot(TermScreenZOrder).HAlign(HAlign_Fill).VAlign(VAlign_Fill)[TermScreenCanvas.ToSharedRef()];
}

void UQuorvinWidget::ReleaseSlateResources(bool bReleaseChildren)
{
    Super::ReleaseSlateResources(bReleaseChildren);
    // Everything is released only when children are released too. The raw slot and widget pointers
    // are cleared because they point into the freed Slate tree.
    if (!bReleaseChildren)
    {
        return;
    }
    RootOverlay.Reset();
    TermScreenCanvas.Reset();
    WindowBackgroundImage.Reset();
    TermScreenImage.Reset();
    ResetBrushes();
    WindowBackgroundCanvasSlot = nullptr;
    TermScreenCanvasSlot = nullptr;
    BackgroundImageOrVideoWidget = nullptr;
}

void UQuorvinWidget::ResetBrushes()
{
    WindowBackgroundBrush = FSlateBrush();
    TermScreenBrush = FSlateBrush();
}

void UQuorvinWidget::HideTermScreenCanvas()
{
    if (TermScreenCanvas.IsValid())
    {
        // Hidden keeps the canvas's layout space. The next UpdateSlateScreenImages makes it
        // visible again.
        TermScreenCanvas->SetVisibility(EVisibility::Hidden);
    }
}

// -------------------------------------------------------------------------------------------------
// Rendered frames and the window background

void UQuorvinWidget::OnMasterScreenRendered(UQuorvinRenderer* Renderer, UTextureRenderTarget2D* MasterScreen, bool bThemeChanged)
{
    if (Renderer != nullptr)
    {
        LastDataTextureMetrics = Renderer->GetLastDataTextureMetrics();
    }
    // The theme is handled before the images are updated, so UpdateWindowBackground already uses
    // the material rebuilt with the new colour.
    if (bThemeChanged && RootScreen != nullptr)
    {
        OnTermThemeChanged();
    }
    UpdateSlateScreenImages(MasterScreen);
}

void UQuorvinWidget::UpdateSlateScreenImages(UTextureRenderTarget2D* RenderTarget)
{
    if (!TermScreenCanvas.IsValid() || RenderTarget == nullptr)
    {
        return;
    }
    // The canvas is made visible again on every rendered frame.
    TermScreenCanvas->SetVisibility(EVisibility::HitTestInvisible);
    // In QuorvinActor mode nothing is drawn into this widget's Slate images.
    if (ParentMode == EQuorvinParentMode::QuorvinActor)
    {
        return;
    }
    if (TermScreenCanvasSlot == nullptr || !TermScreenImage.IsValid())
    {
        QVLogUtils::Error(TEXT("ERROR :: QuorvinWidget::UpdateSlateScreenImage() :: Slate images and/or canvas slots are nullptr!"));
        return;
    }
    TermScreenBrush.DrawAs = ESlateBrushDrawType::Image;
    TermScreenBrush.SetResourceObject(RenderTarget);
    const FVector2D ImageSize(RenderTarget->GetSurfaceWidth(), RenderTarget->GetSurfaceHeight());
    TermScreenBrush.SetImageSize(ImageSize);

    // One texture pixel on one screen pixel.
    const float Scale = GetCachedGeometryScale();
    // A 1280x720 target at scale 2 gets a 640x360 slot, which draws at 1280x720 physical pixels.
    TermScreenCanvasSlot->SetSize(Scale > 0.0f ? ImageSize / static_cast<double>(Scale) : ImageSize);
    TermScreenCanvasSlot->AttachWidget(TermScreenImage.ToSharedRef());
    UpdateWindowBackground();
}

void UQuorvinWidget::UpdateWindowBackground()
{
    // Only Viewport and Widget modes draw a window background. Until
    // RebuildWindowBackgroundMaterial has run, WindowBackgroundDynMat is null and nothing is
    // drawn.
    if (ParentMode != EQuorvinParentMode::Viewport && ParentMode != EQuorvinParentMode::Widget)
    {
        return;
    }
    if (WindowBackgroundDynMat == nullptr || WindowBackgroundCanvasSlot == nullptr || !WindowBackgroundImage.IsValid())
    {
        return;
    }
    const FVector2D ScreenSize = TermScreenBrush.GetImageSize();
    // The screen size is truncated to whole pixels before it goes to the material, and ParentSize
    // supplies the window size.
    WindowBackgroundDynMat->SetVectorParameterValue(
        NameScreenSize, FLinearColor(static_cast<float>(static_cast<int32>(ScreenSize.X)), static_cast<float>(static_cast<int32>(ScreenSize.Y)), 0.0f, 1.0f));
    WindowBackgroundDynMat->SetVectorParameterValue(
        NameWindowSize, FLinearColor(static_cast<float>(ParentSize.X), static_cast<float>(ParentSize.Y), 0.0f, 1.0f));

    WindowBackgroundBrush.DrawAs = ESlateBrushDrawType::Image;
    WindowBackgroundBrush.SetResourceObject(WindowBackgroundDynMat);
    const FVector2D WindowSize(ParentSize.X, ParentSize.Y);
    WindowBackgroundBrush.SetImageSize(WindowSize);

    const float Scale = GetCachedGeometryScale();
    WindowBackgroundCanvasSlot->SetSize(Scale > 0.0f ? WindowSize / static_cast<double>(Scale) : WindowSize);
    WindowBackgroundCanvasSlot->AttachWidget(WindowBackgroundImage.ToSharedRef());
}

void UQuorvinWidget::RebuildWindowBackgroundMaterial(const FQuorvinTheme& Theme)
{
    // The theme's own material is used when set, otherwise the built-in edges material. A new
    // dynamic instance owned by this widget is made on every rebuild.
    UMaterialInterface* Material = Theme.WindowBackgroundMaterial;
    if (Material == nullptr)
    {
        Material = LoadDefaultWindowBackgroundMaterial();
    }
    UMaterialInstanceDynamic* Instance = UMaterialInstanceDynamic::Create(Material, this);
    if (Instance == nullptr)
    {
        // If creation fails, the previous instance and its colour stay in use.
        return;
    }
    WindowBackgroundDynMat = Instance;
    WindowBackgroundDynMat->SetVectorParameterValue(NameBGColor, Theme.BGColor);
}

// -------------------------------------------------------------------------------------------------
// Opacity and the root overlay

void UQuorvinWidget::SetTerminalScreenOpacity(float Opacity)
{
    // NaN and negative values give 0.
    const float Clamped = Opacity > 0.0f ? (Opacity < 1.0f ? Opacity : 1.0f) : 0.0f;
    // For example, 1.5 is clamped to 1. The opacity is set only when it actually changes.
    if (TermScreenCanvas.IsValid() && TermScreenCanvas->GetRenderOpacity() != Clamped)
    {
        TermScreenCanvas->SetRenderOpacity(Clamped);
    }
}

float UQuorvinWidget::GetTerminalScreenOpacity() const
{
    return TermScreenCanvas.IsValid() ? TermScreenCanvas->GetRenderOpacity() : 0.0f;
}

void UQuorvinWidget::AddWidgetToOverlay(UUserWidget* Widget, int32 ZIndex)
{
    // TermScreenZOrder is reserved for the terminal canvas. Any widget already at the given ZIndex
    // is removed first and replaced.
    if (!RootOverlay.IsValid() || Widget == nullptr || ZIndex == TermScreenZOrder)
    {
        return;
    }
    RootOverlay->RemoveSlot(ZIndex);
    RootOverlay->AddSlot(ZIndex).HAlign(HAlign_Fill).VAlign(VAlign_Fill)[Widget->TakeWidget()];
}

void UQuorvinWidget::RemoveWidgetFromOverlay(UUserWidget* Widget, int32 ZIndex)
{
    if (!RootOverlay.IsValid() || ZIndex == TermScreenZOrder)
    {
        return;
    }
    // When a widget is given it is removed by its Slate widget and ZIndex is ignored; without one,
    // the slot at ZIndex is removed.
    if (Widget != nullptr)
    {
        if (const TSharedPtr<SWidget> Slate = Widget->GetCachedWidget())
        {
            RootOverlay->RemoveSlot(Slate.ToSharedRef());
        }
        return;
    }
    RootOverlay->RemoveSlot(ZIndex);
}

// -------------------------------------------------------------------------------------------------
// Background image or video

bool UQuorvinWidget::OpenImageOrVideoInBackground(const FString& FilePath)
{
    if (FilePath.IsEmpty())
    {
        return false;
    }
    int32 Dot = INDEX_NONE;
    // The extension is the text after the last dot, upper-cased, so "photo.Png" counts as an
    // image. A path like "dir.v2\file" yields "V2\FILE" and goes to video playback.
    const FString Extension = (FilePath.FindLastChar(TEXT('.'), Dot) ? FilePath.RightChop(Dot + 1) : FilePath).ToUpper();
    static const TCHAR* const ImageExtensions[] = {TEXT("GIF"), TEXT("JPG"), TEXT("JPEG"), TEXT("PNG"),
                                                   TEXT("BMP"), TEXT("WEBP"), TEXT("TIF"), TEXT("TIFF")};
    for (const TCHAR* Image : ImageExtensions)
    {
        if (Extension.Equals(Image, ESearchCase::CaseSensitive))
        {
            return DisplayImageInBackground(FilePath);
        }
    }
    return PlayVideoInBackground(FilePath);
}

void UQuorvinWidget::RemoveBackgroundImageOrVideo()
{
    if (!RootOverlay.IsValid() || BackgroundImageOrVideoWidget == nullptr)
    {
        return;
    }
    // Only the overlay slot that holds the background widget's Slate widget is removed.
    if (const TSharedPtr<SWidget> Slate = BackgroundImageOrVideoWidget->GetCachedWidget())
    {
        RootOverlay->RemoveSlot(Slate.ToSharedRef());
    }
}

// -------------------------------------------------------------------------------------------------
// Render products

UTextureRenderTarget2D* UQuorvinWidget::GetMasterScreenTexture() const
{
    // This returns nullptr when there is no root screen, as does the mask getter below.
    return RootScreen != nullptr ? RootScreen->GetMasterScreenTexture() : nullptr;
}

UTextureRenderTarget2D* UQuorvinWidget::GetScreenOpacityMaskTexture() const
{
    return RootScreen != nullptr ? RootScreen->GetScreenOpacityMaskTexture() : nullptr;
}
