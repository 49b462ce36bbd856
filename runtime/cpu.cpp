/*
 * Asks the processor once and keeps the answer for later calls.
 */
#include "runtime/cpu.h"

namespace orbivane {

bool CpuHasAvx2() {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
#else
  return false;
#endif
}

}  // namespace orbivane
