/*
 * Resolves the host's screen effects by type. ActivateEffect maps each supported effect enum to
 * its class, creates an effect owned by the host, initialises it with the host and stores it in
 * Effects under that type. GetActiveScreenEffect reads that map back.
 */
#include "Support/QVTestRenderHost.h"

#include "Effects/QuorvinEffect.h"

UQuorvinEffect* UQVTestRenderHost::GetActiveScreenEffect(EQuorvinScreenEffect Type) const
{
    // Find gives a pointer to the stored value, or null when nothing is stored, so a type never
    // activated or since deactivated yields null.
    UQuorvinEffect* const* Found = Effects.Find(Type);
    return Found ? *Found : nullptr;
}

UQuorvinEffect* UQVTestRenderHost::ActivateEffect(EQuorvinScreenEffect Type)
{
    UClass* Class = nullptr;
    switch (Type)
    {
    case EQuorvinScreenEffect::Static:
        Class = UQVStaticEffect::StaticClass();
        break;
    case EQuorvinScreenEffect::Glow:
        Class = UQVGlowEffect::StaticClass();
        break;
    case EQuorvinScreenEffect::Afterimage:
        Class = UQVAfterimageEffect::StaticClass();
        break;
    case EQuorvinScreenEffect::Jitter:
        Class = UQVJitterEffect::StaticClass();
        break;
    case EQuorvinScreenEffect::Scanlines:
        Class = UQVScanLinesEffect::StaticClass();
        break;
    case EQuorvinScreenEffect::BarrelDistortion:
        Class = UQVBarrelDistortionEffect::StaticClass();
        break;
    case EQuorvinScreenEffect::Roll:
        Class = UQVRollEffect::StaticClass();
        break;
    case EQuorvinScreenEffect::Flicker:
        Class = UQVFlickerEffect::StaticClass();
        break;
    default:
        // A type without a case creates nothing and leaves Effects unchanged, so callers that use
        // the result straight away depend on the type being listed here.
        return nullptr;
    }
    UQuorvinEffect* Effect = NewObject<UQuorvinEffect>(this, Class);
    Effect->Init(this);
    // Add replaces whatever is already stored under Type, so activating the same type twice leaves
    // only the newer effect reachable through the map.
    Effects.Add(Type, Effect);
    return Effect;
}
