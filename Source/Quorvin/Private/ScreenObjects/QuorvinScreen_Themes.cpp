// Root screen: the theme loop. A theme is staged, sent to the worker with its sequence number on a
// hard update, and becomes current when the worker reports that it applied that theme.

#include "ScreenObjects/QuorvinScreen.h"

#include "Debug/QVLogUtils.h"
#include "Engine/DataTable.h"
#include "Glyph/QVGlyphUtils.h"
#include "Rendering/QuorvinRenderer.h"
#include "Themes/QVThemeValues.h"

namespace
{
const TCHAR* const NullTableMessage = TEXT("Quorvin theme DataTable is nullptr! Please set a theme DataTable in widget.");
} // namespace

void UQuorvinScreen::SetTermTheme(const FQuorvinTheme& NewTheme, bool bHardUpdate)
{
    if (!QVThemeValues::AcceptOrLog(QVThemeValues::FindNonFinite(NewTheme), TEXT("UQuorvinScreen::SetTermTheme()")))
    {
        return;
    }
    TermTheme.DefaultFontSize = NewTheme.DefaultFontSize;
    // The theme's size goes to the worker after the sizes sent so far: they are no longer the newest request.
    SettledFontSizeSequence = SentFontSizeSequence;
    PendingTheme = MakeShared<FQuorvinTheme>(NewTheme);
    // The import refreshes rows it brought in before, so a theme staged again keeps one copy of each.
    QVGlyphUtils::ImportGlyphOverrides(*PendingTheme);
    PendingThemeSequence = ++LastThemeSequence;
    bPendingHardUpdate = bHardUpdate;
}

void UQuorvinScreen::UpdateTermTheme()
{
    if (!bPendingHardUpdate || !Worker.IsValid() || !PendingTheme.IsValid() || ParentSizeInPixels.X <= 0 ||
        ParentSizeInPixels.Y <= 0)
    {
        return;
    }
    Worker->SetTermTheme(*PendingTheme, GetFontScale(), PendingThemeSequence);
    SentThemes.Add(FSentTheme{PendingThemeSequence, PendingTheme});
    bPendingHardUpdate = false;
}

void UQuorvinScreen::ExtraOnTermThemeChanged_Implementation()
{
    if (!Worker.IsValid())
    {
        return;
    }
    const uint64 Applied = Worker->GetAppliedThemeSequence();
    const int32 Index = SentThemes.IndexOfByPredicate([Applied](const FSentTheme& Sent) { return Sent.Sequence == Applied; });
    if (Index == INDEX_NONE)
    {
        // Not a theme this screen is waiting for.
        return;
    }
    TermTheme = *SentThemes[Index].Theme;
    SentThemes.RemoveAt(0, Index + 1);
    if (PendingTheme.IsValid())
    {
        const bool bPendingSent = IsPendingThemeSent();
        if (PendingThemeSequence <= Applied)
        {
            PendingTheme.Reset();
        }
        else if (!bPendingSent)
        {
            // Staged while the confirmed theme was on its way: it goes to the worker too, so that it
            // becomes current only once the worker has it.
            bPendingHardUpdate = true;
        }
    }
    OnEffectsOptionsChanged();
    if (Renderer != nullptr)
    {
        Renderer->OnTermThemeChanged();
    }
}

bool UQuorvinScreen::LoadTermThemeFrom(const FQuorvinTheme* Theme)
{
    if (Theme == nullptr)
    {
        return false;
    }
    if (!Theme->IsValid())
    {
        QVLogUtils::Warning(TEXT("UQuorvinScreen LoadTermTheme(): Theme is invalid."));
        return false;
    }
    if (!QVThemeValues::AcceptOrLog(QVThemeValues::FindNonFinite(*Theme), TEXT("UQuorvinScreen::LoadTermTheme()")))
    {
        return false;
    }
    SetTermTheme(*Theme, true);
    return true;
}

bool UQuorvinScreen::LoadTermTheme(const FName& ThemeName)
{
    if (TermThemesDataTable == nullptr)
    {
        QVLogUtils::Warning(NullTableMessage);
        return false;
    }
    if (LoadTermThemeFrom(TermThemesDataTable->FindRow<FQuorvinTheme>(ThemeName, FString(), false)))
    {
        TermThemeName = ThemeName;
        return true;
    }
    QVLogUtils::Warning(FString(TEXT("Quorvin theme failed to load, could not find theme: ")) + ThemeName.ToString());
    return false;
}

bool UQuorvinScreen::LoadFirstTermThemeInDataTable()
{
    if (TermThemesDataTable == nullptr)
    {
        QVLogUtils::Error(NullTableMessage);
        return false;
    }
    TArray<FQuorvinTheme*> Rows;
    TermThemesDataTable->GetAllRows<FQuorvinTheme>(FString(), Rows);
    if (Rows.Num() == 0)
    {
        QVLogUtils::Error(TEXT("Quorvin theme DataTable is empty! Please add a theme row to the DataTable asset."));
        return false;
    }
    if (!LoadTermThemeFrom(Rows[0]))
    {
        return false;
    }
    for (const TPair<FName, uint8*>& Row : TermThemesDataTable->GetRowMap())
    {
        if (reinterpret_cast<const FQuorvinTheme*>(Row.Value) == Rows[0])
        {
            TermThemeName = Row.Key;
            break;
        }
    }
    return true;
}

TArray<FName> UQuorvinScreen::GetAllTermThemeNames() const
{
    return TermThemesDataTable != nullptr ? TermThemesDataTable->GetRowNames() : TArray<FName>();
}

bool UQuorvinScreen::IsPendingThemeSent() const
{
    return PendingTheme.IsValid() &&
           SentThemes.ContainsByPredicate([this](const FSentTheme& Sent) { return Sent.Sequence == PendingThemeSequence; });
}

void UQuorvinScreen::SetNextTermThemeColor(FLinearColor FQuorvinTheme::*Field, const FLinearColor& Color)
{
    if (!QVThemeValues::AcceptOrLog(QVThemeValues::FindNonFinite(Color, TEXT("Color")), TEXT("UQuorvinScreen::SetNextTermThemeColor()")))
    {
        return;
    }
    if (PendingTheme.IsValid() && !IsPendingThemeSent())
    {
        (*PendingTheme).*Field = Color;
        return;
    }
    // A theme already sent is not changed behind the worker's back: the edit is staged and sent anew.
    FQuorvinTheme Copy = GetNextTermTheme();
    Copy.*Field = Color;
    SetTermTheme(Copy, true);
}

void UQuorvinScreen::SetTermThemeBackgroundColor(const FLinearColor& BGColor)
{
    SetNextTermThemeColor(&FQuorvinTheme::BGColor, BGColor);
}

void UQuorvinScreen::SetTermThemeForegroundColor(const FLinearColor& FGColor)
{
    SetNextTermThemeColor(&FQuorvinTheme::FGColor, FGColor);
}
