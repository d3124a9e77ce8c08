#pragma once

// Paired draws (FMaterialPairing): inside a draw group, a draw of a material that declares a
// pairing is held back; when the next draw is its partner (same material, a target of the same
// size and storage, the same tile and texture coordinates, the same inputs apart from the
// per-draw parameters, neither reading a target of the pair) the two are drawn in one pass
// writing both targets, which saves a whole pass of fragments and the cell lookups the two share.
// Anything else draws the held one first.

#include "CoreMinimal.h"
#include "GPURenderBackend.h"
#include "Materials/MaterialShaderSource.h"

#include <optional>

// One material draw as the backend runs it, its parameters (derived ones included) kept.
struct FGLMaterialDraw
{
    FTextureImage* Target = nullptr;
    // Keeps Target alive while the draw is held.
    TSharedPtr<FTextureImage> TargetRef;
    const FMaterialShaderSource* Shader = nullptr;
    FMaterialParameterSnapshot Parameters;
    FMaterialShadeContext Context;
    int32 X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;

    // The draw as the backend is given one, reading this one's parameters and context.
    FGPUMaterialDraw AsDraw()
    {
        Context.Parameters = &Parameters;
        FGPUMaterialDraw Draw;
        Draw.Shader = Shader;
        Draw.Parameters = &Parameters;
        Draw.Context = &Context;
        Draw.X0 = X0;
        Draw.Y0 = Y0;
        Draw.X1 = X1;
        Draw.Y1 = Y1;
        Draw.TargetRef = TargetRef;
        return Draw;
    }
};

class FOpenGLPairedDraws
{
public:
    // Whether a draw may wait for a partner: it keeps its target alive (TargetRef), its material
    // pairs, has no companion, and the draw covers its float target.
    static bool MayHold(const FTextureImage& Target, const FGPUMaterialDraw& Draw);
    // Whether Second completes the held draw into one pass.
    bool Pairs(const FTextureImage& Target, const FGPUMaterialDraw& Second, const FMaterialParameterSnapshot& Parameters) const;
    // The parameters of the pass drawing the held draw and Second (its PerDraw values under their
    // paired names, "Derived_Paired" on).
    FMaterialParameterSnapshot Combined(const FMaterialParameterSnapshot& Second) const;

    bool IsHolding() const { return Held.has_value(); }
    const FGLMaterialDraw& GetHeld() const { return *Held; }
    void Hold(FGLMaterialDraw&& Draw) { Held = std::move(Draw); }
    // The held draw, no longer held.
    FGLMaterialDraw Take();

private:
    std::optional<FGLMaterialDraw> Held;
};
