#pragma once

// A terminal for root-screen tests: a widget of its own class holding a root screen whose worker is
// stepped, with a themes table made here ("Default": the plugin font, forced 10 x 20 cells and a
// transparent background, so painted cells stand out; "Free": the same without forced cells).
// Frame() is one terminal frame: the next engine frame, RootTick, then one worker iteration.

#include "CellBuffer/QVPixelBuffer.h"
#include "CoreGlobals.h"
#include "Engine/AssetLoading.h"
#include "Engine/DataTable.h"
#include "Rendering/QVRenderData.h"
#include "Rendering/QuorvinRenderer.h"
#include "Support/QVTestRootScreen.h"

#include <gtest/gtest.h>

#include <string>

namespace QVRootScreenTest
{
/** A host of Width x Height pixels gives 20 x 5 cells of the forced 10 x 20. */
constexpr int32 Width = 200;
constexpr int32 Height = 100;

inline UDataTable* MakeThemesTable()
{
    FContentMount::SetContentDir(FString(QV_CONTENT_DIR));
    UDataTable* Table = NewObject<UDataTable>();
    FString Error;
    const bool bLoaded = Table->CreateTableFromJSONString(TEXT(R"({
        "RowStruct": "QuorvinTheme",
        "Rows": [
            { "Name": "Default", "Font": "/Quorvin/Fonts/QuorvinDefaultFont.QuorvinDefaultFont", "DefaultFontSize": 14,
              "bForceCellSize": true, "ForcedCellSize": { "X": 10, "Y": 20 }, "FontAtlasMaxSizeMegabytes": 4.0,
              "BGColor": { "R": 0, "G": 0, "B": 0, "A": 0 } },
            { "Name": "Free", "Font": "/Quorvin/Fonts/QuorvinDefaultFont.QuorvinDefaultFont", "DefaultFontSize": 14,
              "FontAtlasMaxSizeMegabytes": 4.0, "BGColor": { "R": 0, "G": 0, "B": 0, "A": 0 } },
            { "Name": "NoFont", "DefaultFontSize": 14 }
        ]
    })"), TEXT("RootScreenTestThemes"), Error);
    EXPECT_TRUE(bLoaded) << TCHAR_TO_UTF8(*Error);
    return Table;
}

/** Row Y of a result: '#' where the background is not transparent. */
inline std::string Row(const FQVRenderData& Result, int32 Y, int32 Columns)
{
    std::string Text;
    for (int32 X = 0; X < Columns; ++X)
    {
        const uint8* Pixel = Result.BackgroundColors->GetData() + Result.BackgroundColors->ToIndex(FIntPoint(X, Y)) * 4;
        Text.push_back(Pixel[3] != 0 ? '#' : '.');
    }
    return Text;
}

/** The background of cell (X, Y) as B, G, R, A bytes. */
inline FColor BackgroundAt(const FQVRenderData& Result, int32 X, int32 Y)
{
    const uint8* Pixel = Result.BackgroundColors->GetData() + Result.BackgroundColors->ToIndex(FIntPoint(X, Y)) * 4;
    return FColor(Pixel[2], Pixel[1], Pixel[0], Pixel[3]);
}
} // namespace QVRootScreenTest

class FQVRootScreenTest : public ::testing::Test
{
protected:
    virtual void SetUp() override
    {
        Widget = NewObject<UQVRootTestWidget>(WidgetOuter != nullptr ? WidgetOuter : GetTransientPackage());
        Widget->AddToRoot();
        Widget->Log = &Log;
        Widget->TermThemesDataTable = QVRootScreenTest::MakeThemesTable();
        Widget->BuildRegistries();
        Screen = Cast<UQVTestRootScreen>(Widget->CreateRootScreen(UQVTestRootScreen::StaticClass()));
        ASSERT_NE(Screen, nullptr);
        Screen->Log = &Log;
        Worker = Screen->GetWorker();
        ASSERT_TRUE(Worker.IsValid());
        // The tests read the cells of the frame results the renderer takes.
        const_cast<UQuorvinRenderer*>(Screen->GetRenderer())->bKeepFrameResultCopies = true;
    }

    virtual void TearDown() override
    {
        Worker.Reset();
        Widget->ReleaseRootScreen();
        Widget->RemoveFromRoot();
        CollectGarbage();
    }

    /** One terminal frame at Size in pixels: next engine frame, RootTick, one worker iteration. */
    void Frame(FIntPoint Size = FIntPoint(QVRootScreenTest::Width, QVRootScreenTest::Height),
               EQuorvinFontScalingMode Mode = EQuorvinFontScalingMode::Fixed)
    {
        GFrameCounter.fetch_add(1);
        Screen->RootTick(1.0f / 60.0f, Size, Mode);
        if (Worker.IsValid())
        {
            ASSERT_TRUE(Worker->Step());
        }
    }

    /** RootTick of the next engine frame without a worker iteration: what it sends stays queued. */
    void TickOnly(FIntPoint Size = FIntPoint(QVRootScreenTest::Width, QVRootScreenTest::Height))
    {
        GFrameCounter.fetch_add(1);
        Screen->RootTick(1.0f / 60.0f, Size, EQuorvinFontScalingMode::Fixed);
    }

    void Frames(int32 Count, FIntPoint Size = FIntPoint(QVRootScreenTest::Width, QVRootScreenTest::Height))
    {
        for (int32 Index = 0; Index < Count; ++Index)
        {
            Frame(Size);
        }
    }

    /** The newest frame result the renderer took. */
    const FQVRenderData* Result() const
    {
        const UQuorvinRenderer* Renderer = Screen->GetRenderer();
        return Renderer != nullptr ? Renderer->GetCurrentFrameResult().Get() : nullptr;
    }

    /** A child of the screen that paints row Row. */
    UQVRootTestChild* AddChild(const FString& Label, int32 Row, int32 SubLayer = 0)
    {
        UQVRootTestChild* Child = NewObject<UQVRootTestChild>();
        Child->Log = &Log;
        Child->Label = Label;
        Child->Row = Row;
        EXPECT_TRUE(Screen->AddScreenObject(Child, SubLayer));
        return Child;
    }

    /** The log's events joined with ", ", for readable comparisons. */
    std::string EventsText() const
    {
        return TCHAR_TO_UTF8(*FString::Join(Log.Events, TEXT(", ")));
    }

    FQVRootTestLog Log;
    /** The widget's outer; a world here gives the renderer's draws a world to run in. */
    UObject* WidgetOuter = nullptr;
    UQVRootTestWidget* Widget = nullptr;
    UQVTestRootScreen* Screen = nullptr;
    TSharedPtr<FQVScreenWorker> Worker;
};
