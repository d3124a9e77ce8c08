// Opens a font face from arbitrary bytes and renders a few glyphs from it into the atlas, the way
// a font file named by a theme or the shell's font loading reaches FreeType.

#include "CellBuffer/QVFreeTypeFace.h"
#include "CellBuffer/QuorvinFontAtlas.h"
#include "Debug/QVLogUtils.h"

#include "Containers/StringConv.h"

#include <string>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    QVLogUtils::bLoggingEnabled = false;
    // Faces are opened from files, so the input goes through one: a file in memory, named by its
    // descriptor, which nothing on disk holds and which goes with the process however it ends.
    static const int Descriptor = ::memfd_create("QVFontFaceFuzz", 0);
    static const std::string Path = "/proc/self/fd/" + std::to_string(Descriptor);
    if (Descriptor < 0 || ::ftruncate(Descriptor, 0) != 0)
    {
        return 0;
    }
    for (size_t Written = 0; Written < Size;)
    {
        const ssize_t Now = ::pwrite(Descriptor, Data + Written, Size - Written, static_cast<off_t>(Written));
        if (Now <= 0)
        {
            return 0;
        }
        Written += static_cast<size_t>(Now);
    }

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
