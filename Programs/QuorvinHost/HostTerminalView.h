#pragma once

// Shows the demonstration terminal in the game viewport until the terminal widget takes its place:
// the image the terminal's renderer published last, stretched over the widget, and the keys the
// widget receives handed to the terminal.

#include "CoreMinimal.h"
#include "Blueprint/UserWidget.h"
#include "Styling/SlateBrush.h"
#include "HostTerminalView.generated.h"

class FHostTerminal;

UCLASS()
class UQuorvinHostTerminalView : public UUserWidget
{
    GENERATED_BODY()

public:
    UQuorvinHostTerminalView();

    /** The terminal shown and fed; it outlives the widget. */
    void SetTerminal(FHostTerminal* InTerminal) { Terminal = InTerminal; }

    /** The widget's size in pixels at its last tick; (0, 0) before the first. */
    FIntPoint GetPixelSize() const { return PixelSize; }

    void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;
    FReply NativeOnKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent) override;
    FReply NativeOnKeyUp(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent) override;
    FReply NativeOnKeyChar(const FGeometry& InGeometry, const FCharacterEvent& InCharEvent) override;
    void NativeDestruct() override;

protected:
    TSharedRef<SWidget> RebuildWidget() override;

private:
    FHostTerminal* Terminal = nullptr;
    FSlateBrush ScreenBrush;
    FIntPoint PixelSize = FIntPoint(0, 0);
};
