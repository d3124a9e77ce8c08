#pragma once

#include "CoreMinimal.h"
#include "Engine/Texture2D.h"
#include "Rendering/QVRenderTypes.h"
#include "Structs/QVTermMetrics.h"
#include "UObject/Object.h"
#include "QVDataTexturePack.generated.h"

struct FQVRenderData;

/**
 * The data textures of one render chain: the per-cell pixel buffers of the last frame result it
 * received, its rectangles, and the renderer's font-atlas page textures as of that upload.
 */
UCLASS()
class QUORVIN_API UQVDataTexturePack : public UObject
{
    GENERATED_BODY()

public:
    /** Frame number of the last uploaded frame result. */
    uint64 FrameNumber = 0;
    /** Metrics of the last uploaded frame result. */
    FQVTermMetrics TermMetrics;

    UPROPERTY(BlueprintReadOnly, Transient, Category = "Quorvin|Rendering",
              meta = (ToolTip = "All these textures are updated every draw frame from the Worker thread."))
    UTexture2D* FGColorTexture = nullptr;

    UPROPERTY(BlueprintReadOnly, Transient, Category = "Quorvin|Rendering")
    UTexture2D* BGColorTexture = nullptr;

    UPROPERTY(BlueprintReadOnly, Transient, Category = "Quorvin|Rendering")
    UTexture2D* GlyphHeadersTexture = nullptr;

    UPROPERTY(BlueprintReadOnly, Transient, Category = "Quorvin|Rendering")
    UTexture2D* GlyphCoordsTexture = nullptr;

    UPROPERTY(BlueprintReadOnly, Transient, Category = "Quorvin|Rendering")
    UTexture2D* RectangleCoordsTexture = nullptr;

    UPROPERTY(BlueprintReadOnly, Transient, Category = "Quorvin|Rendering")
    UTexture2D* RectangleColorsTexture = nullptr;

    UPROPERTY(BlueprintReadOnly, Transient, Category = "Quorvin|Rendering")
    UTexture2D* ExtraCellDataTexture = nullptr;

    UPROPERTY(BlueprintReadOnly, Transient, Category = "Quorvin|Rendering")
    int32 NumRectangles = 0;

    UPROPERTY(BlueprintReadOnly, Transient, Category = "Quorvin|Rendering")
    TArray<UTexture2D*> FontAtlasTextures;

    bool bFGColorsUpdated = false;
    bool bBGColorsUpdated = false;
    bool bGlyphHeadersUpdated = false;
    bool bGlyphCoordsUpdated = false;
    bool bRectangleCoordsUpdated = false;
    bool bRectangleColorsUpdated = false;
    bool bExtraCellDataUpdated = false;

    void ResetFlags();
    /** The four cell textures were written by the last upload and all exist. */
    bool AnyCellData() const;
    /** At least one rectangle, and both rectangle textures exist. */
    bool AnyRectangleData() const;
};

namespace QVDataTextures
{
/**
 * Uploads RenderData into Pack (created in Outer when null) and the font-atlas pages into the
 * shared FontAtlasTextures, and adds the names of the textures it wrote to ChangedNames (never
 * ExtraCellData). Game thread.
 */
QUORVIN_API void UpdateDataTextures(UObject* Outer, TArray<UTexture2D*>& FontAtlasTextures, UQVDataTexturePack*& Pack,
                                    const FQVRenderData& RenderData, TSet<EQVTexName>& ChangedNames);

/**
 * Sizes FontAtlasTextures to the frame result's page entries (one per page, in page order) and
 * uploads each page that came with a buffer. False, changing nothing, when the result has no page
 * entries. A result that no chain takes still passes its pages on through this.
 */
QUORVIN_API bool UploadFontAtlasPages(TArray<UTexture2D*>& FontAtlasTextures, const FQVRenderData& RenderData);
} // namespace QVDataTextures
