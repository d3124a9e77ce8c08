/*
 * Loads a font file's bytes from disk into Data when constructed, setting bLoaded on success and
 * logging an error otherwise, and takes the file-name part of a path for display.
 */
#include "CellBuffer/QVFontData.h"

#include "Debug/QVLogUtils.h"
#include "Misc/FileHelper.h"

FString QVFontUtils::GetFileNameOfPath(const FString& Path)
{
    int32 SlashIndex = INDEX_NONE;
    int32 BackslashIndex = INDEX_NONE;
    Path.FindLastChar(TEXT('/'), SlashIndex);
    Path.FindLastChar(TEXT('\\'), BackslashIndex);
    // Whichever separator comes last wins. If neither is found both are INDEX_NONE, so the whole
    // path is returned. For dir\a/b.ttf the slash at index 5 wins and b.ttf is returned.
    const int32 LastSeparator = FMath::Max(SlashIndex, BackslashIndex);
    return LastSeparator == INDEX_NONE ? Path : Path.RightChop(LastSeparator + 1);
}

FQVFontData::FQVFontData(const FString& InPath) : Path(InPath)
{
    if (FFileHelper::LoadFileToArray(Data, *Path))
    {
        bLoaded = true;
        return;
    }
    Data.Empty();
    QVLogUtils::Error(FString(TEXT("FQVFontData::FQVFontData() :: Font could not be loaded from path: ")) + Path);
}

FString FQVFontData::GetFileName() const
{
    return QVFontUtils::GetFileNameOfPath(Path);
}
