// libFuzzer target for the ANSI file renderer's parse: any bytes, read as code page 437 with the
// options the first byte chooses, leave the cursor inside the terminal and the recorded edits
// within their bound, or the run fails loudly. Bit 6 of the first byte paces the drawing at
// 9600 bit/s, as ANSI cat does, and one long tick parses it.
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
    Renderer->LimitBaudRate(bPaced ? 9600 : 0);
    Renderer->ParseCodePage437(Bytes, Options);
    if (bPaced)
    {
        GFrameCounter.fetch_add(1);
        Renderer->ScreenObjectTick(static_cast<float>(Size), FQVIntRect(0, 0, Columns, Rows));
        if (Renderer->HasPendingPacedOutput())
        {
            std::abort();
        }
    }

    // The cursor stays on the grid, and the
    // drawing stops once its edits reach their bound, give or take the edits of one byte.
    const FQVCoord& Cursor = Renderer->GetCursorPos();
    // 132 columns is the widest column mode a file can select.
    if (Cursor.X < 1 || Cursor.X > 132 || Cursor.Y < 1)
    {
        std::abort();
    }
    if (const FQVVTEmulatorPayload* Payload = Renderer->GetPendingVTEmuPayload().Get())
    {
        if (Payload->Operations.Num() > UQVANSIFileRenderer::MaxOperationsPerPayload + 2 * Columns)
        {
            std::abort();
        }
    }
    // The recorded edits go before the input ends: libFuzzer scans the whole heap for leaks after
    // every input that ends with more allocations than frees, which a payload kept until the next
    // input's reset made of every input that drew more than the one before.
    Renderer->ResetEmulator();
    return 0;
}
