#pragma once

#include "CoreMinimal.h"

/** The texts QuorShell's "help" and "changelog" print, one heading and body per section. */
namespace QVQuorShellHelpText
{
struct FSection
{
    const TCHAR* Heading;
    const TCHAR* Body;
};

/** The sixteen general help sections, in order. */
const TArray<FSection>& GetHelpSections();
/** One section per released version, oldest first. */
const TArray<FSection>& GetChangeLogSections();
} // namespace QVQuorShellHelpText
