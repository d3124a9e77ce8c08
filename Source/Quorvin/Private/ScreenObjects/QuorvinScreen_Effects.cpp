// Root screen: the screen-effect switches, special screen modes, render products and applets.

#include "ScreenObjects/QuorvinScreen.h"

#include "Effects/QuorvinEffect.h"
#include "Rendering/QuorvinRenderer.h"
#include "ScreenObjects/Apps/QuorvinApp.h"
#include "Themes/QVThemeValues.h"

namespace
{
/** One member of the effect family: its class, its reference field and its theme switch. */
struct FEffectSlot
{
    // Class that NewObject instantiates when this effect is switched on.
    UClass* Class = nullptr;
    // Address of the screen's member for this effect; SetEffectActive writes through it, and a
    // null member means the effect is off.
    UQuorvinEffect** Field = nullptr;
    // Address of the matching flag in TermTheme.EffectsOptions, which each call sets to the
    // requested state so the theme reports what was asked for.
    bool* ThemeSwitch = nullptr;
};
} // namespace

// Maps the type to its slot. Switching off removes the effect from EffectsArray and calls
// OnDeactivate; switching on creates, initialises and adds one only if none exists. Switching on
// twice therefore keeps the first object, and switching off an absent effect only clears the flag.
void UQuorvinScreen::SetEffectActive(EQuorvinScreenEffect Type, bool bSet)
{
    FQuorvinEffectsOptions& Options = TermTheme.EffectsOptions;
    FEffectSlot Slot;
    switch (Type)
    {
    case EQuorvinScreenEffect::Static:
        Slot = {UQVStaticEffect::StaticClass(), &StaticEffect, &Options.bEnableStaticEffect};
        break;
    case EQuorvinScreenEffect::Glow:
        Slot = {UQVGlowEffect::StaticClass(), &GlowEffect, &Options.bEnableGlowEffect};
        break;
    case EQuorvinScreenEffect::Afterimage:
        Slot = {UQVAfterimageEffect::StaticClass(), &AfterimageEffect, &Options.bEnableAfterimageEffect};
        break;
    case EQuorvinScreenEffect::Jitter:
        Slot = {UQVJitterEffect::StaticClass(), &JitterEffect, &Options.bEnableJitterEffect};
        break;
    case EQuorvinScreenEffect::Scanlines:
        Slot = {UQVScanLinesEffect::StaticClass(), &ScanLinesEffect, &Options.bEnableScanLinesEffect};
        break;
    case EQuorvinScreenEffect::BarrelDistortion:
        Slot = {UQVBarrelDistortionEffect::StaticClass(), &BarrelDistortionEffect, &Options.bEnableBarrelDistortionEffect};
        break;
    case EQuorvinScreenEffect::Roll:
        Slot = {UQVRollEffect::StaticClass(), &RollEffect, &Options.bEnableRollEffect};
        break;
    case EQuorvinScreenEffect::Flicker:
        Slot = {UQVFlickerEffect::StaticClass(), &FlickerEffect, &Options.bEnableFlickerEffect};
        break;
    // END is not an effect: the call returns with no member, flag or list changed.
    case EQuorvinScreenEffect::END:
        return;
    }
    // A reference, so assigning Effect below replaces the screen member itself.
    UQuorvinEffect*& Effect = *Slot.Field;
    if (!bSet)
    {
        if (Effect != nullptr)
        {
            EffectsArray.Remove(Effect);
            Effect->OnDeactivate();
        }
        Effect = nullptr;
    }
    else if (Effect == nullptr)
    {
        // The screen is the new object's outer, and Init runs before the effect joins
        // EffectsArray.
        Effect = NewObject<UQuorvinEffect>(this, Slot.Class);
        Effect->Init(this);
        EffectsArray.Add(Effect);
    }
    *Slot.ThemeSwitch = bSet;
    ActiveEffects.Add(Type);
}

// One wrapper per effect, each a fixed-type call of SetEffectActive.
void UQuorvinScreen::SetStaticActive(const bool bSet) { SetEffectActive(EQuorvinScreenEffect::Static, bSet); }
void UQuorvinScreen::SetGlowActive(const bool bSet) { SetEffectActive(EQuorvinScreenEffect::Glow, bSet); }
void UQuorvinScreen::SetAfterimageActive(const bool bSet) { SetEffectActive(EQuorvinScreenEffect::Afterimage, bSet); }
void UQuorvinScreen::SetJitterActive(const bool bSet) { SetEffectActive(EQuorvinScreenEffect::Jitter, bSet); }
void UQuorvinScreen::SetScanLinesActive(const bool bSet) { SetEffectActive(EQuorvinScreenEffect::Scanlines, bSet); }
void UQuorvinScreen::SetBarrelDistortionActive(const bool bSet) { SetEffectActive(EQuorvinScreenEffect::BarrelDistortion, bSet); }
void UQuorvinScreen::SetRollActive(const bool bSet) { SetEffectActive(EQuorvinScreenEffect::Roll, bSet); }
void UQuorvinScreen::SetFlickerActive(const bool bSet) { SetEffectActive(EQuorvinScreenEffect::Flicker, bSet); }

// Brings the live effect objects in line with the eight flags in TermTheme.EffectsOptions,
// creating or removing each as needed.
void UQuorvinScreen::OnEffectsOptionsChanged()
{
    // Copied first: each switch writes its flag back into the theme.
    const FQuorvinEffectsOptions Options = TermTheme.EffectsOptions;
    SetStaticActive(Options.bEnableStaticEffect);
    SetGlowActive(Options.bEnableGlowEffect);
    SetAfterimageActive(Options.bEnableAfterimageEffect);
    SetJitterActive(Options.bEnableJitterEffect);
    SetRollActive(Options.bEnableRollEffect);
    SetFlickerActive(Options.bEnableFlickerEffect);
    SetScanLinesActive(Options.bEnableScanLinesEffect);
    SetBarrelDistortionActive(Options.bEnableBarrelDistortionEffect);
}

void UQuorvinScreen::SetEffectsOptions(const FQuorvinEffectsOptions& EffectsOptions)
{
    // Any NaN or infinite value rejects the whole set: an error is logged, and TermTheme and the
    // effects stay as they were.
    if (!QVThemeValues::AcceptOrLog(QVThemeValues::FindNonFinite(EffectsOptions), TEXT("UQuorvinScreen::SetEffectsOptions()")))
    {
        return;
    }
    TermTheme.EffectsOptions = EffectsOptions;
    // Runs after the store, since OnEffectsOptionsChanged reads the flags from TermTheme.
    OnEffectsOptionsChanged();
}

// -------------------------------------------------------------------------------------------------
// Special screen modes

void UQuorvinScreen::SetSpecialScreenMode(EQuorvinSpecialScreenMode NewSpecialMode)
{
    // The worker is told only when it exists; SpecialScreenMode is updated either way.
    if (Worker.IsValid())
    {
        Worker->SetSpecialScreenMode(NewSpecialMode);
    }
    SpecialScreenMode = NewSpecialMode;
}

void UQuorvinScreen::SetReverseVideoActive(bool bSet)
{
    SetSpecialScreenMode(bSet ? EQuorvinSpecialScreenMode::ReverseVideo : EQuorvinSpecialScreenMode::None);
}

void UQuorvinScreen::ToggleReverseVideo()
{
    // ReverseVideo toggles to None; any other mode, None included, toggles to ReverseVideo.
    SetReverseVideoActive(SpecialScreenMode != EQuorvinSpecialScreenMode::ReverseVideo);
}

// -------------------------------------------------------------------------------------------------
// Render products

void UQuorvinScreen::AddRequestedRenderProduct(EQVRenderProduct RenderProduct)
{
    // Without a renderer the request is dropped, not kept for later.
    if (Renderer != nullptr)
    {
        Renderer->RequestedRenderProducts.Add(RenderProduct);
    }
}

void UQuorvinScreen::RemoveRequestedRenderProduct(EQVRenderProduct RenderProduct)
{
    if (Renderer != nullptr)
    {
        Renderer->RequestedRenderProducts.Remove(RenderProduct);
    }
}

// -------------------------------------------------------------------------------------------------
// Applets

UQuorvinApp* UQuorvinScreen::PlaceApplet(UQuorvinApp* App)
{
    // A null applet, as when UQuorvinApp::Open gave nothing, returns at once, before any child is
    // hidden.
    if (App == nullptr)
    {
        return nullptr;
    }
    // The children this call hides are shown again when the applet cannot be placed (it closed
    // itself while it was initialised, or no layer key was free): the screen is not left blank
    // behind an applet that is not there, and the caller learns that nothing was opened.
    TArray<UQuorvinScreenObject*> Shown;
    // Only the children visible now are recorded, so a restore does not show ones that were
    // already hidden.
    for (UQuorvinScreenObject* Child : GetChildScreenObjects())
    {
        if (Child != nullptr && !Child->IsHidden())
        {
            Shown.Add(Child);
        }
    }
    HideAllChildScreenObjects();
    // On success the applet is left as the only visible object and is returned to the caller.
    if (!AddScreenObject(App, 0, true))
    {
        for (UQuorvinScreenObject* Child : Shown)
        {
            Child->Show();
        }
        return nullptr;
    }
    return App;
}

UQuorvinApp* UQuorvinScreen::OpenApplet(TSubclassOf<UQuorvinApp> AppClass, FString AppArgs)
{
    // Both openers build the applet under ParentWidget and hand it to PlaceApplet, so they return
    // null whenever placing fails.
    return PlaceApplet(UQuorvinApp::Open(ParentWidget, AppClass, AppArgs));
}

UQuorvinApp* UQuorvinScreen::OpenAppletCmd(const FString& CommandLine)
{
    return PlaceApplet(UQuorvinApp::Open(ParentWidget, CommandLine));
}
