#include "UserWidgets/QuorvinWidget.h"

#include "Engine/AssetLoading.h"
#include "Engine/DataTable.h"
#include "Filters/QuorvinFilter.h"
#include "Rendering/QuorvinRenderer.h"
#include "ScreenObjects/Apps/QuorvinApp.h"
#include "ScreenObjects/QuorvinScreen.h"
#include "UObject/Package.h"
#include "Utils/QVUtils.h"

namespace
{
bool IsFocusable(const UQuorvinScreenObject* Object)
{
    return Object != nullptr && Object->CanReceiveFocus();
}

/**
 * Adds every loaded, non-abstract subclass of Base whose class default object yields a name to
 * Registry; a name already present keeps its first class.
 */
template <typename NameOfT>
void RegisterSubclasses(UClass* Base, TMap<FName, UClass*>& Registry, NameOfT NameOf)
{
    TArray<UClass*> Derived;
    GetDerivedClasses(Base, Derived, true);
    for (UClass* Class : Derived)
    {
        if (Class == nullptr || Class->HasAnyClassFlags(CLASS_Abstract))
        {
            continue;
        }
        const FName Name = NameOf(Class->GetDefaultObject());
        if (!Name.IsNone() && !Registry.Contains(Name))
        {
            Registry.Add(Name, Class);
        }
    }
}
}

// -------------------------------------------------------------------------------------------------
// Focus stack

UQuorvinScreenObject* UQuorvinWidget::GetFocusedScreenObject()
{
    if (FocusStack.Num() == 0)
    {
        return nullptr;
    }
    UQuorvinScreenObject* Top = FocusStack.Pop().Get();
    if (IsFocusable(Top))
    {
        FocusStack.Add(Top);
        return Top;
    }
    if (Top != nullptr)
    {
        Top->LoseFocus();
    }
    while (FocusStack.Num() > 0)
    {
        UQuorvinScreenObject* Candidate = FocusStack.Last().Get();
        if (IsFocusable(Candidate))
        {
            Candidate->ReceiveFocus();
            return Candidate;
        }
        FocusStack.Pop();
    }
    return nullptr;
}

void UQuorvinWidget::FocusScreenObject(UQuorvinScreenObject* ScreenObject)
{
    UQuorvinScreenObject* Previous = GetFocusedScreenObject();
    if (!IsFocusable(ScreenObject) || ScreenObject == Previous)
    {
        return;
    }
    FocusStack.Add(ScreenObject);
    if (Previous != nullptr)
    {
        Previous->LoseFocus();
    }
    ScreenObject->ReceiveFocus();
}

bool UQuorvinWidget::IsScreenObjectFocused(const UQuorvinScreenObject* ScreenObject)
{
    return ScreenObject == GetFocusedScreenObject();
}

UQuorvinScreenObject* UQuorvinWidget::MaybePopScreenObjectFocusStack()
{
    return GetFocusedScreenObject();
}

TArray<UQuorvinScreenObject*> UQuorvinWidget::GetFocusStackForDebug() const
{
    TArray<UQuorvinScreenObject*> Entries;
    for (const TWeakObjectPtr<UQuorvinScreenObject>& Entry : FocusStack)
    {
        Entries.Add(Entry.Get());
    }
    return Entries;
}

// -------------------------------------------------------------------------------------------------
// Theme, statistics, registries

const FQuorvinTheme& UQuorvinWidget::GetDefaultTermTheme()
{
    static const FQuorvinTheme DefaultTheme;
    return DefaultTheme;
}

const FQuorvinTheme& UQuorvinWidget::GetTermTheme() const
{
    return RootScreen != nullptr ? RootScreen->GetTermTheme() : GetDefaultTermTheme();
}

const FQVDebugStats& UQuorvinWidget::GetDebugStats() const
{
    static const FQVDebugStats DefaultStats;
    return DebugStats.IsValid() ? *DebugStats : DefaultStats;
}

void UQuorvinWidget::BuildRegistries()
{
    FilterRegistry.Empty();
    RegisterSubclasses(UQuorvinFilter::StaticClass(), FilterRegistry,
                       [](const UObject* Default) { return static_cast<const UQuorvinFilter*>(Default)->GetParamName(); });
    AppRegistry.Empty();
    RegisterSubclasses(UQuorvinApp::StaticClass(), AppRegistry,
                       [](const UObject* Default) { return static_cast<const UQuorvinApp*>(Default)->GetCmdName(); });
}

UClass* UQuorvinWidget::GetFilterClass(const FName& Name) const
{
    UClass* const* Found = FilterRegistry.Find(Name);
    return Found != nullptr ? *Found : nullptr;
}

UClass* UQuorvinWidget::GetTerminalAppClass(const FName& Name) const
{
    UClass* const* Found = AppRegistry.Find(Name);
    return Found != nullptr ? *Found : nullptr;
}

// -------------------------------------------------------------------------------------------------
// Mouse

FIntPoint UQuorvinWidget::GetCellSizeInPixels() const
{
    return RootScreen != nullptr ? RootScreen->GetCellSize() : FIntPoint(1, 1);
}

FIntPoint UQuorvinWidget::GetTermSizeInCells() const
{
    return RootScreen != nullptr ? RootScreen->GetTermSize() : FIntPoint(1, 1);
}

void UQuorvinWidget::ClearMouseHover()
{
    UQuorvinScreenObject* Focused = GetFocusedScreenObject();
    const FIntPoint TermSize = GetTermSizeInCells();
    const FIntPoint Cell = CachedHoverCell;
    if (Focused != nullptr && Cell.X >= 0 && Cell.X < TermSize.X && Cell.Y >= 0 && Cell.Y < TermSize.Y)
    {
        Focused->ReceiveMouseUnhover(Cell, false);
    }
    CachedHoverCell = FIntPoint(-1, -1);
}

// -------------------------------------------------------------------------------------------------
// Root screen

UQuorvinScreen* UQuorvinWidget::CreateRootScreen(TSubclassOf<UQuorvinScreen> ScreenClass)
{
    UClass* Class = ScreenClass ? ScreenClass.Get() : UQuorvinScreen::StaticClass();
    if (Class->HasAnyClassFlags(CLASS_Abstract))
    {
        return nullptr;
    }
    UQuorvinScreen* Screen = NewObject<UQuorvinScreen>(GetTransientPackage(), Class,
                                                       QVUtils::GenUniqueName(TEXT("QuorvinScreen")), RF_Transient);
    if (Screen == nullptr)
    {
        return nullptr;
    }
    RootScreen = Screen;
    if (ThemesDataTable != nullptr)
    {
        Screen->SetTermThemesDataTable(ThemesDataTable);
    }
    Screen->TermThemeName = TermThemeName;
    Screen->ScreenObjectInit(this);
    DebugStats = Screen->DebugStats;
    return Screen;
}

UDataTable* UQuorvinWidget::LoadDefaultTermThemesDataTable()
{
    return Cast<UDataTable>(StaticLoadObject(
        UDataTable::StaticClass(), nullptr,
        TEXT("DataTable'/Quorvin/Themes/DT_Quorvin_DefaultThemes.DT_Quorvin_DefaultThemes'")));
}

void UQuorvinWidget::ReleaseRootScreen()
{
    if (RootScreen != nullptr)
    {
        RootScreen->ReleaseResources(true);
    }
    RootScreen = nullptr;
    FocusStack.Empty();
    DebugStats.Reset();
    MasterScreenTexture = nullptr;
}

void UQuorvinWidget::OnMasterScreenRendered(UQuorvinRenderer* Renderer, UTextureRenderTarget2D* MasterScreen, bool bThemeChanged)
{
    if (Renderer != nullptr)
    {
        LastDataTextureMetrics = Renderer->GetLastDataTextureMetrics();
    }
    MasterScreenTexture = MasterScreen;
}

void UQuorvinWidget::BeginDragging(UQuorvinScreenObject* _DraggingObject)
{
    if (_DraggingObject != nullptr)
    {
        DraggingObject = _DraggingObject;
    }
}

void UQuorvinWidget::EndDragging()
{
    DraggingObject = nullptr;
}

UQuorvinScreenObject* UQuorvinWidget::GetDraggingObject() const
{
    return DraggingObject.Get();
}
