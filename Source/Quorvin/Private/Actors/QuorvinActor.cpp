/*
 * Puts terminal widgets on the material slots of static meshes and keeps each widget paired with
 * one dynamic material in DynMatWidgetMap. Settings and brightness and opacity lerpers are kept
 * per widget, and each mesh showing a widget gets a screen-mesh record whose axis pair sizes its
 * screen. Tick runs delayed actions and the end of a use, then ticks every paired widget and feeds
 * its textures and render metrics into its material. At the end of play the terminals release
 * their resources, and input taken for a use is given back.
 */
#include "Actors/QuorvinActor.h"

#include "Actors/QVActorScreenMaterial.h"
#include "CellBuffer/QVTextureUtils.h"
#include "Components/MeshComponent.h"
#include "Debug/QVLogUtils.h"
#include "Engine/TextureRenderTarget2D.h"
#include "QuorvinBlueprintFunctionLibrary.h"
#include "ScreenObjects/QuorvinScreen.h"
#include "Utils/QVInputUtils.h"

#include <cmath>

namespace
{
// The defaults a widget without settings of this actor works with.
const FQuorvinActorSettings& DefaultSettings()
{
    // A function-local static, built once on first use and shared by every GetSettings call that
    // finds no entry.
    static const FQuorvinActorSettings Settings;
    return Settings;
}

// Up to the next whole number, at least 1, within the int32 range.
int32 WholeSide(double Value)
{
    // The negated test also sends NaN to 1; e.g. 0.3 gives 1, 2.1 gives 3, and 1e12 is capped at
    // MAX_int32.
    if (!(Value > 1.0))
    {
        return 1;
    }
    return static_cast<int32>(FMath::Min(std::ceil(Value), static_cast<double>(MAX_int32)));
}
} // namespace

AQuorvinActor::AQuorvinActor()
{
    // Tick must run, since it ticks every terminal and feeds its material each frame.
    PrimaryActorTick.bCanEverTick = true;
}

void AQuorvinActor::BeginPlay()
{
    Super::BeginPlay();
}

// -------------------------------------------------------------------------------------------------
// Terminals on meshes

UQuorvinWidget* AQuorvinActor::AddTerminalToMesh_AllSlots(UStaticMeshComponent* Mesh, const FQuorvinActorSettings& Settings,
                                                          UQuorvinWidget* QuorvinWidget)
{
    if (Mesh == nullptr)
    {
        return nullptr;
    }
    TArray<int32> Slots;
    // Collects every slot the mesh has, from 0; a mesh with no materials gives an empty list,
    // which AddTerminalToSlots refuses.
    for (int32 Index = 0; Index < Mesh->GetNumMaterials(); ++Index)
    {
        Slots.Add(Index);
    }
    return AddTerminalToSlots(Mesh, Slots, Settings, QuorvinWidget);
}

UQuorvinWidget* AQuorvinActor::AddTerminalToMesh_SlotIndex(UStaticMeshComponent* Mesh, int32 SlotIndex,
                                                           const FQuorvinActorSettings& Settings, UQuorvinWidget* QuorvinWidget)
{
    // A negative or too-high index is dropped by AddTerminalToSlots, which then builds nothing.
    return Mesh != nullptr ? AddTerminalToSlots(Mesh, {SlotIndex}, Settings, QuorvinWidget) : nullptr;
}

UQuorvinWidget* AQuorvinActor::AddTerminalToMesh_SlotIndices(UStaticMeshComponent* Mesh, const TArray<int32>& SlotIndices,
                                                             const FQuorvinActorSettings& Settings, UQuorvinWidget* QuorvinWidget)
{
    // An empty list returns null here without the error that AddTerminalToSlots would log.
    return Mesh != nullptr && SlotIndices.Num() > 0 ? AddTerminalToSlots(Mesh, SlotIndices, Settings, QuorvinWidget) : nullptr;
}

UQuorvinWidget* AQuorvinActor::AddTerminalToMesh_SlotName(UStaticMeshComponent* Mesh, FName SlotName,
                                                          const FQuorvinActorSettings& Settings, UQuorvinWidget* QuorvinWidget)
{
    return AddTerminalToMesh_SlotNames(Mesh, {SlotName}, Settings, QuorvinWidget);
}

UQuorvinWidget* AQuorvinActor::AddTerminalToMesh_SlotNames(UStaticMeshComponent* Mesh, const TArray<FName>& SlotNames,
                                                           const FQuorvinActorSettings& Settings, UQuorvinWidget* QuorvinWidget)
{
    if (Mesh == nullptr)
    {
        return nullptr;
    }
    TArray<int32> Indices;
    for (const FName& Name : SlotNames)
    {
        // A missing name is logged and kept as INDEX_NONE, which AddTerminalToSlots then leaves
        // out along with the other invalid slots.
        Indices.Add(Mesh->GetMaterialIndex(Name));
        if (Indices.Last() == INDEX_NONE)
        {
            QVLogUtils::Error(FString::Printf(TEXT("ERROR :: QuorvinActor::AddTerminalToMesh() :: %s has no material slot named %s"),
                                              *Mesh->GetName(), *Name.ToString()));
        }
    }
    return AddTerminalToSlots(Mesh, Indices, Settings, QuorvinWidget);
}

UQuorvinWidget* AQuorvinActor::AddTerminalToSlots(UStaticMeshComponent* Mesh, const TArray<int32>& Slots,
                                                  const FQuorvinActorSettings& Settings, UQuorvinWidget* QuorvinWidget)
{
    // Slots the mesh lacks (negative ones, ones past its last, names it does not have) are left
    // out; a terminal that would be shown on no slot at all is refused rather than built unseen.
    TArray<int32> Valid;
    for (const int32 Slot : Slots)
    {
        if (Slot >= 0 && Slot < Mesh->GetNumMaterials())
        {
            Valid.Add(Slot);
        }
    }
    if (Valid.Num() == 0)
    {
        QVLogUtils::Error(FString::Printf(TEXT("ERROR :: QuorvinActor::AddTerminalToMesh() :: none of the %d slots asked for exists on %s. No terminal was built."),
                                          Slots.Num(), *Mesh->GetName()));
        return nullptr;
    }
    // The material is found or made before any record is added, so a material that cannot be made
    // leaves the mesh and its records unchanged.
    UMaterialInstanceDynamic* Material = AddDynMatWidgetPair(Settings, QuorvinWidget);
    if (Material == nullptr)
    {
        return nullptr;
    }
    FQVScreenMeshData Record;
    Record.Mesh = Mesh;
    Record.Widget = QuorvinWidget;
    Record.SizeAxisPair = Settings.SizeAxisPair;
    // One record is added per call, even for a mesh or widget already recorded; GetScreenMeshData
    // returns a widget's first record, so that mesh's size and axis pair decide the resolution.
    ScreenMeshRecords.Add(Record);
    for (const int32 Slot : Valid)
    {
        Mesh->SetMaterial(Slot, Material);
    }
    // The widget is looked up through its material, so when no widget could be made this returns
    // null even though the slots were set.
    return GetWidget(Material);
}

UMaterialInstanceDynamic* AQuorvinActor::AddDynMatWidgetPair(const FQuorvinActorSettings& Settings, UQuorvinWidget*& Widget)
{
    if (Widget == nullptr)
    {
        // Written back through the reference, so the caller records the new widget on the mesh.
        Widget = CreateWidget(Settings);
    }
    else if (UMaterialInstanceDynamic* Existing = FindDynMat(Widget))
    {
        // A widget keeps one material, however many meshes show it.
        return Existing;
    }
    UMaterialInstanceDynamic* Material = CreateDynMat(Settings);
    if (Material != nullptr && Widget != nullptr)
    {
        // A material without a widget is returned but not paired, so Tick never updates it.
        DynMatWidgetMap.Add(Material, Widget);
    }
    return Material;
}

UQuorvinWidget* AQuorvinActor::CreateWidget(const FQuorvinActorSettings& Settings)
{
    UQuorvinWidget* Widget = UQuorvinWidget::Create(GetWorld(), QuorvinWidgetClass);
    if (Widget == nullptr)
    {
        QVLogUtils::Error(TEXT("QuorvinActor CreateWidget(): Could not create QuorvinWidget. Term screen will not draw."));
        return nullptr;
    }
    Widget->SetParentActor(this);
    Widget->SetShowMouseCursor(Settings.bEnableMouse);
    if (!Settings.DefaultThemeName.IsNone())
    {
        Widget->SetStartupTermTheme(Settings.DefaultThemeName);
        Widget->LoadTermTheme(Settings.DefaultThemeName);
    }
    if (Settings.StartupApps.Num() > 0)
    {
        Widget->SetStartupApps(Settings.StartupApps);
    }
    Widget->FontScalingMode = EQuorvinFontScalingMode::Fixed;

    ActorSettingsMap.Add(Widget, Settings);
    FQVActorLerpers Lerpers;
    // Both lerpers start with Counter at 1 and their target at the settings' defaults, the same
    // values that CreateDynMat writes into the material.
    Lerpers.BrightnessLerper.LerpB = Settings.DefaultScreenBrightness;
    Lerpers.BrightnessLerper.Counter = 1.0f;
    Lerpers.OpacityLerper.LerpB = Settings.DefaultScreenOpacity;
    Lerpers.OpacityLerper.Counter = 1.0f;
    LerperMap.Add(Widget, Lerpers);

    // GetQuorvinScreen is checked after this first tick, since it may still be null.
    Widget->TermTick(0.0f);
    if (UQuorvinScreen* Screen = Widget->GetQuorvinScreen())
    {
        Screen->AddRequestedRenderProduct(EQVRenderProduct::CellsOpacityMask);
    }
    return Widget;
}

UMaterialInstanceDynamic* AQuorvinActor::CreateDynMat(const FQuorvinActorSettings& Settings)
{
    UMaterialInterface* Material = Settings.ScreenMaterial.Get();
    if (Material == nullptr)
    {
        // A null ScreenMaterial in the settings falls back to the built-in material, which is
        // registered on first use.
        Material = QVActorScreenMaterial::LoadDefault();
    }
    if (Material == nullptr)
    {
        QVLogUtils::Error(TEXT("QuorvinActor::CreateDynMat() :: Could not create dynamic material instance. Term screen will not display."));
        return nullptr;
    }
    UMaterialInstanceDynamic* Instance = UMaterialInstanceDynamic::Create(Material, this);
    if (Instance != nullptr)
    {
        // Starts the material at the same brightness and opacity that CreateWidget gives the
        // lerpers.
        Instance->SetScalarParameterValue(TEXT("Brightness"), Settings.DefaultScreenBrightness);
        Instance->SetScalarParameterValue(TEXT("Opacity"), Settings.DefaultScreenOpacity);
    }
    return Instance;
}

// -------------------------------------------------------------------------------------------------
// Lookups

UQuorvinWidget* AQuorvinActor::GetWidget(const UMaterialInterface* Material) const
{
    // A linear walk over the pairs; the first pair whose material matches wins.
    for (const auto& Entry : DynMatWidgetMap)
    {
        if (Entry.Key.Get() == Material)
        {
            return Entry.Value;
        }
    }
    return nullptr;
}

UMaterialInstanceDynamic* AQuorvinActor::FindDynMat(const UQuorvinWidget* Widget) const
{
    for (const auto& Entry : DynMatWidgetMap)
    {
        if (Entry.Value.Get() == Widget)
        {
            return Entry.Key;
        }
    }
    return nullptr;
}

const FQuorvinActorSettings& AQuorvinActor::GetSettings(const UQuorvinWidget* Widget) const
{
    const FQuorvinActorSettings* Settings = ActorSettingsMap.Find(const_cast<UQuorvinWidget*>(Widget));
    // A widget not made by CreateWidget reads the shared default settings.
    return Settings != nullptr ? *Settings : DefaultSettings();
}

FQVActorLerpers& AQuorvinActor::GetLerpers(const UQuorvinWidget* Widget)
{
    if (FQVActorLerpers* Lerpers = LerperMap.Find(const_cast<UQuorvinWidget*>(Widget)))
    {
        return *Lerpers;
    }
    // Lerpers are written by the setters and the lerps, so a widget without an entry gets a record
    // of its own: one shared record would let one widget's brightness leak into every other's.
    return UnlistedLerpers.FindOrAdd(TWeakObjectPtr<const UQuorvinWidget>(Widget));
}

bool AQuorvinActor::IsScreenMesh(const UPrimitiveComponent* Component) const
{
    return ScreenMeshRecords.ContainsByPredicate([Component](const FQVScreenMeshData& Record) { return Record.Mesh.Get() == Component; });
}

const FQVScreenMeshData* AQuorvinActor::GetScreenMeshData(const UQuorvinWidget* Widget) const
{
    for (const FQVScreenMeshData& Record : ScreenMeshRecords)
    {
        if (Record.Widget.Get() == Widget)
        {
            return &Record;
        }
    }
    return nullptr;
}

// -------------------------------------------------------------------------------------------------
// Screen resolution

FVector2D AQuorvinActor::GetScreenMeshSize2D(const FQVScreenMeshData& Record) const
{
    const FVector Size = UQuorvinBPFL::GetAbsoluteMeshSize(Record.Mesh.Get(), -1);
    switch (Record.SizeAxisPair)
    {
    case EQuorvinAxisPair::XZ:
        return FVector2D(Size.X, Size.Z);
    case EQuorvinAxisPair::YX:
        return FVector2D(Size.Y, Size.X);
    case EQuorvinAxisPair::XY:
        return FVector2D(Size.X, Size.Y);
    // Any pair not listed above takes Y as width and Z as height.
    default:
        return FVector2D(Size.Y, Size.Z);
    }
}

FIntPoint AQuorvinActor::GetScreenResolution(const UQuorvinWidget* QuorvinWidget) const
{
    // A widget shown on no mesh gets 1 by 1, the smallest size this returns.
    const FQVScreenMeshData* Record = QuorvinWidget != nullptr ? GetScreenMeshData(QuorvinWidget) : nullptr;
    if (Record == nullptr)
    {
        return FIntPoint(1, 1);
    }
    const FQuorvinActorSettings& Settings = GetSettings(QuorvinWidget);
    FVector2D Size;
    switch (Settings.ScreenResolutionMode)
    {
    case EQuorvinActorScreenResolutionMode::Fixed:
        Size = FVector2D(Settings.FixedScreenSize.X, Settings.FixedScreenSize.Y);
        break;
    case EQuorvinActorScreenResolutionMode::MatchViewport:
    {
        const FVector2D Mesh = GetScreenMeshSize2D(*Record);
        // MatchViewport keeps the mesh's aspect at the viewport's height: e.g. a 200 by 100 mesh
        // with a 1920 by 1080 viewport gives 2160 by 1080; a mesh under 1 unit high counts as 1,
        // and an empty viewport counts as 1080 high.
        const double MeshHeight = Mesh.Y < 1.0 ? 1.0 : Mesh.Y;
        const FVector2D Viewport = UQuorvinBPFL::GetViewportSize(this);
        const double Height = Viewport.X < 1.0 || Viewport.Y < 1.0 ? 1080.0 : Viewport.Y;
        Size = FVector2D(Mesh.X / MeshHeight * Height, Height);
        break;
    }
    default:
    {
        // Pixels per unit below 1 count as 1; e.g. 10 on a 100 by 50 mesh asks for 1000 by 500,
        // which is within the 4096 cap and stays as it is.
        const double PixelsPerUnit = FMath::Max(static_cast<double>(Settings.PixelsPerUnrealUnit), 1.0);
        const FVector2D Mesh = GetScreenMeshSize2D(*Record);
        const FIntPoint Clamped = UQuorvinBPFL::ClampAndMaintainAspectRatio(
            WholeSide(FMath::Max(PixelsPerUnit * Mesh.X, 1.0)), WholeSide(FMath::Max(PixelsPerUnit * Mesh.Y, 1.0)), 4096, 4096);
        Size = FVector2D(Clamped.X, Clamped.Y);
        break;
    }
    }
    // Every policy stays within the largest texture the device makes: a render target it cannot
    // make would leave the terminal without render metrics, so its lerps, and a use, never end.
    const int32 Max = TextureUtils::GetMaxTextureDimension();
    const FIntPoint Clamped = UQuorvinBPFL::ClampAndMaintainAspectRatio(WholeSide(Size.X), WholeSide(Size.Y), Max, Max);
    // A last floor of 1 on each side, whatever the clamp returns.
    return FIntPoint(FMath::Max(Clamped.X, 1), FMath::Max(Clamped.Y, 1));
}

FVector2D AQuorvinActor::GetTerminalRenderSize(const UQuorvinWidget* Widget) const
{
    const FIntPoint Size = GetScreenResolution(Widget);
    return FVector2D(Size.X, Size.Y);
}

// -------------------------------------------------------------------------------------------------
// Frame

void AQuorvinActor::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    // Delayed actions and the end of a use run before the screens are updated this frame.
    DelayedActions.Tick();
    TickEndOfUse();
    // The map is not changed by the walk; copy the pairs so that a widget's tick may add terminals.
    TArray<TPair<UMaterialInstanceDynamic*, UQuorvinWidget*>> Entries;
    for (const auto& Entry : DynMatWidgetMap)
    {
        Entries.Add(TPair<UMaterialInstanceDynamic*, UQuorvinWidget*>(Entry.Key, Entry.Value));
    }
    for (const auto& Entry : Entries)
    {
        // Pairs whose widget or material has gone, or whose widget has no screen yet, are skipped
        // this frame.
        if (Entry.Key != nullptr && Entry.Value != nullptr && Entry.Value->GetQuorvinScreen() != nullptr)
        {
            UpdateScreen(Entry.Key, Entry.Value, DeltaSeconds);
        }
    }
}

void AQuorvinActor::UpdateScreen(UMaterialInstanceDynamic* Material, UQuorvinWidget* Widget, float DeltaSeconds)
{
    Widget->TermTick(DeltaSeconds);
    UQuorvinScreen* Screen = Widget->GetQuorvinScreen();
    if (Screen == nullptr)
    {
        return;
    }
    const FQVTermMetrics& Metrics = Screen->GetLastRenderMetrics();
    // Until the screen has rendered with non-zero sizes, nothing is set here, so a new terminal
    // keeps its material's defaults.
    if (Metrics.CellSize.X <= 0 || Metrics.CellSize.Y <= 0 || Metrics.TermSize.X <= 0 || Metrics.TermSize.Y <= 0 ||
        Metrics.SizeInPixels.X <= 0 || Metrics.SizeInPixels.Y <= 0)
    {
        return;
    }
    Material->SetScalarParameterValue(TEXT("bShow"), 1.0f);
    Material->SetTextureParameterValue(TEXT("TermScreen"), Screen->GetMasterScreenTexture());
    Material->SetTextureParameterValue(TEXT("ExtraCellData"), Screen->GetExtraCellDataTexture());
    // RenderSize is the rendered image in pixels; OpacityMaskSize is cell size times terminal
    // size, e.g. 8 by 16 cells on an 80 by 25 terminal give 640 by 400.
    Material->SetVectorParameterValue(TEXT("RenderSize"), FLinearColor(Metrics.SizeInPixels.X, Metrics.SizeInPixels.Y, 0.0f, 1.0f));
    Material->SetVectorParameterValue(TEXT("OpacityMaskSize"),
                                      FLinearColor(static_cast<float>(Metrics.CellSize.X) * Metrics.TermSize.X,
                                                   static_cast<float>(Metrics.CellSize.Y) * Metrics.TermSize.Y, 0.0f, 1.0f));
    if (GetSettings(Widget).bUseScreenOpacityMask)
    {
        Material->SetTextureParameterValue(TEXT("OpacityMask"), Screen->GetScreenOpacityMaskTexture());
    }
    // Use steps run only for the widget recorded in UsingData, after its material has been updated
    // this frame.
    if (Widget == UsingData.Widget.Get())
    {
        TickUseSteps(Material, Widget, DeltaSeconds);
    }
}

void AQuorvinActor::OnViewportResized()
{
    for (const auto& Entry : DynMatWidgetMap)
    {
        if (Entry.Key != nullptr)
        {
            // Every screen goes black until its next update with valid metrics turns bShow back
            // on.
            Entry.Key->SetScalarParameterValue(TEXT("bShow"), 0.0f);
        }
    }
}

// -------------------------------------------------------------------------------------------------
// Brightness, opacity and queries

void AQuorvinActor::SetScreenBrightness(UQuorvinWidget* QuorvinWidget, float Brightness)
{
    UMaterialInstanceDynamic* Material = QuorvinWidget != nullptr ? FindDynMat(QuorvinWidget) : nullptr;
    if (Material == nullptr)
    {
        return;
    }
    Material->SetScalarParameterValue(TEXT("Brightness"), Brightness);
    // The lerp target follows the value just set, and GetScreenBrightness reports it.
    GetLerpers(QuorvinWidget).BrightnessLerper.LerpB = Brightness;
}

void AQuorvinActor::SetScreenOpacity(UQuorvinWidget* QuorvinWidget, float Opacity)
{
    UMaterialInstanceDynamic* Material = QuorvinWidget != nullptr ? FindDynMat(QuorvinWidget) : nullptr;
    if (Material == nullptr)
    {
        return;
    }
    Material->SetScalarParameterValue(TEXT("Opacity"), Opacity);
    GetLerpers(QuorvinWidget).OpacityLerper.LerpB = Opacity;
}

float AQuorvinActor::GetScreenBrightness(UQuorvinWidget* QuorvinWidget) const
{
    // Reads LerperMap only, so a widget whose lerpers sit among the unlisted ones reads 1.
    const FQVActorLerpers* Lerpers = LerperMap.Find(QuorvinWidget);
    return Lerpers != nullptr ? Lerpers->BrightnessLerper.LerpB : 1.0f;
}

float AQuorvinActor::GetScreenOpacity(UQuorvinWidget* QuorvinWidget) const
{
    const FQVActorLerpers* Lerpers = LerperMap.Find(QuorvinWidget);
    return Lerpers != nullptr ? Lerpers->OpacityLerper.LerpB : 1.0f;
}

TArray<UStaticMeshComponent*> AQuorvinActor::GetScreenMeshes() const
{
    TArray<UStaticMeshComponent*> Meshes;
    for (const FQVScreenMeshData& Record : ScreenMeshRecords)
    {
        if (UStaticMeshComponent* Mesh = Record.Mesh.Get())
        {
            Meshes.Add(Mesh);
        }
    }
    return Meshes;
}

UQuorvinWidget* AQuorvinActor::GetQuorvinWidget() const
{
    for (const auto& Entry : DynMatWidgetMap)
    {
        // Returns the first pair's widget, null included, in the map's iteration order.
        return Entry.Value;
    }
    return nullptr;
}

TArray<UQuorvinWidget*> AQuorvinActor::GetQuorvinWidgets() const
{
    TArray<UQuorvinWidget*> Widgets;
    for (const auto& Entry : DynMatWidgetMap)
    {
        if (Entry.Value != nullptr)
        {
            Widgets.Add(Entry.Value);
        }
    }
    return Widgets;
}

// -------------------------------------------------------------------------------------------------
// Start and end

void AQuorvinActor::PreInitializeComponents()
{
    Super::PreInitializeComponents();
    BuildViewportWidgets();
    // Every mesh material becomes a dynamic instance, so that the actor's opacity can be lerped.
    TArray<UMeshComponent*> Meshes;
    GetComponents(Meshes);
    for (UMeshComponent* Mesh : Meshes)
    {
        const TArray<UMaterialInterface*> Materials = Mesh->GetMaterials();
        for (int32 Slot = 0; Slot < Materials.Num(); ++Slot)
        {
            // Also swaps materials that are already dynamic instances by making a new instance
            // with them as parent; slots set later by AddTerminalToSlots are replaced again.
            Mesh->SetMaterial(Slot, UMaterialInstanceDynamic::Create(Materials[Slot], this));
        }
    }
}

void AQuorvinActor::Destroyed()
{
    Super::Destroyed();
    // Only widgets made by CreateWidget are in ActorSettingsMap, so widgets handed in by callers
    // are not reset here.
    for (const auto& Entry : ActorSettingsMap)
    {
        if (UQuorvinWidget* Widget = Entry.Key)
        {
            Widget->HardReset();
        }
    }
}

void AQuorvinActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    Super::EndPlay(EndPlayReason);
    // The hard reset asked for in Destroyed runs from a game-thread task that may never come (the
    // world ends, the engine stops pumping): release every terminal's screen objects, worker and
    // render data now, so that child processes of shells on the screens end with the actor.
    for (const auto& Entry : ActorSettingsMap)
    {
        if (UQuorvinWidget* Widget = Entry.Key; Widget != nullptr && Widget->GetQuorvinScreen() != nullptr)
        {
            Widget->GetQuorvinScreen()->ReleaseResources(true);
        }
    }
    RemoveScreenImageFromViewport();
    // A use still running would leave the player without move and look input and with the focus
    // on a terminal that is going away: give them back now (no OnEndUse, the actor is leaving).
    if (bTerminalInUse)
    {
        // When an end of use was already asked for, input mode and focus are not reverted here
        // again; input is given back either way.
        if (!bEndUseRequested)
        {
            QVInputUtils::RevertInputModeAndFocus(InputBeforeUse);
        }
        GiveBackInput();
        bTerminalInUse = false;
        bEndUseRequested = false;
        // Clearing the flags and UsingData leaves no use for a later Tick to continue.
        UsingData = FQVActorUsingData();
    }
}
