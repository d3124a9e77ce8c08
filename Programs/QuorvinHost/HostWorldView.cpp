/*
 * Draws the player's view into a render target that an image shows across the game viewport, with
 * a two-bar crosshair laid over it on the same canvas. The constructor adds that canvas to the
 * viewport once, and the destructor removes it and lets the target leave the root set. Each Draw
 * resizes the target to the viewport, lays out the image and the crosshair in DPI-scaled units,
 * then renders the world from the player's camera.
 */
#include "HostWorldView.h"

#include "Engine/GameViewportClient.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Widgets/Colors/SColorBlock.h"
#include "Widgets/Images/SImage.h"
#include "WorldViewRenderer.h"

namespace
{
// Bar sizes are in canvas units, which are pixels over the DPI scale.
constexpr double CrossLength = 14.0;
constexpr double CrossThickness = 2.0;
} // namespace

FHostWorldView::FHostWorldView(UGameViewportClient* InViewportClient) : ViewportClient(InViewportClient)
{
    Target = NewObject<UTextureRenderTarget2D>();
    // The root set keeps the target from garbage collection while only this plain class holds it.
    Target->AddToRoot();
    Target->ClearColor = FLinearColor::Black;
    Target->AddressX = TA_Clamp;
    Target->AddressY = TA_Clamp;
    // The target starts at 1x1; the first Draw resizes it to the viewport.
    Target->InitAutoFormat(1, 1);
    Brush.DrawAs = ESlateBrushDrawType::Image;
    Brush.SetResourceObject(Target);
    Canvas = SNew(SCanvas);
    Canvas->AddSlot().Expose(ImageSlot)[SNew(SImage).Image(&Brush)];
    const FLinearColor CrossColor(1.0f, 1.0f, 1.0f, 0.8f);
    Canvas->AddSlot().Expose(CrossAcross)[SNew(SColorBlock).Color(CrossColor)];
    Canvas->AddSlot().Expose(CrossUp)[SNew(SColorBlock).Color(CrossColor)];
    ViewportClient->AddViewportWidgetContent(Canvas.ToSharedRef(), -1);
}

FHostWorldView::~FHostWorldView()
{
    if (ViewportClient != nullptr && Canvas.IsValid())
    {
        ViewportClient->RemoveViewportWidgetContent(Canvas.ToSharedRef());
    }
    Target->RemoveFromRoot();
}

bool FHostWorldView::Draw(const UWorld* World, const APlayerController* Player, const FLinearColor& Sky, bool bCrosshair)
{
    FVector2D Size;
    ViewportClient->GetViewportSize(Size);
    // A viewport of zero size still gets a 1x1 target.
    const int32 SizeX = FMath::Max(static_cast<int32>(Size.X), 1);
    const int32 SizeY = FMath::Max(static_cast<int32>(Size.Y), 1);
    if (Target->SizeX != SizeX || Target->SizeY != SizeY)
    {
        Target->ResizeTarget(SizeX, SizeY);
    }
    // The image, the crosshair and the viewport share one scale: pixels over the DPI scale.
    const double Scale = FMath::Max(static_cast<double>(ViewportClient->GetDPIScale()), 0.01);
    // At 1920x1080 and a DPI scale of 1.5, the image slot covers 1280x720 units, while the brush
    // keeps the target's full pixel size.
    const FVector2D Units(SizeX / Scale, SizeY / Scale);
    Brush.SetImageSize(FVector2D(SizeX, SizeY));
    ImageSlot->SetPosition(FVector2D(0.0, 0.0));
    ImageSlot->SetSize(Units);
    const FVector2D Centre = Units * 0.5;
    // Without the crosshair, the bars are given zero size instead of being removed.
    const double Length = bCrosshair ? CrossLength : 0.0;
    const double Thickness = bCrosshair ? CrossThickness : 0.0;
    // With a centre of (640, 360), a length of 14 and a thickness of 2, the bar across sits at
    // (633, 359) with a size of 14x2.
    CrossAcross->SetPosition(Centre - FVector2D(Length * 0.5, Thickness * 0.5));
    CrossAcross->SetSize(FVector2D(Length, Thickness));
    CrossUp->SetPosition(Centre - FVector2D(Thickness * 0.5, Length * 0.5));
    CrossUp->SetSize(FVector2D(Thickness, Length));

    FWorldViewCamera Camera;
    if (!FWorldViewRenderer::GetPlayerCamera(Player, Camera))
    {
        // The layout above is already done; the false result is folded into the session's bDrawn.
        return false;
    }
    return FWorldViewRenderer::Render(World, Camera, Target, Sky);
}
