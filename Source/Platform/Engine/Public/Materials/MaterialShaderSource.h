#pragma once

// A material's GPU shader: the GLSL body of its fragment stage. The GPU backend puts its own
// prelude before it (version, the built-in uniforms and texel helpers it documents) and binds the
// draw's captured parameters to uniforms of the same names: a scalar to a float, a vector to a
// vec4, a texture to a sampler2D (nearest filtering, clamped to its edges) plus an ivec4
// "<Name>_Info" (size X, size Y, address mode X, address mode Y; size 0 for an unset texture).
// Uniforms a draw does not set read 0.

#include "CoreMinimal.h"
#include "Materials/MaterialShading.h"

struct FMaterialPrePass;
struct FMaterialCompanion;
struct FMaterialPairing;

struct FMaterialShaderSource
{
    // The fragment stage's body (declarations and main()).
    const char* FragmentBody = nullptr;
    // Adds values the shader needs that the kernel's prepare step derives on the CPU (such as
    // times from the engine clock), computed once per draw. May be null.
    void (*AddDerivedParameters)(const FMaterialShadeContext& Context, FMaterialParameterSnapshot& Out) = nullptr;
    // A pass drawn before this one, or null.
    const FMaterialPrePass* PrePass = nullptr;
    // A second result this material's draws can leave for a later draw of another material, or
    // null (see FMaterialCompanion).
    const FMaterialCompanion* Companion = nullptr;
    // How two draws of this material in one draw group may be drawn in one pass, or null (see
    // FMaterialPairing).
    const FMaterialPairing* Pairing = nullptr;
    // Where a body is put together from files, each preceded by "#line 1 N": the files by number
    // ("1 = /Plugin/Name.glsl, 2 = ..."), added to the message when the shader does not build, whose
    // lines read "N:line". May be null.
    const char* SourceNames = nullptr;
};

// Two draws of one material, one after the other in a draw group (FGPUDrawGroupScope), into two
// targets of one size and storage that each draw covers whole with the same tile and texture
// coordinates, reading the same values apart from the parameters PerDraw names, and neither
// reading a target of the pair: the GPU backend may draw them in one pass. The program then runs with the first draw's values, the switch
// "Derived_Paired" on, and the second draw's values of each PerDraw parameter under its paired
// name (a texture's description as "<PairName>_Info"); it writes the second draw's result to
// "layout(location = 1) out vec4". FromFirst names derived values that may differ between the
// two draws for no reason of their own (such as a phase read from the clock once per draw); the
// pass takes the first draw's.
struct FMaterialPairing
{
    TArray<TPair<FName, FName>> PerDraw;
    TArray<FName> FromFirst;
};

// A result that a later draw of the material Follower would compute from a leader draw's target
// alone (such as an opacity mask of the cells): the leader's program writes it beside its own
// result, to "layout(location = 1) out vec4", while the switch "Derived_WriteCompanion" is on (and
// "Derived_CompanionHalf" says its target keeps halves). A draw of Follower whose texture
// parameter Input is that target, unchanged since, of the follower's target's size and storage,
// covering it whole, and whose parameters Accepts, takes the result instead of drawing it.
struct FMaterialCompanion
{
    const FMaterialShaderSource* Follower = nullptr;
    FName Input;
    bool (*Accepts)(const FMaterialParameterSnapshot& FollowerParameters) = nullptr;
};

// A pass the GPU backend draws before a material's own, at a small size of its own (such as one
// pixel per terminal cell), into NumOutputs float RGBA textures: work done once per input rather
// than once per target pixel. Its body writes qv_Out and "layout(location = N) out vec4" outputs
// 1 .. NumOutputs - 1 and reads the draw's parameters (derived ones included) as a material body
// does. The material's body reads the results as "sampler2D qv_PrePass0" .. "qv_PrePass3". A
// result is kept and serves every later draw whose pre-pass reads the same values and texture
// contents, whichever material it belongs to.
struct FMaterialPrePass
{
    FMaterialShaderSource Source;
    int32 NumOutputs = 1;
    // The size to draw at for these parameters; (0, 0) when there is nothing to draw (the
    // material's body then reads nothing from the results).
    FIntPoint (*Size)(const FMaterialParameterSnapshot& Parameters) = nullptr;
};
