/*
 * Prints the shell's informational output and spawns actors, all by adding lines to the shell's
 * own text. Each Cmd_ method reads the parsed command through NumArgs, GetArg, ArgMatches or
 * CachedArgs, where argument 0 is the command word and GetArg(1) the first argument, and answers a
 * wrong argument count with PrintLastCommandError. Help and the change log both walk static
 * section tables through PrintSection, and list output goes through PrintList. Several commands
 * need ParentWidget to still be alive and return quietly when it is not, while font dumps are
 * handed to the screen worker instead of being printed here.
 */
#include "ScreenObjects/Apps/QVQuorShellApp.h"

#include "CellBuffer/QVGlyphDump.h"
#include "Engine/World.h"
#include "Filters/QVColorShiftFilter.h"
#include "Filters/QuorvinFilter.h"
#include "GameFramework/Actor.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "Components/SceneComponent.h"
#include "QVQuorShellHelpText.h"
#include "ScreenObjects/Elements/QVTextElement.h"
#include "ScreenObjects/Elements/QVTextFrag.h"
#include "ScreenObjects/QVScreenWorker.h"
#include "Themes/QuorvinTheme.h"
#include "UObject/UObjectIterator.h"
#include "UserWidgets/QuorvinWidget.h"

// The QuorShell commands that print information: help, the change log, lists, fonts and
// tilesets, and spawning actors.

// -------------------------------------------------------------------------------------------------
// Help and change log

UQVTextFrag* UQVQuorShellApp::PrintSection(const FString& Heading, const FString& Body, const FLinearColor& ThemeTextColor)
{
    // Prints Heading as one line drawn black on ThemeTextColor, then Body beneath it, and returns
    // the body fragment so a caller can attach filters to it. A newline is appended to both so
    // each part ends on its own line.
    if (UQVTextFrag* HeadingFrag = AddLine(Heading + TEXT("\n")))
    {
        FQuorvinStringStyle& Style = HeadingFrag->GetStyle();
        Style.bUseCustomColors = true;
        Style.ForegroundColor = FLinearColor::Black;
        Style.BackgroundColor = ThemeTextColor;
    }
    UQVTextFrag* BodyFrag = AddLine(Body + TEXT("\n"));
    // Word wrap is switched on for LastLineElem after the body is added so long paragraphs break
    // at spaces; the render is marked dirty only when the mode actually changes, so repeated
    // sections cause no extra redraw.
    if (LastLineElem != nullptr && LastLineElem->GetWrapMode() != EQuorvinTextWrapMode::Word)
    {
        LastLineElem->SetWrapMode(EQuorvinTextWrapMode::Word);
        LastLineElem->MarkRenderDirty();
    }
    return BodyFrag;
}

// Returns at once unless argument 0 matches help. With no argument it prints every help section,
// with one it describes that single name, and with two or more it reports the usage error.
void UQVQuorShellApp::Cmd_Help()
{
    if (!ArgMatches(0, TEXT("help"), false))
    {
        return;
    }
    if (NumArgs() >= 2)
    {
        PrintLastCommandError();
        return;
    }
    // The name is looked up as a shell command first, then as an applet class, then as a filter
    // class, so a command shadows an applet or filter of the same name. Example: 'help list' finds
    // the list command and prints its CmdText and Help text separated by blank lines.
    if (NumArgs() == 1)
    {
        const FString Name = GetArg(1);
        const FName Key(*Name);
        const UQuorvinWidget* Widget = ParentWidget.Get();
        if (const FQuorvinShellCommand* Command = Commands.Find(Key))
        {
            const FString Cmd = Command->CmdText;
            const FString Help = Command->Help;
            AddLine(TEXT("Command: ") + Cmd);
            AddBlankLine();
            AddLine(Help);
            AddBlankLine();
        }
        else if (UClass* AppClass = Widget != nullptr ? Widget->GetTerminalAppClass(Key) : nullptr)
        {
            // Applet and filter descriptions are read from the class default object, so describing
            // one opens no instance.
            const UQuorvinApp* App = Cast<UQuorvinApp>(AppClass->GetDefaultObject());
            AddLine(TEXT("Applet: ") + App->GetAppName());
            AddBlankLine();
            AddLine(App->GetAppDescription());
            AddBlankLine();
        }
        else if (UClass* FilterClass = Widget != nullptr ? Widget->GetFilterClass(Key) : nullptr)
        {
            const UQuorvinFilter* Filter = Cast<UQuorvinFilter>(FilterClass->GetDefaultObject());
            AddLine(TEXT("Filter: ") + Filter->GetFilterName());
            AddBlankLine();
            AddLine(Filter->GetFilterDescription());
            AddBlankLine();
        }
        else
        {
            AddLine(FString::Printf(TEXT("No help available for '%s'"), *Name));
        }
        return;
    }
    // Every heading bar uses the theme's foreground colour, read once before the loop.
    const FLinearColor TextColor = GetTermTheme_().FGColor;
    UQVTextFrag* LastBody = nullptr;
    for (const QVQuorShellHelpText::FSection& Section : QVQuorShellHelpText::GetHelpSections())
    {
        LastBody = PrintSection(Section.Heading, Section.Body, TextColor);
    }
    // Only the final section body gets the filter; LastBody stays null if the table is empty, so
    // nothing is added then.
    if (LastBody != nullptr)
    {
        // The shell's own key bindings cycle through colours.
        LastBody->AddNewFilter<UQVColorShiftFilter>();
    }
}

void UQVQuorShellApp::Cmd_ChangeLog()
{
    // Prints every change-log section in table order with the same heading style as help, and
    // takes no notice of arguments.
    const FLinearColor TextColor = GetTermTheme_().FGColor;
    for (const QVQuorShellHelpText::FSection& Section : QVQuorShellHelpText::GetChangeLogSections())
    {
        PrintSection(Section.Heading, Section.Body, TextColor);
    }
}

// -------------------------------------------------------------------------------------------------
// Lists

void UQVQuorShellApp::Cmd_List()
{
    const UQuorvinWidget* Widget = ParentWidget.Get();
    if (Widget == nullptr)
    {
        return;
    }
    // NumArgs counts the words after the command, so a bare 'list' is an error.
    if (NumArgs() < 1)
    {
        PrintLastCommandError();
        return;
    }
    // The kind is upper-cased so 'list Apps' and 'list APPS' pick the same branch in PrintList.
    PrintList(GetArg(1).ToUpper());
}

// Gathers indented entries for one list kind, then prints a header and the entries, or the kind's
// empty message when nothing was found. Which must already be upper case, and an unknown kind
// prints nothing. The widget is used without a null check, so callers must hold a live
// ParentWidget, as Cmd_List does.
void UQVQuorShellApp::PrintList(const FString& Which)
{
    const UQuorvinWidget* Widget = ParentWidget.Get();
    TArray<FString> Entries;
    const TCHAR* Empty = nullptr;
    const TCHAR* Header = nullptr;
    if (Which == TEXT("APPS"))
    {
        Empty = TEXT("There are currently no applets available.");
        Header = TEXT("Available applets list:");
        for (const auto& Pair : Widget->GetTermAppMap())
        {
            Entries.Add(TEXT("    ") + Pair.Key.ToString());
        }
    }
    else if (Which == TEXT("FILTERS"))
    {
        Empty = TEXT("There are currently no filters available.");
        Header = TEXT("Available filters list:");
        for (const auto& Pair : Widget->GetTermFilterMap())
        {
            Entries.Add(TEXT("    ") + Pair.Key.ToString());
        }
    }
    else if (Which == TEXT("ALIASES"))
    {
        Empty = TEXT("There currently exist no command aliases.");
        Header = TEXT("Available aliases list:");
        for (const auto& Pair : Aliases)
        {
            // Alias lines show the stored expansion with its trailing space, e.g. '    ll == list
            // levels '.
            Entries.Add(TEXT("    ") + Pair.Key.ToString() + TEXT(" == ") + Pair.Value);
        }
    }
    else if (Which == TEXT("COMMANDS"))
    {
        Empty = TEXT("There are currently no commands available.");
        Header = TEXT("Available commands list:");
        for (const auto& Pair : Commands)
        {
            // Commands are listed by their CmdText, not by their map key.
            Entries.Add(TEXT("    ") + Pair.Value.CmdText);
        }
    }
    else if (Which == TEXT("THEMES"))
    {
        Empty = TEXT("No term themes available.");
        Header = TEXT("Available term themes:");
        for (const FName& Name : Widget->GetAllTermThemeNames())
        {
            Entries.Add(TEXT("    ") + Name.ToString());
        }
    }
    else if (Which == TEXT("LEVELS"))
    {
        // Levels bypass the header-and-empty-message path: they are sorted case-blind so 'alpha'
        // comes before 'Beta', printed without indent and followed by a blank line, and an empty
        // list still prints the header.
        AddLine(TEXT("Available levels:\n"));
        TArray<FString> Levels = GetLevelNames();
        Levels.Sort([](const FString& A, const FString& B) { return A.Compare(B, ESearchCase::IgnoreCase) < 0; });
        for (const FString& Level : Levels)
        {
            AddLine(Level);
        }
        AddBlankLine();
        return;
    }
    else
    {
        return;
    }
    if (Entries.Num() == 0)
    {
        AddLine(Empty);
        return;
    }
    AddLine(Header);
    for (const FString& Entry : Entries)
    {
        AddLine(Entry);
    }
}

// -------------------------------------------------------------------------------------------------
// Fonts and tilesets

void UQVQuorShellApp::Cmd_ShowFont()
{
    if (!ParentWidget.IsValid())
    {
        return;
    }
    // Builds a fresh glyph-dump request that always includes the default font, stores it in
    // GlyphDump in place of any earlier request, and hands it to the screen worker. Every cached
    // word, the command word included, is checked case-blind, so 'all tileset' sets both bAllFonts
    // and bTilesets; unknown words are ignored.
    GlyphDump = MakeShared<FQVGlyphDump>();
    GlyphDump->bDefaultFont = true;
    for (const FString& Word : CachedArgs)
    {
        if (Word.Equals(TEXT("ALL"), ESearchCase::IgnoreCase))
        {
            GlyphDump->bAllFonts = true;
        }
        else if (Word.Equals(TEXT("CODEPAGE437"), ESearchCase::IgnoreCase))
        {
            GlyphDump->bCodePage437 = true;
        }
        else if (Word.Equals(TEXT("TILESET"), ESearchCase::IgnoreCase))
        {
            GlyphDump->bTilesets = true;
        }
    }
    if (FQVScreenWorker* Worker = GetScreenWorker())
    {
        Worker->RequestGlyphDump(GlyphDump);
    }
}

void UQVQuorShellApp::Cmd_ShowTilesets()
{
    // Lists every tile of every valid tileset in the theme's glyph overrides: one line per glyph
    // code holding the glyph followed by its tile index and glyph code, with a titled header
    // before the tiles of each texture.
    const UQuorvinWidget* Widget = ParentWidget.Get();
    if (Widget == nullptr)
    {
        return;
    }
    // A copy: printing lines runs no theme change, but the walk must not depend on that.
    const FQuorvinTheme Theme = Widget->GetTermTheme();
    for (const FQuorvinGlyphOverrides& Overrides : Theme.GlyphOverrides)
    {
        for (const FQuorvinTileset& Tileset : Overrides.Tilesets)
        {
            if (!Tileset.IsValid())
            {
                continue;
            }
            // TextureCounter walks Tileset.Textures in step with tiles whose TileIndex is 0, each
            // taken as the first tile of the next texture. Example: if the codes hold two textures
            // of 16 tiles, each numbered from 0, headers appear before the 1st and 17th tile
            // lines.
            int32 TextureCounter = 0;
            // The int64 counter lets the loop finish even when the end code is the largest int32,
            // where an int32 counter would overflow on ++Code; codes with no tile are skipped.
            for (int64 Code = Tileset.GetStartGlyphCode(); Code <= Tileset.GetEndGlyphCode(); ++Code)
            {
                const FQVTilesetTile* Tile = Tileset.GetTile(static_cast<int32>(Code));
                if (Tile == nullptr)
                {
                    continue;
                }
                if (Tile->TileIndex == 0 && Tileset.Textures.IsValidIndex(TextureCounter))
                {
                    if (const UTexture2D* Texture = Tileset.Textures[TextureCounter])
                    {
                        AddBlankLine();
                        FQuorvinString Title;
                        Title.String = TEXT("TILESET: ") + Texture->GetName();
                        Title.Style.CellStyle = EQuorvinCellStyle::Invert;
                        Title.Style.FontName = FName(TEXT("DEFAULT"));
                        AddLine(Title);
                        AddLine(FString::Printf(TEXT("Tile Dimensions: %d x %d"), Tileset.TileDimensions.X, Tileset.TileDimensions.Y));
                        AddBlankLine();
                    }
                    // The counter advances even when the texture slot is null, so later headers
                    // stay matched to their textures.
                    ++TextureCounter;
                }
                FQVGlyphString Line(static_cast<int32>(Code));
                Line.Append(FString::Printf(TEXT(" Index: %d | GlyphCode: %d"), Tile->TileIndex, Tile->GlyphCode));
                AddLine(Line);
            }
        }
    }
}

// -------------------------------------------------------------------------------------------------
// Spawning

void UQVQuorShellApp::Cmd_Spawn()
{
    // Needs an actor name; '_list' in any case prints the default-object name of every concrete
    // actor class instead of spawning.
    if (NumArgs() < 1)
    {
        PrintLastCommandError();
        return;
    }
    const FString Name = GetArg(1);
    if (Name.Equals(TEXT("_list"), ESearchCase::IgnoreCase))
    {
        for (TObjectIterator<UClass> It; It; ++It)
        {
            UClass* Class = *It;
            // Abstract classes are skipped because they cannot be spawned.
            if (Class->IsChildOf(AActor::StaticClass()) && !Class->HasAnyClassFlags(CLASS_Abstract))
            {
                AddLine(Class->GetDefaultObject()->GetName());
            }
        }
        return;
    }
    // Spawning needs a possessed pawn and a world; without either the command returns with no
    // message.
    APlayerController* Player = GetPlayerController();
    APawn* Pawn = Player != nullptr ? Player->GetPawn() : nullptr;
    UWorld* World = GetWorld();
    if (Pawn == nullptr || World == nullptr)
    {
        return;
    }
    const USceneComponent* Root = Pawn->GetRootComponent();
    // Without a root component the pawn is treated as standing at the origin facing +X with no
    // rotation.
    const FVector Forward = Root != nullptr ? Root->GetForwardVector() : FVector::ForwardVector;
    const FVector Location = Root != nullptr ? Root->GetComponentLocation() : FVector::ZeroVector;
    const FRotator Rotation = Root != nullptr ? Root->GetComponentRotation() : FRotator::ZeroRotator;
    // Class default objects are named Default__ plus the class name, so the user types the name
    // without that prefix; e.g. 'spawn MyActor' matches 'Default__MyActor' case-blind, while a
    // name copied from the '_list' output would not match.
    const FString DefaultName = TEXT("Default__") + Name;
    for (TObjectIterator<UClass> It; It; ++It)
    {
        UClass* Class = *It;
        if (!Class->IsChildOf(AActor::StaticClass()) || Class->HasAnyClassFlags(CLASS_Abstract) ||
            !Class->GetDefaultObject()->GetName().Equals(DefaultName, ESearchCase::IgnoreCase))
        {
            continue;
        }
        // Only the first matching class is spawned before returning.
        if (AActor* Actor = World->SpawnActor(Class))
        {
            // Places the actor 300 units along the pawn's forward vector with the pawn's rotation;
            // a pawn at (100,0,0) facing +Y puts it at (100,300,0).
            Actor->SetActorLocationAndRotation(Location + Forward * 300.0, Rotation);
        }
        AddLine(FString::Printf(TEXT("Spawning actor: '%s'"), *Name));
        return;
    }
    AddLine(FString::Printf(TEXT("Actor not found: '%s'"), *Name));
}
