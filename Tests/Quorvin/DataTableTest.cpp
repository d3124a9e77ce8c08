/*
 * Tests the JSON reader behind data tables and the content mount that turns asset paths into
 * loaded, rooted tables. In SetUp the fixture gives each test a fresh temporary content folder
 * named after the process ID and the test name, clears the loaded-asset cache and points the mount
 * at that folder. TearDown restores the repository content folder and deletes the temporary one.
 * WriteAsset puts JSON files under Tables, where they load through paths such as
 * /Quorvin/Tables/Name.Name, while ParseTable reads inline JSON without going through the mount.
 * The last two tests load the shipped themes table and feed the reader randomly damaged copies of
 * it.
 */
#include "Engine/AssetLoading.h"
#include "Engine/DataTable.h"
#include "Engine/Font.h"
#include "QVDataTableTestRow.h"
#include "Themes/QuorvinTheme.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <fstream>
#include <string>

#include <unistd.h>

namespace
{
// Class-qualified form of the path, which the loader accepts as well as the plain form.
const TCHAR* const DefaultThemesPath =
    TEXT("DataTable'/Quorvin/Themes/DT_Quorvin_DefaultThemes.DT_Quorvin_DefaultThemes'");
const TCHAR* const DefaultFontPath = TEXT("/Quorvin/Fonts/QuorvinDefaultFont.QuorvinDefaultFont");

// Converts text to UTF-8 for gtest messages and std::string searches. The result is copied into a
// std::string before the temporary conversion buffer ends with the statement.
std::string Utf8(const FString& Text)
{
    return std::string(reinterpret_cast<const char*>(TCHAR_TO_UTF8(*Text)));
}

// A content folder of its own, so that tests can put bad assets in it.
class FDataTableTest : public testing::Test
{
protected:
    std::filesystem::path ContentDir;

    void SetUp() override
    {
        // The process ID and the test name keep the folders of parallel runs and of different
        // tests apart, so the bad assets of one test never reach another.
        ContentDir = std::filesystem::temp_directory_path() /
                     ("QuorvinDataTableTest_" + std::to_string(::getpid()) + "_" +
                      testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(ContentDir / "Tables");
        // Forgetting loaded assets before switching folders stops a table cached by an earlier
        // test from being returned for the same path.
        FContentMount::ForgetLoadedAssets();
        FContentMount::SetContentDir(FString(ContentDir.c_str()));
    }

    void TearDown() override
    {
        FContentMount::ForgetLoadedAssets();
        // Restores the repository folder so later tests that need the shipped assets still find
        // them.
        FContentMount::SetContentDir(FString(QV_CONTENT_DIR));
        std::filesystem::remove_all(ContentDir);
    }

    void WriteAsset(const char* Name, const std::string& Json)
    {
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before the test loads it.
        std::ofstream(ContentDir / "Tables" / (std::string(Name) + ".json")) << Json;
    }

    static std::string Table(const std::string& Rows)
    {
        // Wraps the given row objects in a table whose RowStruct names the test row type. For
        // example, Table of one Name object gives a one-row table.
        return R"({ "RowStruct": "QVDataTableTestRow", "Rows": [ )" + Rows + " ] }";
    }
};

// Returns the new table only when parsing succeeds. On failure it returns null and leaves the
// message in Error.
UDataTable* ParseTable(const std::string& Json, FString& Error)
{
    UDataTable* Table = NewObject<UDataTable>();
    return Table->CreateTableFromJSONString(FString(Json.c_str()), TEXT("Inline.json"), Error) ? Table : nullptr;
}
}

// Zulu comes before Alpha in the file, so name order and file order differ. The row covers every
// field kind, a default for an omitted field, set deduplication (Unique 1,2,2 gives 2 entries) and
// a null object reference.
TEST_F(FDataTableTest, ReadsEveryKindOfFieldInFileOrder)
{
    WriteAsset("DT_Kinds", Table(R"(
        { "Name": "Zulu", "Small": -128, "Unsigned": 65535, "Ratio": 0.25, "bFlag": true, "Label": "h\u00e9llo",
          "Key": "Alpha", "Kind": "Second", "Color": { "R": 0.1, "G": 0.2, "B": 0.3, "A": 0.4 },
          "Offset": { "X": 1.5, "Y": -2 }, "Size": { "X": 3, "Y": 4 },
          "Inner": { "Value": 9, "Tags": ["a", "b"] }, "Inners": [ { "Value": 1 }, { "Value": 2, "Tags": [] } ],
          "Colors": { "Red": { "R": 1, "G": 0, "B": 0, "A": 1 } }, "Codes": { "117": 500000, "-3": 4 },
          "Unique": [1, 2, 2], "Other": null },
        { "Name": "Alpha", "Kind": "EQVDataTableTestKind::First", "Codes": [ { "Key": 5, "Value": 6 } ] }
    )"));
    UDataTable* Table = LoadObject<UDataTable>(nullptr, TEXT("/Quorvin/Tables/DT_Kinds.DT_Kinds"));
    ASSERT_NE(Table, nullptr);
    EXPECT_EQ(Table->RowStruct, FQVDataTableTestRow::StaticStruct());
    ASSERT_EQ(Table->GetRowNames().Num(), 2);
    EXPECT_EQ(Table->GetRowNames()[0], FName(TEXT("Zulu")));
    EXPECT_EQ(Table->GetRowNames()[1], FName(TEXT("Alpha")));

    const FQVDataTableTestRow* Row = Table->FindRow<FQVDataTableTestRow>(FName(TEXT("Zulu")), TEXT("Test"));
    ASSERT_NE(Row, nullptr);
    EXPECT_EQ(Row->Small, -128);
    EXPECT_EQ(Row->Count, 7) << "a field left out keeps its default";
    EXPECT_EQ(Row->Unsigned, 65535);
    EXPECT_EQ(Row->Ratio, 0.25f);
    EXPECT_TRUE(Row->bFlag);
    EXPECT_EQ(Row->Label, FString(TEXT("h\u00e9llo")));
    EXPECT_EQ(Row->Key, FName(TEXT("Alpha")));
    EXPECT_EQ(Row->Kind, EQVDataTableTestKind::Second);
    EXPECT_EQ(Row->Color, FLinearColor(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(Row->Offset, FVector2D(1.5, -2.0));
    EXPECT_EQ(Row->Size, FIntPoint(3, 4));
    EXPECT_EQ(Row->Inner.Value, 9);
    ASSERT_EQ(Row->Inner.Tags.Num(), 2);
    EXPECT_EQ(Row->Inner.Tags[1], FName(TEXT("b")));
    ASSERT_EQ(Row->Inners.Num(), 2);
    EXPECT_EQ(Row->Inners[1].Value, 2);
    ASSERT_NE(Row->Colors.Find(FName(TEXT("Red"))), nullptr);
    EXPECT_EQ(*Row->Colors.Find(FName(TEXT("Red"))), FLinearColor(1.0f, 0.0f, 0.0f, 1.0f));
    // Map keys written as JSON object keys are parsed as integers, including the negative key -3.
    EXPECT_EQ(Row->Codes.FindChecked(117), 500000);
    EXPECT_EQ(Row->Codes.FindChecked(-3), 4);
    EXPECT_EQ(Row->Unique.Num(), 2);
    EXPECT_EQ(Row->Other, nullptr);

    // Looking up lowercase "alpha" finds the Alpha row, because FName comparison ignores case.
    const FQVDataTableTestRow* Second = Table->FindRow<FQVDataTableTestRow>(FName(TEXT("alpha")), TEXT("Test"));
    ASSERT_NE(Second, nullptr);
    EXPECT_EQ(Second->Kind, EQVDataTableTestKind::First);
    // This row gives Codes as an array of Key/Value objects instead of a JSON object, and both
    // forms must load.
    EXPECT_EQ(Second->Codes.FindChecked(5), 6);

    TArray<FQVDataTableTestRow*> Rows;
    Table->GetAllRows(TEXT("Test"), Rows);
    ASSERT_EQ(Rows.Num(), 2);
    EXPECT_EQ(Rows[0], Row);
    EXPECT_EQ(Rows[1], Second);
    // The row map keeps file order (not name order) and points at the same rows.
    TArray<TPair<FName, uint8*>> MapEntries;
    for (const TPair<FName, uint8*>& Entry : Table->GetRowMap())
    {
        MapEntries.Add(Entry);
    }
    ASSERT_EQ(MapEntries.Num(), 2);
    EXPECT_EQ(MapEntries[0].Key, FName(TEXT("Zulu")));
    // Pointer equality shows that the row map holds the same row memory that FindRow returns.
    EXPECT_EQ(MapEntries[0].Value, reinterpret_cast<const uint8*>(Row));
    EXPECT_EQ(MapEntries[1].Key, FName(TEXT("Alpha")));
    EXPECT_EQ(MapEntries[1].Value, reinterpret_cast<const uint8*>(Second));
    EXPECT_EQ(Table->FindRow<FQVDataTableTestRow>(FName(TEXT("Missing")), TEXT("Test"), false), nullptr);

    // A row type that does not fit the table gives nothing.
    EXPECT_EQ(Table->FindRow<FQuorvinTheme>(FName(TEXT("Zulu")), TEXT("Test")), nullptr);
    TArray<FQuorvinTheme*> Themes;
    Table->GetAllRows(TEXT("Test"), Themes);
    EXPECT_EQ(Themes.Num(), 0);
}

// Expects three spellings of one path to resolve to one object. The object survives a full
// collection with no keep flags, so rooting alone keeps it alive.
TEST_F(FDataTableTest, SamePathGivesTheSameRootedObject)
{
    WriteAsset("DT_Same", Table(R"({ "Name": "One" })"));
    UDataTable* First = LoadObject<UDataTable>(nullptr, TEXT("/Quorvin/Tables/DT_Same.DT_Same"));
    ASSERT_NE(First, nullptr);
    EXPECT_TRUE(First->IsRooted());
    EXPECT_EQ(LoadObject<UDataTable>(nullptr, TEXT("DataTable'/Quorvin/Tables/DT_Same.DT_Same'")), First);
    EXPECT_EQ(LoadObject<UDataTable>(nullptr, TEXT("/Quorvin/Tables/DT_Same")), First);
    CollectGarbage(RF_NoFlags);
    EXPECT_TRUE(IsValid(First));
    EXPECT_EQ(LoadObject<UDataTable>(nullptr, TEXT("/Quorvin/Tables/DT_Same.DT_Same")), First);
}

// Expects Other to be filled by loading the referenced table, to stay null for a path with no
// file, and to stay null for a table that refers to itself.
TEST_F(FDataTableTest, ObjectReferencesLoadTheirAssets)
{
    WriteAsset("DT_Target", Table(R"({ "Name": "T" })"));
    WriteAsset("DT_Referrer", Table(R"({ "Name": "R", "Other": "/Quorvin/Tables/DT_Target.DT_Target" },
                                       { "Name": "Missing", "Other": "/Quorvin/Tables/DT_Nowhere.DT_Nowhere" })"));
    UDataTable* Referrer = LoadObject<UDataTable>(nullptr, TEXT("/Quorvin/Tables/DT_Referrer.DT_Referrer"));
    ASSERT_NE(Referrer, nullptr);
    const FQVDataTableTestRow* Row = Referrer->FindRow<FQVDataTableTestRow>(FName(TEXT("R")), TEXT("Test"));
    ASSERT_NE(Row, nullptr);
    EXPECT_EQ(Row->Other, LoadObject<UDataTable>(nullptr, TEXT("/Quorvin/Tables/DT_Target.DT_Target")));
    EXPECT_NE(Row->Other, nullptr);
    EXPECT_EQ(Referrer->FindRow<FQVDataTableTestRow>(FName(TEXT("Missing")), TEXT("Test"))->Other, nullptr);

    // A table that refers to itself does not recurse forever.
    WriteAsset("DT_Self", Table(R"({ "Name": "S", "Other": "/Quorvin/Tables/DT_Self.DT_Self" })"));
    UDataTable* Self = LoadObject<UDataTable>(nullptr, TEXT("/Quorvin/Tables/DT_Self.DT_Self"));
    ASSERT_NE(Self, nullptr);
    EXPECT_EQ(Self->FindRow<FQVDataTableTestRow>(FName(TEXT("S")), TEXT("Test"))->Other, nullptr);
}

TEST_F(FDataTableTest, BadPathsAndMissingAssetsGiveNull)
{
    // DT_Same is written after this list but before the loop, so each null here comes from the
    // path itself and not from a missing asset.
    const TCHAR* const Paths[] = {
        TEXT("/Quorvin/Tables/DT_Nowhere.DT_Nowhere"), // no file
        TEXT("/Game/Tables/DT_Same.DT_Same"),          // another mount point
        TEXT("/Quorvin/../Tables/DT_Same.DT_Same"),    // out of the content folder
        TEXT("/Quorvin/Tables/DT_Same.DT_Other"),      // object name differs
        TEXT("/Quorvin/DT_Same"),                      // no folder
        TEXT(""),
    };
    WriteAsset("DT_Same", Table(R"({ "Name": "One" })"));
    for (const TCHAR* Path : Paths)
    {
        EXPECT_EQ(LoadObject<UDataTable>(nullptr, Path), nullptr) << Utf8(Path);
    }
    // The right file loaded as the wrong class.
    EXPECT_NE(LoadObject<UDataTable>(nullptr, TEXT("/Quorvin/Tables/DT_Same.DT_Same")), nullptr);
    // The same path loads as a data table but must fail as a font, so the requested class is
    // checked against the asset.
    EXPECT_EQ(LoadObject<UFont>(nullptr, TEXT("/Quorvin/Tables/DT_Same.DT_Same")), nullptr);
}

// Each bad table fails whole, and the error names the file, the row and the field.
TEST_F(FDataTableTest, BadRowsNameFileRowAndField)
{
    // Expected is searched for right after "Bad.json: ", so the detail has to follow the file name
    // directly. Nested fields are named by their path, as in Inners[1].Valu or Codes[x].
    struct FCase
    {
        const char* Rows;
        const char* Expected; // the part of the error after the file name
    };
    const FCase Cases[] = {
        {R"({ "Name": "A" }, { "Name": "B", "Count": "many" })", "row 'B': field 'Count'"},
        {R"({ "Name": "A", "Small": 200 })", "row 'A': field 'Small'"},
        {R"({ "Name": "A", "Unsigned": -1 })", "row 'A': field 'Unsigned'"},
        {R"({ "Name": "A", "Count": 1.5 })", "row 'A': field 'Count'"},
        {R"({ "Name": "A", "bFlag": 1 })", "row 'A': field 'bFlag'"},
        {R"({ "Name": "A", "Kind": "Third" })", "row 'A': field 'Kind'"},
        {R"({ "Name": "A", "Colour": 1 })", "row 'A': field 'Colour'"},
        {R"({ "Name": "A", "Color": { "R": 1, "G": 1, "B": 1 } })", "row 'A': field 'Color'"},
        {R"({ "Name": "A", "Inner": { "Value": 1, "Tags": [ 3 ] } })", "row 'A': field 'Inner.Tags[0]'"},
        {R"({ "Name": "A", "Inners": [ {}, { "Valu": 1 } ] })", "row 'A': field 'Inners[1].Valu'"},
        {R"({ "Name": "A", "Codes": { "x": 1 } })", "row 'A': field 'Codes[x]'"},
        {R"({ "Name": "A", "Other": 5 })", "row 'A': field 'Other'"},
        {R"({ "Name": "A" }, { "Name": "a" })", "row 'a': a row of that name"},
        {R"({ "Count": 1 })", "row 0: expected an object with a non-empty \"Name\""},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Rows);
        FString Error;
        UDataTable* Target = NewObject<UDataTable>();
        // A good load comes first, so the test can check that a failed load leaves the earlier
        // rows in place.
        const FString Good = FString(Table(R"({ "Name": "Kept" })").c_str());
        ASSERT_TRUE(Target->CreateTableFromJSONString(Good, TEXT("Good.json"), Error));
        EXPECT_FALSE(Target->CreateTableFromJSONString(FString(Table(Case.Rows).c_str()), TEXT("Bad.json"), Error));
        // A substring search is used rather than equality, so the message may carry more text
        // around the expected part.
        EXPECT_NE(Utf8(Error).find(std::string("Bad.json: ") + Case.Expected), std::string::npos) << Utf8(Error);
        // Not half-loaded: the rows from before are still there.
        ASSERT_EQ(Target->GetRowNames().Num(), 1);
        EXPECT_EQ(Target->GetRowNames()[0], FName(TEXT("Kept")));
    }

    FString Error;
    EXPECT_EQ(ParseTable("{ not json", Error), nullptr);
    EXPECT_NE(Utf8(Error).find("Inline.json"), std::string::npos);
    // An unknown RowStruct must be named in the error, and a struct that exists but is not a row
    // type must fail too.
    EXPECT_EQ(ParseTable(R"({ "RowStruct": "NoSuchStruct", "Rows": [] })", Error), nullptr);
    EXPECT_NE(Utf8(Error).find("NoSuchStruct"), std::string::npos);
    EXPECT_EQ(ParseTable(R"({ "RowStruct": "QuorvinEffectsOptions", "Rows": [] })", Error), nullptr)
        << "a struct that is not a table row";

    // A bad file on disk: the load gives null and the log names the file, row and field.
    WriteAsset("DT_Bad", FDataTableTest::Table(R"({ "Name": "Fine" }, { "Name": "Broken", "Ratio": "x" })"));
    // The load through the mount fails as a whole, even though the first row is valid.
    EXPECT_EQ(LoadObject<UDataTable>(nullptr, TEXT("/Quorvin/Tables/DT_Bad.DT_Bad")), nullptr);
}

// The plugin's own themes table, from the repository's content folder.
TEST(DefaultThemesTable, LoadsAndEveryRowIsValid)
{
    // This test does not use the fixture, so it resets the cache and folder itself in case an
    // earlier test changed them.
    FContentMount::ForgetLoadedAssets();
    FContentMount::SetContentDir(FString(QV_CONTENT_DIR));
    // The font asset ships separately; a stand-in is registered under its path.
    UFont* Font = NewObject<UFont>();
    // The theme rows refer to the font at DefaultFontPath. Registering this UFont there makes
    // every row's Font resolve to this exact object, which is checked below.
    ASSERT_TRUE(FContentMount::RegisterAsset(DefaultFontPath, Font));

    UDataTable* Table = Cast<UDataTable>(StaticLoadObject(UDataTable::StaticClass(), nullptr, DefaultThemesPath));
    ASSERT_NE(Table, nullptr);
    EXPECT_EQ(Table->RowStruct, FQuorvinTheme::StaticStruct());
    const TArray<FName> Names = Table->GetRowNames();
    // At least four rows are required, with Default first. The other named rows only have to be
    // present.
    ASSERT_GE(Names.Num(), 4);
    EXPECT_EQ(Names[0], FName(TEXT("Default")));
    for (const TCHAR* Name : {TEXT("GreenPhosphor"), TEXT("AmberPhosphor"), TEXT("WhitePhosphor"), TEXT("DOS")})
    {
        EXPECT_TRUE(Names.Contains(FName(Name))) << Utf8(Name);
    }

    // A default-constructed theme gives the values that the Default row is compared against
    // further down.
    const FQuorvinTheme Defaults;
    for (const FName& Name : Names)
    {
        SCOPED_TRACE(Utf8(Name.ToString()));
        const FQuorvinTheme* Theme = Table->FindRow<FQuorvinTheme>(Name, TEXT("DefaultThemesTable"));
        ASSERT_NE(Theme, nullptr);
        EXPECT_TRUE(Theme->IsValid());
        EXPECT_EQ(Theme->Font, Font);
        EXPECT_GE(Theme->MaximumCellSize.X, Theme->MinimumCellSize.X);
        EXPECT_GE(Theme->MaximumCellSize.Y, Theme->MinimumCellSize.Y);
        // Sums of RGB serve as a rough brightness. For example, a foreground of (0.2, 1, 0.2) sums
        // to 1.4 against 0 for a black background.
        EXPECT_GT(Theme->FGColor.R + Theme->FGColor.G + Theme->FGColor.B,
                  Theme->BGColor.R + Theme->BGColor.G + Theme->BGColor.B)
            << "text is brighter than the screen";
        EXPECT_EQ(Theme->BGColor.A, 1.0f);
        EXPECT_LE(Theme->EffectsOptions.ScanLinesThickness, Theme->EffectsOptions.ScanLinesGap);
        EXPECT_LE(Theme->EffectsOptions.MinFlickerOutFrames, Theme->EffectsOptions.MaxFlickerOutFrames);
        EXPECT_LE(Theme->EffectsOptions.MinFlickerInFrames, Theme->EffectsOptions.MaxFlickerInFrames);
        EXPECT_LE(Theme->EffectsOptions.MinFlickerOpacity, Theme->EffectsOptions.MaxFlickerOpacity);
    }

    // The Default row is the module's default theme, written out in full.
    const FQuorvinTheme* Default = Table->FindRow<FQuorvinTheme>(FName(TEXT("Default")), TEXT("DefaultThemesTable"));
    ASSERT_NE(Default, nullptr);
    EXPECT_EQ(Default->DefaultFontSize, Defaults.DefaultFontSize);
    EXPECT_EQ(Default->FGColor, Defaults.FGColor);
    EXPECT_EQ(Default->BGColor, Defaults.BGColor);
    EXPECT_EQ(Default->MaximumCellSize, Defaults.MaximumCellSize);
    EXPECT_EQ(Default->EffectsOptions.AfterimageOpacity, Defaults.EffectsOptions.AfterimageOpacity);
    EXPECT_EQ(Default->EffectsOptions.MaxFlickerOpacity, Defaults.EffectsOptions.MaxFlickerOpacity);

    // Clears the cache so the registered font and the loaded table do not carry over into later
    // tests.
    FContentMount::ForgetLoadedAssets();
}

// Random damage to a good table: the reader either loads every row or fails whole with an error
// that names the source, and never crashes (the sanitizers watch the rest).
TEST(DataTableReader, SurvivesDamagedInput)
{
    std::string Good;
    {
        // Reads the shipped JSON straight from disk as the undamaged seed for mutation.
        std::ifstream File(std::filesystem::path(QV_CONTENT_DIR) / "Themes" / "DT_Quorvin_DefaultThemes.json");
        Good.assign(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
    }
    ASSERT_FALSE(Good.empty());
    FContentMount::ForgetLoadedAssets();
    FContentMount::SetContentDir(FString(QV_CONTENT_DIR));
    ASSERT_TRUE(FContentMount::RegisterAsset(DefaultFontPath, NewObject<UFont>()));

    // These characters carry meaning in JSON, so the edits tend to make text that is almost valid
    // rather than plain noise.
    const std::string Alphabet = "{}[]\",:0123456789.-eE truefalsnul\\xR";
    // A fixed seed makes the 300 runs the same on every execution, so a failure can be repeated.
    std::mt19937 Random(2024);
    for (int32 Run = 0; Run < 300; ++Run)
    {
        std::string Damaged = Good;
        // Makes one to four edits, each replacing, deleting or inserting one character at a random
        // position. The emptiness check keeps size minus one from wrapping after deletions.
        const int32 Edits = std::uniform_int_distribution<int32>(1, 4)(Random);
        for (int32 Edit = 0; Edit < Edits && !Damaged.empty(); ++Edit)
        {
            const size_t At = std::uniform_int_distribution<size_t>(0, Damaged.size() - 1)(Random);
            const char Character = Alphabet[std::uniform_int_distribution<size_t>(0, Alphabet.size() - 1)(Random)];
            switch (std::uniform_int_distribution<int32>(0, 2)(Random))
            {
            case 0: Damaged[At] = Character; break;
            case 1: Damaged.erase(At, 1); break;
            default: Damaged.insert(At, 1, Character); break;
            }
        }
        UDataTable* Target = NewObject<UDataTable>();
        FString Error;
        // On success every row must exist and read as a theme. On failure the error must begin
        // with the source name and the table must stay empty.
        if (Target->CreateTableFromJSONString(FString(Damaged.c_str()), TEXT("Damaged.json"), Error))
        {
            EXPECT_GT(Target->GetRowNames().Num(), 0);
            for (const FName& Name : Target->GetRowNames())
            {
                EXPECT_NE(Target->FindRow<FQuorvinTheme>(Name, TEXT("Damaged"), false), nullptr);
            }
        }
        else
        {
            // An rfind starting at position 0 matches only a prefix.
            EXPECT_EQ(Utf8(Error).rfind("Damaged.json: ", 0), 0u) << Utf8(Error);
            EXPECT_EQ(Target->GetRowNames().Num(), 0);
        }
    }
    FContentMount::ForgetLoadedAssets();
}
