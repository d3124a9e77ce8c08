// The terminal widget's Slate side: the tree that shows the rendered terminal image over the
// window background, how rendered frames reach it, the screen opacity, the root overlay, the
// background media events and the media library.

#include "Blueprint/UserWidget.h"
#include "Common/QvScopedTempDir.h"
#include "Framework/Application/SlateApplication.h"
#include "ImageUtils.h"
#include "Logging/LogCapture.h"
#include "Slate/SlateSoftwareRenderer.h"
#include "UnrealClient.h"
#include "WidgetTestFixture.h"
#include "Widgets/Images/SImage.h"
#include "Widgets/SOverlay.h"

#include <cmath>
#include <limits>

namespace
{
// Each test gets its own Slate application, created after the base fixture's set-up and shut down
// before the base tear-down, so FSlateApplication::Get is valid only between the two; any window a
// test shows is kept in Window so it can be removed first.
class FQVWidgetScreenImageTest : public FQVWidgetTest
{
protected:
    void SetUp() override
    {
        FQVWidgetTest::SetUp();
        FSlateApplication::Create();
    }

    void TearDown() override
    {
        // Guarded because only tests that call ShowInWindow add a window to the application; the
        // last test builds and resets its own window without adding it, so nothing is removed for
        // it.
        if (Window.IsValid())
        {
            FSlateApplication::Get().RemoveWindow(Window.ToSharedRef());
            Window.Reset();
        }
        FSlateApplication::Shutdown();
        FQVWidgetTest::TearDown();
    }

    /** Shows the widget in a window of Size (which constructs and initialises it). */
    void ShowInWindow(FVector2D Size, float DPIScale = 1.0f)
    {
        // Taking the UMG widget constructs its Slate widget, which initialises the terminal; the
        // DPI scale is set before the content so the first layout already uses it.
        Window = SNew(SWindow).ClientSize(Size);
        Window->SetDPIScaleFactor(DPIScale);
        Window->SetContent(Widget->TakeWidget());
        FSlateApplication::Get().AddWindow(Window.ToSharedRef());
    }

    /** One host frame: the Slate tick (which ticks the widget), the engine's frame, a worker iteration. */
    void HostFrame()
    {
        // The order matters: the Slate tick lays out and ticks the widget, the loop runs the
        // engine frame, the worker then renders, and flushing the rendering commands finishes the
        // render target before a test reads the brush or paints the window.
        FSlateApplication::Get().Tick(1.0f / 60.0f);
        Loop.Tick(1.0f / 60.0f);
        StepWorker();
        FlushRenderingCommands();
    }

    /** Host frames until the terminal image shows a render target (at most MaxFrames). */
    bool FramesUntilShown(int32 MaxFrames = 20)
    {
        // Returns true on the first frame whose brush holds a resource, so a test waits no longer
        // than needed; with the default of 20, a terminal that has shown nothing after 20 frames
        // gives false.
        for (int32 Index = 0; Index < MaxFrames; ++Index)
        {
            HostFrame();
            if (Widget->GetTermScreenBrush().GetResourceObject() != nullptr)
            {
                return true;
            }
        }
        return false;
    }

    TSharedPtr<SWindow> Window;
};

FLinearColor VectorParam(UMaterialInstanceDynamic* Material, const TCHAR* Name)
{
    const FVectorParameterValue* Value = Material->FindVector(FName(Name));
    // A parameter never set on the material gives -1 in every channel, which no expected size or
    // colour here matches, so a missing parameter fails the check instead of passing as zeros.
    return Value != nullptr ? Value->ParameterValue : FLinearColor(-1.0f, -1.0f, -1.0f, -1.0f);
}
} // namespace

// The overlay holds only the canvas, at Z order 0; inside the canvas the background slot comes
// first, so it is painted behind the image slot.
TEST_F(FQVWidgetScreenImageTest, TheTreeHoldsTheCanvasInTheOverlayWithBackgroundBehindTheImage)
{
    ShowInWindow(FVector2D(200.0, 100.0));
    const TSharedPtr<SOverlay> Overlay = Widget->GetRootOverlay();
    ASSERT_TRUE(Overlay.IsValid());
    ASSERT_EQ(Overlay->GetNumWidgets(), 1);
    EXPECT_EQ(Overlay->GetSlot(0).GetZOrder(), 0);
    EXPECT_EQ(Overlay->GetSlot(0).GetWidget(), Widget->GetTermScreenCanvas().ToSharedRef());
    const TSharedPtr<SCanvas> Canvas = Widget->GetTermScreenCanvas();
    ASSERT_EQ(Canvas->NumSlots(), 2);
    EXPECT_EQ(&Canvas->GetSlot(0), Widget->GetWindowBackgroundCanvasSlot());
    EXPECT_EQ(&Canvas->GetSlot(1), Widget->GetTermScreenCanvasSlot());
    EXPECT_EQ(Canvas->GetVisibility(), EVisibility::HitTestInvisible);
    // Placeholders until the first frame.
    EXPECT_EQ(Canvas->GetSlot(1).GetWidget()->GetType(), FName(TEXT("SSpacer")));
    EXPECT_TRUE(Widget->IsInitialized()) << "constructing the Slate widget initialised the terminal";
}

TEST_F(FQVWidgetScreenImageTest, RenderedFramesShowTheMasterImageOverTheWindowBackgroundAndPaint)
{
    // The window is 205 pixels wide, 5 more than 20 cells of 10, so the terminal does not fill the
    // host exactly and the right edge can be checked.
    Widget->SetStartupAppList({TEXT("paint")});
    ShowInWindow(FVector2D(205.0, 100.0));
    ASSERT_TRUE(FramesUntilShown());
    EXPECT_EQ(Widget->GetLastParentSize(), FIntPoint(205, 100));

    UTextureRenderTarget2D* Target = Widget->GetMasterScreenTexture();
    ASSERT_NE(Target, nullptr);
    EXPECT_EQ(Widget->GetTermScreenBrush().GetResourceObject(), Target);
    const FVector2D ImageSize(Target->GetSurfaceWidth(), Target->GetSurfaceHeight());
    EXPECT_EQ(Widget->GetTermScreenBrush().GetImageSize(), ImageSize);
    EXPECT_EQ(Widget->GetTermScreenCanvasSlot()->GetSize(), ImageSize);
    EXPECT_EQ(Widget->GetTermScreenCanvasSlot()->GetWidget(), Widget->GetTermScreenImage().ToSharedRef());

    // The window background covers the host and knows both sizes.
    UMaterialInstanceDynamic* Background = Widget->GetWindowBackgroundDynMat();
    ASSERT_NE(Background, nullptr);
    EXPECT_EQ(Widget->GetWindowBackgroundBrush().GetResourceObject(), Background);
    EXPECT_EQ(Widget->GetWindowBackgroundCanvasSlot()->GetSize(), FVector2D(205.0, 100.0));
    EXPECT_EQ(VectorParam(Background, TEXT("WindowSize")), FLinearColor(205.0f, 100.0f, 0.0f, 1.0f));
    EXPECT_EQ(VectorParam(Background, TEXT("ScreenSize")),
              FLinearColor(static_cast<float>(ImageSize.X), static_cast<float>(ImageSize.Y), 0.0f, 1.0f));

    // Painted: the applet's red row 1 (4 cells of 10 x 20 from the left) shows; the rows below it
    // hold no red; the terminal image covers the host up to its right edge.
    FSlatePaintedImage Painted;
    FSlateSoftwareRenderer::PaintWindow(*Window, Painted, FLinearColor(0.0f, 0.0f, 1.0f, 1.0f));
    ASSERT_EQ(Painted.Width, 205);
    ASSERT_EQ(Painted.Height, 100);
    // The painted image is written as a PNG into a scoped temporary directory; only the write's
    // success is checked.
    const QvTest::FScopedTempDir Dir("qv-widget-image");
    EXPECT_TRUE(FImageUtils::WritePNG(*FString::FromUTF8(Dir / "widget.png"), Painted.Width, Painted.Height, Painted.Pixels));
    // A pixel counts as red when its red channel exceeds its blue by more than 40, which the clear
    // colour (pure blue) never does.
    const auto RedPixels = [&Painted](int32 X0, int32 Y0, int32 X1, int32 Y1)
    {
        int32 Count = 0;
        for (int32 Y = Y0; Y < Y1; ++Y)
        {
            for (int32 X = X0; X < X1; ++X)
            {
                const FColor Pixel = Painted.Pixels[Y * Painted.Width + X];
                Count += Pixel.R > Pixel.B + 40 ? 1 : 0;
            }
        }
        return Count;
    };
    // Row 1 spans pixels 20 to 40 and 4 cells span pixels 0 to 40, 800 pixels in all; more than
    // 200 red means at least a quarter of them show the applet's colour.
    EXPECT_GT(RedPixels(0, 20, 40, 40), 200) << "the applet's cells";
    // Pixels 60 to 100 are cell rows 3 and 4.
    EXPECT_EQ(RedPixels(0, 60, 200, 100), 0);
    // Column 202 lies past the 20 columns (200 pixels), yet it must not show the clear blue, so
    // something covers the host to its right edge.
    EXPECT_NE(Painted.Pixels[50 * Painted.Width + 202], FColor(0, 0, 255, 255));

    // A viewport resize hides the canvas until the next rendered frame.
    FViewport::ViewportResizedEvent.Broadcast(nullptr, 0);
    EXPECT_EQ(Widget->GetTermScreenCanvas()->GetVisibility(), EVisibility::Hidden);
    Widget->UpdateSlateScreenImages(Target);
    EXPECT_EQ(Widget->GetTermScreenCanvas()->GetVisibility(), EVisibility::HitTestInvisible);
}

// At scale 2 the host is 200 x 100 pixels, and slot sizes are divided by the scale: the 1024 x 768
// target becomes a 512 x 384 slot and the host a 100 x 50 background slot, while the brush keeps
// the texel size.
TEST_F(FQVWidgetScreenImageTest, AGeometryScaleShrinksTheSlotsSoOneTexelCoversOnePixel)
{
    ShowInWindow(FVector2D(200.0, 100.0), 2.0f);
    HostFrame();
    EXPECT_FLOAT_EQ(Widget->GetCachedGeometryScale(), 2.0f);
    EXPECT_EQ(Widget->GetLastParentSize(), FIntPoint(200, 100)) << "the host in pixels";
    UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>();
    Target->InitAutoFormat(1024, 768);
    Widget->UpdateSlateScreenImages(Target);
    EXPECT_EQ(Widget->GetTermScreenBrush().GetImageSize(), FVector2D(1024.0, 768.0));
    EXPECT_EQ(Widget->GetTermScreenCanvasSlot()->GetSize(), FVector2D(512.0, 384.0));
    EXPECT_EQ(Widget->GetWindowBackgroundCanvasSlot()->GetSize(), FVector2D(100.0, 50.0));
}

// Once a parent actor is set, the update leaves the brush without a resource, so the target is not
// shown in the Slate image.
TEST_F(FQVWidgetScreenImageTest, ActorModeDoesNotFeedTheImage)
{
    ShowInWindow(FVector2D(200.0, 100.0));
    HostFrame();
    Widget->SetParentActor(World->SpawnActor<AQVTestTerminalHostActor>());
    UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>();
    Target->InitAutoFormat(64, 32);
    Widget->UpdateSlateScreenImages(Target);
    EXPECT_EQ(Widget->GetTermScreenBrush().GetResourceObject(), nullptr);
}

TEST_F(FQVWidgetScreenImageTest, OpacityIsClampedAndRepaintsOnlyOnChange)
{
    // Before any Slate widget exists the getter answers 0.
    EXPECT_EQ(Widget->GetTerminalScreenOpacity(), 0.0f) << "no canvas yet";
    ShowInWindow(FVector2D(200.0, 100.0));
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float In, Out;
    } Cases[] = {{0.5f, 0.5f}, {1.5f, 1.0f}, {-2.0f, 0.0f}, {NaN, 0.0f}};
    for (const auto& Case : Cases)
    {
        Widget->SetTerminalScreenOpacity(Case.In);
        EXPECT_EQ(Widget->GetTerminalScreenOpacity(), Case.Out) << Case.In;
    }
    // Two sets of 0.25 add one invalidation, so only the first, which changes the value, repaints.
    const int32 Before = Widget->GetTermScreenCanvas()->GetInvalidationCount();
    Widget->SetTerminalScreenOpacity(0.25f);
    Widget->SetTerminalScreenOpacity(0.25f);
    EXPECT_EQ(Widget->GetTermScreenCanvas()->GetInvalidationCount(), Before + 1);
}

TEST_F(FQVWidgetScreenImageTest, OverlayTakesOtherWidgetsButNeverTheTerminalsSlot)
{
    ShowInWindow(FVector2D(200.0, 100.0));
    UQVTestTerminalWidget* A = MakeWidget();
    UQVTestTerminalWidget* B = MakeWidget();
    const TSharedPtr<SOverlay> Overlay = Widget->GetRootOverlay();

    // Z order 0 belongs to the terminal canvas, so adding there is ignored; adding at an order
    // already in use replaces that slot's widget.
    Widget->AddWidgetToOverlay(A, 0);
    EXPECT_EQ(Overlay->GetNumWidgets(), 1) << "Z order 0 is the terminal's";
    Widget->AddWidgetToOverlay(A, -1);
    Widget->AddWidgetToOverlay(B, -1);
    ASSERT_EQ(Overlay->GetNumWidgets(), 2) << "the second widget at -1 replaced the first";
    EXPECT_EQ(Overlay->GetSlot(0).GetZOrder(), -1);
    EXPECT_EQ(Overlay->GetSlot(0).GetWidget(), B->GetCachedWidget().ToSharedRef());

    // Counts traced: B at -1 plus the canvas make 2; A at 3 makes 3; removing B at 0 does nothing;
    // removing B at 99 takes its slot, leaving 2; removing with no widget at 3 takes A's slot,
    // leaving the canvas alone.
    Widget->AddWidgetToOverlay(A, 3);
    Widget->RemoveWidgetFromOverlay(B, 0);
    EXPECT_EQ(Overlay->GetNumWidgets(), 3) << "nothing is removed at Z order 0";
    Widget->RemoveWidgetFromOverlay(B, 99);
    EXPECT_EQ(Overlay->GetNumWidgets(), 2) << "with a widget given, its slot goes whatever the order";
    Widget->RemoveWidgetFromOverlay(nullptr, 3);
    ASSERT_EQ(Overlay->GetNumWidgets(), 1);
    EXPECT_EQ(Overlay->GetSlot(0).GetWidget(), Widget->GetTermScreenCanvas().ToSharedRef());
}

TEST_F(FQVWidgetScreenImageTest, BackgroundFilesAreImagesByExtensionElseVideos)
{
    const struct
    {
        const TCHAR* Path;
        bool bImage;
    } Cases[] = {{TEXT("clip.mp4"), false}, {TEXT("photo.JpEg"), true}, {TEXT("no_dot"), false},
                 {TEXT("a.b/pic.tiff"), true}, {TEXT("anim.gif"), true}, {TEXT("x.png.mov"), false}};
    for (const auto& Case : Cases)
    {
        Widget->Displayed.Empty();
        Widget->Played.Empty();
        const bool bResult = Widget->OpenImageOrVideoInBackground(Case.Path);
        EXPECT_EQ(Widget->Displayed.Num(), Case.bImage ? 1 : 0) << TCHAR_TO_UTF8(Case.Path);
        EXPECT_EQ(Widget->Played.Num(), Case.bImage ? 0 : 1) << TCHAR_TO_UTF8(Case.Path);
        // The recording widget's events answer so that the result equals bImage; the call returns
        // whatever the event answered.
        EXPECT_EQ(bResult, Case.bImage) << "the event's result is passed on";
    }
    EXPECT_FALSE(Widget->OpenImageOrVideoInBackground(TEXT("")));
    // The loop's last case, a video, left one entry in Played; the empty path adds none, so the
    // sum stays 1.
    EXPECT_TRUE(Widget->Displayed.Num() + Widget->Played.Num() == 1) << "an empty path calls neither";

    // The native defaults do nothing and answer false or an empty title.
    UQuorvinWidget* Plain = NewObject<UQuorvinWidget>(World);
    EXPECT_FALSE(Plain->OpenImageOrVideoInBackground(TEXT("a.png")));
    EXPECT_FALSE(Plain->SetWindowSize(10.0f, 10.0f));
    EXPECT_FALSE(Plain->ChangeWindowSize(1.0f, 1.0f));
    EXPECT_TRUE(Plain->GetWindowTitle().IsEmpty());
}

// Each of the four lookups logs the same warning once when no media library table is set, hence a
// count of 4.
TEST_F(FQVWidgetScreenImageTest, MediaLibraryWithoutATableWarnsAndGivesNothing)
{
    FLogCapture Capture;
    EXPECT_EQ(Widget->GetImageFromMediaLibrary(FName(TEXT("Logo"))), nullptr);
    EXPECT_EQ(Widget->GetVideoFromMediaLibrary(FName(TEXT("Intro"))).MediaTexture, nullptr);
    EXPECT_TRUE(Widget->GetAllImageNamesInMediaLibrary().IsEmpty());
    EXPECT_TRUE(Widget->GetAllVideoNamesInMediaLibrary().IsEmpty());
    EXPECT_EQ(Capture.Count(TEXT("Quorvin MediaLibrary DataTable is nullptr! Please set a MediaLibrary DataTable in widget.")), 4);
}

TEST_F(FQVWidgetScreenImageTest, DefaultWindowBackgroundColoursOnlyTheEdgesBesideTheImage)
{
    // QuorvinInit creates the background material without a window, so its parameters can be set
    // by hand and the material painted on its own.
    Widget->QuorvinInit();
    UMaterialInstanceDynamic* Material = Widget->GetWindowBackgroundDynMat();
    ASSERT_NE(Material, nullptr);
    Material->SetVectorParameterValue(FName(TEXT("BGColor")), FLinearColor(0.0f, 1.0f, 0.0f, 1.0f));
    // The screen of 10 x 5 sits at the top left of the 20 x 10 window; pixel (3, 2) lies inside
    // it, (15, 2) to its right and (3, 8) below it.
    Material->SetVectorParameterValue(FName(TEXT("ScreenSize")), FLinearColor(10.0f, 5.0f, 0.0f, 1.0f));
    Material->SetVectorParameterValue(FName(TEXT("WindowSize")), FLinearColor(20.0f, 10.0f, 0.0f, 1.0f));
    FSlateBrush Brush;
    Brush.SetResourceObject(Material);
    Brush.SetImageSize(FVector2D(20.0, 10.0));
    Window = SNew(SWindow).ClientSize(FVector2D(20.0, 10.0));
    Window->SetContent(SNew(SImage).Image(&Brush));
    FSlatePaintedImage Painted;
    FSlateSoftwareRenderer::PaintWindow(*Window, Painted, FLinearColor(0.0f, 0.0f, 1.0f, 1.0f));
    ASSERT_EQ(Painted.Width, 20);
    // The clear blue showing there means the material leaves the area under the terminal image
    // uncoloured.
    EXPECT_EQ(Painted.Pixels[2 * 20 + 3], FColor(0, 0, 255, 255)) << "under the terminal image";
    EXPECT_EQ(Painted.Pixels[2 * 20 + 15], FColor(0, 255, 0, 255)) << "right of it";
    EXPECT_EQ(Painted.Pixels[8 * 20 + 3], FColor(0, 255, 0, 255)) << "below it";
    // This window was never added to the application, so it is reset here and TearDown does not
    // try to remove it.
    Window.Reset();
}
