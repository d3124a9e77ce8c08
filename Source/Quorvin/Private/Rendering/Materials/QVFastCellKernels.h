#pragma once

// Between the fast kernels' files: the master screen's fast kernel, which QVMaterialKernels::Fast
// hands out with the others.

#include "Rendering/QVMaterialKernels.h"

namespace QVFastKernels
{
QVMaterialKernels::FKernels ScreenMaster();
} // namespace QVFastKernels
