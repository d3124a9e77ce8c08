/*
 * Answers glyph queries against an ordered list of override sets, and the first set that answers
 * wins. It also mirrors a theme's glyph override data table into that theme's list. Imported
 * entries are matched to table rows by their recorded source table and row name. Re-importing
 * therefore updates entries in place, appends new rows and drops entries whose row is gone, while
 * entries from other tables are left alone.
 */
#include "Glyph/QVGlyphUtils.h"

#include "Themes/QuorvinTheme.h"

namespace QVGlyphUtils
{
int32 GetGlyphByName(const TArray<FQuorvinGlyphOverrides>& GlyphOverrides, const FName& Name)
{
    for (const FQuorvinGlyphOverrides& Map : GlyphOverrides)
    {
        // A name mapped to 0 reads as unmapped, so the search moves on to the next set.
        if (const int32 Code = Map.GetGlyphByName(Name))
        {
            return Code;
        }
    }
    return 0;
}

int32 GetGlyphCode(const TArray<FQuorvinGlyphOverrides>& GlyphOverrides, int32 GlyphCode)
{
    for (const FQuorvinGlyphOverrides& Map : GlyphOverrides)
    {
        const int32 Replacement = Map.GetGlyphCode(GlyphCode);
        // A set that maps the code to itself counts as having no entry. With sets {100→200} and
        // {100→300}, 200 is returned.
        if (Replacement != GlyphCode)
        {
            return Replacement;
        }
    }
    return GlyphCode;
}

const FQuorvinCustomGlyph* GetCustomGlyph(const TArray<FQuorvinGlyphOverrides>& GlyphOverrides, int32 GlyphCode)
{
    for (const FQuorvinGlyphOverrides& Map : GlyphOverrides)
    {
        if (const FQuorvinCustomGlyph* CustomGlyph = Map.GetCustomGlyph(GlyphCode))
        {
            return CustomGlyph;
        }
    }
    return nullptr;
}

const FQVTilesetTile* GetTile(const TArray<FQuorvinGlyphOverrides>& GlyphOverrides, int32 GlyphCode)
{
    for (const FQuorvinGlyphOverrides& Map : GlyphOverrides)
    {
        if (const FQVTilesetTile* Tile = Map.GetTile(GlyphCode))
        {
            return Tile;
        }
    }
    return nullptr;
}

void ImportGlyphOverrides(FQuorvinTheme& Theme)
{
    UDataTable* Table = Theme.GlyphOverridesDataTable.Get();
    if (Table == nullptr)
    {
        return;
    }
    // Rows imported earlier that the table no longer holds (or holds as another type) go.
    Theme.GlyphOverrides.RemoveAll(
        [Table](const FQuorvinGlyphOverrides& Existing)
        {
            return Existing.SourceTable.Get() == Table &&
                   Table->FindRow<FQuorvinGlyphOverrides>(Existing.SourceRowName, FString(), false) == nullptr;
        });
    for (const FName& RowName : Table->GetRowNames())
    {
        const FQuorvinGlyphOverrides* Row = Table->FindRow<FQuorvinGlyphOverrides>(RowName, FString());
        if (Row == nullptr)
        {
            continue;
        }
        FQuorvinGlyphOverrides* Target = Theme.GlyphOverrides.FindByPredicate(
            [Table, &RowName](const FQuorvinGlyphOverrides& Existing)
            { return Existing.SourceTable.Get() == Table && Existing.SourceRowName == RowName; });
        if (Target == nullptr)
        {
            const int32 Index = Theme.GlyphOverrides.AddDefaulted();
            Target = &Theme.GlyphOverrides[Index];
        }
        *Target = *Row;
        // Copying the row overwrote these source fields, so they are set again. Init then rebuilds
        // the custom glyph index and the tilesets for the copied data.
        Target->SourceTable = Table;
        Target->SourceRowName = RowName;
        Target->Init();
    }
}
}
