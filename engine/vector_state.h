#pragma once
// Some code the program loads leaves the upper halves of the AVX registers
// marked in use (code that skips `vzeroupper`; creating a Qt dialog is
// enough to run some). On many processors every SSE instruction after
// that, which is all of this program's floating point and copying, then
// waits on those halves: a scan over a million records ran four times
// slower once a window had been built. Clearing the mark is one cheap
// instruction; the store does it where its long loops turn.

namespace dbVectorState {

#if defined(__x86_64__) && !defined(__AVX__)
inline const bool hasAvx = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}();

// Leaves the low halves (all this non-AVX code uses) as they are.
inline void clearUpperHalves()
{
    if (hasAvx)
        asm volatile("vzeroupper");
}
#else
inline void clearUpperHalves() {}
#endif

}  // namespace dbVectorState
