#pragma once

// Between the fast kernels' files: the master screen's and the glow's fast kernels, which
// QVMaterialKernels::Fast hands out with the others.

#include "Rendering/QVMaterialKernels.h"

namespace QVFastKernels
{
QVMaterialKernels::FKernels ScreenMaster();
QVMaterialKernels::FKernels Glow();
} // namespace QVFastKernels
