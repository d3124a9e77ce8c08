// libFuzzer target for the ANSI file renderer's parse: any bytes, read as code page 437 with the
// options the first byte chooses, leave the cursor inside the terminal and the recorded edits
// within their bound, or the run fails loudly. Bit 6 of the first byte paces the drawing at
// 9600 bit/s, as ANSI cat does, and bit 7 with it at 100 Mbit/s, where one frame's characters can
// make more edits than a payload may carry. A first frame as many seconds long as the input has
// bytes, then frames of a second, parse it: each frame's edits stay within the bound, and the
// drawing ends within as many frames as it has characters. Bit 7 without pacing feeds the bytes
// one at a time (up to where the picture ends: an unparsed SUB, or the edits' bound), and a line
// feed on the bottom margin must leave the row it brings in empty across the margins: art is a
// canvas, whatever background its line ended in.
//
//   ./ANSIRendererFuzz Tests/Quorvin/Fuzz/Corpus/ANSIRenderer/

#include "CoreGlobals.h"
#include "ScreenObjects/QVANSIFileRenderer.h"
#include "Structs/QVIntRect.h"
#include "UObject/UObjectGlobals.h"
#include "UserWidgets/QuorvinWidget.h"

#include <cstdint>
#include <cstdlib>

namespace
{
constexpr int32 Columns = 80;
constexpr int32 Rows = 25;

UQVANSIFileRenderer* MakeRenderer()
{
    UQuorvinWidget* Widget = NewObject<UQuorvinWidget>();
    Widget->AddToRoot();
    UQVANSIFileRenderer* Renderer = NewObject<UQVANSIFileRenderer>();
    Renderer->AddToRoot();
    Renderer->ScreenObjectInit(Widget);
    Renderer->UpdateScreenRect(FQVIntRect(0, 0, Columns, Rows), true);
    return Renderer;
}

// The cursor stays on the grid, and a drawing stops once the edits of one payload reach their
// bound, give or take the edits of one byte.
void CheckCursorAndEdits(const UQVANSIFileRenderer& Renderer)
{
    const FQVCoord& Cursor = Renderer.GetCursorPos();
    // 132 columns is the widest column mode a file can select.
    if (Cursor.X < 1 || Cursor.X > 132 || Cursor.Y < 1)
    {
        std::abort();
    }
    if (const FQVVTEmulatorPayload* Payload = Renderer.GetPendingVTEmuPayload().Get())
    {
        if (Payload->Operations.Num() > UQVANSIFileRenderer::MaxOperationsPerPayload + 2 * Columns)
        {
            std::abort();
        }
    }
}
/** Aborts unless the kept screen's Row (1-based) holds no cell from column Left to Right. */
void RequireRowEmpty(const UQVANSIFileRenderer& Renderer, int32 Row, int32 Left, int32 Right)
{
    const FQVVTScreenCells& Screen = Renderer.GetScreenCells();
    for (int32 X = FMath::Max(Left, 1); X <= FMath::Min(Right, Screen.GetColumns()); ++X)
    {
        if (Screen.Get(X - 1, Row - 1).bSet)
        {
            std::abort();
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static UQVANSIFileRenderer* const Renderer = MakeRenderer();
    if (Size == 0)
    {
        return 0;
    }
    FQVCodePage437Options Options;
    Options.bParseTab = (Data[0] & 1) != 0;
    Options.bParseLinefeed = (Data[0] & 2) != 0;
    Options.bParseCarriageReturn = (Data[0] & 4) != 0;
    Options.bParseSubstitute = (Data[0] & 8) != 0;
    Options.bForceWindowsLineEndings = (Data[0] & 16) != 0;
    Renderer->bCanScroll = (Data[0] & 32) == 0;

    TArray<uint8> Bytes;
    Bytes.Append(Data + 1, static_cast<int32>(Size - 1));
    Renderer->ResetEmulator();
    const bool bPaced = (Data[0] & 64) != 0;
    Renderer->LimitBaudRate(bPaced ? ((Data[0] & 128) != 0 ? 100000000 : 9600) : 0);
    // One byte at a time, the forced carriage return aside: it looks at the byte before, which a
    // call of one byte does not have.
    const bool bByteByByte = !bPaced && (Data[0] & 128) != 0 && !Options.bForceWindowsLineEndings;
    if (bByteByByte)
    {
        for (const uint8 Byte : Bytes)
        {
            // An unparsed SUB ends the picture, and so do the edits reaching their bound.
            const FQVVTEmulatorPayload* Payload = Renderer->GetPendingVTEmuPayload().Get();
            if ((Byte == 0x1A && !Options.bParseSubstitute) ||
                (Payload != nullptr && Payload->Operations.Num() >= UQVANSIFileRenderer::MaxOperationsPerPayload))
            {
                break;
            }
            const FQVIntMargin Margins = Renderer->GetMargins();
            const FQVCoord Before = Renderer->GetCursorPos();
            // Inside a string (OSC, DCS, SOS, PM, APC) a line feed is no control and moves nothing.
            const bool bLineFeedActs = Byte == 0x0A && Options.bParseLinefeed && Renderer->GetParserState() <= EQuorvinVTState::CsiIgnore;
            Renderer->ParseCodePage437(TArray<uint8>{Byte}, Options);
            if (bLineFeedActs && Renderer->bCanScroll && Before.Y == Margins.Bottom)
            {
                RequireRowEmpty(*Renderer, Margins.Bottom, Margins.Left, Margins.Right);
            }
            CheckCursorAndEdits(*Renderer);
        }
    }
    else
    {
        Renderer->ParseCodePage437(Bytes, Options);
    }
    CheckCursorAndEdits(*Renderer);
    if (bPaced)
    {
        for (size_t Frame = 0; Renderer->HasPendingPacedOutput(); ++Frame)
        {
            // A frame that starts with no edits parses at least one character, and a byte makes
            // at most two (a line feed with its forced carriage return).
            if (Frame > 2 * Size)
            {
                std::abort();
            }
            GFrameCounter.fetch_add(1);
            Renderer->ScreenObjectTick(Frame == 0 ? static_cast<float>(Size) : 1.0f, FQVIntRect(0, 0, Columns, Rows));
            CheckCursorAndEdits(*Renderer);
            // The frame's render hands its edits over.
            Renderer->DispatchEditsBeyond(0);
        }
    }
    // The recorded edits go before the input ends: libFuzzer scans the whole heap for leaks after
    // every input that ends with more allocations than frees, which a payload kept until the next
    // input's reset made of every input that drew more than the one before.
    Renderer->ResetEmulator();
    return 0;
}
