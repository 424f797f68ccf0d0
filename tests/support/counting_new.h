#pragma once

// Counts the C++ heap allocations made by the calling thread between start
// and stop. The whole test program allocates through the counting operator new.

namespace kelpa::test {

void startCountingAllocations();
long stopCountingAllocations();

}  // namespace kelpa::test
