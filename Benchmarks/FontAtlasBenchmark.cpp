// Glyph rasterisation into the font atlas: glyphs per second for the printable ASCII set and for
// the code page 437 set at a few font sizes. Each iteration starts from empty pages, so every
// glyph is rendered and written into its slot.

#include "CellBuffer/QuorvinFontAtlas.h"
#include "Engine/AssetLoading.h"
#include "Engine/Font.h"
#include "Glyph/QVCodePage437.h"
#include "Themes/QuorvinTheme.h"

#include <benchmark/benchmark.h>

namespace
{
TArray<FQVGlyphKey> AsciiKeys()
{
    TArray<FQVGlyphKey> Keys;
    for (uint32 Code = 33; Code <= 126; ++Code)
    {
        Keys.Add(FQVGlyphKey(Code, FName(TEXT("DEFAULT"))));
    }
    return Keys;
}

TArray<FQVGlyphKey> CodePage437Keys()
{
    TArray<FQVGlyphKey> Keys;
    for (uint16 Code = 1; Code <= 255; ++Code)
    {
        if (Code != 32)
        {
            Keys.Add(FQVGlyphKey(QVGlyphUtils::CodePage437ToUnicode(Code), FName(TEXT("DEFAULT"))));
        }
    }
    return Keys;
}

void RasteriseGlyphs(benchmark::State& State, const TArray<FQVGlyphKey>& Keys)
{
    FContentMount::SetContentDir(FString(QV_CONTENT_DIR));
    FQuorvinTheme Theme;
    Theme.Font = LoadObject<UFont>(nullptr, TEXT("/Quorvin/Fonts/QuorvinDefaultFont.QuorvinDefaultFont"));
    if (Theme.Font == nullptr)
    {
        State.SkipWithError("the default font did not load");
        return;
    }
    FQuorvinFontAtlas Atlas;
    Atlas.UpdateSettings(Theme);
    Atlas.UpdateFontSize((int32)State.range(0), 1.0f);
    const TSet<FQVGlyphKey> InUse;
    int64 Rendered = 0;
    for (auto _ : State)
    {
        State.PauseTiming();
        Atlas.Reset();
        State.ResumeTiming();
        for (const FQVGlyphKey& Key : Keys)
        {
            Rendered += Atlas.AddGlyph(Key, InUse, true) ? 1 : 0;
        }
    }
    State.counters["glyphs/s"] = benchmark::Counter((double)Rendered, benchmark::Counter::kIsRate);
    State.counters["cell"] = Atlas.GetCellWidth() * 1000 + Atlas.GetCellHeight();
}

void BM_RasteriseAscii(benchmark::State& State)
{
    RasteriseGlyphs(State, AsciiKeys());
}

void BM_RasteriseCodePage437(benchmark::State& State)
{
    RasteriseGlyphs(State, CodePage437Keys());
}
} // namespace

BENCHMARK(BM_RasteriseAscii)->Arg(10)->Arg(14)->Arg(24)->Arg(48)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RasteriseCodePage437)->Arg(10)->Arg(14)->Arg(24)->Arg(48)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
