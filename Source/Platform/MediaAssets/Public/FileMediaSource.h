#pragma once

// UFileMediaSource: media in a file on disk, named by its path.

#include "CoreMinimal.h"
#include "MediaSource.h"
#include "FileMediaSource.generated.h"

UCLASS(BlueprintType)
class MEDIAASSETS_API UFileMediaSource : public UMediaSource
{
    GENERATED_BODY()

public:
    /** Path of the media file. */
    UPROPERTY(EditAnywhere, BlueprintReadOnly, Category = "File")
    FString FilePath;

    void SetFilePath(const FString& Path) { FilePath = Path; }

    // The file path itself: the player opens local files only.
    FString GetUrl() const override { return FilePath; }
    // True when the file exists.
    bool Validate() const override;
};
