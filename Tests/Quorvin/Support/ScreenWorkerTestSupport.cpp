/*
 * Makes the themes, layer-key chains, metrics and payloads that screen worker tests feed in, and
 * reads their results back. Paint, HookedPaint and LayerOp each build a payload and pass it
 * through Address, which aims it at the root and one object and makes its draw, clipped and screen
 * rectangles cover the whole terminal. Row shows which cells of a frame result have a background,
 * and NextFrame moves the engine's frame counter on.
 */
#include "Support/ScreenWorkerTestSupport.h"

#include "CellBuffer/QVPixelBuffer.h"
#include "CoreGlobals.h"
#include "Engine/AssetLoading.h"
#include "Engine/Font.h"

namespace QVScreenWorkerTest
{
// Process-wide counters shared by every FQVHookedPayload, atomic and starting at zero.
std::atomic<int32> FQVHookedPayload::NumAlive{0};
std::atomic<int32> FQVHookedPayload::NumApplied{0};

UFont* LoadDefaultFont()
{
    // Sets the content folder first, so the object path below resolves inside it.
    FContentMount::SetContentDir(FString(QV_CONTENT_DIR));
    return LoadObject<UFont>(nullptr, TEXT("/Quorvin/Fonts/QuorvinDefaultFont.QuorvinDefaultFont"));
}

FQuorvinTheme MakeTheme(int32 FontSize)
{
    FQuorvinTheme Theme;
    Theme.Font = LoadDefaultFont();
    Theme.DefaultFontSize = FontSize;
    Theme.BGColor = FLinearColor::Transparent;
    Theme.FontAtlasMaxSizeMegabytes = 4.0f;
    return Theme;
}

FQVLayerKeyChain ObjectChain(int32 ObjectID)
{
    // For object 3, the chain is a root-to-root link with key 0 followed by a root-to-3 link with
    // key 3.
    FQVLayerKeyChain Chain(FQVLayerKeyLink(RootID, RootID, FQVLayerKey(0)));
    Chain.AddKey(FQVLayerKeyLink(RootID, ObjectID, FQVLayerKey(ObjectID)));
    return Chain;
}

FQVTermMetrics Metrics(const FIntPoint& CellSize, const FIntPoint& TermSize)
{
    FQVTermMetrics Result;
    Result.CellSize = CellSize;
    Result.TermSize = TermSize;
    // For example, 8 x 16 cells on a 16 x 6 terminal give 128 x 96 pixels.
    Result.SizeInPixels = FIntPoint(TermSize.X * CellSize.X, TermSize.Y * CellSize.Y);
    return Result;
}

namespace
{
void AddCell(FQVSetCellsPayload& Payload, int32 ObjectID, int32 X, int32 Y, int32 Glyph, const FLinearColor& BG)
{
    FQuorvinCell Cell;
    // Marked as not empty so the cell is drawn, with a white foreground whatever its background.
    Cell.bEmpty = false;
    Cell.Glyph = Glyph;
    Cell.BGColor = BG;
    Cell.FGColor = FLinearColor::White;
    Cell.ScreenObjectID = FQuorvinID(ObjectID);
    Payload.Cells.Add(FQVSetCellsEntry(FQVCoord(X, Y), Cell));
}
} // namespace

void Address(FQVCellBufferPayload& Payload, int32 ObjectID, const FIntPoint& TermSize)
{
    // The payload is clipped only to the whole terminal, so a cell anywhere on it is kept.
    const FQVIntRect Screen(0, 0, TermSize.X, TermSize.Y);
    Payload.RootID = FQuorvinID(RootID);
    Payload.ScreenObjectID = FQuorvinID(ObjectID);
    Payload.LayerKeyChain = ObjectChain(ObjectID);
    Payload.DrawRect = Screen;
    Payload.ClippedDrawRect = Screen;
    Payload.ScreenRect = Screen;
    Payload.LayerSettings.DrawRect = Screen;
    Payload.LayerSettings.ClippedDrawRect = Screen;
}

TSharedRef<FQVSetCellsPayload> Paint(int32 ObjectID, int32 X, int32 Y, int32 Glyph, const FLinearColor& BG)
{
    TSharedRef<FQVSetCellsPayload> Payload = MakeShared<FQVSetCellsPayload>();
    Address(*Payload, ObjectID);
    AddCell(*Payload, ObjectID, X, Y, Glyph, BG);
    return Payload;
}

TSharedRef<FQVHookedPayload> HookedPaint(int32 ObjectID, int32 X, int32 Y)
{
    TSharedRef<FQVHookedPayload> Payload = MakeShared<FQVHookedPayload>();
    Address(*Payload, ObjectID);
    // Every hooked payload paints the glyph 'A' on red.
    AddCell(*Payload, ObjectID, X, Y, 'A', FLinearColor::Red);
    return Payload;
}

TSharedRef<FQVCellBufferOperationPayload> LayerOp(int32 ObjectID, EQuorvinCellBufferOperation Operation)
{
    TSharedRef<FQVCellBufferOperationPayload> Payload = MakeShared<FQVCellBufferOperationPayload>();
    Address(*Payload, ObjectID);
    Payload->Operation = Operation;
    return Payload;
}

std::string Row(const FQVRenderData& Result, int32 Y, int32 Width)
{
    std::string Text;
    for (int32 X = 0; X < Width; ++X)
    {
        // Reads four bytes per pixel and uses the fourth as alpha, so a row such as ".#.." marks
        // the painted cells with '#'.
        const uint8* Pixel = Result.BackgroundColors->GetData() + Result.BackgroundColors->ToIndex(FIntPoint(X, Y)) * 4;
        Text.push_back(Pixel[3] != 0 ? '#' : '.');
    }
    return Text;
}

uint64 NextFrame()
{
    // fetch_add returns the old value, so the new frame number is returned: a counter at 41
    // becomes 42 and 42 is returned.
    return GFrameCounter.fetch_add(1) + 1;
}
} // namespace QVScreenWorkerTest
