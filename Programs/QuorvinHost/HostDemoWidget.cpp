/*
 * Builds and drives the demonstration widget. RebuildWidget lays out a background colour, a padded
 * frame and a canvas holding the pattern image, the focus boxes and the typed strip.
 * NativeConstruct creates the render target and plasma material once, and NativeTick redraws the
 * target with the elapsed time each tick. Key, character and click handlers change only FocusedBox
 * and TypedColors, then call SetFocusedBox or RebuildTypedStrip to refresh the widgets. Those two
 * helpers skip widgets that are not built yet or were released, so the state they read survives a
 * rebuild.
 */
#include "HostDemoWidget.h"

#include "CanvasTypes.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Widgets/Colors/SColorBlock.h"
#include "Widgets/Images/SImage.h"
#include "Widgets/Layout/SBorder.h"
#include "Widgets/Layout/SSpacer.h"
#include "Widgets/SCanvas.h"
#include "Widgets/SOverlay.h"

#include <cmath>

namespace
{
constexpr int32 PatternWidth = 384;
constexpr int32 PatternHeight = 240;
const FLinearColor FocusedColor(1.0f, 0.85f, 0.1f);
const FLinearColor UnfocusedColor(0.25f, 0.25f, 0.3f);

/** Moving colour bands: the material the demonstration fills its render target with. */
void PlasmaKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    // Wave is a sum of three sines, so it lies in [-3, 3] and Level in [0, 1]. With Wave 0 and the
    // tint set in NativeConstruct (1, 0.6, 0.9), the texel is (0.5, 0.3, 0.675).
    const float Time = Context.GetScalar(FName(TEXT("Time")));
    const FLinearColor Tint = Context.GetVector(FName(TEXT("Tint")));
    const float V = Context.PixelV(Y);
    for (int32 X = X0; X < X1; ++X)
    {
        const float U = Context.PixelU(X);
        const float Wave = std::sin(U * 9.0f + Time) + std::sin(V * 7.0f - Time * 1.3f) + std::sin((U + V) * 5.0f + Time * 0.7f);
        const float Level = 0.5f + Wave / 6.0f;
        OutRow[X - X0] = FLinearColor(Level * Tint.R, (1.0f - Level) * Tint.G, 0.5f * Tint.B + 0.5f * Level * Tint.B, 1.0f);
    }
}

/** A colour of its own for every character. */
FLinearColor ColorForCharacter(TCHAR Char)
{
    // Each of the three top bytes of the product, divided by 320 and raised by 0.2, gives a
    // channel between 0.2 and about 0.997. The same character therefore always gets the same
    // colour, and it is never near black.
    const uint32 Hash = static_cast<uint32>(Char) * 2654435761u;
    return FLinearColor(0.2f + ((Hash >> 8) & 0xFF) / 320.0f, 0.2f + ((Hash >> 16) & 0xFF) / 320.0f,
                        0.2f + ((Hash >> 24) & 0xFF) / 320.0f, 1.0f);
}

FVector2D FocusBoxPosition(int32 Index)
{
    // Boxes stack 85 units apart: y is 40, 125 and 210, and each is 70 tall.
    return FVector2D(470.0, 40.0 + Index * 85.0);
}

const FVector2D FocusBoxSize(220.0, 70.0);
} // namespace

UQuorvinHostDemoWidget::UQuorvinHostDemoWidget()
{
    // Without this the widget takes no keyboard focus, so the key and character handlers below
    // would not run.
    bIsFocusable = true;
    SetCursor(EMouseCursor::Crosshairs);
}

TSharedRef<SWidget> UQuorvinHostDemoWidget::RebuildWidget()
{
    // The brushes are members because the images and borders keep pointers to them, so they must
    // live as long as those widgets.
    FrameBrush.DrawAs = ESlateBrushDrawType::Border;
    FrameBrush.ImageSize = FVector2D(32.0, 32.0);
    FrameBrush.Margin = FMargin(0.25f);
    PatternBrush.DrawAs = ESlateBrushDrawType::Image;
    PatternBrush.ImageSize = FVector2D(PatternWidth, PatternHeight);
    PatternBrush.SetResourceObject(PatternTarget);

    TSharedRef<SCanvas> Canvas = SNew(SCanvas);
    Canvas->AddSlot().Position(FVector2D(40.0, 40.0)).Size(PatternBrush.ImageSize)[SNew(SImage).Image(&PatternBrush)];
    for (int32 Index = 0; Index < NumFocusBoxes; ++Index)
    {
        // Each box copies the frame brush but uses a slightly smaller margin.
        BoxBrushes[Index] = FrameBrush;
        BoxBrushes[Index].Margin = FMargin(0.2f);
        FocusBoxes[Index] = SNew(SBorder)
                                .BorderImage(&BoxBrushes[Index])
                                .BorderBackgroundColor(UnfocusedColor)
                                .Padding(FMargin(10.0f))[SNew(SColorBlock).Color(FLinearColor(0.1f, 0.3f + 0.2f * Index, 0.6f))];
        Canvas->AddSlot().Position(FocusBoxPosition(Index)).Size(FocusBoxSize)[FocusBoxes[Index].ToSharedRef()];
    }
    TypedStrip = SNew(SCanvas);
    Canvas->AddSlot().Position(TypedStripPosition()).Size(TypedStripSize())[TypedStrip.ToSharedRef()];

    TSharedRef<SOverlay> Root = SNew(SOverlay);
    Root->AddSlot(0)[SNew(SColorBlock).Color(FLinearColor(0.01f, 0.015f, 0.06f))];
    Root->AddSlot(1).Padding(FMargin(12.0f))[SNew(SBorder).BorderImage(&FrameBrush).BorderBackgroundColor(FLinearColor(0.1f, 0.8f, 0.9f))
                                             [SNew(SSpacer)]];
    Root->AddSlot(2)[Canvas];
    // These reapply the kept focus index and typed colours to the freshly built widgets.
    SetFocusedBox(FocusedBox);
    RebuildTypedStrip();
    return Root;
}

void UQuorvinHostDemoWidget::NativeConstruct()
{
    if (PatternTarget == nullptr)
    {
        PatternTarget = NewObject<UTextureRenderTarget2D>(this);
        PatternTarget->InitAutoFormat(PatternWidth, PatternHeight);
        PatternMaterial = NewObject<UMaterial>(this);
        PatternMaterial->Kernel = &PlasmaKernel;
        PatternInstance = UMaterialInstanceDynamic::Create(PatternMaterial, this);
        PatternInstance->SetVectorParameterValue(FName(TEXT("Tint")), FLinearColor(1.0f, 0.6f, 0.9f));
    }
    // This is set again on every construct because NativeDestruct clears it, and RebuildWidget may
    // have run while PatternTarget was still null.
    PatternBrush.SetResourceObject(PatternTarget);
}

void UQuorvinHostDemoWidget::NativeDestruct()
{
    PatternBrush.SetResourceObject(nullptr);
}

void UQuorvinHostDemoWidget::ReleaseSlateResources(bool bReleaseChildren)
{
    Super::ReleaseSlateResources(bReleaseChildren);
    // Dropping these references lets the Slate widgets be freed. The helpers check IsValid, so
    // they do nothing until RebuildWidget runs again.
    if (bReleaseChildren)
    {
        for (TSharedPtr<SBorder>& Box : FocusBoxes)
        {
            Box = nullptr;
        }
        TypedStrip = nullptr;
    }
}

void UQuorvinHostDemoWidget::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
    // Time keeps advancing before the material exists, so the pattern does not restart from zero
    // once it appears.
    Time += InDeltaTime;
    if (PatternInstance == nullptr)
    {
        return;
    }
    PatternInstance->SetScalarParameterValue(FName(TEXT("Time")), Time);
    FCanvas Canvas(PatternTarget->GameThread_GetRenderTargetResource(), GetWorld());
    Canvas.DrawItem(FCanvasTileItem(FVector2D(0.0, 0.0), PatternInstance, FVector2D(PatternWidth, PatternHeight)));
    Canvas.Flush_GameThread();
}

void UQuorvinHostDemoWidget::SetFocusedBox(int32 Index)
{
    // This wraps in both directions, since C++ % keeps the sign: index -1 gives (-1 + 3) % 3 = 2,
    // and index 3 gives 0.
    FocusedBox = (Index % NumFocusBoxes + NumFocusBoxes) % NumFocusBoxes;
    for (int32 Box = 0; Box < NumFocusBoxes; ++Box)
    {
        if (FocusBoxes[Box].IsValid())
        {
            FocusBoxes[Box]->SetBorderBackgroundColor(Box == FocusedBox ? FocusedColor : UnfocusedColor);
            FocusBoxes[Box]->Invalidate(EInvalidateWidgetReason::Paint);
        }
    }
}

void UQuorvinHostDemoWidget::RebuildTypedStrip()
{
    if (!TypedStrip.IsValid())
    {
        return;
    }
    TypedStrip->ClearChildren();
    for (int32 Index = 0; Index < TypedColors.Num(); ++Index)
    {
        // Blocks fill 40 per row on a 16 by 24 grid. Index 41 goes to (16, 24), and the 160-block
        // limit fills the four rows of TypedStripSize.
        const FVector2D Position((Index % 40) * 16.0, (Index / 40) * 24.0);
        TypedStrip->AddSlot().Position(Position).Size(FVector2D(14.0, 20.0))[SNew(SColorBlock).Color(TypedColors[Index])];
    }
}

FReply UQuorvinHostDemoWidget::NativeOnKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent)
{
    const FKey Key = InKeyEvent.GetKey();
    // Shift reverses Tab or Down, which lets Shift+Tab move backwards.
    if (Key == EKeys::Tab || Key == EKeys::Down)
    {
        SetFocusedBox(FocusedBox + (InKeyEvent.IsShiftDown() ? -1 : 1));
        return FReply::Handled();
    }
    if (Key == EKeys::Up)
    {
        SetFocusedBox(FocusedBox - 1);
        return FReply::Handled();
    }
    // On an empty strip, Backspace falls through unhandled.
    if (Key == EKeys::BackSpace && TypedColors.Num() > 0)
    {
        TypedColors.Pop();
        RebuildTypedStrip();
        return FReply::Handled();
    }
    return FReply::Unhandled();
}

FReply UQuorvinHostDemoWidget::NativeOnKeyChar(const FGeometry& InGeometry, const FCharacterEvent& InCharEvent)
{
    const TCHAR Char = InCharEvent.GetCharacter();
    // Control characters such as Backspace, Tab and Enter add no block, and nothing is added once
    // the strip is full.
    if (Char < 32 || TypedColors.Num() >= MaxTypedBlocks)
    {
        return FReply::Unhandled();
    }
    TypedColors.Add(ColorForCharacter(Char));
    RebuildTypedStrip();
    return FReply::Handled();
}

FReply UQuorvinHostDemoWidget::NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
    for (int32 Index = 0; Index < NumFocusBoxes; ++Index)
    {
        // This hit-test uses the last painted geometry in screen space, and the first box under
        // the pointer wins.
        if (FocusBoxes[Index].IsValid() && FocusBoxes[Index]->GetCachedGeometry().IsUnderLocation(InMouseEvent.GetScreenSpacePosition()))
        {
            SetFocusedBox(Index);
            return FReply::Handled();
        }
    }
    return FReply::Unhandled();
}
