/*
 * Shows what a scene capture component sees on the terminal. Init builds an image element and a
 * notice that stays up until a capture is handed in. AddSceneCapture2D points the capture at a
 * render target the applet owns, made on first use at RenderTargetResolution, and loads the
 * capture into the image element. SetRenderTargetResolution replaces that target and points the
 * current capture at the new one. AddActor limits the capture to the given actors' components.
 */
#include "ScreenObjects/Apps/QVSceneCaptureViewerApp.h"

#include "Components/SceneCaptureComponent2D.h"
#include "Debug/QVLogUtils.h"
#include "Engine/TextureRenderTarget2D.h"
#include "QVAppNotice.h"
#include "QuorvinBlueprintFunctionLibrary.h"
#include "ScreenObjects/Elements/QVImageElement.h"

UQVSceneCaptureViewerApp::UQVSceneCaptureViewerApp()
{
    CmdName = FName(TEXT("SceneCaptureViewer"));
    AppName = TEXT("Scene Capture Viewer");
    AppDescription = TEXT("Renders the output of a USceneCaptureComponent2D to the term screen.");
    AuthorName = TEXT("HALVEX");
}

void UQVSceneCaptureViewerApp::ExtraScreenObjectInit_Implementation()
{
    ProcessCachedArguments();
    ImageElem = NewObject<UQVImageElement>(this);
    AddScreenObject(ImageElem, 0, false);
    NoticeElem = QVAppNotice::Add(this);
    // The notice shows only when no capture was set yet. AddSceneCapture2D hides it.
    if (!SceneCap.IsValid())
    {
        QVAppNotice::Show(NoticeElem, TEXT("NO SCENE CAPTURE"),
                          TEXT("The scene capture viewer shows what a scene capture in the world sees, once the world hands "
                               "it one (AddSceneCapture2D). This terminal has been given none."));
    }
}

void UQVSceneCaptureViewerApp::AddSceneCapture2D_Implementation(USceneCaptureComponent2D* SceneCapture)
{
    // A null capture is ignored, and the current capture and notice stay as they are.
    if (SceneCapture == nullptr)
    {
        return;
    }
    if (USceneCaptureComponent2D* Previous = SceneCap.Get())
    {
        // The previous capture lets go of the target, so only the new capture draws into it.
        Previous->TextureTarget = nullptr;
    }
    // One target is reused across captures. It is created here only if SetRenderTargetResolution
    // has not already made one.
    if (!RendTarg.IsValid())
    {
        RendTarg.Reset(UQuorvinBPFL::CreateRenderTarget(this, RenderTargetResolution.X, RenderTargetResolution.Y, TA_Clamp, TA_Clamp));
    }
    SceneCap = SceneCapture;
    SceneCapture->TextureTarget = RendTarg.Get();
    if (ImageElem != nullptr)
    {
        // Before init has made ImageElem, the capture is only stored, and init does not load it
        // later.
        ImageElem->LoadSceneCapture(SceneCapture);
    }
    QVAppNotice::Hide(NoticeElem);
}

void UQVSceneCaptureViewerApp::AddActor_Implementation(AActor* Actor)
{
    if (USceneCaptureComponent2D* Capture = SceneCap.Get(); Actor != nullptr && Capture != nullptr)
    {
        // Does nothing while no capture is set, so actors must be added after the capture.
        Capture->ShowOnlyActorComponents(Actor, true);
    }
}

void UQVSceneCaptureViewerApp::SetRenderTargetResolution(FIntPoint Resolution)
{
    // If creation fails (invalid resolution), the old target and resolution stay in use.
    UTextureRenderTarget2D* Target = UQuorvinBPFL::CreateRenderTarget(this, Resolution.X, Resolution.Y, TA_Clamp, TA_Clamp);
    if (Target == nullptr)
    {
        QVLogUtils::Error(TEXT("QVSceneCaptureViewerApp::SetRenderTargetResolution() :: Invalid Resolution."));
        return;
    }
    RendTarg.Reset(Target);
    RenderTargetResolution = Resolution;
    if (USceneCaptureComponent2D* Capture = SceneCap.Get())
    {
        // The current capture now renders into the new target. The old target is no longer held by
        // RendTarg.
        Capture->TextureTarget = Target;
    }
}

USceneCaptureComponent2D* UQVSceneCaptureViewerApp::GetSceneCapture() const
{
    return SceneCap.Get();
}
