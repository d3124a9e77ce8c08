#pragma once

#include "Layout/ArrangedWidget.h"
