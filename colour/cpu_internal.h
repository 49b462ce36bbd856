// cpu: what the processor running the program offers beyond the baseline instruction set, asked
// once. The blend and colour-space kernels pick their vector code with it at run time.
//
//   if (CpuHasAvx2()) return RowAvx2;
#pragma once

namespace orbivane {

// Whether the processor has AVX2; false where the build is not for x86-64.
inline bool CpuHasAvx2() {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
#else
  return false;
#endif
}

// Whether the processor has AVX-512 with its byte and word instructions (AVX512BW); false where
// the build is not for x86-64.
inline bool CpuHasAvx512bw() {
#if defined(__x86_64__)
  static const bool bw = __builtin_cpu_supports("avx512bw");
  return bw;
#else
  return false;
#endif
}

}  // namespace orbivane
