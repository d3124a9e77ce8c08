#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/Apps/QuorvinApp.h"
#include "ScreenObjects/Elements/QVImageElement.h"
#include "UObject/StrongObjectPtr.h"
#include "UObject/WeakObjectPtrTemplates.h"
#include "QVSceneCaptureViewerApp.generated.h"

class UQVTextElement;
class USceneCaptureComponent2D;
class UTextureRenderTarget2D;

/**
 * Renders what a 2D scene capture sees into cells: the capture draws into the applet's render
 * target and the image element shows that target. Until the world hands it a capture
 * (AddSceneCapture2D) a notice says that it has none.
 */
UCLASS()
class QUORVIN_API UQVSceneCaptureViewerApp : public UQuorvinApp
{
    GENERATED_BODY()

public:
    UQVSceneCaptureViewerApp();

    UPROPERTY(BlueprintReadOnly, Transient, Category = "Quorvin|ScreenObject")
    TObjectPtr<UQVImageElement> ImageElem;

    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    void SetRenderTargetResolution(FIntPoint Resolution);

    UTextureRenderTarget2D* GetRenderTarget() const { return RendTarg.Get(); }
    USceneCaptureComponent2D* GetSceneCapture() const;
    FIntPoint GetRenderTargetResolution() const { return RenderTargetResolution; }

protected:
    virtual void ExtraScreenObjectInit_Implementation() override;
    virtual void AddSceneCapture2D_Implementation(USceneCaptureComponent2D* SceneCapture) override;
    virtual void AddActor_Implementation(AActor* Actor) override;

    UPROPERTY(EditAnywhere, BlueprintReadOnly, Category = "Quorvin|ScreenObject", meta = (ExposeOnSpawn = true, AllowPrivateAccess = true))
    FIntPoint RenderTargetResolution = FIntPoint(512, 512);
    /** Held strongly: until a capture draws into it nothing else refers to it. */
    TStrongObjectPtr<UTextureRenderTarget2D> RendTarg;
    /** The capture belongs to its actor; the applet only points at it. */
    TWeakObjectPtr<USceneCaptureComponent2D> SceneCap;
    /** Says that no capture was handed over; hidden once one is. */
    UPROPERTY(Transient)
    TObjectPtr<UQVTextElement> NoticeElem;
};
