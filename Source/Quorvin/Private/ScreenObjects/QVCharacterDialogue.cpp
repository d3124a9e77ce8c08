/*
 * A dialogue screen object that prints text snippets through a delayed-print text element held in
 * a scrolling vertical box, reacts to the tags met while printing, and plays a print sound.
 * AddSnippet builds the box and text element on first use through InitElements and queues the
 * snippet's text; the text element calls back into OnTagEvent for each tag and OnCharsPrinted for
 * printed characters. Each tick, OnTickStart watches whether the text element is drawing, raises
 * the start and stop events, drives the sound, and declares the dialogue done once an unpaused
 * print completes. Snippets keeps every added snippet so that RestartCharacterDialogue can print
 * them again.
 */
#include "ScreenObjects/QVCharacterDialogue.h"

#include "Components/AudioComponent.h"
#include "Kismet/GameplayStatics.h"
#include "ScreenObjects/Elements/QVBoxElement.h"
#include "ScreenObjects/Elements/QVTextDelayElement.h"
#include "Sound/SoundCue.h"

#include <cstdlib>

UQVCharacterDialogue::UQVCharacterDialogue()
{
    AuthorName = TEXT("HALVEX");
}

// Splits at the first space: for "PAUSE 1.5" the name is "PAUSE"; a tag without a space comes back
// whole.
FName UQVCharacterDialogue::ExtractTagName(const FName& Tag)
{
    const FString Text = Tag.ToString();
    int32 Blank = INDEX_NONE;
    return Text.FindChar(TEXT(' '), Blank) ? FName(*Text.Left(Blank)) : Tag;
}

// Everything after the first space, so "1.5" for "PAUSE 1.5"; empty when the tag has no space.
FString UQVCharacterDialogue::ExtractTagData_String(const FName& Tag)
{
    const FString Text = Tag.ToString();
    int32 Blank = INDEX_NONE;
    return Text.FindChar(TEXT(' '), Blank) ? Text.Mid(Blank + 1) : FString();
}

float UQVCharacterDialogue::ExtractTagData_Float(const FName& Tag)
{
    const FString Text = Tag.ToString();
    const FString Name = ExtractTagName(Tag).ToString();
    // Equal lengths mean the tag had no space and so carries no data.
    if (Text.Len() <= Name.Len())
    {
        return 0.0f;
    }
    // The leading number of the rest, as the C library reads it; 0 when there is none.
    const std::string Number = Text.Mid(Name.Len()).TrimStartAndEnd().ToUTF8();
    return static_cast<float>(std::strtod(Number.c_str(), nullptr));
}

void UQVCharacterDialogue::InitElements()
{
    if (BoxElem == nullptr)
    {
        BoxElem = NewObject<UQVBoxElement>(this);
        AddScreenObject(BoxElem, 0, false);
        BoxElem->SetChildLayoutMode(EQuorvinChildLayoutMode::Vertical);
        BoxElem->SetScrollEnabled(true, false);
        BoxElem->PinScrollToBottom(true);
        BoxElem->SetForegroundColorMode(EQuorvinScreenObjectColorMode::Inherit, true);
    }
    // DeleteAllSnippets drops only the text element, so after it a fresh one is made inside the
    // box that is already there.
    if (TextElem == nullptr)
    {
        TextElem = NewObject<UQVTextDelayElement>(BoxElem);
        BoxElem->AddScreenObject(TextElem, 0, false);
        TextElem->SetHorizontalAlign(EQuorvinHorizontalAlign::Left);
        TextElem->SetVerticalAlign(EQuorvinVerticalAlign::Top);
        TextElem->SetHorizontalSizingMode(EQuorvinSizingMode::Fill);
        TextElem->SetVerticalSizingMode(EQuorvinSizingMode::Auto);
        TextElem->SetWrapMode(TextWrapMode);
        // A new element takes the current pause state, so a dialogue paused before a restart stays
        // paused.
        TextElem->bPauseDraw = bPaused;
        // Through the native events, so that overrides take part.
        TextElem->OnTagDelegate.BindUObject(this, &UQVCharacterDialogue::OnTagEvent);
        TextElem->OnCharsPrintedDelegate.BindUObject(this, &UQVCharacterDialogue::OnCharsPrinted);
        TextElem->SetForegroundColorMode(EQuorvinScreenObjectColorMode::Inherit, true);
    }
}

UQVTextFrag* UQVCharacterDialogue::AddSnippet(FQVCharacterDialogueSnippet Snippet)
{
    // Cleared so that OnTickStart, which does nothing once done, watches the new print.
    bDone = false;
    InitElements();
    Snippets.Add(Snippet);
    FQuorvinString Text;
    Text.String = Snippet.Text;
    return TextElem->AddText_WithDelay(Text, Snippet.DrawDelayData);
}

void UQVCharacterDialogue::DeleteAllSnippets()
{
    // The done flag and the active tags are left as they are.
    Snippets.Reset();
    if (TextElem != nullptr)
    {
        TextElem->MakeOrphan();
        TextElem = nullptr;
    }
}

void UQVCharacterDialogue::PauseCharacterDialogue()
{
    bPaused = true;
    if (TextElem != nullptr)
    {
        TextElem->bPauseDraw = true;
    }
}

void UQVCharacterDialogue::UnpauseCharacterDialogue()
{
    bPaused = false;
    if (TextElem != nullptr)
    {
        TextElem->bPauseDraw = false;
    }
}

void UQVCharacterDialogue::RestartCharacterDialogue()
{
    // A copy, because DeleteAllSnippets empties Snippets and each AddSnippet adds to it again.
    const TArray<FQVCharacterDialogueSnippet> Copies = Snippets;
    DeleteAllSnippets();
    for (const FQVCharacterDialogueSnippet& Snippet : Copies)
    {
        AddSnippet(Snippet);
    }
}

void UQVCharacterDialogue::StopAllAudio()
{
    for (UAudioComponent* Component : PrintSoundAudioPool)
    {
        if (Component != nullptr && Component->IsPlaying())
        {
            Component->Stop();
        }
    }
}

// A tag is active after an odd number of its occurrences.
bool UQVCharacterDialogue::TagIsActive(FString Tag) const
{
    return ActiveTags.Contains(FName(*Tag));
}

void UQVCharacterDialogue::OnHideParentScreenObject()
{
    Super::OnHideParentScreenObject();
    StopAllAudio();
}

void UQVCharacterDialogue::OnTagEvent_Implementation(const FName& Tag)
{
    // The name is split from its data before anything else, so "COLOR 1" and "COLOR 2" share one
    // on/off state.
    const FName Name = ExtractTagName(Tag);
    const float Data = ExtractTagData_Float(Tag);
    const FString DataString = ExtractTagData_String(Tag);
    if (ProcessDefaultTags(Name, Data, DataString))
    {
        return;
    }
    // Non-default tags toggle: the first occurrence switches the name on, the next one switches it
    // off; TagEventDelegate fires for both.
    if (!ActiveTags.Contains(Name))
    {
        ActiveTags.Add(Name);
        TagOnEventDelegate.ExecuteIfBound(Name, Data, DataString);
    }
    else
    {
        ActiveTags.Remove(Name);
        TagOffEventDelegate.ExecuteIfBound(Name, Data, DataString);
    }
    TagEventDelegate.ExecuteIfBound(Name, Data, DataString);
}

// The three default tags report themselves handled even without a text element, so they never
// reach the toggle; a negative or missing number becomes 0.
bool UQVCharacterDialogue::ProcessDefaultTags_Implementation(const FName& Tag, float TagDataFloat, const FString& TagDataStr)
{
    if (Tag == FName(TEXT("CLEAR")))
    {
        if (TextElem != nullptr)
        {
            TextElem->ClearPrintedText();
        }
        return true;
    }
    if (Tag == FName(TEXT("PAUSE")))
    {
        if (TextElem != nullptr)
        {
            TextElem->PauseForTime(FMath::Max(TagDataFloat, 0.0f));
        }
        return true;
    }
    if (Tag == FName(TEXT("SPEED")))
    {
        if (TextElem != nullptr)
        {
            TextElem->SetCurrentFragSpeed(FMath::Max(TagDataFloat, 0.0f));
        }
        return true;
    }
    return false;
}

void UQVCharacterDialogue::OnCharsPrinted_Implementation(int32 NumChars)
{
    // Counted here and spent one per tick by PlayTextPrintSound.
    PendingPrintSounds += NumChars;
}

bool UQVCharacterDialogue::OnTickStart_Implementation(float DeltaTime)
{
    if (bDone || TextElem == nullptr)
    {
        return false;
    }
    // Acts only on the change from printing to not printing, so calling it again does nothing.
    auto StopPrinting = [this]()
    {
        if (bPrinting)
        {
            bPrinting = false;
            PrintStopDelegate.ExecuteIfBound();
            StopTextPrintSound();
        }
    };
    if (TextElem->IsDrawing())
    {
        if (!bPrinting)
        {
            bPrinting = true;
            PrintStartDelegate.ExecuteIfBound();
        }
        // Called on every tick that draws, not only the first.
        PlayTextPrintSound(DeltaTime);
    }
    else
    {
        StopPrinting();
    }
    if (!bPaused && TextElem->DrawComplete())
    {
        // The typewriter ticks after this object, so the last tick of a print that ends in completion
        // still reads as printing: stop it here, or the stop event and the end of the print sound
        // would never come (done ends the ticking).
        StopPrinting();
        bDone = true;
        OnDoneDelegate.ExecuteIfBound();
    }
    return false;
}

// Walks backwards so that RemoveAt does not skip an entry; components are created to destroy
// themselves when they finish, which is why dying or invalid ones are dropped.
UAudioComponent* UQVCharacterDialogue::GetPrintSoundAudioFromPool(bool bCreateIfNoneFree)
{
    UAudioComponent* Choice = nullptr;
    for (int32 Index = PrintSoundAudioPool.Num() - 1; Index >= 0; --Index)
    {
        UAudioComponent* Component = PrintSoundAudioPool[Index];
        if (Component == nullptr || !IsValid(Component) || Component->IsBeingDestroyed())
        {
            PrintSoundAudioPool.RemoveAt(Index);
            continue;
        }
        if (Choice == nullptr && !Component->IsPlaying())
        {
            Choice = Component;
        }
    }
    // An empty pool always gets a component, even when creation was not asked for; a non-empty
    // pool with none idle and no creation allowed returns null.
    if (!PrintSoundAudioPool.IsEmpty() && (Choice != nullptr || !bCreateIfNoneFree))
    {
        return Choice;
    }
    UAudioComponent* Created = UGameplayStatics::CreateSound2D(this, PrintSound, 1.0f, 1.0f, 0.0f, nullptr, false, true);
    if (Created != nullptr)
    {
        PrintSoundAudioPool.Add(Created);
    }
    return Created;
}

void UQVCharacterDialogue::PlayTextPrintSound(float DeltaTime)
{
    if (PrintSound == nullptr)
    {
        return;
    }
    if (bUseLoopedPrintSound)
    {
        // With the looped sound, the single pooled component is busy while it plays, so null comes
        // back and the sound is not restarted each tick.
        if (UAudioComponent* Component = GetPrintSoundAudioFromPool(false))
        {
            Component->Play(0.0f);
        }
        return;
    }
    // Example: five characters printed in one tick give one blip now and one on each of the next
    // four ticks.
    if (PendingPrintSounds > 0)
    {
        --PendingPrintSounds;
        // At most one blip a tick: a fast print spreads its blips over the following ticks.
        if (UAudioComponent* Component = GetPrintSoundAudioFromPool(true))
        {
            Component->Play(0.0f);
        }
    }
}

void UQVCharacterDialogue::StopTextPrintSound()
{
    if (bUseLoopedPrintSound)
    {
        StopAllAudio();
    }
    else
    {
        // Blips not yet played are dropped; ones already playing run out.
        PendingPrintSounds = 0;
    }
}
