/*
 * Helpers that give an applet a hidden, word-wrapped notice and later show it under a title or
 * hide it again. Each helper does nothing when given a null notice.
 */
#include "QVAppNotice.h"

#include "ScreenObjects/Elements/QVTextElement.h"

UQVTextElement* QVAppNotice::Add(UQuorvinScreenObject* Applet)
{
    // The notice is created hidden, so nothing appears until Show is called.
    UQVTextElement* Notice = NewObject<UQVTextElement>(Applet);
    Applet->AddScreenObject(Notice, 0, false);
    Notice->SetWrapMode(EQuorvinTextWrapMode::Word);
    Notice->SetHorizontalSizingMode(EQuorvinSizingMode::Fill);
    Notice->SetVerticalSizingMode(EQuorvinSizingMode::Auto);
    Notice->SetVerticalAlign(EQuorvinVerticalAlign::Center);
    Notice->SetMargin(FQVIntMargin(2, 0, 2, 0));
    Notice->SetForegroundColorMode(EQuorvinScreenObjectColorMode::TermTheme);
    Notice->SetBackgroundColorMode(EQuorvinScreenObjectColorMode::Transparent);
    Notice->Hide();
    return Notice;
}

void QVAppNotice::Show(UQVTextElement* Notice, const FString& Title, const FString& Text)
{
    if (Notice != nullptr)
    {
        Notice->SetText(Title + TEXT("\n\n") + Text);
        Notice->Show();
    }
}

void QVAppNotice::Hide(UQVTextElement* Notice)
{
    if (Notice != nullptr)
    {
        Notice->Hide();
    }
}
