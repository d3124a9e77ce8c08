// Terminal widget: focus stack, registries, initialisation, the frame tick and the reset.

#include "UserWidgets/QuorvinWidget.h"

#include "Async/TaskGraphInterfaces.h"
#include "CellBuffer/QVFontDataCache.h"
#include "Components/PanelWidget.h"
#include "CoreGlobals.h"
#include "Debug/QVLogUtils.h"
#include "Engine/AssetLoading.h"
#include "Engine/DataTable.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "Filters/QuorvinFilter.h"
#include "Framework/Application/SlateApplication.h"
#include "GameFramework/Actor.h"
#include "Rendering/QuorvinRenderer.h"
#include "ScreenObjects/Apps/QuorvinApp.h"
#include "ScreenObjects/QuorvinScreen.h"
#include "UObject/Package.h"
#include "UObject/UObjectIterator.h"
#include "UnrealClient.h"
#include "UserWidgets/QVTerminalWidgetHost.h"
#include "Utils/QVUtils.h"
#include "Widgets/SVirtualWindow.h"

#include <atomic>
#include <cmath>

namespace
{
// Null and objects that refuse focus are treated alike, so both are dropped from the focus stack.
bool IsFocusable(const UQuorvinScreenObject* Object)
{
    return Object != nullptr && Object->CanReceiveFocus();
}

// The same path is used for registering and for loading the widget class in Create.
const TCHAR* const WidgetBlueprintPath = TEXT("WidgetBlueprint'/Quorvin/Widgets/Quorvin/WBP_QuorvinWidget.WBP_QuorvinWidget_C'");

/** Set once the first initialisation of any widget has announced the debug mode. */
std::atomic<bool> bDebugModeAnnounced{false};

/** The plugin's widget blueprint is the terminal widget class itself; served under its asset path. */
void EnsureWidgetBlueprintRegistered()
{
    // Registers the class only when nothing is registered under the path yet, so repeated calls
    // change nothing.
    if (FContentMount::FindRegisteredAsset(WidgetBlueprintPath) == nullptr)
    {
        FContentMount::RegisterAsset(WidgetBlueprintPath, UQuorvinWidget::StaticClass());
    }
}
} // namespace

// -------------------------------------------------------------------------------------------------
// Focus stack

UQuorvinScreenObject* UQuorvinWidget::GetFocusedScreenObject()
{
    if (FocusStack.Num() == 0)
    {
        return nullptr;
    }
    // The top is popped and pushed back if it can still take focus, so a stack in good order ends
    // unchanged.
    UQuorvinScreenObject* Top = FocusStack.Pop().Get();
    if (IsFocusable(Top))
    {
        FocusStack.Add(Top);
        return Top;
    }
    // A top that can no longer take focus is told it lost focus; an entry whose object is gone
    // yields null and is skipped.
    if (Top != nullptr)
    {
        Top->LoseFocus();
    }
    // Entries are discarded from the top until one can take focus again. That one gets
    // ReceiveFocus, since it is focused anew. An empty stack gives null, and RunTermFrame then
    // focuses the root screen.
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
    // The getter runs first, so stale entries are pruned and Previous is the real current focus.
    UQuorvinScreenObject* Previous = GetFocusedScreenObject();
    // Refocusing the current object changes nothing, but an object lower in the stack can be
    // pushed again, so one object can appear more than once.
    if (!IsFocusable(ScreenObject) || ScreenObject == Previous)
    {
        return;
    }
    // The push comes before both callbacks, so the new object is already on top while LoseFocus
    // and ReceiveFocus run.
    FocusStack.Add(ScreenObject);
    if (Previous != nullptr)
    {
        Previous->LoseFocus();
    }
    ScreenObject->ReceiveFocus();
}

bool UQuorvinWidget::IsScreenObjectFocused(const UQuorvinScreenObject* ScreenObject)
{
    // Prunes the stack as a side effect; a null argument returns true when nothing is focused.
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
        // Entries whose object is gone appear as null.
        Entries.Add(Entry.Get());
    }
    return Entries;
}

// -------------------------------------------------------------------------------------------------
// Theme, statistics, registries

const FQuorvinTheme& UQuorvinWidget::GetDefaultTermTheme()
{
    // Built once on first use and shared by every widget.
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
    // DebugStats is taken from the root screen in CreateRootScreen and cleared on release; an
    // empty pointer gives the static default.
    return DebugStats.IsValid() ? *DebugStats : DefaultStats;
}

void UQuorvinWidget::BuildRegistries()
{
    // One walk in the class iterator's order; the first class met under a name keeps it.
    for (TObjectIterator<UClass> It; It; ++It)
    {
        UClass* Class = *It;
        // Abstract classes are skipped, so no registered class is abstract.
        if (Class == nullptr || Class->HasAnyClassFlags(CLASS_Abstract))
        {
            continue;
        }
        if (Class->IsChildOf(UQuorvinApp::StaticClass()))
        {
            // The name comes from the class default object, and a None name is not registered.
            // Entries from an earlier call are kept, since Contains blocks re-adding a name.
            const FName Name = static_cast<const UQuorvinApp*>(Class->GetDefaultObject())->GetCmdName();
            if (!Name.IsNone() && !AppRegistry.Contains(Name))
            {
                AppRegistry.Add(Name, Class);
            }
        }
        else if (Class->IsChildOf(UQuorvinFilter::StaticClass()))
        {
            const FName Name = static_cast<const UQuorvinFilter*>(Class->GetDefaultObject())->GetParamName();
            if (!Name.IsNone() && !FilterRegistry.Contains(Name))
            {
                FilterRegistry.Add(Name, Class);
            }
        }
    }
}

UClass* UQuorvinWidget::GetFilterClass(const FName& Name) const
{
    UClass* const* Found = FilterRegistry.Find(Name);
    // An unknown name gives null.
    return Found != nullptr ? *Found : nullptr;
}

UClass* UQuorvinWidget::GetTerminalAppClass(const FName& Name) const
{
    UClass* const* Found = AppRegistry.Find(Name);
    return Found != nullptr ? *Found : nullptr;
}

// -------------------------------------------------------------------------------------------------
// Root screen

UQuorvinScreen* UQuorvinWidget::CreateRootScreen(TSubclassOf<UQuorvinScreen> InScreenClass)
{
    // A null subclass falls back to the base screen class; an abstract class gives null.
    UClass* Class = InScreenClass ? InScreenClass.Get() : UQuorvinScreen::StaticClass();
    if (Class->HasAnyClassFlags(CLASS_Abstract))
    {
        return nullptr;
    }
    // The screen lives in the transient package under a unique name and with RF_Transient, so it
    // is never saved.
    UQuorvinScreen* Screen = NewObject<UQuorvinScreen>(GetTransientPackage(), Class,
                                                       QVUtils::GenUniqueName(TEXT("QuorvinScreen")), RF_Transient);
    if (Screen == nullptr)
    {
        return nullptr;
    }
    // RootScreen, the theme table and the theme name are all set before ScreenObjectInit, so
    // initialisation finds them in place.
    RootScreen = Screen;
    if (TermThemesDataTable != nullptr)
    {
        Screen->SetTermThemesDataTable(TermThemesDataTable);
    }
    Screen->TermThemeName = TermThemeName;
    Screen->ScreenObjectInit(this);
    // Taken after initialisation, so the widget shares the screen's statistics object.
    DebugStats = Screen->DebugStats;
    return Screen;
}

UDataTable* UQuorvinWidget::LoadDefaultTermThemesDataTable()
{
    // Gives null when the asset is missing or is not a data table; Initialize logs the failure.
    return Cast<UDataTable>(StaticLoadObject(
        UDataTable::StaticClass(), nullptr,
        TEXT("DataTable'/Quorvin/Themes/DT_Quorvin_DefaultThemes.DT_Quorvin_DefaultThemes'")));
}

void UQuorvinWidget::ReleaseRootScreen()
{
    if (RootScreen != nullptr)
    {
        // The screen's resources are released before the pointer, focus stack and statistics are
        // dropped.
        RootScreen->ReleaseResources(true);
    }
    RootScreen = nullptr;
    FocusStack.Empty();
    DebugStats.Reset();
}

void UQuorvinWidget::BeginDragging(UQuorvinScreenObject* _DraggingObject)
{
    // Null is ignored, so dragging ends only through EndDragging.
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

// -------------------------------------------------------------------------------------------------
// Creation and initialisation

UQuorvinWidget::UQuorvinWidget()
{
    bIsFocusable = true;
    ScreenClass = UQuorvinScreen::StaticClass();
}

UQuorvinWidget* UQuorvinWidget::Create(UWorld* World, TSubclassOf<UQuorvinWidget> WidgetClass)
{
    if (World == nullptr)
    {
        return nullptr;
    }
    UClass* Class = WidgetClass.Get();
    if (Class == nullptr)
    {
        // With no class given, the plugin blueprint path is registered first and then loaded.
        EnsureWidgetBlueprintRegistered();
        Class = Cast<UClass>(StaticLoadObject(UClass::StaticClass(), nullptr, WidgetBlueprintPath));
        if (Class == nullptr)
        {
            return nullptr;
        }
    }
    // Gives null when the class is not a UQuorvinWidget subclass.
    return Cast<UQuorvinWidget>(CreateWidget(World, Class, QVUtils::GenUniqueName(TEXT("QuorvinWidget"))));
}

void UQuorvinWidget::NativeConstruct()
{
    Super::NativeConstruct();
    // Each construction forces a full re-initialisation, even of an initialised widget; building
    // the virtual window's content relies on this.
    bInitialized = false;
    Initialize();
}

void UQuorvinWidget::NativeDestruct()
{
    Super::NativeDestruct();
}

void UQuorvinWidget::BeginDestroy()
{
    // Unbinding before Super stops the resize event from reaching a widget being destroyed.
    UnbindViewportResized();
    Super::BeginDestroy();
}

void UQuorvinWidget::QuorvinInit()
{
    if (!bInitialized)
    {
        Initialize();
    }
}

void UQuorvinWidget::BindViewportResized()
{
    // Unbinding first keeps repeated initialisations from adding the handler twice.
    UnbindViewportResized();
    ViewportResizedHandle = FViewport::ViewportResizedEvent.AddUObject(this, &UQuorvinWidget::OnViewportResized);
}

void UQuorvinWidget::UnbindViewportResized()
{
    if (ViewportResizedHandle.IsValid())
    {
        FViewport::ViewportResizedEvent.Remove(ViewportResizedHandle);
        ViewportResizedHandle.Reset();
    }
}

void UQuorvinWidget::Initialize()
{
    // exchange returns the old value, so only the first call in the process logs, even across
    // threads.
    if (!bDebugModeAnnounced.exchange(true))
    {
        QVLogUtils::Warning(TEXT("Quorvin running with debug mode enabled! Define WITH_QUORVIN_DEBUG as 0 in Quorvin if you want to disable debug mode."));
    }
    BindViewportResized();
    bInitialized = true;
    if (!ID.IsValid())
    {
        // The ID is assigned once and kept across re-initialisations.
        ID = FQuorvinID(static_cast<int32>(FQuorvinID::NextID()));
    }
    FontDataCache = FQVFontDataCache::Get();
    BuildRegistries();

    // The table is settled before the screen exists, so the screen's initialisation loads the theme
    // from it: TermThemeName, else "Default", else the first row.
    if (TermThemesDataTable == nullptr)
    {
        TermThemesDataTable = LoadDefaultTermThemesDataTable();
        if (TermThemesDataTable == nullptr)
        {
            QVLogUtils::Error(TEXT("Failed to load default Quorvin themes DataTable! DataTable asset was moved or renamed. "
                                   "Please restore the default themes DataTable or set one explicitly in Quorvin widget."));
        }
    }
    // An earlier screen is dropped without being released; the new tree replaces it.
    RootScreen = nullptr;
    // On failure bInitialized is already true, so RunTermFrame does not retry; later frames return
    // early on the null root screen.
    if (CreateRootScreen(ScreenClass) == nullptr)
    {
        QVLogUtils::Error(FString::Printf(TEXT("ERROR :: QuorvinWidget::QuorvinInit() :: Could not create the root screen of class '%s'!"),
                                          ScreenClass ? *ScreenClass->GetName() : TEXT("None")));
        return;
    }
    OnTermThemeChanged(RootScreen->GetNextTermTheme());

    // A new initialisation tries every start-up applet again, once the new screen has its size.
    FailedStartupApps.Empty();
    // Startup applets wait only when there are some; RunTermFrame opens them once the screen's
    // size has settled.
    bStartupAppsWaiting = StartupAppList.Num() > 0;
    OnQuorvinInit();
}

void UQuorvinWidget::OpenWaitingStartupApps()
{
    if (bStartupAppsWaiting)
    {
        // The flag is cleared before opening, so each wait opens the list once.
        bStartupAppsWaiting = false;
        OpenStartupApps();
    }
}

void UQuorvinWidget::OpenStartupApps()
{
    // The loop runs over a copy, so a change to StartupAppList while an applet opens does not
    // disturb it.
    const TArray<FString> Startup = StartupAppList;
    for (const FString& AppExec : Startup)
    {
        if (FailedStartupApps.Contains(AppExec))
        {
            continue;
        }
        // The applet knows once it is placed whether it started. One that could not shows why
        // until it is closed; opened again it would only fail again, on every tick of the empty
        // screen it leaves.
        const UQuorvinApp* App = OpenAppletCmd(AppExec);
        // A null applet is not recorded, so it is tried again on the next OpenStartupApps.
        if (App != nullptr && !App->GetStartError().IsEmpty())
        {
            FailedStartupApps.Add(AppExec, App->GetStartError());
        }
    }
}

bool UQuorvinWidget::HaveAllStartupAppsFailed() const
{
    // An empty list never counts as all failed.
    if (StartupAppList.IsEmpty())
    {
        return false;
    }
    for (const FString& AppExec : StartupAppList)
    {
        if (!FailedStartupApps.Contains(AppExec))
        {
            return false;
        }
    }
    return true;
}

FString UQuorvinWidget::FindStartupAppFailure() const
{
    // Gives the first failure in list order, or an empty string if none failed.
    for (const FString& AppExec : StartupAppList)
    {
        if (const FString* Why = FailedStartupApps.Find(AppExec))
        {
            return *Why;
        }
    }
    return FString();
}

// -------------------------------------------------------------------------------------------------
// Frame tick

void UQuorvinWidget::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
    Super::NativeTick(MyGeometry, InDeltaTime);
    if (MyGeometry.Scale > 0.0f)
    {
        // The last positive scale is kept for GetCachedGeometryScale when no Slate widget exists.
        CachedGeometryScale = MyGeometry.Scale;
    }
    TermTick(InDeltaTime);
}

void UQuorvinWidget::TermTick(float InDeltaTime)
{
    // While time is held every tick is a settle tick, the widget's own as its actor's.
    if (bTimeHeld)
    {
        TermSettleTick();
        return;
    }
    RunTermFrame(InDeltaTime, true);
}

void UQuorvinWidget::TermSettleTick()
{
    RunTermFrame(0.0f, false);
}

void UQuorvinWidget::RunTermFrame(float InDeltaTime, bool bTimePasses)
{
    const uint64 Frame = GFrameCounter;
    // A reset asked for in an earlier frame is carried out now, asleep or not: the task it posted
    // may have run before that frame ended and then had to leave it pending.
    if (bHardResetPending && LastHardResetFrame != Frame)
    {
        HardReset();
    }
    // The frame check lets only the first call each engine frame run, for example when NativeTick
    // and the actor both tick. Sleep stops everything except a pending reset.
    if (bSleeping || LastTickFrame == Frame)
    {
        return;
    }
    LastTickFrame = Frame;
    if (!bInitialized)
    {
        // After HardReset clears bInitialized, the next frame initialises again.
        Initialize();
    }
    if (bTermThemeChangedPending)
    {
        bTermThemeChangedPending = false;
        // A theme change queued earlier is applied here, on a frame tick.
        OnTermThemeChanged_(CachedTermTheme);
    }
    // Time and counted frames: the tick-paused timer, the frame-delayed actions, the steps of
    // frame-at-a-time mode. A frame in which no time passes moves none of them on.
    if (bTimePasses)
    {
        if (UWorld* World = GetWorld())
        {
            // The one-shot timer is re-armed on every frame in which time passes, so OnTickPaused
            // fires only after TickPausedTimerDelay seconds pass without such a frame.
            World->GetTimerManager().SetTimer(TickPausedTimerHandle, FTimerDelegate::CreateUObject(this, &UQuorvinWidget::OnTickPaused),
                                              1.0f, false, TickPausedTimerDelay);
        }
        FrameDelayedActions.Tick();
    }
    UpdateParentModeAndSize();

    // In frame-at-a-time mode, frames in which time passes run only while the counter is positive;
    // settle ticks still run.
    if (RootScreen == nullptr || (bTimePasses && bFrameAtATime && FrameStepCounter <= 0))
    {
        return;
    }
    // Outside frame-at-a-time mode the counter keeps falling; it stops at the lowest value
    // instead of overflowing on a terminal that runs for a very long time.
    if (bTimePasses && FrameStepCounter > MIN_int32)
    {
        // Example: a counter of 3 lets three frames run before the terminal stops again.
        --FrameStepCounter;
    }
    if (RootScreen->ScreenIsEmpty() && !bStartupAppsWaiting)
    {
        OnAllAppsClosed();
    }
    // OnAllAppsClosed may have reset the terminal or closed its window.
    if (RootScreen == nullptr)
    {
        return;
    }
    if (bTimePasses)
    {
        RootScreen->RootTick(InDeltaTime, ParentSize, FontScalingMode);
    }
    else
    {
        RootScreen->RootSettleTick(ParentSize, FontScalingMode);
    }
    // The start-up applets open once the terminal knows its size, which takes the host's size (this
    // tick's) and the worker's font (some ticks later): each joins a screen laid out to that size,
    // so a program one of them starts reads it, where a fallback size would change a moment later.
    if (RootScreen != nullptr && bStartupAppsWaiting && RootScreen->HasSettledTermSize())
    {
        OpenWaitingStartupApps();
    }
    // With nothing focused, the root screen is asked to take focus.
    if (RootScreen != nullptr && FocusStack.Num() == 0)
    {
        RootScreen->Focus();
    }
}

void UQuorvinWidget::OnTickPaused()
{
    if (RootScreen != nullptr)
    {
        RootScreen->OnTickPaused();
    }
}

void UQuorvinWidget::OnAllAppsClosed_Implementation()
{
    if (ParentMode == EQuorvinParentMode::Widget)
    {
        // In Widget mode the parent window closes; other modes reopen the startup applets,
        // skipping any that failed.
        CloseParentWindow();
        return;
    }
    OpenStartupApps();
}

// -------------------------------------------------------------------------------------------------
// Parent mode and size

void UQuorvinWidget::SetParentActor(AActor* Actor)
{
    if (Actor == nullptr)
    {
        return;
    }
    // UpdateParentModeAndSize still prefers a parent widget over this actor.
    ParentMode = EQuorvinParentMode::QuorvinActor;
    ParentActor = Actor;
}

IQVTerminalWidgetHost* UQuorvinWidget::GetTerminalHost() const
{
    // An actor that does not implement the host interface gives null, and the parent size then
    // falls back to 1 by 1.
    return dynamic_cast<IQVTerminalWidgetHost*>(ParentActor);
}

void UQuorvinWidget::UpdateParentModeAndSize()
{
    // A parent widget wins over an actor, and an actor wins over the viewport.
    if (GetParent() != nullptr)
    {
        ParentMode = EQuorvinParentMode::Widget;
    }
    else if (ParentActor != nullptr)
    {
        ParentMode = EQuorvinParentMode::QuorvinActor;
        if (!VirtualWindow.IsValid() && FSlateApplication::IsInitialized())
        {
            // The window is made once, using the last known size, or 1 by 1 before any size is
            // known.
            const FVector2D Size = ParentSize.X > 0 && ParentSize.Y > 0 ? FVector2D(ParentSize.X, ParentSize.Y) : FVector2D(1.0, 1.0);
            TSharedRef<SVirtualWindow> Window = SNew(SVirtualWindow).Size(Size);
            VirtualWindow = Window;
            // Building the Slate widget constructs it, which initialises the terminal anew.
            Window->SetContent(TakeWidget());
            FSlateApplication::Get().RegisterVirtualWindow(Window);
        }
    }
    else
    {
        ParentMode = EQuorvinParentMode::Viewport;
    }

    const FIntPoint NewSize = GetParentSize();
    // ParentSize is -1 by -1 after a reset, so the first frame always counts as a change.
    if (NewSize == ParentSize)
    {
        return;
    }
    ParentSize = NewSize;
    // After a resize the cell under the mouse may differ, so the hover is cleared.
    ClearMouseHover();
    if (VirtualWindow.IsValid())
    {
        VirtualWindow->Resize(FVector2D(ParentSize.X, ParentSize.Y));
    }
    UpdateWindowBackground();
}

FIntPoint UQuorvinWidget::RoundParentSize(double Width, double Height)
{
    const auto Side = [](double Value)
    {
        // Zero, negative or NaN sides become 1; ceil rounds fractions up, so 799.2 becomes 800,
        // and huge values stop at MAX_int32.
        if (!(Value > 0.0))
        {
            return 1;
        }
        const double Rounded = std::ceil(Value);
        return Rounded < static_cast<double>(MAX_int32) ? static_cast<int32>(Rounded) : MAX_int32;
    };
    return FIntPoint(Side(Width), Side(Height));
}

FIntPoint UQuorvinWidget::GetParentSize() const
{
    switch (ParentMode)
    {
    case EQuorvinParentMode::Viewport:
    {
        const FGeometry& Geometry = GetCachedGeometry();
        // Local size times scale gives pixels: 960 by 540 at scale 2 becomes 1920 by 1080.
        const FVector2D Size = Geometry.GetLocalSize() * static_cast<double>(Geometry.Scale);
        return RoundParentSize(Size.X, Size.Y);
    }
    case EQuorvinParentMode::QuorvinActor:
    {
        const IQVTerminalWidgetHost* Host = GetTerminalHost();
        if (Host == nullptr)
        {
            return FIntPoint(1, 1);
        }
        const FVector2D Size = Host->GetTerminalRenderSize(this);
        return RoundParentSize(Size.X, Size.Y);
    }
    default:
    {
        const UPanelWidget* Panel = GetParent();
        const TSharedPtr<SWidget> PanelWidget = Panel != nullptr ? Panel->GetCachedWidget() : nullptr;
        if (!PanelWidget.IsValid())
        {
            // Without a parent Slate widget the size falls back to 1 by 1.
            return FIntPoint(1, 1);
        }
        const FGeometry& Geometry = PanelWidget->GetTickSpaceGeometry();
        return RoundParentSize(Geometry.Size.X * Geometry.Scale, Geometry.Size.Y * Geometry.Scale);
    }
    }
}

FVector2D UQuorvinWidget::GetViewportSize() const
{
    const UWorld* World = GetWorld();
    const UGameViewportClient* Viewport = World != nullptr ? World->GetGameViewport() : nullptr;
    if (Viewport == nullptr)
    {
        // Without a game viewport the size falls back to 1 by 1.
        return FVector2D(1.0, 1.0);
    }
    FVector2D Size;
    Viewport->GetViewportSize(Size);
    return Size;
}

float UQuorvinWidget::GetCachedGeometryScale() const
{
    // Live geometry is used when a Slate widget exists, otherwise the cached scale; zero or less
    // gives 1.
    const float Scale = GetCachedWidget().IsValid() ? GetCachedGeometry().Scale : CachedGeometryScale;
    return Scale > 0.0f ? Scale : 1.0f;
}

void UQuorvinWidget::OnViewportResized(FViewport* Viewport, uint32 Unused)
{
    // The canvas is hidden first, then the host and the root screen react to the resize.
    HideTermScreenCanvas();
    if (IQVTerminalWidgetHost* Host = GetTerminalHost())
    {
        Host->OnViewportResized();
    }
    if (RootScreen != nullptr)
    {
        RootScreen->OnViewportResized();
    }
}

// -------------------------------------------------------------------------------------------------
// Reset

void UQuorvinWidget::HardReset()
{
    const uint64 Frame = GFrameCounter;
    // The reset has two steps. The first call marks it pending and posts a game-thread task; a
    // call in a later frame, from that task or from RunTermFrame, does the real reset. A call in
    // the frame that posted it returns here.
    if (LastHardResetFrame == Frame)
    {
        return;
    }
    if (bHardResetPending)
    {
        bHardResetPending = false;
        DoHardReset();
        return;
    }
    bHardResetPending = true;
    LastHardResetFrame = Frame;
    // The weak pointer makes the task do nothing if the widget is gone.
    TWeakObjectPtr<UQuorvinWidget> WeakThis(this);
    AsyncTask(ENamedThreads::GameThread, [WeakThis]()
    {
        if (UQuorvinWidget* Widget = WeakThis.Get())
        {
            Widget->HardReset();
        }
    });
}

void UQuorvinWidget::DoHardReset()
{
    if (RootScreen != nullptr)
    {
        RootScreen->ReleaseResources(true);
    }
    RootScreen = nullptr;
    ParentActor = nullptr;
    FocusStack.Empty();
    ReleaseVirtualWindow();
    ResetBrushes();
    MouseDisablerWidget = nullptr;
    WindowBackgroundDynMat = nullptr;
    // Setting -1 by -1 forces the next frame to treat the size as changed; clearing bInitialized
    // makes it initialise again.
    ParentSize = FIntPoint(-1, -1);
    CachedHoverCell = FIntPoint(-1, -1);
    bInitialized = false;
}

void UQuorvinWidget::ReleaseVirtualWindow()
{
    // Unregistration happens only while Slate exists, but the pointer is dropped either way.
    if (VirtualWindow.IsValid() && FSlateApplication::IsInitialized())
    {
        FSlateApplication::Get().UnregisterVirtualWindow(VirtualWindow.ToSharedRef());
    }
    VirtualWindow.Reset();
}

void UQuorvinWidget::OnParentWindowClosed()
{
    HardReset();
    // Sleep does not stop the pending reset from running, and DoHardReset does not clear
    // bSleeping, so the terminal stays idle after the reset.
    bSleeping = true;
}

