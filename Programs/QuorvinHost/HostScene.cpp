/*
 * Builds the window, world and widget of a terminal session and takes them down. The constructor
 * starts the Slate application, then makes the world, makes a viewport client as the engine's game
 * viewport and spawns the player. Only after that does it show the SGameViewport in a new window
 * and pick the widget. The destructor removes the widget, then the terminal, window and Slate
 * application, and the world last.
 */
#include "HostScene.h"

#include "Blueprint/UserWidget.h"
#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "GameFramework/PlayerController.h"
#include "HostDemoWidget.h"
#include "HostTerminalWidget.h"
#include "Slate/SGameViewport.h"

FHostScene::FHostScene(int32 Width, int32 Height, const TFunction<void(APlayerController*)>& OnPlayerReady, bool bTerminal,
                       bool bDemoScene, const TArray<FString>& Apps, UClass* ScreenClass)
{
    // Slate exists before any window or widget here: the window, the viewport registration and the
    // widgets below all use it.
    FSlateApplication::Create();
    World = UWorld::CreateWorld(EWorldType::Game, FName(TEXT("HostWorld")));
    ViewportClient = NewObject<UGameViewportClient>(GEngine);
    ViewportClient->Init(World);
    GEngine->GameViewport = ViewportClient;
    APlayerController* Player = World->SpawnActor<APlayerController>();
    // OnPlayerReady may be empty; when given it runs before any widget exists, with the player
    // just spawned.
    if (OnPlayerReady)
    {
        OnPlayerReady(Player);
    }

    TSharedRef<SGameViewport> Viewport = MakeShared<SGameViewport>();
    Viewport->Construct(SGameViewport::FArguments(), ViewportClient);
    GameWindow = SNew(SWindow).Title(TEXT("Quorvin")).ClientSize(FVector2D(Width, Height));
    GameWindow->SetContent(Viewport);
    FSlateApplication::Get().AddWindow(GameWindow.ToSharedRef());
    FSlateApplication::Get().RegisterGameViewport(Viewport);

    if (bTerminal)
    {
        Terminal = MakeUnique<FHostTerminal>();
        if (!Terminal->Start(Player, bDemoScene, Apps, TerminalError, ScreenClass))
        {
            // A failed start leaves Terminal and Widget null, and TerminalError says why; the
            // caller tells this case by the null Terminal.
            Terminal.Reset();
            return;
        }
        Widget = Terminal->GetWidget();
    }
    else
    {
        DemoWidget = CreateWidget<UQuorvinHostDemoWidget>(Player);
        Widget = DemoWidget;
        Widget->AddToViewport(0);
    }
    // Only reached with a widget: the terminal's, or the demonstration widget just added to the
    // viewport.
    Widget->SetKeyboardFocus();
}

FHostScene::~FHostScene()
{
    // Widget is null when the terminal failed to start, so only an existing widget is removed.
    if (IsValid(Widget))
    {
        Widget->RemoveFromParent();
    }
    Terminal.Reset();
    GameWindow = nullptr;
    FSlateApplication::Shutdown();
    if (GEngine != nullptr)
    {
        GEngine->GameViewport = nullptr;
    }
    World->DestroyWorld();
}
