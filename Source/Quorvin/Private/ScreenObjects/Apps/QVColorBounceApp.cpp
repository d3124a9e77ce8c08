/*
 * An applet that animates colour bouncers held by a single UQVColorBouncer child. Initialisation
 * reads the cached arguments and starts three bouncers. Up and Down change how many frames pass
 * per step. Each click either removes the bouncer under the pointer or adds a new one, which is
 * either random or built from the applet's configured size, colours and velocity.
 */
#include "ScreenObjects/Apps/QVColorBounceApp.h"

#include "InputCoreTypes.h"
#include "ScreenObjects/QVColorBouncer.h"
#include "Utils/QVRandom.h"

UQVColorBounceApp::UQVColorBounceApp()
{
    CmdName = FName(TEXT("colorbounce"));
    AppName = TEXT("Color Bounce");
    AuthorName = TEXT("HALVEX");
}

void UQVColorBounceApp::MakeBouncer()
{
    ColorBouncer = NewObject<UQVColorBouncer>(this);
    AddScreenObject(ColorBouncer, 0, false);
    ColorBouncer->FramesPerStep = 1;
}

void UQVColorBounceApp::ExtraScreenObjectInit_Implementation()
{
    ProcessCachedArguments();
    MakeBouncer();
    // Three bouncers start on row 0, twelve columns apart, each with velocity (2, 1), size (6, 3)
    // and 128 colours.
    for (const int32 X : {0, 12, 24})
    {
        ColorBouncer->AddBouncer(FIntPoint(X, 0), FIntPoint(2, 1), FIntPoint(6, 3), TailLength, 128, 1.0f,
                                 EQuorvinColorGradient::ColorWheel_Clockwise, FLinearColor(0.0f, 0.0f, 1.0f, 1.0f),
                                 FLinearColor(0.0f, 0.5f, 0.5f, 1.0f));
    }
}

bool UQVColorBounceApp::OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent)
{
    // Ctrl+C closes the applet.
    if (Super::OnKeyDown_Implementation(KeyEvent))
    {
        return true;
    }
    if (KeyEvent.bAnyCtrl || KeyEvent.bAnyAlt || ColorBouncer == nullptr)
    {
        return false;
    }
    if (KeyEvent.Key == EKeys::Up)
    {
        // Fewer frames per step means more frequent steps, with 0 as the floor; Down below raises
        // the count without a limit.
        ColorBouncer->FramesPerStep = FMath::Max(ColorBouncer->FramesPerStep - 1, 0);
        return true;
    }
    if (KeyEvent.Key == EKeys::Down)
    {
        ++ColorBouncer->FramesPerStep;
        return true;
    }
    return false;
}

bool UQVColorBounceApp::OnMouseButtonDown_Implementation(FIntPoint Location, const FKey& Button)
{
    if (ColorBouncer == nullptr)
    {
        // A click can arrive before any bouncer exists, so one is made before it is used below.
        MakeBouncer();
    }
    // When killing is enabled, a click on a bouncer only removes it; otherwise a new bouncer
    // starts at the click.
    if (bKillBouncerOnClick && ColorBouncer->KillBouncerAtLocation(Location))
    {
        return true;
    }
    if (bRandomBouncer)
    {
        static const int32 Signs[2] = {-1, 1};
        // The horizontal speed is 2 and the vertical speed 1, each with a sign picked at random.
        const FIntPoint Velocity(2 * Signs[QVRandom::RandBelow(2)], Signs[QVRandom::RandBelow(2)]);
        // A Rand01 of 0.5 gives 30 + 45 = 75 colours; the Min keeps the count at no more than 120.
        const int32 Colors = FMath::Min(30 + static_cast<int32>(91.0f * QVRandom::Rand01()), 120);
        const float Opacity = 0.4f + 0.6f * QVRandom::Rand01();
        ColorBouncer->AddBouncer(Location, Velocity, FIntPoint(6, 3), TailLength, Colors, Opacity,
                                 EQuorvinColorGradient::ColorWheel_Clockwise, FLinearColor::MakeRandomColor(),
                                 FLinearColor::MakeRandomColor());
    }
    else
    {
        ColorBouncer->AddBouncer(Location, InitialVelocity, Size, TailLength, NumColors, BaseOpacity, GradientType, StartColor,
                                 EndColor);
    }
    return true;
}
