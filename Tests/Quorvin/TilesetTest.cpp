/*
 * Checks how FQuorvinTileset cuts its textures into tiles of TileDimensions, numbered on from
 * StartGlyphCode once Init runs. It also checks which textures Init skips, and how it refuses a
 * set whose codes pass the int32 range or whose tile count passes its cap. The last test shows how
 * FQuorvinGlyphOverrides and QVGlyphUtils pick a tile across several tilesets. MakeTileset only
 * fills fields, so each test calls Init before reading tiles.
 */
#include "Engine/Texture2D.h"
#include "Glyph/QVGlyphUtils.h"
#include "Logging/LogCapture.h"
#include "Tileset/QuorvinTileset.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Bounds used as start codes, to test the edges of the glyph code range.
constexpr int32 Int32Min = std::numeric_limits<int32>::min();
constexpr int32 Int32Max = std::numeric_limits<int32>::max();

UTexture2D* MakeTexture(int32 Width, int32 Height)
{
    return UTexture2D::CreateTransient(Width, Height);
}

// Fills fields only: NumTiles and Tiles stay empty until Init is called.
FQuorvinTileset MakeTileset(int32 Start, FIntPoint TileDimensions, std::initializer_list<UTexture2D*> Textures)
{
    FQuorvinTileset Tileset;
    Tileset.StartGlyphCode = Start;
    Tileset.TileDimensions = TileDimensions;
    for (UTexture2D* Texture : Textures)
    {
        Tileset.Textures.Add(Texture);
    }
    return Tileset;
}
}

TEST(QuorvinTileset, Defaults)
{
    const FQuorvinTileset Tileset;
    EXPECT_EQ(Tileset.StartGlyphCode, 500000);
    EXPECT_EQ(Tileset.TileDimensions, FIntPoint(16, 16));
    EXPECT_EQ(Tileset.Textures.Num(), 0);
    EXPECT_EQ(Tileset.NumTiles, 0);
    EXPECT_FALSE(Tileset.IsValid());
    // An empty tileset ends one below its start, so a start of 500000 reports 499999 and its span
    // holds no codes.
    EXPECT_EQ(Tileset.GetEndGlyphCode(), 499999);
}

TEST(QuorvinTileset, CutsATextureRowByRow)
{
    UTexture2D* Texture = MakeTexture(32, 16);
    FQuorvinTileset Tileset = MakeTileset(70, FIntPoint(8, 8), {Texture});
    Tileset.Init();
    // A 32 x 16 texture in 8 x 8 tiles is 4 columns by 2 rows, so 8 tiles take codes 70 to 77 with
    // TileIndex 0 to 7.
    EXPECT_EQ(Tileset.NumTiles, 8);
    EXPECT_EQ(Tileset.GetStartGlyphCode(), 70);
    EXPECT_EQ(Tileset.GetEndGlyphCode(), 77);
    for (int32 Code = 70; Code <= 77; ++Code)
    {
        const FQVTilesetTile* Tile = Tileset.GetTile(Code);
        ASSERT_NE(Tile, nullptr) << Code;
        EXPECT_EQ(Tile->Texture, Texture);
        EXPECT_EQ(Tile->TileIndex, Code - 70);
        EXPECT_EQ(Tile->GlyphCode, Code);
        EXPECT_EQ(Tile->TileDimensions, FIntPoint(8, 8));
    }
    // Codes just outside the span find no tile.
    EXPECT_EQ(Tileset.GetTile(69), nullptr);
    EXPECT_EQ(Tileset.GetTile(78), nullptr);

    // Init again starts over rather than adding.
    Tileset.Init();
    // NumTiles and Tiles both stay at 8, not 16.
    EXPECT_EQ(Tileset.NumTiles, 8);
    EXPECT_EQ(Tileset.Tiles.Num(), 8);
}

TEST(QuorvinTileset, CodesRunOnAcrossTexturesAndSkipNullOrSmallOnes)
{
    UTexture2D* First = MakeTexture(16, 16);
    UTexture2D* Second = MakeTexture(16, 16);
    UTexture2D* TooSmall = MakeTexture(15, 40);
    FQuorvinTileset Tileset = MakeTileset(500000, FIntPoint(16, 16), {First, nullptr, TooSmall, Second});
    Tileset.Init();
    // The null entry and the 15-pixel-wide texture add no tiles, so Second's tile takes the next
    // code, 500001, and its TileIndex counts from 0 within its own texture.
    EXPECT_EQ(Tileset.NumTiles, 2);
    ASSERT_NE(Tileset.GetTile(500000), nullptr);
    ASSERT_NE(Tileset.GetTile(500001), nullptr);
    EXPECT_EQ(Tileset.GetTile(500000)->Texture, First);
    EXPECT_EQ(Tileset.GetTile(500001)->Texture, Second);
    EXPECT_EQ(Tileset.GetTile(500001)->TileIndex, 0);
    EXPECT_EQ(Tileset.GetEndGlyphCode(), 500001);
}

TEST(QuorvinTileset, InitWithoutDimensionsOrTexturesChangesNothing)
{
    FQuorvinTileset Tileset = MakeTileset(10, FIntPoint(8, 8), {MakeTexture(16, 8)});
    Tileset.Init();
    // A 16 x 8 texture in 8 x 8 tiles gives 2 tiles.
    ASSERT_EQ(Tileset.NumTiles, 2);

    Tileset.TileDimensions = FIntPoint(0, 8);
    // A zero dimension, or an empty texture list, leaves the tiles from the earlier Init in place
    // while IsValid reports false.
    Tileset.Init();
    EXPECT_EQ(Tileset.NumTiles, 2);
    EXPECT_EQ(Tileset.Tiles.Num(), 2);
    EXPECT_FALSE(Tileset.IsValid());

    Tileset.TileDimensions = FIntPoint(8, 8);
    Tileset.Textures.Empty();
    Tileset.Init();
    EXPECT_EQ(Tileset.NumTiles, 2);
    EXPECT_FALSE(Tileset.IsValid());

    // Null entries still count for validity.
    Tileset.Textures.Add(nullptr);
    // Validity looks at the count of texture entries, not at whether they are null.
    EXPECT_TRUE(Tileset.IsValid());
}

TEST(QuorvinTileset, CodesAtTheEdgesOfTheInt32Range)
{
    UTexture2D* EightTiles = MakeTexture(32, 16);

    // The lowest codes work, and an empty tileset there still reports one below its start.
    FQuorvinTileset Lowest = MakeTileset(Int32Min, FIntPoint(8, 8), {EightTiles});
    Lowest.Init();
    EXPECT_EQ(Lowest.NumTiles, 8);
    EXPECT_NE(Lowest.GetTile(Int32Min), nullptr);
    // GetEndGlyphCode is compared as int64, so start plus 7, and start minus 1 for the empty set,
    // are exact at the lowest code.
    EXPECT_EQ(Lowest.GetEndGlyphCode(), int64(Int32Min) + 7);
    FQuorvinTileset EmptyLowest = MakeTileset(Int32Min, FIntPoint(8, 8), {});
    EXPECT_EQ(EmptyLowest.GetEndGlyphCode(), int64(Int32Min) - 1);

    // Eight tiles ending exactly on the largest code fit.
    FQuorvinTileset Highest = MakeTileset(Int32Max - 7, FIntPoint(8, 8), {EightTiles});
    Highest.Init();
    EXPECT_EQ(Highest.NumTiles, 8);
    ASSERT_NE(Highest.GetTile(Int32Max), nullptr);
    // A start of Int32Max - 7 plus indices 0 to 7 reaches Int32Max exactly, at index 7.
    EXPECT_EQ(Highest.GetTile(Int32Max)->TileIndex, 7);
    EXPECT_EQ(Highest.GetEndGlyphCode(), int64(Int32Max));

    // One more would run past it: the tileset is refused with an error and holds no tiles.
    FLogCapture Log;
    // One higher, the eighth tile would need code Int32Max + 1.
    FQuorvinTileset TooHigh = MakeTileset(Int32Max - 6, FIntPoint(8, 8), {EightTiles});
    TooHigh.Init();
    EXPECT_EQ(TooHigh.NumTiles, 0);
    EXPECT_EQ(TooHigh.Tiles.Num(), 0);
    EXPECT_TRUE(Log.Contains(TEXT("ERROR :: QuorvinTileset::Init()")));
}

TEST(QuorvinTileset, TooManyTilesAreRefusedWithAnError)
{
    // 1 x 1 tiles on a 2048 x 1024 texture would be two million tiles.
    UTexture2D* Large = MakeTexture(2048, 1024);
    FLogCapture Log;
    FQuorvinTileset Tiny = MakeTileset(0, FIntPoint(1, 1), {Large});
    Tiny.Init();
    EXPECT_EQ(Tiny.NumTiles, 0);
    EXPECT_EQ(Tiny.Tiles.Num(), 0);
    // 2048 times 1024 gives 2097152 one-pixel tiles, over the 1048576 cap, so the whole tileset is
    // dropped rather than cut short.
    EXPECT_TRUE(Log.Contains(TEXT("ERROR :: QuorvinTileset::Init() :: 1 x 1 pixel tiles make 2097152 tiles, more than the 1048576 a tileset may hold; the tileset is not loaded.")));

    // The same texture in 16 x 16 tiles is an ordinary tileset.
    FQuorvinTileset Sized = MakeTileset(0, FIntPoint(16, 16), {Large});
    Sized.Init();
    // 2048 / 16 gives 128 columns and 1024 / 16 gives 64 rows.
    EXPECT_EQ(Sized.NumTiles, 128 * 64);
}

TEST(QuorvinGlyphOverrides, TileLookupSkipsInvalidTilesets)
{
    UTexture2D* Texture = MakeTexture(16, 16);
    FQuorvinGlyphOverrides Map;
    // The first tileset cuts the 16 x 16 texture into four 8 x 8 tiles, codes 100 to 103. The
    // second holds one tile, code 102, so both cover 102 and neither covers 104.
    Map.Tilesets.Add(MakeTileset(100, FIntPoint(8, 8), {Texture}));
    Map.Tilesets.Add(MakeTileset(102, FIntPoint(16, 16), {Texture}));
    Map.Init();
    ASSERT_NE(Map.GetTile(102), nullptr);
    EXPECT_EQ(Map.GetTile(102)->TileDimensions, FIntPoint(8, 8)) << "the first tileset holding the code wins";
    EXPECT_EQ(Map.GetTile(104), nullptr);

    // A tileset that became invalid after Init is passed over.
    Map.Tilesets[0].TileDimensions = FIntPoint(0, 0);
    // Validity is checked on each lookup, so a zero size set after Init hides the first tileset's
    // tiles without another Init.
    ASSERT_NE(Map.GetTile(102), nullptr);
    EXPECT_EQ(Map.GetTile(102)->TileDimensions, FIntPoint(16, 16));
    EXPECT_EQ(Map.GetTile(100), nullptr);

    TArray<FQuorvinGlyphOverrides> List;
    // The defaulted overrides hold no tilesets, so the list lookup finds nothing there and returns
    // the second entry's tile.
    List.AddDefaulted();
    List.Add(Map);
    EXPECT_EQ(QVGlyphUtils::GetTile(List, 102), List[1].GetTile(102));
    EXPECT_EQ(QVGlyphUtils::GetTile(List, 999), nullptr);
}
