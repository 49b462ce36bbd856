// cpu: what the processor running the program offers beyond the baseline instruction set, asked
// once. Vector code picks its kernels with it at run time.
//
//   if (CpuHasAvx2()) return RowAvx2(...);
#pragma once

namespace orbivane {

// Whether the processor has AVX2; false where the build is not for x86-64.
bool CpuHasAvx2();

}  // namespace orbivane
