/*
 * Shows a render target as a Slate image overlay on the game viewport, placed at the screen-space
 * top-left corner of the screen mesh over a black background that covers the whole viewport.
 * BuildViewportWidgets must run first: AddScreenImageToViewport returns while the weak widget is
 * invalid, and UpdateViewportWidgets returns while the image slot is null. Add and remove share
 * the bScreenImageInViewport flag, so repeated calls of either one add or remove the overlay at
 * most once. UpdateViewportWidgets converts pixel sizes and positions into Slate units by dividing
 * by the viewport scale.
 */
#include "Actors/QuorvinActor.h"

#include "Blueprint/WidgetLayoutLibrary.h"
#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Kismet/GameplayStatics.h"
#include "QuorvinBlueprintFunctionLibrary.h"
#include "Widgets/Colors/SColorBlock.h"
#include "Widgets/Images/SImage.h"
#include "Widgets/SWeakWidget.h"

namespace
{
/** Above ordinary user-interface content: ten below the largest 32-bit integer. */
constexpr int32 OverlayZOrder = 2147483637;

UGameViewportClient* GameViewport()
{
    return GEngine != nullptr ? GEngine->GameViewport.Get() : nullptr;
}
} // namespace

void AQuorvinActor::BuildViewportWidgets()
{
    // Hit-test invisible, so the overlay never takes pointer hits from the content beneath it; it
    // starts with render opacity 0, so it draws nothing while it keeps that value.
    ViewportCanvas = SNew(SCanvas).Visibility(EVisibility::HitTestInvisible);
    ViewportCanvas->SetRenderOpacity(0.0f);
    // The viewport is given this weak wrapper rather than the canvas, and the same wrapper must be
    // passed to remove it.
    ViewportWeakWidget = SNew(SWeakWidget).PossiblyNullContent(ViewportCanvas);
    // The background slot is added before the image slot, so the image paints over the black fill.
    ViewportCanvas->AddSlot()
        .HAlign(HAlign_Fill)
        .VAlign(VAlign_Fill)
        .Expose(ViewportBackgroundSlot)[SNew(SColorBlock).Color(FLinearColor::Black)];
    // Image draw type stretches the render target over whatever size the slot is given, not its
    // native size.
    ViewportImageBrush.DrawAs = ESlateBrushDrawType::Image;
    ViewportImage = SNew(SImage).Image(&ViewportImageBrush).Visibility(EVisibility::HitTestInvisible);
    ViewportCanvas->AddSlot().HAlign(HAlign_Left).VAlign(VAlign_Top).Expose(ViewportImageSlot)[ViewportImage.ToSharedRef()];
}

void AQuorvinActor::AddScreenImageToViewport()
{
    UGameViewportClient* Viewport = GameViewport();
    // The flag stops a second add of the same widget.
    if (bScreenImageInViewport || !ViewportWeakWidget.IsValid() || Viewport == nullptr)
    {
        return;
    }
    bScreenImageInViewport = true;
    Viewport->AddViewportWidgetContent(ViewportWeakWidget.ToSharedRef(), OverlayZOrder);
}

void AQuorvinActor::RemoveScreenImageFromViewport()
{
    if (!bScreenImageInViewport || !ViewportWeakWidget.IsValid())
    {
        return;
    }
    // The flag is cleared even when no viewport is left, so a later add can run again.
    bScreenImageInViewport = false;
    if (UGameViewportClient* Viewport = GameViewport())
    {
        Viewport->RemoveViewportWidgetContent(ViewportWeakWidget.ToSharedRef());
    }
}

void AQuorvinActor::UpdateViewportWidgets(UTextureRenderTarget2D* RenderTarget)
{
    if (RenderTarget == nullptr || ViewportImageSlot == nullptr)
    {
        return;
    }
    const float Scale = UWidgetLayoutLibrary::GetViewportScale(this);
    // Written as a negated test so that zero, negative and NaN scales all return, since 1/Scale is
    // taken below.
    if (!(Scale > 0.0f))
    {
        return;
    }
    const int32 Width = static_cast<int32>(RenderTarget->GetSurfaceWidth());
    const int32 Height = static_cast<int32>(RenderTarget->GetSurfaceHeight());
    if (Width <= 0 || Height <= 0)
    {
        return;
    }
    ViewportImageBrush.SetResourceObject(RenderTarget);
    ViewportImageBrush.SetImageSize(FVector2D(Width, Height));
    const FVector2D Viewport = UQuorvinBPFL::GetViewportSize(this);
    const double Inverse = 1.0 / Scale;
    // Example: a 1920x1080 viewport at scale 1.5 with a 640x360 target gives Inverse 0.667, a
    // height-fit scale of 1080/360*0.667 = 2.0, and caps of 1280 by 720 Slate units.
    const FIntPoint ImageSize = UQuorvinBPFL::ConstrainedScaleAndClamp(Width, Height, static_cast<float>(Viewport.Y / Height * Inverse),
                                                                       static_cast<int32>(Viewport.X * Inverse),
                                                                       static_cast<int32>(Viewport.Y * Inverse));
    const FVector2D Corner = GetScreenSpaceLocationOfTopLeftCornerOfScreenMesh();
    ViewportImageSlot->SetSize(FVector2D(ImageSize.X, ImageSize.Y));
    // The projected corner is in viewport pixels, so it is also scaled into Slate units.
    ViewportImageSlot->SetPosition(Corner * Inverse);
    ViewportBackgroundSlot->SetSize(Viewport * Inverse);
    ViewportBackgroundSlot->SetPosition(FVector2D(0.0, 0.0));
}

FVector2D AQuorvinActor::GetScreenSpaceLocationOfTopLeftCornerOfScreenMesh() const
{
    // Any missing piece yields (0,0), so the image is placed at the top-left of the viewport.
    const FQVScreenMeshData* Record = GetScreenMeshData(UsingData.Widget.Get());
    UStaticMeshComponent* Mesh = UsingData.Mesh.Get();
    APlayerController* Player = GetUsingPlayerController();
    if (Record == nullptr || Mesh == nullptr || Player == nullptr)
    {
        return FVector2D(0.0, 0.0);
    }
    const FVector Size = UQuorvinBPFL::GetAbsoluteMeshSize(Mesh, -1);
    FVector Offset;
    // The offset is half the mesh extent along the two axes of the pair, toward the corner in mesh
    // space. For example, XZ with extents 200 and 100 gives (-100, 0, 50); pairs not listed use Y
    // and Z.
    switch (Record->SizeAxisPair)
    {
    case EQuorvinAxisPair::XZ:
        Offset = FVector(-Size.X / 2, 0.0, Size.Z / 2);
        break;
    case EQuorvinAxisPair::YX:
        Offset = FVector(Size.X / 2, -Size.Y / 2, 0.0);
        break;
    case EQuorvinAxisPair::XY:
        Offset = FVector(-Size.X / 2, Size.Y / 2, 0.0);
        break;
    default:
        Offset = FVector(0.0, -Size.Y / 2, Size.Z / 2);
        break;
    }
    // The offset is rotated by the component's rotation before it is added, so the corner follows
    // a rotated mesh.
    const FVector Corner = Mesh->GetComponentLocation() + Mesh->GetComponentQuat().RotateVector(Offset);
    FVector2D Projected(0.0, 0.0);
    // The result of the projection is ignored; if it fails, Projected keeps its (0,0) start.
    UGameplayStatics::ProjectWorldToScreen(Player, Corner, Projected, true);
    return Projected;
}
