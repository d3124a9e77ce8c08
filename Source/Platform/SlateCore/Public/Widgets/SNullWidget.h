#pragma once

// SNullWidget::NullWidget: the shared empty widget that stands in an empty slot.

#include "Widgets/SWidget.h"

class SLATECORE_API SNullWidget
{
public:
    static TSharedRef<SWidget> NullWidget;
};
