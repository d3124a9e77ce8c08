// Media assets loaded from the content folder (see Engine/AssetLoading.h):
// - a media source asset is a file media source, {"FilePath": "Video.avi"}: the file beside the
//   asset file unless the name is an absolute path (it need not exist until a player opens it);
// - a media texture asset is a JSON object, {}: a media texture that shows whichever player is
//   set on it.

#include "Engine/AssetLoading.h"
#include "Engine/AssetObjectName.h"
#include "FileMediaSource.h"
#include "MediaTexture.h"

namespace
{
UObject* LoadMediaSourceAsset(UClass* Class, const FString& FilePath, FName ObjectName, FString& OutError)
{
    FString MediaFile;
    if (!FContentMount::ReadAssetFileReference(FilePath, TEXT("FilePath"), TEXT("a media source"), MediaFile, OutError))
    {
        return nullptr;
    }
    // Asked for any media source (the abstract base), the asset is a file media source.
    UClass* Made = Class->IsChildOf(UFileMediaSource::StaticClass()) ? Class : UFileMediaSource::StaticClass();
    UFileMediaSource* Source = NewObject<UFileMediaSource>(GetTransientPackage(), Made, FreeAssetObjectName(ObjectName));
    Source->SetFilePath(MediaFile);
    return Source;
}

UObject* LoadMediaTextureAsset(UClass* Class, const FString& FilePath, FName ObjectName, FString& OutError)
{
    TMap<FString, FString> Fields;
    if (!FContentMount::ReadAssetFileStrings(FilePath, Fields, OutError))
    {
        return nullptr;
    }
    return NewObject<UMediaTexture>(GetTransientPackage(), Class, FreeAssetObjectName(ObjectName));
}

struct FMediaAssetRegistration
{
    FMediaAssetRegistration()
    {
        FContentMount::RegisterAssetFactory(UMediaSource::StaticClass(), &LoadMediaSourceAsset);
        FContentMount::RegisterAssetFactory(UMediaTexture::StaticClass(), &LoadMediaTextureAsset);
    }
};
const FMediaAssetRegistration GMediaAssetRegistration;
} // namespace
