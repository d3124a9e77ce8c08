/*
 * Builds a composite font from a JSON description. LoadFontAsset reads the file, creates a UFont
 * in the transient package and calls LoadFromJsonString, using the file's directory as the base
 * for relative typeface paths. Helper readers check each section and stop at the first problem,
 * writing a message that names the section. Everything is read into a local FCompositeFont, and
 * CompositeFont is only replaced once the whole description has passed. A static registration
 * object hands LoadFontAsset to FContentMount as the factory for the UFont class during static
 * initialisation.
 */
#include "Engine/Font.h"

#include "Engine/AssetObjectName.h"
#include "Containers/StringConv.h"
#include "Engine/AssetLoading.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace
{
using FJson = nlohmann::json;

FString JsonText(const FJson& Value)
{
    // get_ref requires Value to hold a string; every caller checks is_string before calling this.
    const std::string& Text = Value.get_ref<const std::string&>();
    return FString(FUTF8ToTCHAR(Text.data(), (int32)Text.size()).Get());
}

// Entries are appended to OutTypeface without clearing it first, and an empty array succeeds with
// no entries. On a failure, entries added before the bad one stay in OutTypeface, but the caller
// then discards the whole font.
bool ReadTypeface(const FJson& Fonts, const FString& BaseDir, const TCHAR* Where, FTypeface& OutTypeface, FString& OutError)
{
    if (!Fonts.is_array())
    {
        OutError = FString::Printf(TEXT("%s: expected an array of typeface entries"), Where);
        return false;
    }
    for (const FJson& Entry : Fonts)
    {
        // The contains checks must run before Entry["Name"] and Entry["File"], because operator[]
        // on a const nlohmann object with a missing key is undefined.
        if (!Entry.is_object() || !Entry.contains("Name") || !Entry["Name"].is_string() || !Entry.contains("File") ||
            !Entry["File"].is_string())
        {
            OutError = FString::Printf(TEXT("%s: a typeface entry needs \"Name\" and \"File\" (text)"), Where);
            return false;
        }
        const FString Name = JsonText(Entry["Name"]);
        FString File = JsonText(Entry["File"]);
        if (Name.IsEmpty() || File.IsEmpty())
        {
            OutError = FString::Printf(TEXT("%s: a typeface entry has an empty \"Name\" or \"File\""), Where);
            return false;
        }
        if (FPaths::IsRelative(File))
        {
            // A relative file is joined to the description's directory, e.g. "Roboto.ttf" with
            // BaseDir "Content/Fonts" becomes "Content/Fonts/Roboto.ttf"; absolute paths are kept
            // as given.
            File = FPaths::Combine(BaseDir, File);
        }
        OutTypeface.Fonts.Add(FTypefaceEntry(FName(*Name), File));
    }
    return true;
}

bool ReadScaling(const FJson& Object, float& OutScaling, const TCHAR* Where, FString& OutError)
{
    if (!Object.contains("ScalingFactor"))
    {
        // A missing key is not an error and leaves OutScaling at whatever default the caller's
        // struct holds.
        return true;
    }
    if (!Object["ScalingFactor"].is_number())
    {
        OutError = FString::Printf(TEXT("%s: \"ScalingFactor\" must be a number"), Where);
        return false;
    }
    // Any JSON number is accepted, integer or not, and converted to float.
    OutScaling = Object["ScalingFactor"].get<float>();
    return true;
}

bool ReadRanges(const FJson& Ranges, TArray<FInt32Range>& OutRanges, FString& OutError)
{
    if (!Ranges.is_array())
    {
        OutError = TEXT("SubTypefaces: \"CharacterRanges\" must be an array of [Min, Max] pairs");
        return false;
    }
    for (const FJson& Range : Ranges)
    {
        const auto IsCode = [](const FJson& Value)
        {
            // Only integers from 0 to the int32 maximum count as codes, so the get<int32> below
            // cannot overflow; a value written as 65.0 is rejected because it is not an integer.
            return Value.is_number_integer() && Value.get<int64>() >= 0 &&
                   Value.get<int64>() <= std::numeric_limits<int32>::max();
        };
        if (!Range.is_array() || Range.size() != 2 || !IsCode(Range[0]) || !IsCode(Range[1]) ||
            Range[0].get<int64>() > Range[1].get<int64>())
        {
            OutError = TEXT("SubTypefaces: a character range must be [Min, Max] with 0 <= Min <= Max");
            return false;
        }
        // Both ends are included, so [65, 90] covers 26 codes.
        OutRanges.Add(FInt32Range::Inclusive(Range[0].get<int32>(), Range[1].get<int32>()));
    }
    return true;
}

UObject* LoadFontAsset(UClass* Class, const FString& FilePath, FName ObjectName, FString& OutError)
{
    FString Json;
    if (!FFileHelper::LoadFileToString(Json, *FilePath))
    {
        OutError = FString::Printf(TEXT("cannot read %s"), *FilePath);
        return nullptr;
    }
    // Uses a name returned by FreeAssetObjectName for ObjectName rather than ObjectName itself.
    UFont* Font = NewObject<UFont>(GetTransientPackage(), Class, FreeAssetObjectName(ObjectName));
    if (Font == nullptr)
    {
        OutError = TEXT("cannot create the font object");
        return nullptr;
    }
    if (!Font->LoadFromJsonString(Json, FPaths::GetPath(FilePath), OutError))
    {
        // Puts the file path in front of the parser's message, so the caller can tell which file
        // failed.
        OutError = FilePath + TEXT(": ") + OutError;
        // The half-made font is marked as garbage rather than returned.
        Font->MarkAsGarbage();
        return nullptr;
    }
    return Font;
}

struct FFontAssetRegistration
{
    // Runs during static initialisation, so the factory is registered without any explicit call.
    FFontAssetRegistration() { FContentMount::RegisterAssetFactory(UFont::StaticClass(), &LoadFontAsset); }
};
const FFontAssetRegistration GFontAssetRegistration;
} // namespace

bool UFont::LoadFromJsonString(const FString& Json, const FString& BaseDir, FString& OutError)
{
    const FTCHARToUTF8 Utf8(*Json, Json.Len());
    // With allow_exceptions set to false, bad JSON yields a discarded value instead of throwing,
    // and the check below catches it.
    const FJson Document = FJson::parse(Utf8.Get(), Utf8.Get() + Utf8.Length(), nullptr, false);
    if (Document.is_discarded() || !Document.is_object())
    {
        OutError = TEXT("not a JSON object");
        return false;
    }
    // Only DefaultTypeface is required; SubTypefaces and FallbackTypeface are read only when
    // present.
    if (!Document.contains("DefaultTypeface"))
    {
        OutError = TEXT("\"DefaultTypeface\" is missing");
        return false;
    }

    // Read into a fresh font, so a bad description leaves this one as it was.
    FCompositeFont Loaded;
    if (!ReadTypeface(Document["DefaultTypeface"], BaseDir, TEXT("DefaultTypeface"), Loaded.DefaultTypeface, OutError))
    {
        return false;
    }
    if (Document.contains("SubTypefaces"))
    {
        const FJson& SubTypefaces = Document["SubTypefaces"];
        if (!SubTypefaces.is_array())
        {
            OutError = TEXT("\"SubTypefaces\" must be an array");
            return false;
        }
        for (const FJson& SubJson : SubTypefaces)
        {
            FCompositeSubFont Sub;
            if (!SubJson.is_object() || !SubJson.contains("Fonts"))
            {
                OutError = TEXT("SubTypefaces: each entry needs \"Fonts\"");
                return false;
            }
            // Short-circuit order: the fonts are read first, then the scaling, and the ranges only
            // when "CharacterRanges" exists. The first failure leaves its message in OutError.
            if (!ReadTypeface(SubJson["Fonts"], BaseDir, TEXT("SubTypefaces"), Sub.Typeface, OutError) ||
                !ReadScaling(SubJson, Sub.ScalingFactor, TEXT("SubTypefaces"), OutError) ||
                (SubJson.contains("CharacterRanges") && !ReadRanges(SubJson["CharacterRanges"], Sub.CharacterRanges, OutError)))
            {
                return false;
            }
            Loaded.SubTypefaces.Add(MoveTemp(Sub));
        }
    }
    if (Document.contains("FallbackTypeface"))
    {
        const FJson& Fallback = Document["FallbackTypeface"];
        if (!Fallback.is_object() || !Fallback.contains("Fonts"))
        {
            OutError = TEXT("\"FallbackTypeface\" must be an object with \"Fonts\"");
            return false;
        }
        if (!ReadTypeface(Fallback["Fonts"], BaseDir, TEXT("FallbackTypeface"), Loaded.FallbackTypeface.Typeface, OutError) ||
            !ReadScaling(Fallback, Loaded.FallbackTypeface.ScalingFactor, TEXT("FallbackTypeface"), OutError))
        {
            return false;
        }
    }
    // Replaces CompositeFont only here, after every section has passed.
    CompositeFont = MoveTemp(Loaded);
    return true;
}
