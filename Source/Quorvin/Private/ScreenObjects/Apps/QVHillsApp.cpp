/*
 * A parallax demo. Initialisation fills four layers: three of green hills and one of white clouds,
 * each hill with a random width, height and shade. Each tick moves every layer by its own speed in
 * whole columns and wraps hills that leave the area. Rendering draws each hill as a filled ellipse
 * placed by its layer's base height and its index slot. Widths and slots scale with the area left
 * inside the margins.
 */
#include "ScreenObjects/Apps/QVHillsApp.h"

#include "Utils/QVRandom.h"

namespace
{
// Colour with its HSV value replaced by Value.
FLinearColor WithValue(const FLinearColor& Color, float Value)
{
    // In HSV form the B channel holds the value, so only brightness changes while hue and
    // saturation stay.
    FLinearColor Hsv = Color.LinearRGBToHSV();
    Hsv.B = Value;
    return Hsv.HSVToLinearRGB();
}
} // namespace

UQVHillsApp::UQVHillsApp()
{
    CmdName = FName(TEXT("hills"));
    AppName = TEXT("Quorvin Parallax Scrolling Hills Demo");
    AppDescription = TEXT("Parallax scrolling hills demo.");
    AuthorName = TEXT("HALVEX");
}

void UQVHillsApp::ExtraScreenObjectInit_Implementation()
{
    ProcessCachedArguments();
    Layers.Reset();
    const FLinearColor Green(0.0f, 1.0f, 0.0f, 1.0f);
    FLinearColor PaleGreen = Green.LinearRGBToHSV();
    // In HSV form G holds saturation, so this gives green at half saturation.
    PaleGreen.G *= 0.5f;
    PaleGreen = PaleGreen.HSVToLinearRGB();
    const FLinearColor Dark(0.0f, 0.065f, 0.044f, 1.0f);

    struct FLayerSpec
    {
        float BaseHeight;
        float SpeedScale;
        int32 NumHills;
    };
    // Each row holds a layer's base height as a fraction of the area height, a factor on
    // BaseSpeed, and its hill count; the last row is the clouds, raised by 0.75.
    const FLayerSpec Specs[4] = {{0.0f, 1.0f, 5}, {0.0f, 0.5f, 4}, {0.0f, 0.25f, 3}, {0.75f, 0.05f, 4}};
    for (int32 LayerIndex = 0; LayerIndex < 4; ++LayerIndex)
    {
        FQVHillLayer& Layer = Layers.AddDefaulted_GetRef();
        Layer.BaseHeight = Specs[LayerIndex].BaseHeight;
        Layer.Speed = Specs[LayerIndex].SpeedScale * BaseSpeed;
        Layer.NumHills = Specs[LayerIndex].NumHills;
        for (int32 Index = 0; Index < Layer.NumHills; ++Index)
        {
            FQVHill& Hill = Layer.Hills.AddDefaulted_GetRef();
            switch (LayerIndex)
            {
            case 0:
                Hill.Width = 1.0 + 0.3 * QVRandom::Rand01();
                Hill.Height = 0.12 + 0.04 * QVRandom::Rand01();
                Hill.Color = WithValue(Green, 0.25f + 0.75f * QVRandom::Rand01());
                break;
            case 1:
                Hill.Width = 2.5 + 1.5 * QVRandom::Rand01();
                Hill.Height = 0.25 + 0.05 * QVRandom::Rand01();
                Hill.Color = WithValue(PaleGreen, 0.25f + 0.75f * QVRandom::Rand01());
                break;
            case 2:
                Hill.Width = 2.5 + 1.5 * QVRandom::Rand01();
                Hill.Height = 0.38 + 0.12 * QVRandom::Rand01();
                Hill.Color = WithValue(Dark, 0.25f + 0.55f * QVRandom::Rand01());
                break;
            default:
                // Clouds high in the sky.
                Hill.Width = 0.85;
                Hill.Height = 0.1;
                // Each cloud's height moves by up to 0.3 of the area either way.
                Hill.HeightOffset = -0.3f + 0.6f * QVRandom::Rand01();
                Hill.Color = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
                break;
            }
        }
    }
}

FIntPoint UQVHillsApp::GetAvailableArea() const
{
    const FIntPoint Size = GetAbsoluteSize();
    const FQVIntMargin Margin = GetMargin();
    // Margins larger than the size give 0 rather than a negative area.
    return FIntPoint(FMath::Max(0, Size.X - Margin.Left - Margin.Right), FMath::Max(0, Size.Y - Margin.Top - Margin.Bottom));
}

bool UQVHillsApp::OnTickStart_Implementation(float DeltaTime)
{
    const int32 AW = GetAvailableArea().X;
    bool bChanged = false;
    for (FQVHillLayer& Layer : Layers)
    {
        const float OldScroll = Layer.Scroll;
        Layer.Scroll += DeltaTime * Layer.Speed;
        // Scroll keeps the fraction, and hills move only when its truncated whole part changes: at
        // Speed 10 and 0.05 s per tick, Scroll goes 0.5 then 1.0, giving Delta 0 and then 1.
        const int32 Delta = static_cast<int32>(Layer.Scroll) - static_cast<int32>(OldScroll);
        if (Delta == 0 || Layer.NumHills <= 0)
        {
            continue;
        }
        bChanged = true;
        // With an 80-column area and 5 hills, each hill owns a 16-column slot that starts at Index
        // * Spacing.
        const int32 Spacing = AW / Layer.NumHills;
        for (int32 Index = 0; Index < Layer.Hills.Num(); ++Index)
        {
            FQVHill& Hill = Layer.Hills[Index];
            Hill.X += Delta;
            // Example with index 2 and Width 1.2 on 80 columns: Half is 9 and Base 32. Once X
            // drops below -41 it becomes 80 - 32 - 1 + 9 = 56, which puts the centre at 88 and the
            // left edge at 79.
            const int32 Half = static_cast<int32>(Spacing * Hill.Width * 0.5);
            const int32 Base = Index * Spacing;
            if (Base + Hill.X + Half < 0)
            {
                // Left the area on the left: its left edge comes back on the last column.
                Hill.X = (AW - Base) - 1 + Half;
            }
            else if (Base + Hill.X - Half > AW)
            {
                // Left on the right (a positive speed): its right edge comes back on the first column.
                Hill.X = -Base - Half;
            }
        }
    }
    // True only when some layer moved by at least one column this tick.
    return bChanged;
}

void UQVHillsApp::OnRender_Implementation()
{
    const FIntPoint Area = GetAvailableArea();
    // Each hill takes a ZIndex one below the hill before it, counted across all layers. The first
    // layer's hills therefore have the highest values and the clouds the lowest.
    int32 ZIndex = 0;
    for (const FQVHillLayer& Layer : Layers)
    {
        if (Layer.NumHills <= 0)
        {
            continue;
        }
        const int32 Spacing = Area.X / Layer.NumHills;
        for (int32 Index = 0; Index < Layer.Hills.Num(); ++Index)
        {
            const FQVHill& Hill = Layer.Hills[Index];
            const int32 Width = static_cast<int32>(Spacing * Hill.Width);
            if (Width < 1)
            {
                // A hill without width draws nothing (the ellipse would still cover a column).
                --ZIndex;
                continue;
            }
            const FQVCoord Center(Hill.X + Index * Spacing,
                                  Area.Y - static_cast<int32>((Hill.HeightOffset + Layer.BaseHeight) * Area.Y) - 1);
            // The height passed is twice the hill's rows: a Height of 0.12 on 40 rows truncates to
            // 4 and is passed as 8.
            DrawEllipse(Center, Width, static_cast<int32>(Area.Y * Hill.Height) * 2,
                        Hill.Color, ZIndex, true, true, false);
            --ZIndex;
        }
    }
}
