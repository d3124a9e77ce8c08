#include "ScreenObjects/Apps/QVSceneCaptureViewerApp.h"

#include "Components/SceneCaptureComponent2D.h"
#include "Debug/QVLogUtils.h"
#include "Engine/TextureRenderTarget2D.h"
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
}

void UQVSceneCaptureViewerApp::AddSceneCapture2D_Implementation(USceneCaptureComponent2D* SceneCapture)
{
    if (SceneCapture == nullptr)
    {
        return;
    }
    if (USceneCaptureComponent2D* Previous = SceneCap.Get())
    {
        Previous->TextureTarget = nullptr;
    }
    if (!RendTarg.IsValid())
    {
        RendTarg.Reset(UQuorvinBPFL::CreateRenderTarget(this, RenderTargetResolution.X, RenderTargetResolution.Y, TA_Clamp, TA_Clamp));
    }
    SceneCap = SceneCapture;
    SceneCapture->TextureTarget = RendTarg.Get();
    if (ImageElem != nullptr)
    {
        ImageElem->LoadSceneCapture(SceneCapture);
    }
}

void UQVSceneCaptureViewerApp::AddActor_Implementation(AActor* Actor)
{
    if (USceneCaptureComponent2D* Capture = SceneCap.Get(); Actor != nullptr && Capture != nullptr)
    {
        Capture->ShowOnlyActorComponents(Actor, true);
    }
}

void UQVSceneCaptureViewerApp::SetRenderTargetResolution(FIntPoint Resolution)
{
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
        Capture->TextureTarget = Target;
    }
}

USceneCaptureComponent2D* UQVSceneCaptureViewerApp::GetSceneCapture() const
{
    return SceneCap.Get();
}
