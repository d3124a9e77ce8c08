#pragma once

// Root screens for tests: the real root screen with a stepped worker (a test supplies the worker's
// iterations with Step), or with a worker a test hands it. Around it: a widget, a child and an
// applet that record the hooks the root screen reaches, an effect that records its ticks, and two
// filters whose order shows in the red of a cell's background.

#include "CellBuffer/Payloads/QVSetCellsPayload.h"
#include "Effects/QuorvinEffect.h"
#include "Filters/QuorvinFilter.h"
#include "ScreenObjects/Apps/QuorvinApp.h"
#include "ScreenObjects/QuorvinScreen.h"
#include "ScreenObjects/QVScreenWorker.h"
#include "UserWidgets/QuorvinWidget.h"
#include "QVTestRootScreen.generated.h"

/** Paints the first Width cells of row Row of Object's draw rectangle with Glyph on BG. */
inline void QVPaintRow(UQuorvinScreenObject* Object, int32 Row, int32 Width, int32 Glyph, const FLinearColor& BG)
{
    TSharedRef<FQVSetCellsPayload> Payload = Object->MakePayload<FQVSetCellsPayload>(0, false);
    for (int32 X = 0; X < Width; ++X)
    {
        FQuorvinCell Cell;
        Cell.bEmpty = false;
        Cell.Glyph = Glyph;
        Cell.BGColor = BG;
        Cell.FGColor = FLinearColor::White;
        Payload->Cells.Add(FQVSetCellsEntry(FQVCoord(X, Row), Cell));
    }
    Object->DispatchPayload(Payload);
}

/** Where the root-screen test objects write what happened, in order. */
struct FQVRootTestLog
{
    TArray<FString> Events;
};

UCLASS()
class UQVTestRootScreen : public UQuorvinScreen
{
    GENERATED_BODY()

public:
    UQVTestRootScreen() { WorkerRunMode = FQVScreenWorker::ERunMode::Stepped; }

    void UseWorker(TSharedPtr<FQVScreenWorker> InWorker) { Worker = MoveTemp(InWorker); }
    /** Appends an effect made by the test, which then ticks with the screen's own. */
    void AddEffectForTest(UQuorvinEffect* Effect) { EffectsArray.Add(Effect); }
    const TArray<int32>& GetPendingFontSizes() const { return PendingFontSizes; }
    int32 GetLastAppliedFontSize() const { return LastAppliedFontSize; }
    float GetLastAppliedFontScale() const { return LastAppliedFontScale; }

    /** A mouse move over the screen itself, as the widget's routing delivers it. */
    bool MoveMouse(FIntPoint Location) { return OnMouseMove(Location); }

    FQVRootTestLog* Log = nullptr;
    /** Runs once, from the next theme-changed hook: what happens while a frame takes the theme's notice. */
    TFunction<void()> OnNextThemeChanged;

protected:
    void ExtraOnTermThemeChanged_Implementation() override
    {
        UQuorvinScreen::ExtraOnTermThemeChanged_Implementation();
        if (Log != nullptr)
        {
            Log->Events.Add(TEXT("Screen.ThemeChanged"));
        }
        if (OnNextThemeChanged)
        {
            const TFunction<void()> Hook = MoveTemp(OnNextThemeChanged);
            OnNextThemeChanged = nullptr;
            Hook();
        }
    }
    void ExtraOnFontSizeChanged_Implementation() override
    {
        UQuorvinScreen::ExtraOnFontSizeChanged_Implementation();
        if (Log != nullptr)
        {
            Log->Events.Add(TEXT("Screen.FontSizeChanged"));
        }
    }
};

UCLASS()
class UQVRootTestWidget : public UQuorvinWidget
{
    GENERATED_BODY()

public:
    FQVRootTestLog* Log = nullptr;
    FString LastTitle;
    int32 NumClearMouseHover = 0;

    void OnHoveredCellChanged() override
    {
        if (Log != nullptr)
        {
            Log->Events.Add(TEXT("Widget.HoveredCellChanged"));
        }
    }
    void SetWindowTitle_Implementation(const FString& Title) override { LastTitle = Title; }
    /** The applet registry, for tests that need a registry of a known size. */
    TMap<FName, UClass*>& GetTermAppMapForTest() { return AppRegistry; }
};

/**
 * A child that paints its first Width cells of row Row with Glyph on an opaque background BG every
 * time it renders, and records its tick, render and propagation hooks.
 */
UCLASS()
class UQVRootTestChild : public UQuorvinScreenObject
{
    GENERATED_BODY()

public:
    FQVRootTestLog* Log = nullptr;
    FString Label = TEXT("Child");
    int32 Row = 0;
    int32 Width = 3;
    int32 Glyph = 'A';
    FLinearColor BG = FLinearColor(0.2f, 0.0f, 0.0f, 1.0f);
    /** The theme this child saw current when the theme walk reached it. */
    FLinearColor ThemeBGSeen = FLinearColor::Transparent;

protected:
    void Record(const TCHAR* Event)
    {
        if (Log != nullptr)
        {
            Log->Events.Add(Label + TEXT(".") + Event);
        }
    }
    bool OnTickStart_Implementation(float DeltaTime) override
    {
        Record(TEXT("TickStart"));
        return false;
    }
    void OnRender_Implementation() override
    {
        Record(TEXT("Render"));
        QVPaintRow(this, Row, Width, Glyph, BG);
    }
    void ExtraOnTermResize_Implementation() override { Record(TEXT("TermResize")); }
    void ExtraOnFontSizeChanged_Implementation() override { Record(TEXT("FontSizeChanged")); }
    void ExtraOnTermThemeChanged_Implementation() override
    {
        Record(TEXT("ThemeChanged"));
        ThemeBGSeen = GetTermTheme_().BGColor;
    }
};

/** An applet launched as "paint": it paints its row like the test child. */
UCLASS()
class UQVPaintApp : public UQuorvinApp
{
    GENERATED_BODY()

public:
    UQVPaintApp()
    {
        CmdName = FName(TEXT("paint"));
        AppName = TEXT("Paint");
    }

    int32 Row = 1;
    int32 Width = 4;
    FLinearColor BG = FLinearColor(0.2f, 0.0f, 0.0f, 1.0f);
    int32 NumClosed = 0;

    /** Sends a key down through the applet's handler, as its focus owner would. */
    bool PressKey(const FQVKeyEvent& Event) { return OnKeyDown(Event); }

protected:
    void OnRender_Implementation() override { QVPaintRow(this, Row, Width, 'P', BG); }
    void ExtraOnClosed_Implementation() override { ++NumClosed; }
};

/** An applet launched as "quitter" that closes itself while it is initialised. */
UCLASS()
class UQVSelfClosingApp : public UQuorvinApp
{
    GENERATED_BODY()

public:
    UQVSelfClosingApp() { CmdName = FName(TEXT("quitter")); }

protected:
    void ExtraScreenObjectInit_Implementation() override { Close(); }
};

/** An applet class with no command name: never registered. */
UCLASS()
class UQVUnnamedApp : public UQuorvinApp
{
    GENERATED_BODY()
};

/** Halves or raises the red of a cell's background; applied in one order or the other, the result differs. */
struct FQVRedFilterPayload : public FQVFilterPayload
{
    bool bHalve = true;

    virtual void FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord) override
    {
        Cell.BGColor.R = bHalve ? Cell.BGColor.R * 0.5f : Cell.BGColor.R + 0.5f;
    }
};

/** Registered as "halvered" or "raisered" by its subclasses. */
UCLASS(Abstract)
class UQVRedFilter : public UQuorvinFilter
{
    GENERATED_BODY()

public:
    TSharedPtr<FQVFilterPayload> GetPayload() const override
    {
        TSharedPtr<FQVRedFilterPayload> Payload = MakeShared<FQVRedFilterPayload>();
        Payload->bHalve = bHalve;
        return Payload;
    }

protected:
    bool bHalve = true;
};

UCLASS()
class UQVHalveRedFilter : public UQVRedFilter
{
    GENERATED_BODY()

public:
    UQVHalveRedFilter() { ParamName = FName(TEXT("halvered")); }
};

UCLASS()
class UQVRaiseRedFilter : public UQVRedFilter
{
    GENERATED_BODY()

public:
    UQVRaiseRedFilter()
    {
        ParamName = FName(TEXT("raisered"));
        bHalve = false;
    }
};

/** An effect that records its ticks and asks for a render every tick. */
UCLASS()
class UQVRecordingEffect : public UQuorvinEffect
{
    GENERATED_BODY()

public:
    FQVRootTestLog* Log = nullptr;

    void ExtraInit() override { Type = EQuorvinScreenEffect::Jitter; }
    bool TickEffect(float DeltaSeconds) override
    {
        if (Log != nullptr)
        {
            Log->Events.Add(TEXT("Effect.Tick"));
        }
        return true;
    }
};
