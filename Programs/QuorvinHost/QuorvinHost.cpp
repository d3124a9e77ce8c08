// The Quorvin host program: brings the engine layer up, loads the plugin's default themes,
// runs a few frames, and shuts everything down again, saying what it did at each step.
// Pass --frames N to run N frames (default 3).

#include "CoreMinimal.h"
#include "Async/TaskGraphInterfaces.h"
#include "CoreGlobals.h"
#include "Engine/AssetLoading.h"
#include "Engine/DataTable.h"
#include "Engine/Engine.h"
#include "EngineLoop.h"
#include "Glyph/QVBlockLetterFont.h"
#include "Themes/QuorvinTheme.h"
#include "UObject/UObjectIterator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
void Say(const FString& Line)
{
    std::printf("%s\n", Line.ToUTF8().c_str());
    std::fflush(stdout);
}

// The word drawn with the built-in block-letter font, one text line per glyph row.
std::vector<std::string> BlockLetters(const TCHAR* Word)
{
    const FQVBlockLetterFont Font = FQVBlockLetterFont::MakeASCIIBlock();
    std::vector<std::string> Rows(static_cast<size_t>(Font.GlyphHeight));
    for (const TCHAR* Char = Word; *Char; ++Char)
    {
        const FString* Art = Font.FindGlyph(static_cast<int32>(*Char));
        TArray<FString> GlyphRows;
        if (Art != nullptr)
        {
            Art->ParseIntoArray(GlyphRows, TEXT("\n"), false);
        }
        for (int32 Row = 0; Row < Font.GlyphHeight; ++Row)
        {
            FString Text = GlyphRows.IsValidIndex(Row) ? GlyphRows[Row] : FString();
            Text = Text.Replace(TEXT("\u00A0"), TEXT(" ")).RightPad(Font.GlyphWidth);
            Rows[static_cast<size_t>(Row)] += Text.ToUTF8();
        }
    }
    return Rows;
}

int32 CountClasses()
{
    int32 Count = 0;
    for (TObjectIterator<UClass> It; It; ++It)
    {
        ++Count;
    }
    return Count;
}
}

int main(int ArgC, char** ArgV)
{
    int32 Frames = 3;
    for (int Arg = 1; Arg < ArgC; ++Arg)
    {
        if (std::strcmp(ArgV[Arg], "--frames") == 0 && Arg + 1 < ArgC)
        {
            Frames = std::max(0, std::atoi(ArgV[++Arg]));
        }
        else
        {
            std::fprintf(stderr, "usage: %s [--frames N]\n", ArgV[0]);
            return 2;
        }
    }

    FEngineLoop EngineLoop;
    if (EngineLoop.PreInit() != 0 || EngineLoop.Init() != 0)
    {
        Say(TEXT("Quorvin host: the engine layer failed to start."));
        return 1;
    }
    Say(FString::Printf(TEXT("Quorvin host: engine layer up, %d reflected classes registered."), CountClasses()));

    for (const std::string& Row : BlockLetters(TEXT("QUORVIN")))
    {
        std::printf("%s\n", Row.c_str());
    }

    Say(FString::Printf(TEXT("Content folder: %s"), *FContentMount::GetContentDir()));
    const TCHAR* ThemesPath = TEXT("DataTable'/Quorvin/Themes/DT_Quorvin_DefaultThemes.DT_Quorvin_DefaultThemes'");
    UDataTable* Themes = LoadObject<UDataTable>(nullptr, ThemesPath);
    if (Themes == nullptr)
    {
        Say(TEXT("Default themes table: could not be loaded (see the log above)."));
    }
    else
    {
        Say(FString::Printf(TEXT("Default themes table: %d themes."), Themes->NumRows()));
        for (const FName& RowName : Themes->GetRowNames())
        {
            const FQuorvinTheme* Theme = Themes->FindRow<FQuorvinTheme>(RowName, TEXT("QuorvinHost"));
            if (Theme != nullptr)
            {
                Say(FString::Printf(TEXT("  %-16s font size %2d  foreground %s  background %s"), *RowName.ToString(),
                                    Theme->DefaultFontSize, *Theme->FGColor.ToFColor(true).ToHex(),
                                    *Theme->BGColor.ToFColor(true).ToHex()));
            }
        }
    }

    bool bTaskRan = false;
    AsyncTask(ENamedThreads::GameThread, [&bTaskRan]() { bTaskRan = true; });
    for (int32 Frame = 0; Frame < Frames; ++Frame)
    {
        EngineLoop.Tick(1.0f / 60.0f);
    }
    Say(FString::Printf(TEXT("Ran %d frames; the frame counter is %llu; the queued game-thread task %s."), Frames,
                        static_cast<unsigned long long>(GFrameCounter.load()), bTaskRan ? TEXT("ran") : TEXT("did not run")));

    FContentMount::ForgetLoadedAssets();
    EngineLoop.Exit();
    Say(TEXT("Quorvin host: engine layer down."));
    return 0;
}
