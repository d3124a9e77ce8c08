#pragma once

#include "CoreMinimal.h"
#include "Engine/DataTable.h"
#include "Engine/Texture2D.h"
#include "MediaSource.h"
#include "MediaTexture.h"
#include "QuorvinMediaLibrary.generated.h"

/** A video: where it is read from and the texture that shows it. */
USTRUCT(BlueprintType)
struct QUORVIN_API FQuorvinVideoSource
{
    GENERATED_BODY()

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|VideoSource")
    UMediaSource* MediaSource = nullptr;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|VideoSource")
    UMediaTexture* MediaTexture = nullptr;
};

/** A row of the media library: images and videos by name, looked up by applets and elements. */
USTRUCT(BlueprintType)
struct QUORVIN_API FQuorvinMediaLibrary : public FTableRowBase
{
    GENERATED_BODY()

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Images")
    TMap<FName, UTexture2D*> ImageMap;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Videos")
    TMap<FName, FQuorvinVideoSource> VideoMap;
};
