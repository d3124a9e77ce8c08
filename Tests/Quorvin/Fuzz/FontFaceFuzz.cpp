// Opens a font face from arbitrary bytes and renders a few glyphs from it into the atlas, the way
// a font file named by a theme or the shell's font loading reaches FreeType.

#include "CellBuffer/QVFreeTypeFace.h"
#include "CellBuffer/QuorvinFontAtlas.h"
#include "Debug/QVLogUtils.h"

#include "Containers/StringConv.h"

#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    QVLogUtils::bLoggingEnabled = false;
    // Faces are opened from files, so the input goes through one.
    static const std::string Path = "/tmp/QVFontFaceFuzz-" + std::to_string(getpid()) + ".ttf";
    FILE* File = std::fopen(Path.c_str(), "wb");
    if (File == nullptr)
    {
        return 0;
    }
    std::fwrite(Data, 1, Size, File);
    std::fclose(File);

    // A fresh atlas each run: the font data cache keys by path, and its bytes must be re-read.
    FQuorvinFontAtlas Atlas;
    const FString FontPath(FUTF8ToTCHAR(Path.c_str()).Get());
    if (Atlas.AddFont(FName(TEXT("DEFAULT")), FontPath))
    {
        Atlas.UpdateFontStats();
        Atlas.UpdateFontSize(12, 1.0f);
        const TSet<FQVGlyphKey> InUse;
        for (const uint32 Code : {uint32('A'), uint32('g'), 0x2588u, 0x263Au})
        {
            Atlas.AddGlyph(FQVGlyphKey(Code, FName(TEXT("DEFAULT"))), InUse, true);
        }
    }
    return 0;
}
