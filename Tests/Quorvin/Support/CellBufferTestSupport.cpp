/*
 * Builds the pieces the cell buffer tests share: layer key chains rooted at one screen id, drawn
 * cells, settings that clip nothing, and reads of single pixels from pixel buffers. The rig's
 * constructor links the owner and atlas into its buffer, optionally loads the test font into the
 * atlas, then sizes the buffer. Layer fetches or creates the layer of a chain and applies open
 * settings to it. Put stores a cell without overflow levels.
 */
#include "Support/CellBufferTestSupport.h"

#include "CellBuffer/QVPixelBuffer.h"
#include "Engine/Font.h"

#include <cstring>

namespace QVCellBufferTest
{
FQVLayerKeyChain RootChain(int32 InRootID)
{
    // The root link is {InRootID, RootObjectID, key 0}, and the chain's RootID is then set to the
    // same id.
    FQVLayerKeyChain Result(FQVLayerKeyLink(InRootID, RootObjectID, FQVLayerKey(0)));
    Result.RootID = InRootID;
    return Result;
}

FQVLayerKeyChain Chain(std::initializer_list<TPair<int32, int32>> ObjectsAndKeys, int32 InRootID)
{
    FQVLayerKeyChain Result = RootChain(InRootID);
    for (const TPair<int32, int32>& Pair : ObjectsAndKeys)
    {
        // Links follow the root link in list order, all under the same root; Chain({{1,5}}) adds
        // {RootID, 1, key 5}.
        Result.AddKey(FQVLayerKeyLink(InRootID, Pair.Key, FQVLayerKey(Pair.Value)));
    }
    return Result;
}

FQuorvinCell MakeCell(int32 Glyph, const FLinearColor& BG, const FLinearColor& FG, int32 ZIndex)
{
    FQuorvinCell Cell;
    // Clearing bEmpty marks the cell as drawn.
    Cell.bEmpty = false;
    Cell.Glyph = Glyph;
    Cell.BGColor = BG;
    Cell.FGColor = FG;
    Cell.ZIndex = ZIndex;
    return Cell;
}

FQVCellBufLayerSettings OpenSettings(int32 Width, int32 Height, EQuorvinLayerWriteMode WriteMode)
{
    FQVCellBufLayerSettings Settings;
    Settings.DrawRect = FQVIntRect(0, 0, Width, Height);
    // The clipped rect equals the draw rect, so no cell is clipped.
    Settings.ClippedDrawRect = Settings.DrawRect;
    Settings.LayerWriteMode = WriteMode;
    return Settings;
}

FColor ColorAt(const FQVPixelBuffer& Buffer, int32 X, int32 Y)
{
    // Four bytes per pixel in rows of Width pixels: pixel (2,1) of a 5-wide buffer starts at
    // (1*5+2)*4 = 28. The bytes run B,G,R,A and are reordered into FColor's R,G,B,A.
    const uint8* P = Buffer.GetData() + (Y * Buffer.Width + X) * 4;
    return FColor(P[2], P[1], P[0], P[3]);
}

FLinearColor FloatAt(const FQVPixelBuffer& Buffer, int32 X, int32 Y)
{
    float Values[4];
    // Sixteen bytes per pixel hold four floats. memcpy reads them without assuming the byte
    // pointer is float-aligned.
    std::memcpy(Values, Buffer.GetData() + (Y * Buffer.Width + X) * 16, sizeof(Values));
    return FLinearColor(Values[0], Values[1], Values[2], Values[3]);
}

bool SamePixels(const FQVPixelBuffer& A, const FQVPixelBuffer& B)
{
    // Sizes are compared first, so memcmp runs only when both buffers hold DataSize bytes.
    return A.Width == B.Width && A.Height == B.Height && A.DataSize == B.DataSize &&
           std::memcmp(A.GetData(), B.GetData(), A.DataSize) == 0;
}
} // namespace QVCellBufferTest

FQVCellBufferRig::FQVCellBufferRig(int32 Width, int32 Height, bool bWithFont)
    : Owner(QVCellBufferTest::RootID)
    , Buffer(&Owner, &Atlas)
{
    Owner.Theme.BGColor = FLinearColor::Transparent;
    if (bWithFont)
    {
        FQuorvinTheme Theme;
        Theme.Font = NewObject<UFont>();
        Theme.FontAtlasMaxSizeMegabytes = 4.0f;
        // The atlas takes the theme's settings before the font is loaded and sized.
        Atlas.UpdateSettings(Theme);
        Atlas.LoadFont(FName(TEXT("DEFAULT")), FString(QV_CONTENT_DIR) + TEXT("/Fonts/DejaVuSansMono.ttf"), false);
        Atlas.UpdateFontSize(16, 1.0f);
    }
    Buffer.Resize(Width, Height);
}

FQVCellBufLayerBase* FQVCellBufferRig::Layer(const FQVLayerKeyChain& Chain, uint64 Frame, EQuorvinLayerWriteMode WriteMode)
{
    const FQVCellBufLayerSettings Settings =
        QVCellBufferTest::OpenSettings(Buffer.GetWidth(), Buffer.GetHeight(), WriteMode);
    FQVCellBufLayerBase* Result = Buffer.GetOrCreateLayer(Chain, Settings);
    // GetOrCreateLayer may return null; settings are applied only to a layer it returns.
    if (Result)
    {
        Result->ApplyLayerSettings(Settings, Frame, true);
    }
    return Result;
}

bool FQVCellBufferRig::Put(FQVCellBufLayerBase* Target, int32 X, int32 Y, FQuorvinCell Cell)
{
    FIntPoint Coordinate(X, Y);
    return Target->SetCell(Cell, Coordinate, TArray<FQVDrawOverflowData>());
}
