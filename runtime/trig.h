// trig: sine and cosine of an angle in degrees (the argument times 0.017453292519943295), the
// same to the last bit in every build. The C library's sin and cos differ in the last bit between
// libraries (glibc on the desktop, musl in the browser build), and a galaxy placed with them would
// differ too; these use IEEE additions, multiplications and rounding only. Accurate to about 1 ulp
// for angles up to a million degrees.
//
//   x = Cos(angle) * dist;  y = Sin(angle) * dist;
//   SinCos(angle, &s, &c);                        // the same two values at once
// Threads: pure functions: any thread.
#pragma once

namespace orbivane {

double Sin(double degrees);
double Cos(double degrees);
// Both at once, the same bits as Sin and Cos (one reduction instead of two).
void SinCos(double degrees, double* sine, double* cosine);

}  // namespace orbivane
