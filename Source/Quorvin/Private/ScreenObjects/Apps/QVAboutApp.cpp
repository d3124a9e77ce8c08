/*
 * Builds an about screen from stacked screen objects and animates it on key presses and on ticks.
 * Construction adds a dark gradient, a rain applet, and a centred box with four rows: a
 * block-letter banner, a subtitle, a typed-out description and an address line, each coloured by
 * its own filters. T steps through the widget's terminal themes, and Ctrl+T lets the tick step
 * them every ThemeSwitchInterval seconds; each step shows a fading note in the corner. B adds or
 * removes colour bouncers. ColorBouncer and CornerNote each hold one live object, which is
 * orphaned before it is replaced.
 */
#include "ScreenObjects/Apps/QVAboutApp.h"

#include "Filters/QVBlinkInvertFilter.h"
#include "Filters/QVColorShiftFilter.h"
#include "Filters/QVColorStreakFilter.h"
#include "Filters/QVColorSweepFilter.h"
#include "Filters/QVDrawDelayFilter.h"
#include "Gadgets/QVFadeOpacityGadget.h"
#include "InputCoreTypes.h"
#include "ScreenObjects/Apps/QVAppLayout.h"
#include "ScreenObjects/Apps/QVRainApp.h"
#include "ScreenObjects/Elements/QVBoxElement.h"
#include "ScreenObjects/Elements/QVDrawBlocksElement.h"
#include "ScreenObjects/Elements/QVTextElement.h"
#include "ScreenObjects/Elements/QVTextFrag.h"
#include "ScreenObjects/QVColorBouncer.h"
#include "ScreenObjects/QVFastGradient.h"
#include "UserWidgets/QuorvinWidget.h"

namespace
{
// The product's name in block letters, five rows high ("1" for a block).
const TCHAR* Banner = TEXT("1111  1  1  111  1111  1   1 111 1   1\n"
                           "1  1  1  1 1   1 1   1 1   1  1  11  1\n"
                           "1  1  1  1 1   1 1111  1   1  1  1 1 1\n"
                           "1 11  1  1 1   1 1  1   1 1   1  1  11\n"
                           "11111  11   111  1   1   1   111 1   1");

// Gives a sweep filter a two-colour blend that replaces all four channels on the chosen plane. The
// subtitle passes a UQVColorStreakFilter here, which converts to this parameter type only because
// it derives from UQVColorSweepFilter.
void SetSweep(UQVColorSweepFilter* Sweep, EQuorvinDirection Direction, float CellsPerSecond, EQuorvinGroundPlane Plane,
              const FLinearColor& Start, const FLinearColor& End)
{
    Sweep->Direction = Direction;
    Sweep->CellsPerSecond = CellsPerSecond;
    Sweep->GroundPlane = Plane;
    Sweep->GradientType = EQuorvinColorGradient::BlendColors;
    Sweep->Operation = EQuorvinColorOperation::Replace;
    Sweep->ColorChannel = EQuorvinColorChannel::RGBA;
    Sweep->StartColor = Start;
    Sweep->EndColor = End;
}

// A text element of the box: no focus, auto-sized, aligned as given.
UQVTextElement* AddText(UQuorvinScreenObject* Parent, EQuorvinTextWrapMode Wrap, int32 TopMargin, EQuorvinVerticalAlign VAlign)
{
    // Parent is the new element's outer, and the element is attached to Parent before it is
    // styled. Every caller in this file passes a top margin of 1.
    UQVTextElement* Text = NewObject<UQVTextElement>(Parent);
    Parent->AddScreenObject(Text, 0, false);
    Text->SetWrapMode(Wrap);
    Text->SetMargin(FQVIntMargin(0, TopMargin, 0, 0));
    Text->SetVerticalAlign(VAlign);
    Text->SetHorizontalAlign(EQuorvinHorizontalAlign::Center);
    Text->SetHorizontalSizingMode(EQuorvinSizingMode::Auto);
    Text->SetVerticalSizingMode(EQuorvinSizingMode::Auto);
    return Text;
}
} // namespace

UQVAboutApp::UQVAboutApp()
{
    CmdName = FName(TEXT("about"));
    AppName = TEXT("About Quorvin");
    AppDescription = TEXT("Display information about Quorvin.");
    AuthorName = TEXT("HALVEX");
}

void UQVAboutApp::ExtraScreenObjectInit_Implementation()
{
    ProcessCachedArguments();
    BuildContent();
}

void UQVAboutApp::BuildContent()
{
    // The sublayers set the stacking order: the gradient at -200000, the rain at -100000 and the
    // content box at 0. The bouncers are added later at -1, between the rain and the box.
    UQVFastGradient* Gradient = NewObject<UQVFastGradient>(this);
    AddScreenObject(Gradient, -200000, false);
    Gradient->SetGradientType(EQuorvinColorGradient::BlendColors);
    Gradient->SetStartColor(FLinearColor(0.0f, 0.0f, 0.12f, 1.0f));
    Gradient->SetEndColor(FLinearColor(0.0f, 0.0f, 0.0f, 1.0f));
    Gradient->SetDirection(EQuorvinDirection::Up);

    UQVRainApp* Rain = NewObject<UQVRainApp>(this);
    AddScreenObject(Rain, -100000, false);
    Rain->AddNewFilter<UQVColorShiftFilter>();

    // The box sizes itself to its children and is centred. Its background is 85% opaque black, so
    // the rain behind it stays faintly visible.
    RootBox = NewObject<UQVBoxElement>(this);
    AddScreenObject(RootBox, 0, false);
    RootBox->SetLayoutOptions(QVAppLayout::AutoSized(1, EQuorvinHorizontalAlign::Center, EQuorvinVerticalAlign::Center));
    RootBox->MarkRenderDirty();
    FQuorvinBoxElementOptions Box;
    Box.ChildLayoutMode = EQuorvinChildLayoutMode::Vertical;
    Box.BoxStyle = EQuorvinBoxStyle::SolidColor;
    Box.BorderColor = FLinearColor(0.0f, 0.0f, 1.0f, 1.0f);
    Box.BackgroundColor = FLinearColor(0.0f, 0.0f, 0.0f, 0.85f);
    Box.bFastBorder = true;
    Box.bFastBackground = true;
    Box.bCanScroll = false;
    Box.bShowScrollBar = false;
    RootBox->SetBoxOptions(Box);
    RootBox->Tags.Add(FName(TEXT("AboutRootBox")));

    UQVDrawBlocksElement* Blocks = NewObject<UQVDrawBlocksElement>(RootBox);
    RootBox->AddScreenObject(Blocks, 0, false);
    // No wrapping, so the five banner rows stay aligned. The sweep covers both background and
    // foreground, blending from red to blue.
    Blocks->SetWrapMode(EQuorvinTextWrapMode::None);
    Blocks->SetMargin(FQVIntMargin(0, 0, 0, 0));
    Blocks->SetVerticalAlign(EQuorvinVerticalAlign::Top);
    Blocks->SetHorizontalAlign(EQuorvinHorizontalAlign::Center);
    Blocks->SetHorizontalSizingMode(EQuorvinSizingMode::Auto);
    Blocks->SetVerticalSizingMode(EQuorvinSizingMode::Auto);
    Blocks->SetForegroundColor(FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
    Blocks->SetBlocksString(Banner);
    SetSweep(Blocks->AddNewFilter<UQVColorSweepFilter>(), EQuorvinDirection::Right, 128.0f,
             EQuorvinGroundPlane::BackgroundAndForeground, FLinearColor(1.0f, 0.0f, 0.0f, 1.0f), FLinearColor(0.0f, 0.0f, 1.0f, 1.0f));

    UQVTextElement* Subtitle = AddText(RootBox, EQuorvinTextWrapMode::None, 1, EQuorvinVerticalAlign::Top);
    UQVTextFrag* SubtitleFrag = Subtitle->AddText(TEXT("Retro text-mode terminals for games"));
    SetSweep(SubtitleFrag->AddNewFilter<UQVColorStreakFilter>(), EQuorvinDirection::Right, 64.0f, EQuorvinGroundPlane::Foreground,
             FLinearColor(1.0f, 0.75f, 0.0f, 1.0f), FLinearColor(1.0f, 0.15f, 0.0f, 1.0f));

    UQVTextElement* Description = AddText(RootBox, EQuorvinTextWrapMode::Character, 1, EQuorvinVerticalAlign::Center);
    UQVTextFrag* DescriptionFrag = Description->AddText(
        TEXT("Cells drawn by a tree of screen objects into a layered cell buffer,\n"
             "turned into a CRT image and shown in a widget or in the world.\n"
             "Applets, a command shell, a video terminal and ANSI art."));
    // The description is typed out in a fixed 1.2 seconds with an animated cursor that stays when
    // typing ends. The typing repeats after a 5 second pause.
    UQVDrawDelayFilter* Delay = DescriptionFrag->AddNewFilter<UQVDrawDelayFilter>();
    Delay->SpeedMode = EQuorvinSpeedMode::FixedTime;
    Delay->FixedDrawTime = 1.2f;
    Delay->bDrawCursorAnimation = true;
    Delay->bShowCursorWhenDone = true;
    Delay->bUseCustomCursorColor = false;
    Delay->CustomCursorColor = FLinearColor(0.0f, 0.5f, 0.5f, 1.0f);
    Delay->bLoops = true;
    Delay->LoopDelay = 5.0f;

    UQVTextElement* Address = AddText(RootBox, EQuorvinTextWrapMode::Character, 1, EQuorvinVerticalAlign::Bottom);
    // The address row has three fragments in one element. The closing arrows mirror the opening
    // ones: the sweep runs the opposite direction, with start and end colours swapped.
    SetSweep(Address->AddText(TEXT(">>>>>>> "))->AddNewFilter<UQVColorSweepFilter>(), EQuorvinDirection::Right, 10.0f,
             EQuorvinGroundPlane::Foreground, FLinearColor(0.0f, 0.5f, 1.0f, 1.0f), FLinearColor(0.5f, 0.0f, 1.0f, 1.0f));
    FQuorvinString Web;
    Web.String = TEXT("https://halvex.example/quorvin");
    // Custom colours give white text on a fully transparent background. The background sweep then
    // tints that background from white to blue, and a blink-invert filter is layered on top.
    Web.Style.bUseCustomColors = true;
    Web.Style.ForegroundColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    Web.Style.BackgroundColor = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
    Web.Style.Brightness = 1.0f;
    UQVTextFrag* WebFrag = Address->AddText(Web);
    SetSweep(WebFrag->AddNewFilter<UQVColorSweepFilter>(), EQuorvinDirection::Right, 75.0f, EQuorvinGroundPlane::Background,
             FLinearColor(1.0f, 1.0f, 1.0f, 1.0f), FLinearColor(0.0f, 0.0f, 1.0f, 1.0f));
    WebFrag->AddNewFilter<UQVBlinkInvertFilter>()->BlinkRate = 1.2f;
    SetSweep(Address->AddText(TEXT(" <<<<<<<"))->AddNewFilter<UQVColorSweepFilter>(), EQuorvinDirection::Left, 10.0f,
             EQuorvinGroundPlane::Foreground, FLinearColor(0.5f, 0.0f, 1.0f, 1.0f), FLinearColor(0.0f, 0.5f, 1.0f, 1.0f));
}

// Checks run in this order: the base class first, then Ctrl+Alt chords, which are left to a widget
// with default bindings, then Ctrl+T, then plain T and B. Every other Ctrl chord is reported as
// unhandled.
bool UQVAboutApp::OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent)
{
    // Ctrl+C closes the applet.
    if (Super::OnKeyDown_Implementation(KeyEvent))
    {
        return true;
    }
    const UQuorvinWidget* Widget = GetParentWidget().Get();
    const bool bDefaultBindings = Widget != nullptr && Widget->bEnableDefaultKeyBindings;
    // With no parent widget, bDefaultBindings is false. A Ctrl+Alt chord then falls to the Ctrl
    // branch below, so Ctrl+Alt+T also flips auto switching.
    if (bDefaultBindings && KeyEvent.bAnyCtrl && KeyEvent.bAnyAlt)
    {
        // The widget's own Ctrl+Alt hotkeys get the key.
        return false;
    }
    if (KeyEvent.bAnyCtrl)
    {
        if (KeyEvent.Key == EKeys::T)
        {
            // Only the flag changes. ThemeSwitchTimer keeps its count, so turning auto switching
            // back on resumes from the time already gathered.
            bAutoSwitchTheme = !bAutoSwitchTheme;
            return true;
        }
        return false;
    }
    if (KeyEvent.Key == EKeys::T)
    {
        SwitchToNextTheme();
        return true;
    }
    if (KeyEvent.Key == EKeys::B)
    {
        // The toggle depends on whether ColorBouncer is null, which is why KillColorBouncers
        // clears the pointer.
        if (ColorBouncer != nullptr)
        {
            KillColorBouncers();
        }
        else
        {
            GenColorBouncers();
        }
        // Reported unhandled, as the key has always been.
        return false;
    }
    return false;
}

// Time accumulates only while auto switching is on. On a switch the timer resets to 0 instead of
// subtracting the interval, so any overshoot is dropped. Example: interval 10 and frames of 3 s
// give 3, 6, 9, 12; the switch happens at 12 and the extra 2 s are lost.
bool UQVAboutApp::OnTickStart_Implementation(float DeltaTime)
{
    if (bAutoSwitchTheme)
    {
        ThemeSwitchTimer += DeltaTime;
        if (ThemeSwitchTimer >= ThemeSwitchInterval)
        {
            ThemeSwitchTimer = 0.0f;
            SwitchToNextTheme();
        }
    }
    return false;
}

// Moves ThemeIndex to the next name in the widget's list and wraps to 0 past the end. With three
// themes and ThemeIndex 2, Next becomes 3 and wraps to 0. With no themes, ThemeIndex becomes 0 and
// nothing loads. The note waits 1 s, then fades over 3 s.
void UQVAboutApp::SwitchToNextTheme()
{
    UQuorvinWidget* Widget = GetParentWidget().Get();
    if (Widget == nullptr)
    {
        return;
    }
    const TArray<FName> Names = Widget->GetAllTermThemeNames();
    int32 Next = ThemeIndex + 1;
    if (Next >= Names.Num())
    {
        Next = 0;
    }
    ThemeIndex = Next;
    if (Names.IsValidIndex(Next))
    {
        Widget->LoadTermTheme(Names[Next]);
        SetCornerNote(TEXT("Theme: ") + Names[Next].ToString(), 3.0f, 1.0f);
    }
}

// Any previous note is detached first, so only the newest one is attached. The fade gadget takes
// opacity to 0 over FadeTime after StartDelay, then orphans the note.
void UQVAboutApp::SetCornerNote(const FString& Text, float FadeTime, float StartDelay)
{
    if (CornerNote != nullptr)
    {
        CornerNote->MakeOrphan();
    }
    CornerNote = NewObject<UQVTextElement>(this);
    AddScreenObject(CornerNote, 0, false);
    CornerNote->SetWrapMode(EQuorvinTextWrapMode::None);
    CornerNote->SetVerticalAlign(EQuorvinVerticalAlign::Top);
    CornerNote->SetHorizontalAlign(EQuorvinHorizontalAlign::Left);
    CornerNote->SetHorizontalSizingMode(EQuorvinSizingMode::Auto);
    CornerNote->SetVerticalSizingMode(EQuorvinSizingMode::Auto);
    CornerNote->SetForegroundColor(FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
    CornerNote->SetBackgroundColor(FLinearColor(0.0f, 0.0f, 0.0f, 1.0f));
    CornerNote->SetText(TEXT(" ") + Text + TEXT(" "));
    UQVFadeOpacityGadget* Fade = CornerNote->AddNewGadget<UQVFadeOpacityGadget>();
    Fade->TargetOpacity = 0.0f;
    Fade->FadeTime = FadeTime;
    Fade->StartDelay = StartDelay;
    Fade->bMakeOrphanWhenDone = true;
}

// Builds a fresh bouncer set at sublayer -1. Four bouncers start along the top from the left, 12
// cells apart, stepping (2, 1). Four more start from the right, stepping (-2, 1), with a different
// colour pair.
void UQVAboutApp::GenColorBouncers()
{
    if (ColorBouncer != nullptr)
    {
        ColorBouncer->MakeOrphan();
    }
    ColorBouncer = NewObject<UQVColorBouncer>(this);
    AddScreenObject(ColorBouncer, -1, false);
    ColorBouncer->FramesPerStep = 2;
    const int32 Colors[4] = {120, 119, 118, 117};
    for (int32 Index = 0; Index < 4; ++Index)
    {
        ColorBouncer->AddBouncer(FIntPoint(12 * Index, 0), FIntPoint(2, 1), FIntPoint(4, 2), 32, Colors[Index], 1.0f,
                                 EQuorvinColorGradient::ColorWheel_Clockwise, FLinearColor(0.0f, 1.0f, 0.4f, 1.0f),
                                 FLinearColor(0.12f, 0.0f, 1.0f, 1.0f));
    }
    const FQVIntMargin Margin = GetMargin();
    // X0 is the content width minus 4, with the width clamped at 0 first. A width of 80 with no
    // margins gives X0 = 76, so the right-side starts are 76, 64, 52 and 40. A zero width gives
    // -4.
    const int32 X0 = FMath::Max(0, GetAbsoluteSize().X - Margin.Left - Margin.Right) - 4;
    for (int32 Index = 0; Index < 4; ++Index)
    {
        ColorBouncer->AddBouncer(FIntPoint(X0 - 12 * Index, 0), FIntPoint(-2, 1), FIntPoint(4, 2), 32, Colors[Index], 1.0f,
                                 EQuorvinColorGradient::ColorWheel_Clockwise, FLinearColor(0.12f, 0.0f, 1.0f, 1.0f),
                                 FLinearColor(1.0f, 0.0f, 0.15f, 1.0f));
    }
}

void UQVAboutApp::KillColorBouncers()
{
    if (ColorBouncer != nullptr)
    {
        ColorBouncer->MakeOrphan();
        ColorBouncer = nullptr;
    }
}
