#pragma once

// Rounds a wide intermediate to single precision and widens it back, for
// closed-form formulas that store some steps as floats. The empty asm keeps
// the rounding: g++ 12 at -O2 was seen to drop a plain static_cast<float> of a
// product with cos() when sin() of the same angle is also taken.

namespace kelpa {

inline double single(double x) {
  float f = static_cast<float>(x);
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  asm("" : "+x"(f));
#elif defined(__GNUC__)
  asm("" : "+m"(f));
#endif
  return f;
}

}  // namespace kelpa
