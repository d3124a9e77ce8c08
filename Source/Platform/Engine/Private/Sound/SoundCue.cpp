/*
 * Loads a sound cue from a JSON object that names a WAV file relative to the cue's folder and may
 * carry a bLooping flag. A static object registers that loader as the asset factory for USoundCue
 * during static initialization.
 */
#include "Sound/SoundCue.h"

#include "Engine/AssetObjectName.h"
#include "Engine/AssetLoading.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"

#include <nlohmann/json.hpp>

bool USoundCue::LoadFromJsonString(const FString& Json, const FString& BaseDir, FString& OutError)
{
    const std::string Utf8 = Json.ToUTF8();
    // Parsing without exceptions: malformed text yields a discarded value, which is rejected just
    // below.
    const nlohmann::json Document = nlohmann::json::parse(Utf8, nullptr, false);
    if (Document.is_discarded() || !Document.is_object() || !Document.contains("Wave") || !Document["Wave"].is_string())
    {
        OutError = TEXT("a sound cue needs an object with a \"Wave\" file name");
        return false;
    }
    // A missing or non-boolean bLooping reads as false.
    const bool bLoop = Document.contains("bLooping") && Document["bLooping"].is_boolean() && Document["bLooping"].get<bool>();
    // Example: BaseDir Content/Sounds and Wave "hit.wav" give Content/Sounds/hit.wav.
    const FString WavePath = FPaths::Combine(BaseDir, FString::FromUTF8(Document["Wave"].get<std::string>()));
    TSharedPtr<const FSoundWaveData> Data = FSoundWaveData::LoadWav(WavePath, OutError);
    if (!Data)
    {
        return false;
    }
    SetWaveData(Data, bLoop);
    return true;
}

namespace
{
UObject* LoadSoundCueAsset(UClass* Class, const FString& FilePath, FName ObjectName, FString& OutError)
{
    FString Json;
    if (!FFileHelper::LoadFileToString(Json, *FilePath))
    {
        OutError = FString::Printf(TEXT("cannot read %s"), *FilePath);
        return nullptr;
    }
    USoundCue* Cue = NewObject<USoundCue>(GetTransientPackage(), Class, FreeAssetObjectName(ObjectName));
    // The parser's message is prefixed with the cue's path, and a cue that failed to load is
    // marked as garbage.
    if (Cue == nullptr || !Cue->LoadFromJsonString(Json, FPaths::GetPath(FilePath), OutError))
    {
        OutError = FilePath + TEXT(": ") + OutError;
        if (Cue != nullptr)
        {
            Cue->MarkAsGarbage();
        }
        return nullptr;
    }
    return Cue;
}

struct FSoundCueAssetRegistration
{
    FSoundCueAssetRegistration() { FContentMount::RegisterAssetFactory(USoundCue::StaticClass(), &LoadSoundCueAsset); }
};
// Constructed during static initialization, so the factory is registered before any asset loads.
const FSoundCueAssetRegistration GSoundCueAssetRegistration;
} // namespace
