#pragma once

// A root screen in a world of its own, with its renderer at hand: every image the renderer
// publishes goes to OnPublished, then on to the screen as it would arrive.

#include "Engine/TextureRenderTarget2D.h"
#include "Engine/World.h"
#include "RenderingThread.h"
#include "RootScreenTestFixture.h"

namespace QVRootScreenTest
{
class FQVRendererScreenTest : public FQVRootScreenTest
{
protected:
    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game);
        World->AddToRoot();
        WidgetOuter = World;
        FQVRootScreenTest::SetUp();
        Renderer = const_cast<UQuorvinRenderer*>(Screen->GetRenderer());
        ASSERT_NE(Renderer, nullptr);
        Renderer->OnMasterScreenRenderedDelegate.BindLambda([this](UQuorvinRenderer* From, UTextureRenderTarget2D* Target, bool bTheme) {
            OnPublished(Target, bTheme);
            Screen->OnMasterScreenRendered(From, Target, bTheme);
        });
    }

    void TearDown() override
    {
        FlushRenderingCommands();
        FQVRootScreenTest::TearDown();
        World->RemoveFromRoot();
        World->DestroyWorld();
    }

    /** An image the renderer published, before the screen receives it. */
    virtual void OnPublished(UTextureRenderTarget2D* Target, bool bThemeChanged) = 0;

    UWorld* World = nullptr;
    UQuorvinRenderer* Renderer = nullptr;
};
} // namespace QVRootScreenTest
