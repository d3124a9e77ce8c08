#pragma once

#include "CoreMinimal.h"

namespace QVGlyphUtils
{
/** The Unicode code point of a code page 437 byte (display form); codes above 255 are returned unchanged. */
QUORVIN_API uint16 CodePage437ToUnicode(uint16 Code);
}
