/*
 * Checks CPU pairing of material draws. One material supplies float, half and paired-half kernels
 * plus a pair-prepare hook, and is drawn into two render targets, usually inside an
 * FGPUDrawGroupScope. Atomic counters bumped by the pair-prepare hook and the paired kernel show
 * whether the two draws were shaded in one pass. A table varies one condition per case, and every
 * target is compared bit for bit with PixelOf, so pairing may never change the output. A second
 * test covers a draw held waiting for a partner. The global GPairMaterialDrawsOnCPU is changed per
 * case and restored afterwards.
 */
#include "CanvasTypes.h"
#include "Common/QvTestTextures.h"
#include "Engine/TextureRenderTarget2D.h"
#include "GPURenderBackend.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Materials/MaterialShaderSource.h"
#include "RenderingThread.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <optional>

// Two draws of a material that pairs, one after the other in a draw group, are shaded on the CPU
// in one pass (the material's paired kernel where it has one): each target gets exactly the
// pixels its own draw gives, and draws that are not partners are drawn one by one.

namespace
{
using QvTestTextures::MakeTarget;

// Parameter names read by the instances and kernels. Value differs per draw, and the case where
// Shared differs expects no pairing. A nonzero Decline makes PrepareValuePair refuse, and Source
// is the texture the copy kernel reads.
const FName NameValue(TEXT("Value"));
const FName NameShared(TEXT("Shared"));
const FName NameDecline(TEXT("Decline"));
const FName NameSource(TEXT("Source"));

// Atomic because the kernels run during FlushRenderingCommands rather than on the test's own
// calls; both are reset before each case and read after the flush.
std::atomic<int32> GPairedRows{0};
std::atomic<int32> GPairPrepares{0};

struct FPairData : FMaterialDrawData
{
    // The per-draw value copied out of the instance by PrepareValue and read back by the kernels
    // through DrawData.
    float Value = 0.0f;
};

// Each pixel's colour from its place and the draw's values: the two layers of a pair differ.
FLinearColor PixelOf(float Value, float Shared, int32 X, int32 Y)
{
    // For example, Value 0.25 and Shared 0.5 at X 8, Y 4 give (0.25, 0.5, 1.0, 0.25).
    return FLinearColor(Value, Shared, 0.125f * static_cast<float>(X), 0.0625f * static_cast<float>(Y));
}

TSharedPtr<const FMaterialDrawData> PrepareValue(const FMaterialShadeContext& Context)
{
    TSharedRef<FPairData> Data = MakeShared<FPairData>();
    Data->Value = Context.GetScalar(NameValue);
    return Data;
}

void ValueKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    // DrawData is cast without a check, so this kernel relies on the draw having been prepared by
    // PrepareValue or PrepareValuePair.
    const float Value = static_cast<const FPairData*>(Context.DrawData.Get())->Value;
    for (int32 X = X0; X < X1; ++X)
    {
        // OutRow covers only the span [X0, X1), hence the X - X0 index.
        OutRow[X - X0] = PixelOf(Value, Context.GetScalar(NameShared), X, Y);
    }
}

void ValueHalfKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FFloat16Color* OutRow)
{
    const float Value = static_cast<const FPairData*>(Context.DrawData.Get())->Value;
    for (int32 X = X0; X < X1; ++X)
    {
        // Same pixels as ValueKernel, rounded to half floats for half-float targets.
        OutRow[X - X0] = FFloat16Color(PixelOf(Value, Context.GetScalar(NameShared), X, Y));
    }
}

// The second draw's data of a pair, or null (declined) when the draws ask for it.
TSharedPtr<const FMaterialDrawData> PrepareValuePair(const FMaterialShadeContext& Second, const FMaterialShadeContext& First)
{
    // Counted on every call, including calls that decline, so the test can tell that pairing was
    // attempted.
    ++GPairPrepares;
    // Decline is read from the first draw; a nonzero value returns null, and the two draws are
    // then shaded separately.
    return First.GetScalar(NameDecline) != 0.0f ? nullptr : PrepareValue(Second);
}

void PairedValueKernel(const FMaterialShadeContext& First, const FMaterialShadeContext& Second, int32 Y, int32 X0, int32 X1,
                       FFloat16Color* OutFirst, FFloat16Color* OutSecond)
{
    // One increment per row of the pair, so two 24x10 targets give 10.
    ++GPairedRows;
    ValueHalfKernel(First, Y, X0, X1, OutFirst);
    ValueHalfKernel(Second, Y, X0, X1, OutSecond);
}

const FMaterialShaderSource& PairingShader()
{
    // Static, so the shader source keeps a valid pointer to it. Value is listed under the name
    // Pair_Value, and the second list is left empty.
    static const FMaterialPairing Pairing{{{NameValue, FName(TEXT("Pair_Value"))}}, {}};
    // Only the pairing slot is filled; the other four pointers are null.
    static const FMaterialShaderSource Source{nullptr, nullptr, nullptr, nullptr, &Pairing};
    return Source;
}

UMaterial* PairingMaterial()
{
    // The float kernel serves float targets, while the half and paired-half kernels, together with
    // both prepare hooks, serve half-float targets.
    UMaterial* Material = NewObject<UMaterial>();
    Material->Kernel = &ValueKernel;
    Material->Prepare = &PrepareValue;
    Material->HalfKernel = &ValueHalfKernel;
    Material->PairedHalfKernel = &PairedValueKernel;
    Material->PreparePair = &PrepareValuePair;
    Material->Shader = &PairingShader();
    return Material;
}

// Copies texture "Source" (of the target's size) into the target.
void CopyKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    for (int32 X = X0; X < X1; ++X)
    {
        // The Source texture must match the target's size, because the texel is read at the same X
        // and Y.
        OutRow[X - X0] = Context.GetTexture(NameSource).Texel(X, Y);
    }
}

void Draw(UTextureRenderTarget2D* Target, UMaterialInterface* Material, bool bMirrored = false)
{
    // Each call makes its own canvas and flushes it, so the two draws reach the backend as
    // separate items; only the draw group lets the backend see them together.
    FCanvas Canvas(Target->GameThread_GetRenderTargetResource(), nullptr);
    const FVector2D Size(Target->SizeX, Target->SizeY);
    // UV0 (1, 0) and UV1 (0, 1) run U backwards, giving a tile placed differently from the first
    // draw's. The kernels use pixel X and Y, so the expected pixels do not change.
    const FCanvasTileItem Tile = bMirrored ? FCanvasTileItem(FVector2D(0.0, 0.0), Material, Size, FVector2D(1.0, 0.0), FVector2D(0.0, 1.0))
                                           : FCanvasTileItem(FVector2D(0.0, 0.0), Material, Size);
    ASSERT_TRUE(Canvas.DrawItem(Tile));
    Canvas.Flush_GameThread();
}

// Whether Target holds exactly what one draw with these values gives.
void ExpectDrawn(UTextureRenderTarget2D* Target, float Value, float Shared, const char* What)
{
    TArray<FLinearColor> Pixels;
    Target->GameThread_GetRenderTargetResource()->ReadLinearColorPixels(Pixels);
    ASSERT_EQ(Pixels.Num(), Target->SizeX * Target->SizeY) << What;
    // For half-float targets the exact colour is rounded through FFloat16Color first, so the
    // bitwise comparison can still match.
    const bool bHalf = Target->GameThread_GetRenderTargetResource()->GetImage()->IsHalf();
    for (int32 Index = 0; Index < Pixels.Num(); ++Index)
    {
        // Index maps to X = Index % width and Y = Index / width; with width 24, index 50 gives (2,
        // 2).
        const FLinearColor Exact = PixelOf(Value, Shared, Index % Target->SizeX, Index / Target->SizeX);
        const FLinearColor Expected = bHalf ? FFloat16Color(Exact).GetFloats() : Exact;
        // memcmp compares the bits exactly, with no tolerance.
        ASSERT_EQ(std::memcmp(&Pixels[Index], &Expected, sizeof(FLinearColor)), 0) << What << ": pixel " << Index;
    }
}
} // namespace

TEST(PairedDraws, PartnersAreShadedInOnePassAndOthersOneByOne)
{
    // The defaults describe two partners that should pair. bPaired expects PrepareValuePair to
    // run, bPairedKernel expects the paired kernel to shade all 10 rows, and each row of the table
    // changes one field from the defaults.
    struct FCase
    {
        const char* What;
        bool bGroup = true;
        bool bPairing = true;
        FIntPoint SecondSize = FIntPoint(24, 10);
        float SecondShared = 0.5f;
        bool bSecondReadsFirst = false;
        bool bSameTarget = false;
        bool bFloatTargets = false;
        float Decline = 0.0f;
        bool bPaired = true;
        bool bPairedKernel = true;
        bool bSecondMirrored = false;
    };
    const FCase Cases[] = {
        {"partners"},
        {"outside a draw group", false, true, FIntPoint(24, 10), 0.5f, false, false, false, 0.0f, false, false},
        {"pairing switched off", true, false, FIntPoint(24, 10), 0.5f, false, false, false, 0.0f, false, false},
        {"a shared value differs", true, true, FIntPoint(24, 10), 0.75f, false, false, false, 0.0f, false, false},
        {"targets of two sizes", true, true, FIntPoint(24, 11), 0.5f, false, false, false, 0.0f, false, false},
        {"the second reads the first's target", true, true, FIntPoint(24, 10), 0.5f, true, false, false, 0.0f, false, false},
        {"one target twice", true, true, FIntPoint(24, 10), 0.5f, false, true, false, 0.0f, false, false},
        // A paired pass places both tiles as the first draw does.
        {"the second tile is mirrored", true, true, FIntPoint(24, 10), 0.5f, false, false, false, 0.0f, false, false, true},
        // Paired, but each draw shaded by its own kernel in the pass.
        {"float targets", true, true, FIntPoint(24, 10), 0.5f, false, false, true, 0.0f, true, false},
        {"the paired kernel declines", true, true, FIntPoint(24, 10), 0.5f, false, false, false, 1.0f, true, false},
    };
    UMaterial* Material = PairingMaterial();
    for (const FCase& Case : Cases)
    {
        // The global CPU-pairing switch is set per case; the "pairing switched off" case clears
        // it.
        GPairMaterialDrawsOnCPU = Case.bPairing;
        auto NewTarget = [&Case](FIntPoint Size) {
            UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>();
            // Float cases use 32-bit float RGBA, so the float kernel is used; the others use
            // half-float RGBA.
            Target->InitCustomFormat(Size.X, Size.Y, Case.bFloatTargets ? PF_A32B32G32R32F : PF_FloatRGBA, true);
            return Target;
        };
        UTextureRenderTarget2D* FirstTarget = NewTarget(FIntPoint(24, 10));
        UTextureRenderTarget2D* SecondTarget = NewTarget(Case.SecondSize);
        // Both draws write the same target, so only the second draw's pixels can be checked.
        if (Case.bSameTarget)
        {
            SecondTarget = FirstTarget;
        }
        UMaterialInstanceDynamic* First = UMaterialInstanceDynamic::Create(Material, nullptr);
        UMaterialInstanceDynamic* Second = UMaterialInstanceDynamic::Create(Material, nullptr);
        First->SetScalarParameterValue(NameValue, 0.25f);
        Second->SetScalarParameterValue(NameValue, 0.875f);
        First->SetScalarParameterValue(NameShared, 0.5f);
        Second->SetScalarParameterValue(NameShared, Case.SecondShared);
        // Set on both draws, though only the first draw's value is read by PrepareValuePair.
        First->SetScalarParameterValue(NameDecline, Case.Decline);
        Second->SetScalarParameterValue(NameDecline, Case.Decline);
        // The second draw reads the first's output, so the two cannot be shaded in one pass.
        if (Case.bSecondReadsFirst)
        {
            Second->SetTextureParameterValue(NameSource, FirstTarget);
        }
        GPairedRows = 0;
        GPairPrepares = 0;
        {
            // Optional, so the scope exists only in grouped cases and ends at the closing brace,
            // before the flush.
            std::optional<FGPUDrawGroupScope> Group;
            if (Case.bGroup)
            {
                Group.emplace();
            }
            Draw(FirstTarget, First);
            Draw(SecondTarget, Second, Case.bSecondMirrored);
        }
        FlushRenderingCommands();
        // PrepareValuePair is expected in every paired case except float targets, which pair
        // without it. In the decline case it runs but returns null.
        EXPECT_EQ(GPairPrepares.load() > 0, Case.bPaired && !Case.bFloatTargets) << Case.What;
        // 10 is the targets' height: one paired-kernel call per row.
        EXPECT_EQ(GPairedRows.load(), Case.bPairedKernel ? 10 : 0) << Case.What;
        if (!Case.bSameTarget)
        {
            ExpectDrawn(FirstTarget, 0.25f, 0.5f, Case.What);
        }
        ExpectDrawn(SecondTarget, 0.875f, Case.SecondShared, Case.What);
    }
    // Restores the switch's default for later tests.
    GPairMaterialDrawsOnCPU = true;
}

TEST(PairedDraws, AWaitingDrawIsShadedBeforeAnythingElseAndByTheGroupsEnd)
{
    UMaterial* Material = PairingMaterial();
    UMaterial* Copy = NewObject<UMaterial>();
    Copy->Kernel = &CopyKernel;
    UTextureRenderTarget2D* Waiting = MakeTarget(16, 6);
    UTextureRenderTarget2D* Copied = MakeTarget(16, 6);
    UTextureRenderTarget2D* Last = MakeTarget(16, 6);
    UMaterialInstanceDynamic* First = UMaterialInstanceDynamic::Create(Material, nullptr);
    First->SetScalarParameterValue(NameValue, 0.25f);
    First->SetScalarParameterValue(NameShared, 0.5f);
    UMaterialInstanceDynamic* Reader = UMaterialInstanceDynamic::Create(Copy, nullptr);
    // Reader copies the Waiting target, so shading the copy needs the first draw finished.
    Reader->SetTextureParameterValue(NameSource, Waiting);
    UMaterialInstanceDynamic* Alone = UMaterialInstanceDynamic::Create(Material, nullptr);
    Alone->SetScalarParameterValue(NameValue, 0.625f);
    Alone->SetScalarParameterValue(NameShared, 0.5f);
    GPairedRows = 0;
    {
        const FGPUDrawGroupScope Group;
        // The first waits for a partner; the copy that follows reads its target, so it is shaded
        // first. The last draw waits too, until the group ends.
        Draw(Waiting, First);
        Draw(Copied, Reader);
        Draw(Last, Alone);
    }
    FlushRenderingCommands();
    // No pass is paired. The first draw is shaded alone before the copy, and the last draw is
    // still unpartnered when the group ends.
    EXPECT_EQ(GPairedRows.load(), 0);
    ExpectDrawn(Waiting, 0.25f, 0.5f, "waiting draw");
    // The copy equals the first draw's pixels only if the first draw was shaded before the copy
    // read its target.
    ExpectDrawn(Copied, 0.25f, 0.5f, "copy of the waiting draw");
    ExpectDrawn(Last, 0.625f, 0.5f, "draw waiting at the group's end");
}
