// cpu: what the processor running the program offers beyond the baseline instruction set, asked
// once. Vector code picks its kernels with it at run time.
//
//   if (CpuHasAvx2()) return RowAvx2(...);
#pragma once

namespace orbivane {

// Whether the processor has AVX2; false where the build is not for x86-64. Inline, so that the
// kernels calling it on every row or step pay a load and a test, not a call.
inline bool CpuHasAvx2() {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
#else
  return false;
#endif
}

}  // namespace orbivane
