// Terminal widget: applets, themes and the calls it passes on to its root screen.

#include "UserWidgets/QuorvinWidget.h"

#include "Engine/DataTable.h"
#include "ScreenObjects/Apps/QuorvinApp.h"
#include "ScreenObjects/QuorvinScreen.h"

// -------------------------------------------------------------------------------------------------
// Applets

UQuorvinApp* UQuorvinWidget::OpenApplet(TSubclassOf<UQuorvinApp> AppClass, FString AppArgs)
{
    PrepareToOpenApplet();
    return RootScreen != nullptr ? RootScreen->OpenApplet(AppClass, AppArgs) : nullptr;
}

UQuorvinApp* UQuorvinWidget::OpenAppletCmd(FString AppExec)
{
    PrepareToOpenApplet();
    return RootScreen != nullptr ? RootScreen->OpenAppletCmd(AppExec) : nullptr;
}

void UQuorvinWidget::PrepareToOpenApplet()
{
    if (!bInitialized)
    {
        Initialize();
    }
}

// -------------------------------------------------------------------------------------------------
// Themes

void UQuorvinWidget::SetStartupTermTheme(FName ThemeName)
{
    // A None name is ignored, so the TermThemeName set earlier stays in place; any other name
    // replaces it.
    if (!ThemeName.IsNone())
    {
        TermThemeName = ThemeName;
    }
}

// The && short-circuits, so without a root screen this returns false and never dereferences
// RootScreen; the two loaders below work the same way.
bool UQuorvinWidget::LoadTermTheme(FName ThemeName)
{
    return RootScreen != nullptr && RootScreen->LoadTermTheme(ThemeName);
}

bool UQuorvinWidget::LoadTermThemeFrom(const FQuorvinTheme* Theme)
{
    return RootScreen != nullptr && RootScreen->LoadTermThemeFrom(Theme);
}

bool UQuorvinWidget::LoadFirstTermThemeInDataTable()
{
    return RootScreen != nullptr && RootScreen->LoadFirstTermThemeInDataTable();
}

// With no root screen the theme is dropped and nothing is reported back to the caller.
void UQuorvinWidget::SetTermTheme(const FQuorvinTheme& NewTheme, bool bHardUpdate)
{
    if (RootScreen != nullptr)
    {
        RootScreen->SetTermTheme(NewTheme, bHardUpdate);
    }
}

// Names are read from the widget's own TermThemesDataTable row keys, not from the root screen, so
// this works even when RootScreen is null. It returns an empty array when no table is set, and the
// names come in the row map's iteration order.
TArray<FName> UQuorvinWidget::GetAllTermThemeNames() const
{
    TArray<FName> Names;
    if (TermThemesDataTable != nullptr)
    {
        for (const TPair<FName, uint8*>& Row : TermThemesDataTable->GetRowMap())
        {
            Names.Add(Row.Key);
        }
    }
    return Names;
}

// The background material is rebuilt from the passed theme before it is cached. The pending flag
// marks that a theme change has arrived.
void UQuorvinWidget::OnTermThemeChanged(const FQuorvinTheme& Theme)
{
    RebuildWindowBackgroundMaterial(Theme);
    CachedTermTheme = Theme;
    bTermThemeChangedPending = true;
}

// This overload pulls the current theme from the root screen. It does nothing when there is no
// root screen.
void UQuorvinWidget::OnTermThemeChanged()
{
    if (RootScreen != nullptr)
    {
        OnTermThemeChanged(RootScreen->GetTermTheme());
    }
}

// -------------------------------------------------------------------------------------------------
// Forwarders to the root screen

void UQuorvinWidget::SetFontSize(int32 FontSize)
{
    if (RootScreen != nullptr)
    {
        RootScreen->SetFontSize(FontSize);
    }
}

void UQuorvinWidget::AddFontSize(int32 Add)
{
    if (RootScreen != nullptr)
    {
        RootScreen->AddFontSize(Add);
    }
}

// The fallback is 0, not a font size, when there is no root screen.
int32 UQuorvinWidget::GetFontSize() const
{
    return RootScreen != nullptr ? RootScreen->GetFontSize() : 0;
}

void UQuorvinWidget::SetEffectsOptions(const FQuorvinEffectsOptions& EffectsOptions)
{
    if (RootScreen != nullptr)
    {
        RootScreen->SetEffectsOptions(EffectsOptions);
    }
}

// Each expansion defines a setter that passes bSet to the root screen method of the same name and
// does nothing without a root screen; the #undef keeps the macro local to this list.
#define QV_FORWARD_BOOL(Function)                    \
    void UQuorvinWidget::Function(bool bSet)         \
    {                                                \
        if (RootScreen != nullptr)                   \
        {                                            \
            RootScreen->Function(bSet);              \
        }                                            \
    }
QV_FORWARD_BOOL(SetStaticActive)
QV_FORWARD_BOOL(SetGlowActive)
QV_FORWARD_BOOL(SetAfterimageActive)
QV_FORWARD_BOOL(SetJitterActive)
QV_FORWARD_BOOL(SetScanLinesActive)
QV_FORWARD_BOOL(SetBarrelDistortionActive)
QV_FORWARD_BOOL(SetRollActive)
QV_FORWARD_BOOL(SetFlickerActive)
QV_FORWARD_BOOL(SetReverseVideoActive)
#undef QV_FORWARD_BOOL

void UQuorvinWidget::SetSpecialScreenMode(EQuorvinSpecialScreenMode NewSpecialMode)
{
    if (RootScreen != nullptr)
    {
        RootScreen->SetSpecialScreenMode(NewSpecialMode);
    }
}

// Toggles and flips go to the root screen. Without one they are silent no-ops.
void UQuorvinWidget::ToggleReverseVideo()
{
    if (RootScreen != nullptr)
    {
        RootScreen->ToggleReverseVideo();
    }
}

void UQuorvinWidget::FlipScreenHorizontal()
{
    if (RootScreen != nullptr)
    {
        RootScreen->FlipScreenHorizontal();
    }
}

void UQuorvinWidget::FlipScreenVertical()
{
    if (RootScreen != nullptr)
    {
        RootScreen->FlipScreenVertical();
    }
}

// With no root screen these size getters fall back to 1 or (1, 1) rather than 0, so they never
// return a zero size.
FIntPoint UQuorvinWidget::GetCellSize() const
{
    return RootScreen != nullptr ? RootScreen->GetCellSize() : FIntPoint(1, 1);
}

int32 UQuorvinWidget::GetTermWidth() const
{
    return RootScreen != nullptr ? RootScreen->GetTermWidth() : 1;
}

int32 UQuorvinWidget::GetTermHeight() const
{
    return RootScreen != nullptr ? RootScreen->GetTermHeight() : 1;
}

FIntPoint UQuorvinWidget::GetTermScreenSize() const
{
    return RootScreen != nullptr ? RootScreen->GetTermScreenSize() : FIntPoint(1, 1);
}

// FQuorvinID(-1) is returned when there is no root screen.
FQuorvinID UQuorvinWidget::GetRootScreenObjectID() const
{
    return RootScreen != nullptr ? RootScreen->GetID() : FQuorvinID(-1);
}
