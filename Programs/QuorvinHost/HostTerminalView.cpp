/*
 * Shows a terminal's image in a UMG widget. RebuildWidget layers a brush-driven image over a black
 * block, and each NativeTick records the widget's pixel size and points the brush at the image the
 * terminal published. Key down, key up and character events are handed to the terminal, and are
 * unhandled when it has none. NativeDestruct drops the image and the terminal.
 */
#include "HostTerminalView.h"

#include "Engine/TextureRenderTarget2D.h"
#include "HostTerminal.h"
#include "Widgets/Colors/SColorBlock.h"
#include "Widgets/Images/SImage.h"
#include "Widgets/SOverlay.h"

UQuorvinHostTerminalView::UQuorvinHostTerminalView()
{
    bIsFocusable = true;
}

TSharedRef<SWidget> UQuorvinHostTerminalView::RebuildWidget()
{
    ScreenBrush.DrawAs = ESlateBrushDrawType::Image;
    TSharedRef<SOverlay> Root = SNew(SOverlay);
    Root->AddSlot(0)[SNew(SColorBlock).Color(FLinearColor::Black)];
    // The image reads ScreenBrush by pointer, so NativeTick's changes to the brush show without a
    // rebuild.
    Root->AddSlot(1)[SNew(SImage).Image(&ScreenBrush)];
    return Root;
}

void UQuorvinHostTerminalView::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
    const FVector2D Size = MyGeometry.GetAbsoluteSize();
    PixelSize = FIntPoint(FMath::RoundToInt(Size.X), FMath::RoundToInt(Size.Y));
    UTextureRenderTarget2D* Image = Terminal != nullptr ? Terminal->GetPublishedImage() : nullptr;
    // Nothing is drawn until the first image is published: the black background shows.
    ScreenBrush.SetResourceObject(Image);
    ScreenBrush.DrawAs = Image != nullptr ? ESlateBrushDrawType::Image : ESlateBrushDrawType::NoDrawType;
    ScreenBrush.ImageSize = MyGeometry.GetLocalSize();
}

FReply UQuorvinHostTerminalView::NativeOnKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent)
{
    return Terminal != nullptr && Terminal->HandleKey(FQVKeyEvent(InKeyEvent), false) ? FReply::Handled() : FReply::Unhandled();
}

FReply UQuorvinHostTerminalView::NativeOnKeyUp(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent)
{
    // The true argument marks a key release.
    return Terminal != nullptr && Terminal->HandleKey(FQVKeyEvent(InKeyEvent), true) ? FReply::Handled() : FReply::Unhandled();
}

FReply UQuorvinHostTerminalView::NativeOnKeyChar(const FGeometry& InGeometry, const FCharacterEvent& InCharEvent)
{
    return Terminal != nullptr && Terminal->HandleKey(FQVKeyEvent(InCharEvent), false) ? FReply::Handled() : FReply::Unhandled();
}

void UQuorvinHostTerminalView::NativeDestruct()
{
    // Clears the brush's texture reference, and with Terminal null, later key events stay
    // unhandled.
    ScreenBrush.SetResourceObject(nullptr);
    Terminal = nullptr;
}
