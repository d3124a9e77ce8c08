/*
 * Sets the names under which the blank screen applet is known.
 */
#include "ScreenObjects/Apps/QVBlankScreenApp.h"

UQVBlankScreenApp::UQVBlankScreenApp()
{
    CmdName = FName(TEXT("blankscreen"));
    AppName = TEXT("Blank Screen");
    AuthorName = TEXT("HALVEX");
}
