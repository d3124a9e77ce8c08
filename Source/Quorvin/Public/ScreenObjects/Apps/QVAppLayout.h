#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/Options/QuorvinScreenObjectLayoutOptions.h"

namespace QVAppLayout
{
/** Layout options sized to the content (Auto both ways) with no offset or margin, Padding on every side. */
inline FQuorvinScreenObjectLayoutOptions AutoSized(int32 Padding, EQuorvinHorizontalAlign HorizontalAlign,
                                                   EQuorvinVerticalAlign VerticalAlign)
{
    FQuorvinScreenObjectLayoutOptions Layout;
    Layout.Offset = FIntPoint(0, 0);
    Layout.Margin = FQVIntMargin(0, 0, 0, 0);
    Layout.Padding = FQVIntMargin(Padding, Padding, Padding, Padding);
    Layout.FixedSize = FIntPoint(1, 1);
    Layout.HorizontalSizingMode = EQuorvinSizingMode::Auto;
    Layout.VerticalSizingMode = EQuorvinSizingMode::Auto;
    Layout.HorizontalAlign = HorizontalAlign;
    Layout.VerticalAlign = VerticalAlign;
    return Layout;
}
} // namespace QVAppLayout
