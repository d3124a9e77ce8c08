#pragma once

// The game window of a terminal session, its viewport and the widget shown in it (the terminal
// widget or the demonstration widget), for the length of the session: made with the Slate
// application and the game world, and taken down with them.

#include "CoreMinimal.h"
#include "HostTerminal.h"
#include "Templates/Function.h"
#include "Templates/UniquePtr.h"

class APlayerController;
class SWindow;
class UGameViewportClient;
class UQuorvinHostDemoWidget;
class UUserWidget;
class UWorld;

class FHostScene
{
public:
    /**
     * Makes the world, its player (OnPlayerReady runs then), the window of Width x Height and the
     * widget: with bTerminal the terminal (bDemoScene, Apps and ScreenClass as FHostTerminal::Start
     * takes them; TerminalError says why when it cannot start), else the demonstration widget.
     */
    FHostScene(int32 Width, int32 Height, const TFunction<void(APlayerController*)>& OnPlayerReady, bool bTerminal, bool bDemoScene,
               const TArray<FString>& Apps, UClass* ScreenClass);
    ~FHostScene();
    FHostScene(const FHostScene&) = delete;
    FHostScene& operator=(const FHostScene&) = delete;

    TSharedPtr<SWindow> GameWindow;
    UGameViewportClient* ViewportClient = nullptr;
    UWorld* World = nullptr;
    /** The widget shown: the demonstration widget or the terminal widget. */
    UUserWidget* Widget = nullptr;
    UQuorvinHostDemoWidget* DemoWidget = nullptr;
    TUniquePtr<FHostTerminal> Terminal;
    /** Why the terminal could not start (the scene then shows nothing). */
    FString TerminalError;
};
