#pragma once

// The host's demonstration widget, shown until the terminal widget takes its place: a framed
// window with an image of a render target that a material fills every tick, three boxes that the
// keyboard focus moves between (Tab and the arrow keys, or a click), and a strip where typed
// characters appear as coloured blocks (Backspace removes the last).

#include "CoreMinimal.h"
#include "Blueprint/UserWidget.h"
#include "Styling/SlateBrush.h"
#include "HostDemoWidget.generated.h"

class SBorder;
class SCanvas;
class SColorBlock;
class UMaterial;
class UMaterialInstanceDynamic;
class UTextureRenderTarget2D;

UCLASS()
class UQuorvinHostDemoWidget : public UUserWidget
{
    GENERATED_BODY()

public:
    UQuorvinHostDemoWidget();

    static constexpr int32 NumFocusBoxes = 3;
    static constexpr int32 MaxTypedBlocks = 4 * 40;

    /** The typed-strip area in slate units (from the widget's top-left corner). */
    static FVector2D TypedStripPosition() { return FVector2D(40.0, 330.0); }
    static FVector2D TypedStripSize() { return FVector2D(40 * 16.0, 4 * 24.0); }

    int32 GetFocusedBox() const { return FocusedBox; }
    int32 GetNumTypedBlocks() const { return TypedColors.Num(); }

    void NativeConstruct() override;
    void NativeDestruct() override;
    void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;
    FReply NativeOnKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent) override;
    FReply NativeOnKeyChar(const FGeometry& InGeometry, const FCharacterEvent& InCharEvent) override;
    FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
    void ReleaseSlateResources(bool bReleaseChildren) override;

protected:
    TSharedRef<SWidget> RebuildWidget() override;

private:
    void SetFocusedBox(int32 Index);
    void RebuildTypedStrip();

    UPROPERTY(Transient)
    TObjectPtr<UTextureRenderTarget2D> PatternTarget;

    UPROPERTY(Transient)
    TObjectPtr<UMaterial> PatternMaterial;

    UPROPERTY(Transient)
    TObjectPtr<UMaterialInstanceDynamic> PatternInstance;

    FSlateBrush FrameBrush;
    FSlateBrush PatternBrush;
    FSlateBrush BoxBrushes[NumFocusBoxes];
    TSharedPtr<SBorder> FocusBoxes[NumFocusBoxes];
    TSharedPtr<SCanvas> TypedStrip;
    TArray<FLinearColor> TypedColors;
    int32 FocusedBox = 0;
    float Time = 0.0f;
};
